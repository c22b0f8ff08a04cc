// The tray icon: visible exactly while CLOSE_TO_TRAY is on and a tray host
// runs, its menu, its picture, and bringing the window back.

#include "tray/trayiconcontroller.h"

#include "support/displaytest.h"
#include "support/windowwait.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Builds a tray icon controller over a settings file, a window and a quit action, then checks when
// its icon shows, what its menu holds and how it brings the window back. The three objects are
// made anew by init, and each test keeps its controller on the stack, so the controller is gone
// before cleanup destroys what it was given. Only the visibility test needs a real tray host: it
// starts one if none is running and skips its second half if that fails. The other tests emit the
// icon's signals or trigger its menu directly.
class TestTrayIconController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void visibilityFollowsTheOption();
    void menuOffersRestoreAndQuit();
    void windowIconIsUsed();
    void doubleClickRestores_data();
    void doubleClickRestores();
    void singleClickDoesNothing();

private:
    // A tray host on the test's display, or why there is none.
    QString startTrayHost();

    // The folder lasts as long as the test object, so values written by one test are still in the
    // file when init opens it for the next.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QAction> m_quit;
    std::unique_ptr<QProcess> m_trayHost;
};

void TestTrayIconController::init()
{
    m_settings
            = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("TessaryLibrary.ini")), QSettings::IniFormat);
    // The group stays open, so the plain key CLOSE_TO_TRAY used below means the one inside
    // libraryConfig.
    m_settings->beginGroup(QStringLiteral("libraryConfig"));
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("Tray test window"));
    m_window->resize(400, 300);
    m_quit = std::make_unique<QAction>(QStringLiteral("&Quit"));
}

void TestTrayIconController::cleanup()
{
    m_window.reset();
    m_quit.reset();
    m_settings.reset();
    if (m_trayHost) {
        // The process is ended and waited for before its object goes, since QProcess must not be
        // destroyed while its program runs. The pointer is null unless a test started a host.
        m_trayHost->kill();
        m_trayHost->waitForFinished();
        m_trayHost.reset();
    }
}

// An empty string means that a tray is available, and any other text is the reason for skipping. A
// tray that already runs is used as it is.
QString TestTrayIconController::startTrayHost()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return QString();
    const QString reason = DisplayTest::unavailableReason();
    if (!reason.isEmpty())
        return reason;
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty())
        return QStringLiteral("trayer (the tray host) is not installed");
    m_trayHost = std::make_unique<QProcess>();
    m_trayHost->start(
            trayer,
            { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--width"), QStringLiteral("10") });
    if (!m_trayHost->waitForStarted())
        return QStringLiteral("trayer did not start");
    QElapsedTimer waited;
    waited.start();
    // A started program has not yet offered its tray, so this polls for up to 20 seconds. qWait
    // keeps events running meanwhile, and the state is asked once more at the end.
    while (!QSystemTrayIcon::isSystemTrayAvailable() && waited.elapsed() < 20000)
        QTest::qWait(50);
    return QSystemTrayIcon::isSystemTrayAvailable() ? QString() : QStringLiteral("trayer did not offer a tray");
}

void TestTrayIconController::visibilityFollowsTheOption()
{
    Tessary::TrayIconController controller(m_settings.get(), m_window.get(), m_quit.get());
    QVERIFY(!controller.trayIcon().isVisible());

    // Without a tray host the icon never shows: the window would hide into a
    // tray that is not there.
    m_settings->setValue(QStringLiteral("CLOSE_TO_TRAY"), true);
    controller.updateIconVisibility();
    // On a desktop that already has a tray the icon may rightly show here, so this half is checked
    // only without one.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        QVERIFY(!controller.iconWanted());
        QVERIFY(!controller.trayIcon().isVisible());
    }

    const QString noHost = startTrayHost();
    if (!noHost.isEmpty())
        QSKIP(qPrintable(noHost));
    controller.updateIconVisibility();
    QVERIFY(controller.trayIcon().isVisible());
    m_settings->setValue(QStringLiteral("CLOSE_TO_TRAY"), false);
    controller.updateIconVisibility();
    QVERIFY(!controller.trayIcon().isVisible());
}

void TestTrayIconController::menuOffersRestoreAndQuit()
{
    Tessary::TrayIconController controller(m_settings.get(), m_window.get(), m_quit.get());
    QCOMPARE(controller.trayIcon().contextMenu(), controller.trayMenu());
    const QList<QAction *> actions = controller.trayMenu()->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("&Restore"));
    QVERIFY(actions.at(1)->isSeparator());
    // The menu holds the very action that was passed in, so triggering it there is the same as
    // triggering it elsewhere.
    QCOMPARE(actions.at(2), m_quit.get());
}

void TestTrayIconController::windowIconIsUsed()
{
    {
        Tessary::TrayIconController controller(m_settings.get(), m_window.get(), m_quit.get());
        // No application icon has been set yet, and the tray icon must still have a picture.
        QVERIFY(!controller.trayIcon().icon().isNull());
    }
    QPixmap red(32, 32);
    red.fill(Qt::red);
    // The icon is set before the second controller is built. It belongs to the whole application,
    // so it is reset at the end.
    QApplication::setWindowIcon(QIcon(red));
    Tessary::TrayIconController controller(m_settings.get(), m_window.get(), m_quit.get());
    QCOMPARE(controller.trayIcon().icon().pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red));
    QApplication::setWindowIcon(QIcon());
}

void TestTrayIconController::doubleClickRestores_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximized") << true;
}

void TestTrayIconController::doubleClickRestores()
{
    QFETCH(bool, maximized);
    Tessary::TrayIconController controller(m_settings.get(), m_window.get(), m_quit.get());
    if (maximized)
        m_window->showMaximized();
    else
        m_window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), TestSupport::windowWaitMs));
    // The minimized flag is added to the present state, so a maximized window stays marked as such
    // and can come back maximized.
    m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(m_window->isMinimized());

    emit controller.trayIcon().activated(QSystemTrayIcon::DoubleClick);
    QTRY_VERIFY(!m_window->isMinimized());
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->isMaximized(), maximized);

    // Closed to the tray (hidden): the menu's "&Restore" shows it again.
    m_window->hide();
    controller.trayMenu()->actions().at(0)->trigger();
    QVERIFY(m_window->isVisible());
}

void TestTrayIconController::singleClickDoesNothing()
{
    Tessary::TrayIconController controller(m_settings.get(), m_window.get(), m_quit.get());
    QVERIFY(!m_window->isVisible());
    emit controller.trayIcon().activated(QSystemTrayIcon::Trigger);
    // Neither a single click nor a request for the context menu may show the window, which this
    // test never opened.
    emit controller.trayIcon().activated(QSystemTrayIcon::Context);
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(TestTrayIconController)
#include "tst_trayiconcontroller.moc"
