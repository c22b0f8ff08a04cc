/*
 * Opens the options dialog once per theme, steps through its sections and fails when a page is
 * hidden, empty or has clipped text. The palette and the theme manager are set up before the
 * fixture opens the dialog, so the dialog is built under the theme being tested. Each section is
 * then selected, given time to paint, checked and saved as two pictures. The theme manager is one
 * instance shared by the whole process, so each row detaches it from the row's local objects on
 * the way out.
 */
#include "optionsdialogtestsupport.h"

#include "support/darkpalette.h"
#include "support/displaytest.h"

#include "gui/themes/appearanceconfiguration.h"
#include "gui/themes/programtheme.h"
#include "gui/themes/themeresources.h"
#include "gui/themes/themerepository.h"
#include "gui/themes/thememanager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPalette>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

// Every section of the viewer's options dialog on a real display, in a light
// and a dark theme: the screenshots are kept for a person to look at; the
// test checks what it can see for itself (every text fits its control, no
// section is empty).
class TestViewerOptionsScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sections_data();
    void sections();

private:
    void checkTextsFit(QWidget *page, const QString &where);
};

namespace {

QPalette darkPalette()
{
    return darkDesktopPalette();
}

} // namespace

void TestViewerOptionsScreens::initTestCase()
{
    // A non-empty reason skips the whole test case: QSKIP in initTestCase keeps the other test
    // functions from running.
    const QString reason = DisplayTest::unavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    OptionsDialogTest::nameTheApplication();
    QVERIFY(QDir().mkpath(Tessary::viewerDataFolderPath()));
    initThemeResources();
}

void TestViewerOptionsScreens::sections_data()
{
    // The column name has to match the QFETCH in sections(). The value also picks the theme file
    // and goes into the picture names.
    QTest::addColumn<QString>("themeName");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

void TestViewerOptionsScreens::checkTextsFit(QWidget *page, const QString &where)
{
    // A failed check returns from this helper only, so the caller goes on to the next section. The
    // message lists every clipped text after the theme and section.
    const QStringList clipped = DisplayTest::clippedTexts(page);
    QVERIFY2(clipped.isEmpty(), qPrintable(where + QStringLiteral(": ") + clipped.join(QStringLiteral("; "))));
}

void TestViewerOptionsScreens::sections()
{
    QFETCH(QString, themeName);

    const QPalette lightPalette = QApplication::style()->standardPalette();
    QApplication::setPalette(themeName == QLatin1String("dark") ? darkPalette() : lightPalette);
    // For the row "light" this reads builtin_light.json. An empty object ends the row before any
    // theme is set from it.
    const QJsonObject json = readJsonObjectFromFile(programBuiltinThemesFolder() + QStringLiteral("/builtin_")
                                                    + themeName + QStringLiteral(".json"));
    QVERIFY(!json.isEmpty());
    // The theme manager over the built-in themes, as start-up hands it to
    // the dialog, so the appearance section shows what a reader sees.
    QTemporaryDir userThemes;
    ThemeRepository repository(programBuiltinThemesFolder(), userThemes.path(), programThemeTargetApp());
    repository.loadBuiltinThemes();
    AppearanceConfiguration appearance(Tessary::viewerSettingsFilePath());
    appearance.load();
    ThemeManager::instance().initialize(&appearance, &repository);
    // Locals are destroyed in reverse order: first the fixture, then this guard, then the
    // configuration and the repository. The manager therefore lets go of both pointers while they
    // are still valid.
    const auto detach = qScopeGuard([] { ThemeManager::instance().initialize(nullptr, nullptr); });
    ThemeManager::instance().setTheme(Tessary::themeFromJson(json));

    OptionsDialogTest::Fixture f;
    f.open({{"MAG_GLASS_CIRCULAR", true}, {"BRIGHTNESS", 20}, {"CONTRAST", 130}});
    QVERIFY(DisplayTest::showAndWait(f.dialog.get()));
    QVERIFY(!f.dialog->findChild<QPushButton *>(QStringLiteral("pathFindButton"))->icon().isNull());

    if (themeName == QLatin1String("light")) {
        // What a screen reader reads of the first section.
        QString error;
        const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(QStringLiteral("Options"), &error);
        QVERIFY2(!tree.isEmpty(), qPrintable(error));
        QStringList names;
        for (const DisplayTest::AccessibleNode &node : tree)
            names << node.name;
        // These names must be present; further nodes in the tree do no harm. A failure prints the
        // missing name.
        for (const char *name : {"Save", "Cancel", "My comics path", "Application language", "Comics directory",
                                 "Circular magnifying glass", "Sections"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
    }

    QListWidget *list = f.sections()->sectionList();
    for (int row = 0; row < list->count(); ++row) {
        list->setCurrentRow(row);
        // The wait runs the event loop, so the page change and its repaint are done before the
        // page is examined and photographed.
        QTest::qWait(150);
        QWidget *page = f.sections()->pages()->currentWidget();
        const QString name = list->item(row)->text();
        QVERIFY(page->isVisible());
        QVERIFY2(page->findChildren<QGroupBox *>().size() > 0 || page->findChildren<QAbstractButton *>().size() > 0,
                 qPrintable(name + QStringLiteral(" is empty")));
        checkTextsFit(page, themeName + QLatin1Char('/') + name);
        // A section called "Page Flow" in the light theme gives "options_light_page_flow".
        const QString file = QStringLiteral("options_%1_%2").arg(themeName, name.toLower().replace(QLatin1Char(' '), QLatin1Char('_')));
        QVERIFY(!DisplayTest::saveScreenshot(file).isEmpty());
        QVERIFY(f.dialog->grab().save(DisplayTest::artefactDir() + QLatin1Char('/') + file + QStringLiteral("_dialog.png")));
    }

    // The flow page with its custom parameters shown.
    list->setCurrentRow(1);
    // Row 1 has to be the flow page: the button is taken from flowPage(), but the text check below
    // reads whichever page is current.
    f.flowPage()->showAdvancedButton->click();
    QTest::qWait(300);
    checkTextsFit(f.sections()->pages()->currentWidget(), themeName + QStringLiteral("/Page Flow, advanced"));
    const QString file = QStringLiteral("options_%1_page_flow_advanced").arg(themeName);
    QVERIFY(!DisplayTest::saveScreenshot(file).isEmpty());
    QVERIFY(f.dialog->grab().save(DisplayTest::artefactDir() + QLatin1Char('/') + file + QStringLiteral("_dialog.png")));
    // The palette belongs to the application and would outlast the dialog.
    QApplication::setPalette(lightPalette);
}

QTEST_MAIN(TestViewerOptionsScreens)
#include "tst_vieweroptionsscreens.moc"
