// The update check of a start, against a version file served on the
// loopback address: when a start asks, what it writes, which replies offer
// a download, and what each answer of the offer does.

#include "commandsfixture.h"

#include "network/httpversionchecker.h"

#include <QAbstractButton>
#include <QDate>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

using Tessary::MainWindowViewer;

namespace {

// Serves the same body to every request and counts the requests.
class VersionServer : public QObject
{
public:
    QByteArray body = "10.5.1";
    // Goes up once for a complete request, not for a connection or a piece of data.
    int requests = 0;

    VersionServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
                // The sockets belong to the server object and would otherwise stay until it is
                // destroyed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one; url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/version.txt").arg(m_server.serverPort()); }

private:
    // A request may arrive in pieces. They are collected until the blank line that ends an HTTP
    // head, and until then nothing is answered or counted. The buffer is shared by the
    // connections, which suits requests that come one after the other.
    void answer(QTcpSocket *socket)
    {
        m_buffer += socket->readAll();
        if (!m_buffer.contains("\r\n\r\n"))
            return;
        m_buffer.clear();
        ++requests;
        // The length is worked out from body at the moment of the answer, so a test can still
        // change body after the server has started.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the bytes waiting in the socket have been sent.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_buffer;
};

// A loopback address nobody listens on.
QString deadAddress()
{
    // Listening for a moment yields a port that is free. The server closes when the function
    // returns, so a later connection to it is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/version.txt").arg(server.serverPort());
}

} // namespace

// Each test writes its settings, lets start() run one or two starts against a VersionServer, and
// then looks at three traces: the requests the server counted, the offers the hook counted, and
// the addresses that reached openedUrl(). init() clears the last two along with the settings.
class TestVersionCheck : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this by its name, so it has to stay a slot with this signature.
    // Addresses land in the list and not in a browser.
    void openedUrl(const QUrl &url) { m_opened << url; }

private:
    QList<QUrl> m_opened;
    int m_offers = 0;
    // What the hook returns as the reader's answer.
    QMessageBox::StandardButton m_answer = QMessageBox::NoButton;

    // One start of the program: the window is made, and lives until its
    // check has had its answer (or there was none to wait for).
    void start(const QString &url, bool waitForReply)
    {
        auto window = std::make_unique<MainWindowViewer>(url);
        // Without a checker no request is on its way and there is nothing to wait for.
        if (waitForReply && window->versionChecker()) {
            HttpVersionChecker *checker = window->versionChecker();
            QTRY_VERIFY_WITH_TIMEOUT(checker->isFinished(), 10000);
            // The verdict comes back to the GUI thread queued.
            QTest::qWait(50);
        }
        window->close();
    }

private slots:
    void initTestCase()
    {
        CommandsFixture::prepare();
        // Catches https only; the check itself goes to the loopback server over plain http.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openedUrl");
        MainWindowViewer::setUpdateOfferHookForTesting([this](QMessageBox &box) {
            // Counted before the box is inspected, so m_offers is right even for a box that looks
            // wrong.
            ++m_offers;
            // The hook has to return a number, so it cannot use the QtTest checks. A box with
            // other texts, buttons or flags is answered with Cancel, which none of the tests uses
            // as its own answer.
            if (box.text() != QStringLiteral("There is a new version available")
                || box.informativeText() != QStringLiteral("Do you want to download the new version?")
                || box.button(QMessageBox::No)->text() != QStringLiteral("Not now")
                || box.button(QMessageBox::Ignore)->text() != QStringLiteral("Remind me in 14 days")
                || box.defaultButton() != qobject_cast<QPushButton *>(box.button(QMessageBox::Yes))
                || !(box.windowFlags() & Qt::WindowStaysOnTopHint))
                return int(QMessageBox::Cancel);
            return int(m_answer);
        });
    }

    // The registration holds a pointer to this object and must go before it does.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void init()
    {
        CommandsFixture::forgetSettings();
        m_opened.clear();
        m_offers = 0;
        m_answer = QMessageBox::NoButton;
    }

    // When a start asks: by the day of the last check and the days to wait.
    void schedule_data()
    {
        QTest::addColumn<int>("lastCheckDaysAgo"); // -1000: never checked
        QTest::addColumn<int>("daysBetween"); // -1: the default
        QTest::addColumn<bool>("asks");
        QTest::newRow("fresh settings") << -1000 << -1 << true;
        // With no number of days stored, the wait is one day: 0 days since the last check is too
        // soon, 1 is enough.
        QTest::newRow("same day") << 0 << -1 << false;
        QTest::newRow("next day") << 1 << -1 << true;
        QTest::newRow("14 days, D + 1") << 1 << 14 << false;
        QTest::newRow("14 days, D + 13") << 13 << 14 << false;
        QTest::newRow("14 days, D + 14") << 14 << 14 << true;
        QTest::newRow("0 days checks every start") << 0 << 0 << true;
        // -3 days ago is today.addDays(3), a day that is still to come.
        QTest::newRow("a date in the future") << -3 << 1 << false;
    }

    void schedule()
    {
        QFETCH(int, lastCheckDaysAgo);
        QFETCH(int, daysBetween);
        QFETCH(bool, asks);
        const QDate today = QDate::currentDate();
        if (lastCheckDaysAgo != -1000)
            CommandsFixture::writeSetting(QStringLiteral("LAST_VERSION_CHECK"), today.addDays(-lastCheckDaysAgo));
        if (daysBetween >= 0)
            CommandsFixture::writeSetting(QStringLiteral("NUM_DAYS_BETWEEN_VERSION_CHECKS"), daysBetween);
        VersionServer server;
        start(server.url(), true);
        QCOMPARE(server.requests, asks ? 1 : 0);
        const QDate stored = CommandsFixture::readSetting(QStringLiteral("LAST_VERSION_CHECK")).toDate();
        // A start that asks writes today's date; one that does not must leave the stored date as
        // it was.
        if (asks)
            QCOMPARE(stored, today);
        else
            QCOMPARE(stored, today.addDays(-lastCheckDaysAgo));

        // A second start the same day does not ask again (unless 0 days).
        start(server.url(), true);
        // Requests of both starts together. The first one stored today's date, so the second comes
        // 0 days later and asks only if the wait is 0 days: 2 requests then, otherwise still 1.
        QCOMPARE(server.requests, asks ? (daysBetween == 0 ? 2 : 1) : 0);
    }

    // Which published versions offer the download; the date is written
    // whatever comes back, also from a dead server.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("published");
        QTest::addColumn<bool>("dead");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer") << QByteArray("10.5.2\n") << false << true;
        QTest::newRow("the same") << QByteArray("10.5.1") << false << false;
        QTest::newRow("two segments") << QByteArray("10.5") << false << false;
        QTest::newRow("with a prefix") << QByteArray("v10.6.0") << false << false;
        QTest::newRow("four segments") << QByteArray("10.6.0.1") << false << false;
        QTest::newRow("dead server") << QByteArray() << true << false;
    }

    void replies()
    {
        QFETCH(QByteArray, published);
        QFETCH(bool, dead);
        QFETCH(bool, offered);
        // An answer that opens no page, so m_opened has to stay empty even where the offer is
        // made.
        m_answer = QMessageBox::Close;
        VersionServer server;
        server.body = published;
        start(dead ? deadAddress() : server.url(), true);
        QCOMPARE(m_offers, offered ? 1 : 0);
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("LAST_VERSION_CHECK")).toDate(), QDate::currentDate());
        QVERIFY(m_opened.isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("daysBetween"); // -1: not written
        QTest::addColumn<bool>("opensThePage");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << -1 << true;
        QTest::newRow("Not now") << int(QMessageBox::No) << 1 << false;
        QTest::newRow("Remind me in 14 days") << int(QMessageBox::Ignore) << 14 << false;
        QTest::newRow("closed otherwise") << int(QMessageBox::Escape) << -1 << false;
    }

    void answers()
    {
        QFETCH(int, answer);
        QFETCH(int, daysBetween);
        QFETCH(bool, opensThePage);
        // Six days since the last check with a wait of five makes the check due. Five is also
        // neither 1 nor 14, the values the answers write, so an untouched setting can be told from
        // a written one.
        CommandsFixture::writeSetting(QStringLiteral("NUM_DAYS_BETWEEN_VERSION_CHECKS"), 5);
        CommandsFixture::writeSetting(QStringLiteral("LAST_VERSION_CHECK"), QDate::currentDate().addDays(-6));
        m_answer = QMessageBox::StandardButton(answer);
        VersionServer server;
        server.body = "10.6.0";
        start(server.url(), true);
        QCOMPARE(m_offers, 1);
        // -1 in the row means that the answer leaves the setting alone, so the 5 from above is
        // expected back.
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("NUM_DAYS_BETWEEN_VERSION_CHECKS")).toInt(),
                 daysBetween < 0 ? 5 : daysBetween);
        QCOMPARE(m_opened.size(), opensThePage ? 1 : 0);
    }

    // A window without an address asks nobody.
    void noAddressNoCheck()
    {
        auto window = std::make_unique<MainWindowViewer>();
        QVERIFY(!window->versionChecker());
        // No date is written either, so a later start with an address is not held back by this
        // one.
        QVERIFY(!CommandsFixture::readSetting(QStringLiteral("LAST_VERSION_CHECK")).isValid());
    }
};

QTEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
