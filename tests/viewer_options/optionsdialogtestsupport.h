/*
 * Puts the viewer's options dialog over a freshly written ini file and finds its controls for the
 * tests. A test creates a Fixture, calls open() with the keys it wants stored, drives the widgets
 * through the lookup helpers and reads the outcome back from the file. The shared Configuration,
 * the dialog and the test work on one QSettings object, so the order of set-up and tear-down
 * matters.
 */
#pragma once

#include "configuration.h"
#include "optionsdialog.h"
#include "viewerstartup.h"

#include "gui/options/tessary3dflowconfigwidget.h"
#include "gui/widgets/tessarysettingswidget.h"
#include "gui/widgets/tessaryspinsliderwidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>

#include <memory>

// The viewer's options dialog as the main window holds it: over the
// settings file "Tessary.ini" that the configuration also reads. Controls are
// found the way a person finds them, by their texts.
namespace OptionsDialogTest {

inline void nameTheApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
}

// The finders use the dialog unchecked, so open() has to run first. Widget pointers they return
// die with the next open().
struct Fixture
{
    // Declared before the dialog and so destroyed after it, once the destructor body has detached
    // the Configuration.
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Tessary::OptionsDialog> dialog;

    // A fresh file holding `stored` (plus the configuration's defaults).
    void open(const QVariantMap &stored = {})
    {
        // Users of the old QSettings let go before it is destroyed. It must be gone before the
        // file is removed, as its destructor writes out pending changes and could bring the old
        // file back.
        dialog.reset();
        Tessary::Configuration::instance().load(nullptr);
        settings.reset();
        QFile::remove(Tessary::viewerSettingsFilePath());
        settings = std::make_unique<QSettings>(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings->setValue(it.key(), it.value());
        Tessary::Configuration::instance().load(settings.get());
        dialog = std::make_unique<Tessary::OptionsDialog>(nullptr);
        dialog->restoreOptions(settings.get());
    }

    ~Fixture()
    {
        dialog.reset();
        Tessary::Configuration::instance().load(nullptr);
    }

    // What the file holds now, as another reader sees it.
    QVariant onDisk(const QString &key) const
    {
        // QSettings delays its writes; sync() pushes them out before the second object reads.
        settings->sync();
        const QSettings file(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
        return file.value(key);
    }
    bool onDiskContains(const QString &key) const
    {
        settings->sync();
        const QSettings file(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
        return file.contains(key);
    }

    template<typename T>
    T *byText(const QString &text) const
    {
        // An exact match; the first hit wins, and nullptr means no such text.
        const QList<T *> found = dialog->findChildren<T *>();
        for (T *widget : found) {
            if (widget->text() == text)
                return widget;
        }
        return nullptr;
    }
    QCheckBox *check(const QString &text) const { return byText<QCheckBox>(text); }
    QRadioButton *radio(const QString &text) const { return byText<QRadioButton>(text); }
    QPushButton *button(const QString &text) const { return byText<QPushButton>(text); }

    template<typename T>
    T *named(const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    TessarySpinSliderWidget *amount(const char *name) const { return named<TessarySpinSliderWidget>(name); }
    QSlider *goToFlowSize() const { return named<QSlider>("goToFlowSize"); }
    QComboBox *languages() const { return named<QComboBox>("languageCombo"); }
    QComboBox *scaling() const { return named<QComboBox>("scalingMethodCombo"); }
    QLineEdit *path() const { return named<QLineEdit>("pathEdit"); }
    QLabel *swatch() const { return named<QLabel>("backgroundColorSwatch"); }
    QColor swatchColor() const { return swatch()->palette().color(swatch()->backgroundRole()); }
    TessarySettingsWidget *sections() const { return dialog->findChild<TessarySettingsWidget *>(); }
    Tessary3DFlowConfigWidget *flowPage() const { return dialog->findChild<Tessary3DFlowConfigWidget *>(); }
};

} // namespace OptionsDialogTest
