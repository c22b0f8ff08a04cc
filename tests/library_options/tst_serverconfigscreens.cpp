// The server connectivity dialog on a real display, switched on and off, in
// the light and the dark theme: the screenshots are kept for a person to
// judge; the test checks what it can see itself (no text cut off, the code
// drawn, the link shown).

#include "gui_library_widgets/librarywidgetstestsupport.h"

#include "support/darkpalette.h"
#include "support/displaytest.h"

#include "gui/themes/programthemestartup.h"
#include "http/globalipaddresses.h"
#include "http/tessaryhttpserver.h"
#include "options/serverconfigdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QStyle>
#include <QTcpServer>
#include <QTest>

// Runs once per theme row, each with its own server and dialog. The pictures are saved along the
// way, and the checks cover only what can be read from the widgets.
class TestServerConfigScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serverDialog_data() { LibraryWidgetsTest::addSheetThemeRows(); }
    void serverDialog();

private:
    void useTheme(const QString &name);
    void keep(QWidget *window, const QString &name);
};

void TestServerConfigScreens::initTestCase()
{
    const QString reason = DisplayTest::unavailableReason();
    // A skip in initTestCase() skips the whole class, so a machine without a usable display
    // reports no failure.
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    ThemeTestSupport::useLibraryApplicationNames();
    const QString dataFolder = ThemeTestSupport::localDataFolder();
    QVERIFY(QDir().mkpath(dataFolder));
    // As the program starts its themes.
    startProgramThemes(TessaryHttpServer::settingsFilePath(), dataFolder);
}

void TestServerConfigScreens::useTheme(const QString &name)
{
    // The palette is set before the theme, so that the desktop colours already match when the
    // theme is applied. Any name other than "dark" gets the style's standard palette.
    QApplication::setPalette(name == QLatin1String("dark") ? darkDesktopPalette()
                                                           : QApplication::style()->standardPalette());
    LibraryWidgetsTest::useBuiltinTheme(name);
}

void TestServerConfigScreens::keep(QWidget *window, const QString &name)
{
    // Two pictures per state: a screenshot under the plain name and the widget's own rendering
    // with "_window" added. A failed save ends this function only, while the test goes on and is
    // marked as failed.
    QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
    QVERIFY(window->grab().save(DisplayTest::artefactDir() + QLatin1Char('/') + name + QStringLiteral("_window.png")));
}

void TestServerConfigScreens::serverDialog()
{
    QFETCH(QString, themeName);
    useTheme(themeName);

    quint16 port = 0;
    {
        // The probe closes at the end of the block, which frees the port before the server binds
        // it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    {
        QSettings file(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
        file.setValue(QStringLiteral("listener/port"), port);
        // The row before switched it off.
        file.remove(QStringLiteral("libraryConfig/SERVER_ON"));
    }
    // Declared before the dialog, so it is destroyed after it.
    TessaryHttpServer server;
    server.start();
    QVERIFY(server.isListening());

    // Fixed addresses keep the link and the pictures the same on every machine.
    ServerConfigDialog dialog(nullptr, [] {
        return globalIpAddressTexts(
                { QHostAddress(QStringLiteral("10.0.0.5")), QHostAddress(QStringLiteral("192.168.1.20")) });
    });
    QVERIFY(DisplayTest::showAndWait(&dialog));
    // Lets pending layout and painting finish before text is measured and pictures are taken.
    QTest::qWait(100);
    const QStringList clipped = DisplayTest::clippedTexts(&dialog);
    // The message lists the clipped texts, one to a line.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    auto *code = dialog.findChild<QLabel *>(QStringLiteral("qrCode"));
    QVERIFY(!code->pixmap().isNull());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("webInterfaceUrl"))->text(),
             QStringLiteral("http://192.168.1.20:%1/webui").arg(port));
    keep(&dialog, QStringLiteral("server_") + themeName);

    // Switched off: the dash, the disabled controls.
    dialog.findChild<QCheckBox *>()->click();
    QTest::qWait(100);
    QVERIFY(DisplayTest::clippedTexts(&dialog).isEmpty());
    keep(&dialog, QStringLiteral("server_off_") + themeName);
}

QTEST_MAIN(TestServerConfigScreens)
#include "tst_serverconfigscreens.moc"
