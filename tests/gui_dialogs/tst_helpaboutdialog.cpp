// The help and about dialog: pages in the theme's colours, the version and
// build filled in, the size from the screen, and the system report rebuilt
// on every show and tab switch. Runs on two offscreen screens of 1920 x 1080,
// the second with a pixel ratio of 2.

#include "dialogstestsupport.h"

#include "gui/dialogs/helpaboutdialog.h"
#include "gui/dialogs/whatsnewdialog.h"
#include "support/windowwait.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

namespace {

// Made on the first call and then shared by the tests that write pages; as a static it lives until
// the program ends, and its destructor then removes the folder.
QTemporaryDir &pagesFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// Returns the path to hand to a load call, or an empty string if the file cannot be opened. The
// QFile is closed when the function returns, so the whole page is on disk before the dialog reads
// it. Writing the same name again replaces the earlier page.
QString writePage(const QString &name, const QString &html)
{
    const QString path = pagesFolder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(html.toUtf8());
    return path;
}

// The colours a browser shows for the page, as its document holds them.
QString shownHtml(const QTextBrowser *browser)
{
    return browser->toHtml();
}

// Gives the first screen with this ratio, or null if there is none, so the caller has to check the
// result before using it.
QScreen *screenWithRatio(qreal ratio)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        if (qFuzzyCompare(screen->devicePixelRatio(), ratio))
            return screen;
    return nullptr;
}

} // namespace

// QtTest runs the slots in the order they are declared, on one QApplication and one ThemeManager.
// Each test builds its own dialog, but the theme carries over from one to the next, so a test that
// changes it ends by going back to "light".
class TestHelpAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DialogsTest::nameTheApplication();
        DialogsTest::useBuiltinTheme(QStringLiteral("light"));
        // Shows that the screen configuration written in main took effect; the screen tests below
        // depend on both screens.
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    void tabsAndButton()
    {
        HelpAboutDialog dialog;
        QCOMPARE(dialog.tabs()->count(), 3);
        QCOMPARE(dialog.tabs()->tabText(0), QStringLiteral("About"));
        QCOMPARE(dialog.tabs()->tabText(1), QStringLiteral("Help"));
        QCOMPARE(dialog.tabs()->tabText(2), QStringLiteral("System info"));
        QCOMPARE(dialog.tabs()->cornerWidget(Qt::TopRightCorner), dialog.changelogButton());
        QCOMPARE(dialog.changelogButton()->text(), QStringLiteral("Changelog"));
        QVERIFY(dialog.aboutBrowser()->openExternalLinks());
        // The expected colour comes from the current theme, which is the "light" one set in
        // initTestCase.
        QVERIFY(dialog.changelogButton()->styleSheet().contains(
                ThemeManager::instance().currentTheme().helpAboutDialog.linkColor.name()));
    }

    // 1080 x 0.83 = 896.4, truncated.
    void sizeFollowsTheParentsScreen()
    {
        QWidget parent;
        parent.setScreen(QGuiApplication::screens().first());
        HelpAboutDialog dialog(&parent);
        QCOMPARE(dialog.size(), QSize(500, 896));
        // Without a parent there is no screen to take over, and the same size is expected.
        HelpAboutDialog orphan;
        QCOMPARE(orphan.size(), QSize(500, 896));
    }

    void versionAndBuildFilledIn()
    {
        HelpAboutDialog dialog;
        // The page holds both placeholders and a bare percent sign; "100%" has to come through the
        // filling in unchanged.
        dialog.loadAboutInformation(writePage(QStringLiteral("about.html"),
                                              QStringLiteral("<p>version %1.%2</p><p>100%</p>")));
        const QString text = dialog.aboutBrowser()->toPlainText();
        // The literals are joined by the preprocessor and compiler, so both macros must be plain
        // string literals.
        QVERIFY2(text.contains(QStringLiteral("version " TESSARY_VERSION "." TESSARY_BUILD_NUMBER)), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("100%")));
    }

    // Each row is one run of the test below, with its value fetched there by the column name
    // "theme".
    void pageColoursBecomeTheThemes_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << "dark";
        QTest::newRow("dark3") << "dark3";
    }

    // Written in #302f2d and #C19441 in any letter case, shown in the
    // theme's heading and link colours, also after a theme change.
    void pageColoursBecomeTheThemes()
    {
        QFETCH(QString, theme);
        // The page is loaded under a third theme, so the colours checked further down can only
        // come from recolouring a page that is already shown.
        DialogsTest::useBuiltinTheme(QStringLiteral("classic"));
        HelpAboutDialog dialog;
        const QString page = QStringLiteral("<h1 style=\"color: #302F2D\">One</h1><h2 style=\"color:#302f2d\">Two</h2>"
                                            "<p><a style=\"color: #c19441\" href=\"https://example.org/a\">one</a></p>"
                                            "<p><a style=\"color: #C19441\" href=\"https://example.org/b\">two</a></p>");
        dialog.loadHelp(writePage(QStringLiteral("help.html"), page));
        const Theme chosen = DialogsTest::useBuiltinTheme(theme);
        const QString heading = chosen.helpAboutDialog.headingColor.name();
        const QString link = chosen.helpAboutDialog.linkColor.name();
        // If a theme used the page's own colours, the counts below would prove nothing, so both
        // must differ first.
        QVERIFY(heading.compare(QLatin1String("#302f2d"), Qt::CaseInsensitive) != 0);
        QVERIFY(link.compare(QLatin1String("#c19441"), Qt::CaseInsensitive) != 0);
        const QString html = shownHtml(dialog.helpBrowser());
        // The page has two headings and two links, one of each pair in upper and one in lower
        // case, so a count of 1 would mean that a spelling was missed. The document writes its
        // styles without a space after "color:", unlike the first heading in the source.
        QCOMPARE(html.count(QLatin1String("color:") + heading, Qt::CaseInsensitive), 2);
        QCOMPARE(html.count(QLatin1String("color:") + link, Qt::CaseInsensitive), 2);
        QVERIFY(!html.contains(QLatin1String("#302f2d"), Qt::CaseInsensitive));
        QVERIFY(!html.contains(QLatin1String("#c19441"), Qt::CaseInsensitive));
        DialogsTest::useBuiltinTheme(QStringLiteral("light"));
    }

    void secondHelpReplacesTheFirst()
    {
        HelpAboutDialog dialog;
        dialog.loadHelp(writePage(QStringLiteral("first.html"), QStringLiteral("<p>first page</p>")));
        dialog.loadHelp(writePage(QStringLiteral("second.html"), QStringLiteral("<p>second page</p>")));
        QCOMPARE(dialog.helpBrowser()->toPlainText(), QStringLiteral("second page"));
        // A page that cannot be read is an empty page.
        dialog.loadHelp(pagesFolder().filePath(QStringLiteral("missing.html")));
        // The path names a file that was never written, and the browser is expected to go on
        // showing the text of the second page.
        QCOMPARE(dialog.helpBrowser()->toPlainText(), QStringLiteral("second page"));
    }

    void nothingLoadedStaysEmptyThroughThemeChanges()
    {
        HelpAboutDialog dialog;
        // Two changes in a row, as each one makes the dialog recolour pages it does not have; that
        // must not put any text into the browsers.
        DialogsTest::useBuiltinTheme(QStringLiteral("dark"));
        DialogsTest::useBuiltinTheme(QStringLiteral("light"));
        QVERIFY(dialog.aboutBrowser()->toPlainText().isEmpty());
        QVERIFY(dialog.helpBrowser()->toPlainText().isEmpty());
        QVERIFY(dialog.aboutBrowser()->document()->isEmpty());
    }

    void systemReport()
    {
        HelpAboutDialog dialog;
        // Set before show, because showing the dialog builds the report and calls the provider.
        dialog.renderingInfoProvider = [] { return QStringLiteral("\nRENDERING INFORMATION\nReader renderer: test\n"); };
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::windowWaitMs));
        const QString text = dialog.systemInfoBrowser()->toPlainText();
        // Each line is also the failure message, so the log names the one that is absent.
        for (const char *line : { "SYSTEM INFORMATION", "APP INFORMATION", "Compression backend: libarchive",
                                  "GRAPHIC INFORMATION", "Screen pixel ratio: ", "RENDERING INFORMATION",
                                  "Reader renderer: test" })
            QVERIFY2(text.contains(QLatin1String(line)), line);
        // The provider's text comes last in the report, with its final newline kept.
        QVERIFY(dialog.systemReport().endsWith(QLatin1String("Reader renderer: test\n")));
        QVERIFY(!dialog.systemReport().contains(QLatin1String("PDFium")));
    }

    // The report follows the dialog to a screen of another pixel ratio when
    // its tab is chosen.
    void reportFollowsTheScreen()
    {
        QScreen *normal = screenWithRatio(1);
        QScreen *sharp = screenWithRatio(2);
        // Both lookups may give null, and the pointers are used right after this.
        QVERIFY(normal && sharp);
        HelpAboutDialog dialog;
        dialog.setScreen(normal);
        // The position is counted from the screen's own corner: with the second screen starting at
        // x 1920, the later move goes to 1970, 50.
        dialog.move(normal->geometry().topLeft() + QPoint(50, 50));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::windowWaitMs));
        // The newline closes the number, so that a ratio such as 1.5 or 10 would not match.
        QVERIFY(dialog.systemInfoBrowser()->toPlainText().contains(QLatin1String("Screen pixel ratio: 1\n")));

        // Leaves a tab other than the report's current during the move, so that choosing index 2
        // afterwards is a real switch and sends the signal.
        dialog.tabs()->setCurrentIndex(1);
        dialog.setScreen(sharp);
        dialog.move(sharp->geometry().topLeft() + QPoint(50, 50));
        // The new ratio may arrive only after events are handled, so this waits for it. The report
        // checked next still says 1, which shows that the move alone does not rebuild it.
        QTRY_COMPARE(dialog.devicePixelRatioF(), 2.0);
        QVERIFY(dialog.systemInfoBrowser()->toPlainText().contains(QLatin1String("Screen pixel ratio: 1\n")));
        dialog.tabs()->setCurrentIndex(2);
        QVERIFY(dialog.systemInfoBrowser()->toPlainText().contains(QLatin1String("Screen pixel ratio: 2\n")));
    }

    void changelogLinkOpensTheReleaseNotes()
    {
        HelpAboutDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::windowWaitMs));
        QTest::mouseClick(dialog.changelogButton(), Qt::LeftButton);
        // The notes window is looked up among the dialog's children, so it has to be made with the
        // dialog as its parent and exist as soon as the click returns.
        auto *notes = dialog.findChild<Tessary::WhatsNewDialog *>();
        QVERIFY(notes);
        QVERIFY(notes->isVisible());
        // The guard turns null when the window is destroyed. Closing must delete it, not just hide
        // it, and the deletion may wait for the event loop, hence the retrying check. The plain
        // pointer must not be used after close.
        QPointer<Tessary::WhatsNewDialog> guard(notes);
        notes->close();
        QTRY_VERIFY(guard.isNull());
    }
};

// Two screens side by side; the platform reads them when the application is
// made, so the file comes first.
int main(int argc, char **argv)
{
    // Declared before the application, so the folder and the configuration in it outlast it.
    QTemporaryDir configDir;
    const QString config = configDir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The second screen starts at x 1920, where the first one ends, so they touch without
    // overlapping. They differ only in name, position and ratio.
    file.write(R"({ "screens": [
        { "name": "normal", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
        { "name": "sharp", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2 }
    ] })");
    // The file object stays in scope until main ends, so without this the text could still sit in
    // its buffer when the platform reads the file.
    file.close();
    // Has to be set before QApplication is constructed, since the platform plugin is chosen and
    // loaded there.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestHelpAboutDialog test;
    // QTEST_MAIN would do this as well; with a main of its own the test has to tell QtTest where
    // its source lies.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpaboutdialog.moc"
