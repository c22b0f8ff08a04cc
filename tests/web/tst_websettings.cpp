// The settings form over HTTP: the page with the stored values, the token
// check, every validation message with nothing written, a successful save
// with its redirect and notice, and a settings file that cannot be written.

#include "webtestserver.h"

#include "web/websettingsform.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace WebTest;

namespace {

// Gives back the token from the form's hidden field, or an empty array when the field is missing,
// so a page without a token fails the comparison with csrfToken().
QByteArray tokenOf(const QByteArray &page)
{
    const QRegularExpression field(QStringLiteral("name=\"csrfToken\" value=\"([^\"]*)\""));
    return field.match(QString::fromUtf8(page)).captured(1).toUtf8();
}

// Gives back the value of the first option marked selected. The pattern takes a single digit only;
// with nothing selected the result is empty and matches none of the expected intervals.
QByteArray selectedInterval(const QByteArray &page)
{
    const QRegularExpression option(QStringLiteral("<option value=\"(\\d)\" selected>"));
    return option.match(QString::fromUtf8(page)).captured(1).toUtf8();
}

// Reads the raw file, not its parsed values, so that a rewrite that changes only order or
// formatting is noticed too. A file that cannot be opened gives the same empty result as an empty
// file.
QByteArray fileBytes()
{
    QFile file(TessaryHttpServer::settingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The group as a fresh settings object of another process would read it.
QVariantMap storedConfig()
{
    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    QVariantMap values;
    // childKeys() lists only the keys directly inside the group, so the size of the result is the
    // number of settings stored there.
    for (const QString &key : settings.childKeys())
        values.insert(key, settings.value(key));
    return values;
}

// Replaces the whole libraryConfig group: keys of an earlier test that are not in values are gone
// afterwards, and an empty map leaves no stored value, so the page falls back to its defaults.
// Other groups stay in the file.
void storeConfig(const QVariantMap &values)
{
    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.remove(QStringLiteral("libraryConfig"));
    settings.beginGroup(QStringLiteral("libraryConfig"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.endGroup();
    // Writes the file now, so that fileBytes() and the next request see these values and not the
    // earlier ones.
    settings.sync();
}

} // namespace

// The tests share one running server and one settings file. Each test first puts the file into a
// known state with storeConfig(), then sends its requests and looks at the reply, the file or
// both, so none depends on what an earlier test left behind. A new test has to do the same.
class TestWebSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One server serves the whole run. If it does not start, this function fails and Qt Test
        // runs none of the tests, so they can use m_port without checking it.
        m_server = startServer();
        QVERIFY(m_server);
        m_port = port(*m_server);
    }

    void cleanupTestCase() { m_server.reset(); }

    void pageShowsStoredValues()
    {
        // With nothing stored the page has to show its defaults: interval 2, time 00:00 and the
        // switches off.
        storeConfig({});
        HttpTest::Reply reply = fetch(m_port, "GET", "/webui/settings");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("text/html; charset=utf-8"));
        QCOMPARE(reply.header("x-frame-options"), QByteArray("DENY"));
        QVERIFY(reply.body.contains("<title>Settings · TessaryLibrary</title>"));
        QCOMPARE(tokenOf(reply.body), csrfToken());
        // The comparison above would also hold for two empty tokens; the pattern makes sure that
        // there is one, in the form of a lower-case UUID without braces.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                        .match(QString::fromUtf8(csrfToken()))
                        .hasMatch());
        QCOMPARE(selectedInterval(reply.body), QByteArray("2"));
        QVERIFY(reply.body.contains("value=\"00:00\" aria-label=\"Scheduled update time\""));
        // The blank before the closing bracket is where "checked" goes for a switch that is on, so
        // this exact text means off.
        QVERIFY(reply.body.contains("name=\"importComicInfo\" >"));
        QVERIFY(reply.body.contains("Server time · "));
        QVERIFY(!reply.body.contains("Settings saved."));
        QVERIFY(!reply.body.contains("role=\"alert\""));
        // A brace left in the page would be a template marker that was not filled in.
        QVERIFY(!reply.body.contains("{"));
        QVERIFY(reply.body.contains("<a class=\"nav-link is-active\" href=\"/webui/settings\" aria-current=\"page\">"));

        // An interval out of range shows the default; a stored time that is no time shows midnight.
        storeConfig({ { QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL"), 9 },
                      { QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME"), QStringLiteral("late") },
                      { QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA"), true },
                      { QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME"), true } });
        // The trailing slash leads to the same page, and saved=1 in the query is enough for the
        // notice; no form was submitted before this request.
        reply = fetch(m_port, "GET", "/webui/settings/?saved=1");
        QCOMPARE(reply.status, 200);
        QCOMPARE(selectedInterval(reply.body), QByteArray("2"));
        QVERIFY(reply.body.contains("value=\"00:00\""));
        QVERIFY(reply.body.contains("name=\"importComicInfo\" checked>"));
        QVERIFY(reply.body.contains("name=\"updateAtTime\" data-controls=\"updateTime\" checked>"));
        QVERIFY(reply.body.contains("name=\"updateAtStartup\" >"));
        QVERIFY(reply.body.contains("<p class=\"notice notice-success\" role=\"status\">Settings saved.</p>"));

        // Valid values that differ from the defaults 2 and 00:00 show that the page really reads
        // the file.
        storeConfig({ { QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL"), 5 },
                      { QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME"), QStringLiteral("07:45") } });
        reply = fetch(m_port, "GET", "/webui/settings");
        QCOMPARE(selectedInterval(reply.body), QByteArray("5"));
        QVERIFY(reply.body.contains("value=\"07:45\""));
    }

    // Each row is a form body with the status, reason phrase and message it must get. Token
    // failures are answered with 403, bad values under a valid token with 400.
    void refusedSubmissions_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("message");

        const QByteArray token = "csrfToken=" + csrfToken();
        const QByteArray expired = "The settings form expired. Reload the page and try again.";
        const QByteArray badInterval = "Choose a valid periodic update interval.";
        QTest::newRow("no token") << QByteArray("updateAtStartup=on") << 403 << QByteArray("Forbidden") << expired;
        QTest::newRow("token of an earlier run")
                << QByteArray("csrfToken=0f0e0d0c-0b0a-0908-0706-050403020100&updateAtStartup=on") << 403
                << QByteArray("Forbidden") << expired;
        // The right token followed by one more character is refused, so comparing only the
        // beginning would not be enough.
        QTest::newRow("token with more") << token + "x" << 403 << QByteArray("Forbidden") << expired;
        QTest::newRow("periodic without interval") << token + "&updatePeriodically=on" << 400 << QByteArray("Bad Request")
                                                   << QByteArray("Choose a periodic update interval.");
        // The periodic switch is not sent here, yet the interval is still checked: a bad value is
        // refused even when the switch it belongs to is off.
        QTest::newRow("interval 7") << token + "&updateInterval=7" << 400 << QByteArray("Bad Request") << badInterval;
        QTest::newRow("interval -1") << token + "&updateInterval=-1" << 400 << QByteArray("Bad Request") << badInterval;
        QTest::newRow("interval x") << token + "&updateInterval=x&updatePeriodically=on" << 400 << QByteArray("Bad Request")
                                    << badInterval;
        // In a form body a plus sign stands for a blank, so this is the valid digit 3 with a blank
        // before it. It has to be refused, not trimmed to 3.
        QTest::newRow("interval + 3") << token + "&updateInterval=+3" << 400 << QByteArray("Bad Request") << badInterval;
        QTest::newRow("scheduled without time") << token + "&updateAtTime=on" << 400 << QByteArray("Bad Request")
                                                << QByteArray("Choose a scheduled update time.");
        QTest::newRow("time that is no time") << token + "&updateTime=25:00" << 400 << QByteArray("Bad Request")
                                              << QByteArray("Choose a valid scheduled update time.");
        // The time decodes to a tag in angle brackets. The reply must carry the same fixed
        // sentence as for 25:00, with nothing of the submitted text inside the notice.
        QTest::newRow("message is escaped") << token + "&updateTime=%3Cb%3E" << 400 << QByteArray("Bad Request")
                                            << QByteArray("Choose a valid scheduled update time.");
    }

    void refusedSubmissions()
    {
        QFETCH(QByteArray, form);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, message);

        // Interval 4 is neither the default nor sent by a row, and startup is off while some rows
        // ask for it, so the page cannot pass by showing defaults or by repeating the submitted
        // values.
        storeConfig({ { QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL"), 4 },
                      { QStringLiteral("UPDATE_LIBRARIES_AT_STARTUP"), false } });
        const QByteArray before = fileBytes();

        const HttpTest::Reply reply = postForm(m_port, "/webui/settings", form);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.reason, reason);
        QCOMPARE(reply.header("content-type"), QByteArray("text/html; charset=utf-8"));
        QVERIFY(reply.body.contains("<p class=\"notice notice-error\" role=\"alert\">" + message + "</p>"));
        // The page carries this run's token and the stored values.
        QCOMPARE(tokenOf(reply.body), csrfToken());
        QCOMPARE(selectedInterval(reply.body), QByteArray("4"));
        QVERIFY(reply.body.contains("name=\"updateAtStartup\" >"));
        QCOMPARE(fileBytes(), before);
    }

    void successfulSubmission()
    {
        storeConfig({ { QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL"), 4 } });
        // The switches arrive as an empty value, "on" and "1", and all must count as on: being
        // present is what matters. The time 21%3A30 has to be decoded to 21:30 before it is
        // checked and stored.
        HttpTest::Reply reply = postForm(m_port, "/webui/settings/",
                                         "csrfToken=" + csrfToken()
                                                 + "&importComicInfo=&updateAtStartup=on&updatePeriodically=on"
                                                   "&updateInterval=6&updateAtTime=1&updateTime=21%3A30");
        QCOMPARE(reply.status, 303);
        QCOMPARE(reply.header("location"), QByteArray("/webui/settings?saved=1"));
        const QVariantMap stored = storedConfig();
        // Only one key was stored before, so the save has to write the full set of six and nothing
        // else, such as the token.
        QCOMPARE(stored.size(), 6);
        QCOMPARE(stored.value(QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA")).toBool(), true);
        QCOMPARE(stored.value(QStringLiteral("UPDATE_LIBRARIES_AT_STARTUP")).toBool(), true);
        QCOMPARE(stored.value(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY")).toBool(), true);
        QCOMPARE(stored.value(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL")).toInt(), 6);
        QCOMPARE(stored.value(QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME")).toBool(), true);
        QCOMPARE(stored.value(QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME")).toString(), QStringLiteral("21:30"));

        reply = fetch(m_port, "GET", "/webui/settings?saved=1");
        QVERIFY(reply.body.contains("Settings saved."));
        QCOMPARE(selectedInterval(reply.body), QByteArray("6"));
        QVERIFY(reply.body.contains("value=\"21:30\""));

        // Switches left out are off; with the interval and time controls
        // absent the stored interval and time stay.
        reply = postForm(m_port, "/webui/settings", "csrfToken=" + csrfToken());
        QCOMPARE(reply.status, 303);
        const QVariantMap off = storedConfig();
        QCOMPARE(off.value(QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA")).toBool(), false);
        QCOMPARE(off.value(QStringLiteral("UPDATE_LIBRARIES_AT_STARTUP")).toBool(), false);
        QCOMPARE(off.value(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY")).toBool(), false);
        QCOMPARE(off.value(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL")).toInt(), 6);
        QCOMPARE(off.value(QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME")).toBool(), false);
        QCOMPARE(off.value(QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME")).toString(), QStringLiteral("21:30"));

        // Other groups of the file are kept.
        QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        // Neither the group removal in storeConfig() nor the two saves above may drop the
        // listener's port.
        QVERIFY(settings.contains(QStringLiteral("listener/port")));
    }

    // A file that cannot be written: 500, and neither the file nor what the
    // process reads from it afterwards has changed.
    void writeFailureChangesNothing()
    {
        // The form below asks for interval 3 and startup on, so a value that slips through differs
        // visibly from these.
        storeConfig({ { QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL"), 1 },
                      { QStringLiteral("UPDATE_LIBRARIES_AT_STARTUP"), false } });
        const QByteArray before = fileBytes();
        // fileBytes() is also empty when reading fails; without this check the later comparison
        // could hold for two failed reads.
        QVERIFY(!before.isEmpty());

        // The file is replaced by a new one on every write; a size limit
        // below its size makes that write fail, for root too.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit small = previous;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
        // without special rights. As SIGXFSZ is ignored, a write beyond 16 bytes returns an error
        // and does not end the process.
        small.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const HttpTest::Reply reply = postForm(m_port, "/webui/settings",
                                               "csrfToken=" + csrfToken() + "&updateAtStartup=on&updateInterval=3");
        // The limit holds for the whole process, test and server alike. It is lifted before the
        // reply is checked because a failing QCOMPARE leaves the function at once and would keep
        // the limit for what follows.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &previous), 0);

        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.reason, QByteArray("Internal Server Error"));
        QVERIFY(reply.body.contains("Tessary could not write the settings file. Check its permissions and try again."));
        QCOMPARE(selectedInterval(reply.body), QByteArray("1"));
        QCOMPARE(fileBytes(), before);

        // A second request shows that the refused values do not linger in the server: it must
        // still show interval 1, not 3.
        const HttpTest::Reply page = fetch(m_port, "GET", "/webui/settings");
        QCOMPARE(selectedInterval(page.body), QByteArray("1"));
        QVERIFY(page.body.contains("name=\"updateAtStartup\" >"));
        // QSettings objects for one file share their unsaved changes within a process, so a
        // refused value still waiting to be written would turn up here.
        QCOMPARE(storedConfig().value(QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL")).toInt(), 1);
    }

private:
    std::unique_ptr<TessaryHttpServer> m_server;
    quint16 m_port = 0;
};

QTEST_GUILESS_MAIN(TestWebSettings)
#include "tst_websettings.moc"
