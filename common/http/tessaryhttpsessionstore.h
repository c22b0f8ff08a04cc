#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class HttpRequest;
class TessaryHttpSession;

// The reading-app clients' sessions by request id ("x-request-id", compared
// byte for byte). Each start of the server makes a new store current; the
// sessions of the one before are then no longer found, and that store and
// its comics are freed once no request uses them.
//
// A session unused for idleExpiryMs is dropped (checked at most once a
// minute, when a request looks for its session): the comics it holds would
// otherwise stay in memory until the program ends. Any new request id makes
// a session, so their number is bounded too, without pushing out a client
// that is reading: a new session beyond maxSessions pushes out sessions
// unused for at least pushOutIdleMs that no request is using, those holding
// no comic first, then the one unused for longest. When none is that idle
// the new session comes on top, up to maxSessions * sessionCeilingFactor;
// there the one unused for longest that no request is using goes, however
// recent, so ids made up by a client still cannot grow the store without
// end. Thread-safe.
class TessaryHttpSessionStore : public QObject
{
    Q_OBJECT

public:
    // Two hours: longer than a reader pauses between two pages of one comic.
    static constexpr qint64 defaultIdleExpiryMs = 2LL * 60 * 60 * 1000;

    // More reading apps than a household runs, few enough that their
    // sessions (without comics, which have a budget of their own) are small.
    static constexpr int defaultMaxSessions = 1000;

    // Five minutes: a reader pauses seconds between pages, rarely minutes,
    // and a client that comes back later opens its comic again.
    static constexpr qint64 pushOutIdleMs = 5LL * 60 * 1000;

    // The most sessions, as a multiple of maxSessions, while all are recent.
    static constexpr int sessionCeilingFactor = 10;

    // Milliseconds since the epoch; the system clock when empty.
    using Clock = std::function<qint64()>;

    explicit TessaryHttpSessionStore(qint64 idleExpiryMs = defaultIdleExpiryMs, int maxSessions = defaultMaxSessions,
                                     Clock clock = {});
    ~TessaryHttpSessionStore() override;

    static std::shared_ptr<TessaryHttpSessionStore> current();
    static void setCurrent(std::shared_ptr<TessaryHttpSessionStore> store);

    // A session for the request's "x-request-id" unless it is empty or one
    // exists; test and insertion are one step.
    void createSessionIfMissing(const HttpRequest &request);
    // The session, or null; marks it used.
    std::shared_ptr<TessaryHttpSession> sessionForRequestId(const QByteArray &requestId);
    int sessionCount() const;
    // Drops the sessions unused for longer than the expiry, now.
    void removeIdleSessions();

private:
    void removeIdleSessionsLocked(qint64 now, std::vector<std::shared_ptr<TessaryHttpSession>> *dropped);
    void sweepIfDue(qint64 now, std::vector<std::shared_ptr<TessaryHttpSession>> *dropped);
    void makeRoomLocked(qint64 now, std::vector<std::shared_ptr<TessaryHttpSession>> *dropped);

    const qint64 m_idleExpiryMs;
    const int m_maxSessions;
    const qint64 m_sessionCeiling;
    const Clock m_clock;
    mutable QMutex m_mutex;
    QHash<QByteArray, std::shared_ptr<TessaryHttpSession>> m_sessions;
    qint64 m_lastSweep = 0;
};

// The same on the current store; without a current store they do nothing
// and find nothing.
void createSessionIfMissing(const HttpRequest &request);
std::shared_ptr<TessaryHttpSession> sessionForRequestId(const QByteArray &requestId);
