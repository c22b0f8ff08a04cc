/*
 * Shows the library update settings as an HTML form and stores what the form sends back. Both
 * directions use the same group and keys of the settings file, and each calls sync() before
 * reading, to pick up changes made elsewhere. saveSettings() checks the form token first, then
 * validates the fields, and writes only when everything has passed. On failure it returns a status
 * and a message, and writeSettingsPage() can show that message above the values stored at that
 * time.
 */
#include "web/websettingsform.h"

#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/tessaryhttpserver.h"
#include "web/template.h"
#include "web/webpages.h"
#include "web/webuicontroller.h"

#include <QSettings>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include <array>

namespace {

const QString group = QStringLiteral("libraryConfig");
const QString importKey = QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA");
const QString startupKey = QStringLiteral("UPDATE_LIBRARIES_AT_STARTUP");
const QString periodicKey = QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY");
const QString intervalKey = QStringLiteral("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL");
const QString scheduledKey = QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME");
const QString timeKey = QStringLiteral("UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME");
const QString timeFormat = QStringLiteral("HH:mm");
constexpr int defaultInterval = 2;
constexpr int maxInterval = 6;

// A missing or unreadable time counts as midnight: a stored "25:00" is no valid time and gives
// 00:00.
QTime storedTime(const QSettings &settings)
{
    const QTime time = settings.value(timeKey, QStringLiteral("00:00")).toTime();
    return time.isValid() ? time : QTime(0, 0);
}

// Only digits count: toInt would also take signs and blanks.
bool parseInterval(const QByteArray &text, int *interval)
{
    // Two characters at most keep toInt far from overflow and still admit "06", which is read as
    // 6.
    if (text.isEmpty() || text.size() > 2)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    *interval = text.toInt();
    // The result is written before the range is checked, so "7" returns false with 7 already in
    // *interval; the caller must not use it then.
    return *interval <= maxInterval;
}

// Comparing every byte keeps the time taken from telling how much of a
// guessed token was right.
bool sameToken(const QByteArray &given, const QByteArray &expected)
{
    if (given.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given.at(i) ^ expected.at(i));
    return difference == 0;
}

} // namespace

QByteArray csrfToken()
{
    // Made on first use and kept until the process ends, the same for every client. A form loaded
    // before a restart therefore carries an old token and is refused with 403.
    static const QByteArray token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
    return token;
}

QString checkedAttribute(bool checked)
{
    return checked ? QStringLiteral("checked") : QString();
}

void writeSettingsPage(HttpRequest &request, HttpResponse &response, const QString &error)
{
    setHtmlHeaders(response);
    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(group);
    settings.sync();
    const bool import = settings.value(importKey, false).toBool();
    const bool startup = settings.value(startupKey, false).toBool();
    const bool periodic = settings.value(periodicKey, false).toBool();
    bool intervalOk = false;
    int interval = settings.value(intervalKey, defaultInterval).toInt(&intervalOk);
    // A stored value that is no number or lies outside 0 to 6 is shown as the default: 9 selects
    // 2. The file itself is not changed by this.
    if (!intervalOk || interval < 0 || interval > maxInterval)
        interval = defaultInterval;
    const bool scheduled = settings.value(scheduledKey, false).toBool();
    const QTime time = storedTime(settings);

    Template page(builtInPageText(WebPage::Settings), builtInPageName(WebPage::Settings));
    page.setWarningsEnabled(true);
    page.substitute(QStringLiteral("os.port"), requestPortText(request));
    page.substitute(QStringLiteral("server.version"), QStringLiteral("2.3"));
    page.substitute(QStringLiteral("server.time"), QTime::currentTime().toString(timeFormat));
    page.substitute(QStringLiteral("csrf.token"), htmlEscapedValue(QString::fromUtf8(csrfToken())));
    page.substitute(QStringLiteral("import.checked"), checkedAttribute(import));
    page.substitute(QStringLiteral("startup.checked"), checkedAttribute(startup));
    page.substitute(QStringLiteral("periodic.checked"), checkedAttribute(periodic));
    page.substitute(QStringLiteral("scheduled.checked"), checkedAttribute(scheduled));
    page.substitute(QStringLiteral("scheduled.time"), time.toString(timeFormat));
    // There is one marker for each choice, and each must be filled, or it would stay visible in
    // the page. With an interval of 3 only "interval.3.selected" receives the word.
    for (int i = 0; i <= maxInterval; ++i)
        page.substitute(QStringLiteral("interval.%1.selected").arg(i),
                        i == interval ? QStringLiteral("selected") : QString());
    page.resolveCondition(QStringLiteral("saved"), request.getParameter("saved") == "1");
    page.resolveCondition(QStringLiteral("error"), !error.isEmpty());
    // Without an error the block has just been removed, and a substitution for a marker inside it
    // would be logged as missing.
    if (!error.isEmpty())
        page.substitute(QStringLiteral("settings.error"), htmlEscapedValue(error));
    response.write(page.toUtf8(), true);
}

// On false, error and status are both set; on true, neither is touched. Nothing is written before
// the last validation has passed, so a refused form leaves the settings as they were.
bool saveSettings(const HttpRequest &request, QString &error, int &status)
{
    // A request without the token gives an empty value, which already fails on its length.
    if (!sameToken(request.getParameter("csrfToken"), csrfToken())) {
        status = 403;
        error = QStringLiteral("The settings form expired. Reload the page and try again.");
        return false;
    }

    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(group);
    settings.sync();
    // A browser sends a checkbox only when it is ticked, so presence is the value and absence
    // means false.
    const bool periodic = request.hasParameter("updatePeriodically");
    const bool scheduled = request.hasParameter("updateAtTime");

    bool intervalOk = false;
    int interval = settings.value(intervalKey, defaultInterval).toInt(&intervalOk);
    if (!intervalOk)
        interval = defaultInterval;
    // An interval that is sent must be valid even when periodic updates are off. One that is not
    // sent is an error only when they are on; otherwise the stored number is kept.
    if (request.hasParameter("updateInterval")) {
        if (!parseInterval(request.getParameter("updateInterval"), &interval)) {
            status = 400;
            error = QStringLiteral("Choose a valid periodic update interval.");
            return false;
        }
    } else if (periodic) {
        status = 400;
        error = QStringLiteral("Choose a periodic update interval.");
        return false;
    }

    QTime time = settings.value(timeKey, QStringLiteral("00:00")).toTime();
    // The same rule as for the interval: a time such as "24:00" is refused even when the scheduled
    // update is off, and a missing one matters only when it is on.
    if (request.hasParameter("updateTime")) {
        time = QTime::fromString(QString::fromUtf8(request.getParameter("updateTime")), timeFormat);
        if (!time.isValid()) {
            status = 400;
            error = QStringLiteral("Choose a valid scheduled update time.");
            return false;
        }
    } else if (scheduled) {
        status = 400;
        error = QStringLiteral("Choose a scheduled update time.");
        return false;
    }
    // Only a stored time can still be invalid here, since a submitted one was checked above.
    if (!time.isValid())
        time = QTime(0, 0);

    const std::array<std::pair<QString, QVariant>, 6> values { {
            { importKey, request.hasParameter("importComicInfo") },
            { startupKey, request.hasParameter("updateAtStartup") },
            { periodicKey, periodic },
            { intervalKey, interval },
            { scheduledKey, scheduled },
            { timeKey, time.toString(timeFormat) },
    } };
    // What the file holds now, to be put back should the write fail.
    std::array<QVariant, 6> previous;
    // This must run before the first setValue(), which changes what value() returns. An invalid
    // QVariant records that the key was absent.
    for (std::size_t i = 0; i < values.size(); ++i)
        previous[i] = settings.value(values[i].first);

    for (const auto &[key, value] : values)
        settings.setValue(key, value);
    // setValue() changes only memory; sync() does the writing, so the status is meaningful only
    // after it.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;

    // The process shares one cache per settings file: unless the values are
    // put back, the next page would show them and the next successful write
    // of any setting would store them after all.
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A key that was absent is removed again instead of being stored with an empty value, so
        // that the defaults keep applying to it.
        if (previous[i].isValid())
            settings.setValue(values[i].first, previous[i]);
        else
            settings.remove(values[i].first);
    }
    status = 500;
    error = QStringLiteral("Tessary could not write the settings file. Check its permissions and try again.");
    return false;
}
