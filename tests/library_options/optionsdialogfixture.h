#pragma once

// The library manager's options dialog as the window holds it: over the
// settings file "TessaryLibrary.ini" of the local data folder, through a
// settings object that stays in the group "libraryConfig". Controls are
// found by their object names or, like a person finds them, by their texts.

#include "gui_library_widgets/librarywidgetstestsupport.h"

#include "options/optionsdialog.h"

#include "gui/widgets/tessarysettingswidget.h"

#include <QAbstractButton>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>

namespace OptionsTest {

inline QString settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/TessaryLibrary.ini");
}

struct Fixture
{
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<OptionsDialog> dialog;
    std::unique_ptr<QSignalSpy> changes;

    // A fresh file holding `stored` in the group "libraryConfig", a new
    // dialog and its first restore.
    void open(const QVariantMap &stored = {})
    {
        dialog.reset();
        settings.reset();
        QFile::remove(settingsFilePath());
        settings = std::make_unique<QSettings>(settingsFilePath(), QSettings::IniFormat);
        settings->beginGroup(QStringLiteral("libraryConfig"));
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings->setValue(it.key(), it.value());
        dialog = std::make_unique<OptionsDialog>(nullptr);
        changes = std::make_unique<QSignalSpy>(dialog.get(), &OptionsDialog::optionsChanged);
        dialog->restoreOptions(settings.get());
    }

    ~Fixture()
    {
        changes.reset();
        dialog.reset();
    }

    // What the file holds now, as another reader of it sees it.
    QVariant onDisk(const QString &key) const
    {
        settings->sync();
        const QSettings file(settingsFilePath(), QSettings::IniFormat);
        return file.value(QStringLiteral("libraryConfig/") + key);
    }
    bool onDiskContains(const QString &key) const
    {
        settings->sync();
        const QSettings file(settingsFilePath(), QSettings::IniFormat);
        return file.contains(QStringLiteral("libraryConfig/") + key);
    }

    template<typename T> T *named(const char *name) const { return dialog->findChild<T *>(QLatin1String(name)); }

    template<typename T> T *byText(const QString &text) const
    {
        for (T *widget : dialog->findChildren<T *>()) {
            if (widget->text() == text)
                return widget;
        }
        return nullptr;
    }

    TessarySettingsWidget *sections() const { return dialog->findChild<TessarySettingsWidget *>(); }
};

} // namespace OptionsTest
