// The server connectivity dialog, switched on and off, and every page of the
// options dialog on a real display, in the light and the dark theme: the
// screenshots are kept for a person to judge; the test checks what it can
// see itself (no text cut off, no page empty, the code drawn).

#include "optionsdialogfixture.h"

#include "support/darkpalette.h"
#include "support/displaytest.h"

#include "gui/themes/programthemestartup.h"
#include "http/globalipaddresses.h"
#include "http/tessaryhttpserver.h"
#include "options/serverconfigdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QStackedWidget>
#include <QStyle>
#include <QTcpServer>
#include <QTest>

// Shows real windows once for each sheet theme, looks for cut-off text and saves pictures of them.
// The startup step skips everything when no display can be used, and otherwise starts the
// program's themes once, before any row picks its own. Both tests then take the same path: choose
// the theme, build the dialog, show it, let events run, check it and save it. The server test runs
// a listening server on a local port and then switches the dialog off; the options test walks one
// open dialog through its sections.
class TestOptionsScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serverDialog_data() { LibraryWidgetsTest::addSheetThemeRows(); }
    void serverDialog();
    void optionsPages_data() { LibraryWidgetsTest::addSheetThemeRows(); }
    void optionsPages();

private:
    void useTheme(const QString &name);
    void keep(QWidget *window, const QString &name);
    // What a screen reader reads of the window holds these names.
    void verifyAccessibleNames(const QString &title, const QList<const char *> &expected);
};

void TestOptionsScreens::initTestCase()
{
    // A skip in initTestCase skips every test of the class, so a machine without a usable display
    // reports skips and not failures.
    const QString reason = DisplayTest::unavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    ThemeTestSupport::useLibraryApplicationNames();
    const QString dataFolder = ThemeTestSupport::localDataFolder();
    QVERIFY(QDir().mkpath(dataFolder));
    // As the program starts its themes, so the appearance page shows what a
    // user sees.
    startProgramThemes(OptionsTest::settingsFilePath(), dataFolder);
}

void TestOptionsScreens::useTheme(const QString &name)
{
    useDesktopPaletteFor(name);
    LibraryWidgetsTest::useBuiltinTheme(name);
}

void TestOptionsScreens::keep(QWidget *window, const QString &name)
{
    // Two pictures are kept: one from the display helper under the plain name, and one drawn by
    // the widget itself with "_window.png" added. A failed QVERIFY leaves only this helper; the
    // calling test is marked as failed but goes on.
    QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
    QVERIFY(window->grab().save(DisplayTest::artefactDir() + QLatin1Char('/') + name + QStringLiteral("_window.png")));
}

void TestOptionsScreens::verifyAccessibleNames(const QString &title, const QList<const char *> &expected)
{
    QString error;
    // The window is looked up by its title, so the title passed in has to match the dialog's.
    // Names beyond the expected ones are allowed.
    const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(title, &error);
    QVERIFY2(!tree.isEmpty(), qPrintable(error));
    QStringList names;
    for (const DisplayTest::AccessibleNode &node : tree)
        names << node.name;
    for (const char *name : expected)
        QVERIFY2(names.contains(QLatin1String(name)), name);
}

void TestOptionsScreens::serverDialog()
{
    QFETCH(QString, themeName);
    useTheme(themeName);

    quint16 port = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of its block, which
        // frees the number for the server started below.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    {
        // This block ends before the server is made: the destructor of QSettings writes the values
        // to the file, so they are there when the server starts.
        QSettings file(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
        file.setValue(QStringLiteral("listener/port"), port);
        // The row before switched it off.
        file.remove(QStringLiteral("libraryConfig/SERVER_ON"));
    }
    TessaryHttpServer server;
    server.start();
    QVERIFY(server.isListening());

    // The dialog takes its addresses from this function, so the URL expected below does not depend
    // on the network of the machine.
    ServerConfigDialog dialog(nullptr, [] {
        return globalIpAddressTexts(
                { QHostAddress(QStringLiteral("10.0.0.5")), QHostAddress(QStringLiteral("192.168.1.20")) });
    });
    QVERIFY(DisplayTest::showAndWait(&dialog));
    QTest::qWait(100);
    const QStringList clipped = DisplayTest::clippedTexts(&dialog);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    // The labels are found by object name, so renaming one in the dialog makes its lookup return
    // null.
    auto *code = dialog.findChild<QLabel *>(QStringLiteral("qrCode"));
    QVERIFY(!code->pixmap().isNull());
    // Of the two addresses given, the second is the one expected in the URL, with the probed port
    // after it.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("webInterfaceUrl"))->text(),
             QStringLiteral("http://192.168.1.20:%1/webui").arg(port));
    keep(&dialog, QStringLiteral("server_") + themeName);
    if (themeName == QLatin1String("light"))
        verifyAccessibleNames(QStringLiteral("Server connectivity"),
                              { "IP address", "Port", "Set port", "Connection QR code", "WEB INTERFACE", "Copy link",
                                "Open web UI", "Enable the server" });

    // Switched off: the dash, the disabled controls.
    dialog.findChild<QCheckBox *>()->click();
    // The click itself is handled at once, but painting the new state needs the event loop to run
    // before texts are measured and pictures taken.
    QTest::qWait(100);
    QVERIFY(DisplayTest::clippedTexts(&dialog).isEmpty());
    keep(&dialog, QStringLiteral("server_off_") + themeName);
}

void TestOptionsScreens::optionsPages()
{
    QFETCH(QString, themeName);
    useTheme(themeName);

    OptionsTest::Fixture f;
    f.open({ { "CLOSE_TO_TRAY", true }, { "NUM_DAYS_TO_CONSIDER_RECENT", 7 } });
    QVERIFY(DisplayTest::showAndWait(f.dialog.get()));
    if (themeName == QLatin1String("light"))
        verifyAccessibleNames(QStringLiteral("Options"),
                              { "Application language", "Close to tray", "Edit Comic Vine API key",
                                "Days to consider recent", "Third party reader", "Clear", "Save", "Cancel" });
    QListWidget *list = f.sections()->sectionList();
    // Adding or removing a section means changing this number; the loop below follows the list by
    // itself.
    QCOMPARE(list->count(), 6);
    for (int row = 0; row < list->count(); ++row) {
        // Selecting a row is what changes the stacked page, so the current widget is read only
        // afterwards.
        list->setCurrentRow(row);
        QTest::qWait(150);
        QWidget *page = f.sections()->pages()->currentWidget();
        const QString name = list->item(row)->text();
        QVERIFY(page->isVisible());
        // One group box or one button at any depth is enough, since findChildren searches the
        // whole tree below the page.
        QVERIFY2(!page->findChildren<QGroupBox *>().isEmpty() || !page->findChildren<QAbstractButton *>().isEmpty(),
                 qPrintable(name + QStringLiteral(" is empty")));
        const QStringList clipped = DisplayTest::clippedTexts(f.dialog.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(name + QStringLiteral(": ") + clipped.join(QStringLiteral("; "))));
        // The section's title becomes part of the file name: "Some Page" in the light row gives
        // "options_light_some_page".
        keep(f.dialog.get(),
             QStringLiteral("options_%1_%2")
                     .arg(themeName, name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'))));
    }
    // The palette belongs to the application and outlives the dialog, so the style's own one is
    // put back after the row.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

QTEST_MAIN(TestOptionsScreens)
#include "tst_optionsscreens.moc"
