// "Server connectivity" over the real HTTP server on free loopback ports,
// with chosen host addresses: what the list, the code, the link and the
// buttons show as the server is switched off and on and its port changed,
// and what reaches the settings file.

#include "gui_library_widgets/librarywidgetstestsupport.h"

#include "http/globalipaddresses.h"
#include "http/httplistener.h"
#include "http/tessaryhttpserver.h"
#include "options/serverconfigdialog.h"
#include "support/modalanswer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <qrcodegen.hpp>

#include <memory>

namespace {

// Port 0 lets the system pick an unused port. The probe closes when the function returns, so the
// number is free again for the server to bind. A failed listen gives 0, which init() rejects.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// The INI file is opened anew for each call, so a value the dialog has just written is seen here.
// A key that was never written gives an invalid QVariant, which is how the tests tell "not stored"
// from a stored false.
QVariant stored(const QString &key)
{
    const QSettings file(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    return file.value(key);
}

QStringList chosenAddresses()
{
    return globalIpAddressTexts(
            { QHostAddress(QStringLiteral("10.0.0.5")), QHostAddress(QStringLiteral("192.168.1.20")) });
}

// Takes the links "Open web UI" hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival and compared as a whole list, so a link handed over twice fails the
    // test as well as a wrong one.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by the name "open", so it has to stay a slot taking a QUrl.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// Each test starts from a new settings file, a running server and a shown dialog, all made by
// init(). The tests then act on the dialog's widgets and compare them with three other sources:
// the server object, the settings file and a QR code encoded here.
class TestServerConfigDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsAddressesAndEncodesTheFirst();
    void choosingAnAddressChangesLinkAndCode();
    void switchingOffAndOn();
    void startsSwitchedOffWhenStoredSo();
    void portField_data();
    void portField();
    void setPortRestartsThere();
    void setPortIsNotUndoneByACachedPort();
    void unacceptablePortIsPutBack();
    void themeChangeRefillsAndRecolours();
    void noAddressShowsADash();
    void copyAndOpenTheLink();
    void noBrowserOffersTheAddress_data();
    void noBrowserOffersTheAddress();

private:
    QLineEdit *portEdit() const { return m_dialog->findChild<QLineEdit *>(QStringLiteral("portEdit")); }
    QComboBox *addresses() const { return m_dialog->findChild<QComboBox *>(QStringLiteral("addressCombo")); }
    QLabel *qrLabel() const { return m_dialog->findChild<QLabel *>(QStringLiteral("qrCode")); }
    QLabel *urlLabel() const { return m_dialog->findChild<QLabel *>(QStringLiteral("webInterfaceUrl")); }
    // Found by type alone, so this relies on the dialog having a single check box; a second one
    // could be returned instead.
    QCheckBox *enableBox() const { return m_dialog->findChild<QCheckBox *>(); }
    QPushButton *button(const QString &text) const;
    // Asked from the server and not from the dialog, so that a comparison with the port field or
    // the link has an independent side.
    QString port() const { return m_server->portText(); }
    // Whether the label's code holds exactly the modules of the text and is
    // drawn in the two colours.
    void verifyCode(const QString &text, const QColor &dark, const QColor &light) const;
    void writeListener(const QString &key, const QVariant &value) const;

    // Declared before the dialog, so that the dialog is destroyed first, the same order cleanup()
    // uses.
    std::unique_ptr<TessaryHttpServer> m_server;
    std::unique_ptr<ServerConfigDialog> m_dialog;
    // The light theme as loaded in initTestCase(). It does not follow later theme changes, so
    // themeChangeRefillsAndRecolours() passes its own colours to verifyCode().
    Theme m_theme;
};

void TestServerConfigDialog::initTestCase()
{
    ThemeTestSupport::useLibraryApplicationNames();
    m_theme = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
    QVERIFY(QDir().mkpath(ThemeTestSupport::localDataFolder()));
    // verifyCode() tells dark from light modules by colour. With equal colours its set of two
    // would shrink to one and the module check would prove nothing.
    QVERIFY(m_theme.serverConfigDialog.qrForegroundColor != m_theme.serverConfigDialog.qrBackgroundColor);
}

void TestServerConfigDialog::init()
{
    // Keys left by the test before, such as a stored SERVER_ON of false, would change how this one
    // starts.
    QFile::remove(TessaryHttpServer::settingsFilePath());
    const quint16 port = freeLoopbackPort();
    QVERIFY(port != 0);
    // Host and port have to be in the file before start() is called. The loopback host keeps the
    // server off the real network, whatever addresses the dialog lists.
    writeListener(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    writeListener(QStringLiteral("port"), port);
    m_server = std::make_unique<TessaryHttpServer>();
    m_server->start();
    QVERIFY(m_server->isListening());
    // Shows that the server took the port from the file and did not fall back to another one.
    QCOMPARE(port, m_server->listener()->serverPort());
    // The dialog is given the address function but not the server, which has to be running by now
    // for the dialog to show it.
    m_dialog = std::make_unique<ServerConfigDialog>(nullptr, &chosenAddresses);
    m_dialog->show();
}

void TestServerConfigDialog::cleanup()
{
    // The dialog goes before the server it shows. The light theme is then set again because the
    // theme manager outlives the test, and a changed theme would reach the next one.
    m_dialog.reset();
    m_server.reset();
    LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
}

// Buttons are found by their exact label, so a new wording in the dialog has to be repeated in the
// tests. No match gives null.
QPushButton *TestServerConfigDialog::button(const QString &text) const
{
    for (QPushButton *candidate : m_dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

void TestServerConfigDialog::writeListener(const QString &key, const QVariant &value) const
{
    // The key is placed in the listener group: "port" becomes "listener/port". The QSettings
    // object writes the file when it goes out of scope at the end of this function.
    QSettings file(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    file.setValue(QStringLiteral("listener/") + key, value);
}

// Encodes the text again and compares module by module, without decoding the picture. A failed
// check returns from this function only; the calling test runs on but is still marked as failed.
void TestServerConfigDialog::verifyCode(const QString &text, const QColor &dark, const QColor &light) const
{
    const QImage image = qrLabel()->pixmap().toImage();
    QVERIFY(!image.isNull());
    const qrcodegen::QrCode expected
            = qrcodegen::QrCode::encodeText(text.toLocal8Bit().constData(), qrcodegen::QrCode::Ecc::LOW);
    const int modules = expected.getSize();
    QCOMPARE(image.width(), image.height());
    // With fewer pixels than modules, the sampling below would miss some modules.
    QVERIFY(image.width() >= modules);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        // The alpha byte is forced to opaque because QColor::rgb() returns opaque values; without
        // it equal colours could compare as different.
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xff000000u);
    }
    // Exactly two colours also rules out blurred edges from smooth scaling and a margin in a third
    // colour.
    QCOMPARE(colours, (QSet<QRgb> { dark.rgb(), light.rgb() }));
    // The centre of every module, no border around them.
    const double step = double(image.width()) / modules;
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            const QRgb pixel = image.pixel(int((x + 0.5) * step), int((y + 0.5) * step)) | 0xff000000u;
            if (pixel != (expected.getModule(x, y) ? dark.rgb() : light.rgb()))
                QFAIL(qPrintable(QStringLiteral("module %1,%2 of \"%3\"").arg(x).arg(y).arg(text)));
        }
    }
}

void TestServerConfigDialog::listsAddressesAndEncodesTheFirst()
{
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Server connectivity"));
    QCOMPARE(m_dialog->size(), QSize(770, 595));
    QCOMPARE(addresses()->count(), 2);
    QCOMPARE(addresses()->itemText(0), QStringLiteral("192.168.1.20"));
    QCOMPARE(addresses()->itemText(1), QStringLiteral("10.0.0.5"));
    QCOMPARE(addresses()->currentIndex(), 0);
    QCOMPARE(portEdit()->text(), port());
    QCOMPARE(urlLabel()->text(), QStringLiteral("http://192.168.1.20:%1/webui").arg(port()));
    // The code holds only "address:port", while the link adds the scheme and the /webui path.
    verifyCode(QStringLiteral("192.168.1.20:") + port(), m_theme.serverConfigDialog.qrForegroundColor,
               m_theme.serverConfigDialog.qrBackgroundColor);
    QVERIFY(enableBox()->isChecked());
    QVERIFY(button(QStringLiteral("Copy link"))->isEnabled());
    QVERIFY(button(QStringLiteral("Open web UI"))->isEnabled());
    // Disabled because the field still holds the port the server is running on.
    QVERIFY(!button(QStringLiteral("Set port"))->isEnabled());
    // Opening it started nothing and wrote nothing.
    QVERIFY(!stored(QStringLiteral("libraryConfig/SERVER_ON")).isValid());
}

void TestServerConfigDialog::choosingAnAddressChangesLinkAndCode()
{
    addresses()->setCurrentIndex(1);
    QCOMPARE(urlLabel()->text(), QStringLiteral("http://10.0.0.5:%1/webui").arg(port()));
    verifyCode(QStringLiteral("10.0.0.5:") + port(), m_theme.serverConfigDialog.qrForegroundColor,
               m_theme.serverConfigDialog.qrBackgroundColor);
    // Showing the dialog again reads the server afresh, first address first.
    m_dialog->hide();
    m_dialog->show();
    QCOMPARE(addresses()->currentText(), QStringLiteral("192.168.1.20"));
    QCOMPARE(urlLabel()->text(), QStringLiteral("http://192.168.1.20:%1/webui").arg(port()));
}

void TestServerConfigDialog::switchingOffAndOn()
{
    // Kept before switching off, to show later that the server comes back on the same port.
    const QString running = port();
    enableBox()->click();
    QVERIFY(!enableBox()->isChecked());
    // Validity is checked first because a missing key would also read as false in the next check.
    QVERIFY(stored(QStringLiteral("libraryConfig/SERVER_ON")).isValid());
    QVERIFY(!stored(QStringLiteral("libraryConfig/SERVER_ON")).toBool());
    // The listener is gone altogether, not merely closed.
    QVERIFY(!m_server->listener());
    QVERIFY(!m_server->isListening());
    QCOMPARE(urlLabel()->text(), QString(QChar(0x2014)));
    QVERIFY(qrLabel()->pixmap().isNull());
    QVERIFY(!addresses()->isEnabled());
    QVERIFY(!portEdit()->isEnabled());
    for (const char *text : { "Set port", "Copy link", "Open web UI" })
        QVERIFY2(!button(QLatin1String(text))->isEnabled(), text);
    // Typing a port while switched off enables nothing.
    portEdit()->setText(QString::number(freeLoopbackPort()));
    QVERIFY(!button(QStringLiteral("Set port"))->isEnabled());

    // Switching on again has to restore everything the first click took away, without the dialog
    // being reopened. The port typed meanwhile is dropped in favour of the running one.
    enableBox()->click();
    QVERIFY(enableBox()->isChecked());
    QVERIFY(stored(QStringLiteral("libraryConfig/SERVER_ON")).toBool());
    QVERIFY(m_server->isListening());
    QCOMPARE(port(), running);
    QVERIFY(addresses()->isEnabled());
    QVERIFY(portEdit()->isEnabled());
    QCOMPARE(portEdit()->text(), running);
    // Still two entries: the list is refilled and not appended to, which would give four.
    QCOMPARE(addresses()->count(), 2);
    QCOMPARE(urlLabel()->text(), QStringLiteral("http://192.168.1.20:%1/webui").arg(running));
    verifyCode(QStringLiteral("192.168.1.20:") + running, m_theme.serverConfigDialog.qrForegroundColor,
               m_theme.serverConfigDialog.qrBackgroundColor);
    QVERIFY(button(QStringLiteral("Copy link"))->isEnabled());
    QVERIFY(button(QStringLiteral("Open web UI"))->isEnabled());
    QVERIFY(!button(QStringLiteral("Set port"))->isEnabled());
}

void TestServerConfigDialog::startsSwitchedOffWhenStoredSo()
{
    // The dialog made by init() has already read the switched-on state, so it is dropped and a new
    // one is built after the key is written.
    m_dialog.reset();
    m_server->stop();
    {
        // The block ends the life of the QSettings object, so the value is stored before the
        // dialog is constructed.
        QSettings file(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("libraryConfig/SERVER_ON"), false);
    }
    m_dialog = std::make_unique<ServerConfigDialog>(nullptr, &chosenAddresses);
    // The new dialog is never shown, so these checks cover what the constructor alone sets up.
    QVERIFY(!enableBox()->isChecked());
    QVERIFY(!addresses()->isEnabled());
    QVERIFY(!portEdit()->isEnabled());
    QCOMPARE(urlLabel()->text(), QString(QChar(0x2014)));
    QVERIFY(!button(QStringLiteral("Copy link"))->isEnabled());
    // Constructing it did not start the server.
    QVERIFY(!m_server->listener());
}

void TestServerConfigDialog::portField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("setPortEnabled");
    QTest::newRow("below 1024") << "80"
                                << "80" << false;
    // The last 0 would make 70000, above 65535, and is refused. What stays is 7000, a valid port
    // other than the running one, so the button is enabled.
    QTest::newRow("above 65535 cannot be typed") << "70000"
                                                 << "7000" << true;
    // The letter is refused, and the remaining 80 is below 1024.
    QTest::newRow("not a number") << "80a"
                                  << "80" << false;
    // Rows are built before init() has started a server, so the port is not known yet. "=" stands
    // for it until portField() puts it in.
    QTest::newRow("the running port") << "="
                                      << "=" << false;
    QTest::newRow("another port") << "2000"
                                  << "2000" << true;
}

void TestServerConfigDialog::portField()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, setPortEnabled);
    if (typed == QLatin1String("="))
        typed = shown = port();
    // Key clicks insert at the cursor, so the port already shown has to go first.
    portEdit()->clear();
    // Typed key by key because the field's input limits apply to typing, whereas setText() would
    // put the whole text in.
    QTest::keyClicks(portEdit(), typed);
    QCOMPARE(portEdit()->text(), shown);
    QCOMPARE(button(QStringLiteral("Set port"))->isEnabled(), setPortEnabled);
}

void TestServerConfigDialog::setPortRestartsThere()
{
    const quint16 next = freeLoopbackPort();
    // If the new port equalled the running one, the button would stay disabled and the click would
    // do nothing.
    QVERIFY(next != 0 && QString::number(next) != port());
    portEdit()->setText(QString::number(next));
    QVERIFY(button(QStringLiteral("Set port"))->isEnabled());
    button(QStringLiteral("Set port"))->click();

    QCOMPARE(stored(QStringLiteral("listener/port")).toInt(), int(next));
    QVERIFY(m_server->isListening());
    // The setting alone would not prove a restart; the listener itself has to report the new port.
    QCOMPARE(m_server->listener()->serverPort(), next);
    QCOMPARE(portEdit()->text(), QString::number(next));
    QVERIFY(!button(QStringLiteral("Set port"))->isEnabled());
    QCOMPARE(urlLabel()->text(), QStringLiteral("http://192.168.1.20:%1/webui").arg(next));
    verifyCode(QStringLiteral("192.168.1.20:%1").arg(next), m_theme.serverConfigDialog.qrForegroundColor,
               m_theme.serverConfigDialog.qrBackgroundColor);
    QTcpSocket client;
    // A real connection shows that the new port accepts clients, beyond what the server says about
    // itself.
    client.connectToHost(QHostAddress::LocalHost, next);
    QVERIFY(client.waitForConnected(30000));
}

void TestServerConfigDialog::setPortIsNotUndoneByACachedPort()
{
    // What a run of the headless server on a temporary port leaves behind.
    const quint16 old = freeLoopbackPort();
    // Written while the server is already running, so it plays no part in the start made by
    // init().
    writeListener(QStringLiteral("cachedPort"), old);
    const quint16 next = freeLoopbackPort();
    QVERIFY(next != 0 && QString::number(next) != port());
    portEdit()->setText(QString::number(next));
    button(QStringLiteral("Set port"))->click();
    // Setting the port has to remove the cached one, or a later start could return to the old port
    // in spite of the new setting.
    QVERIFY(!stored(QStringLiteral("listener/cachedPort")).isValid());

    // The next ordinary start keeps the port set here.
    m_server->stop();
    m_server->start();
    QVERIFY(m_server->isListening());
    QCOMPARE(m_server->listener()->serverPort(), next);
    QCOMPARE(stored(QStringLiteral("listener/port")).toInt(), int(next));
}

void TestServerConfigDialog::unacceptablePortIsPutBack()
{
    const QVariant before = stored(QStringLiteral("listener/port"));
    portEdit()->setText(QStringLiteral("80"));
    // Called directly because the button is disabled for 80 and a click would not get this far.
    m_dialog->updatePort();
    QCOMPARE(portEdit()->text(), port());
    // The refused port must neither reach the file nor disturb the running server.
    QCOMPARE(stored(QStringLiteral("listener/port")), before);
    QVERIFY(m_server->isListening());
}

void TestServerConfigDialog::themeChangeRefillsAndRecolours()
{
    // Leaves the first address, so that the return to it after the theme change can be seen.
    addresses()->setCurrentIndex(1);
    QJsonObject json = ThemeTestSupport::builtinThemeJson(QStringLiteral("dark"));
    QJsonObject part = json.value(QStringLiteral("serverConfigDialog")).toObject();
    // Two colours set here over the dark theme, so that the expected values below are known and
    // the code can only match if it was redrawn.
    part.insert(QStringLiteral("qrForegroundColor"), QStringLiteral("#123456"));
    part.insert(QStringLiteral("qrBackgroundColor"), QStringLiteral("#FEDCBA"));
    json.insert(QStringLiteral("serverConfigDialog"), part);
    ThemeManager::instance().setTheme(themeFromJson(json));

    // Two and not four: the theme change refills the list without doubling it.
    QCOMPARE(addresses()->count(), 2);
    QCOMPARE(addresses()->currentText(), QStringLiteral("192.168.1.20"));
    QCOMPARE(urlLabel()->text(), QStringLiteral("http://192.168.1.20:%1/webui").arg(port()));
    verifyCode(QStringLiteral("192.168.1.20:") + port(), QColor(0x12, 0x34, 0x56), QColor(0xfe, 0xdc, 0xba));
}

void TestServerConfigDialog::noAddressShowsADash()
{
    // The new dialog is built before the assignment destroys the one from init(), so both exist
    // for a moment.
    m_dialog = std::make_unique<ServerConfigDialog>(nullptr, [] { return QStringList(); });
    m_dialog->show();
    QVERIFY(m_server->isListening());
    QCOMPARE(addresses()->count(), 0);
    QCOMPARE(portEdit()->text(), port());
    QCOMPARE(urlLabel()->text(), QString(QChar(0x2014)));
    QVERIFY(qrLabel()->pixmap().isNull());
    QVERIFY(!button(QStringLiteral("Copy link"))->isEnabled());
    QVERIFY(!button(QStringLiteral("Open web UI"))->isEnabled());
    // The list stays enabled although it is empty, since that follows the server being on. Only
    // the buttons that need a link are disabled.
    QVERIFY(addresses()->isEnabled());
}

void TestServerConfigDialog::copyAndOpenTheLink()
{
    const QString url = QStringLiteral("http://192.168.1.20:%1/webui").arg(port());
    button(QStringLiteral("Copy link"))->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), url);

    UrlCatcher catcher;
    // The handler applies to the whole process and points at a local object, so it is removed
    // right after the click, before any check can leave the function.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    button(QStringLiteral("Open web UI"))->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.urls, QList<QUrl> { QUrl(url) });
}

void TestServerConfigDialog::noBrowserOffersTheAddress_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("copied");
    QTest::newRow("copy") << QStringLiteral("Copy address") << true;
    QTest::newRow("close") << QStringLiteral("Close") << false;
}

// A click that starts no browser says so, shows the address and offers to
// copy it.
void TestServerConfigDialog::noBrowserOffersTheAddress()
{
    QFETCH(QString, pressed);
    QFETCH(bool, copied);
    const QString url = QStringLiteral("http://192.168.1.20:%1/webui").arg(port());
    // A known text, so that the "close" row can show that the clipboard was left alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QList<QUrl> tried;
    // Returning false stands for a browser that did not start. The links tried are collected
    // through a reference to the local list, and this opener is replaced further down.
    m_dialog->setUrlOpener([&tried](const QUrl &link) {
        tried << link;
        return false;
    });
    // Set up before the click, because the message box is modal and the click does not return
    // until the box is answered.
    const ModalAnswer::SeenPtr box = ModalAnswer::answerMessage(pressed);
    button(QStringLiteral("Open web UI"))->click();
    QVERIFY(box->seen);
    QCOMPARE(tried, QList<QUrl> { QUrl(url) });
    QCOMPARE(box->title, QStringLiteral("Open web UI"));
    QVERIFY(box->text.contains(QStringLiteral("No web browser could be started")));
    QCOMPARE(box->informativeText, url);
    QCOMPARE(box->buttons.contains(QStringLiteral("Copy address")), true);
    QCOMPARE(box->pressed, pressed);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied ? url : QStringLiteral("before"));

    // A browser that starts brings no box.
    m_dialog->setUrlOpener([](const QUrl &) { return true; });
    // Watches for a box again, this time to show that none appears when the opener returns true.
    const ModalAnswer::SeenPtr none = ModalAnswer::answerMessage();
    button(QStringLiteral("Open web UI"))->click();
    QVERIFY(ModalAnswer::noneCame(none));
}

// The Q_OBJECT classes are declared in this .cpp, so their moc output has to be included after it.
QTEST_MAIN(TestServerConfigDialog)
#include "tst_serverconfigdialog.moc"
