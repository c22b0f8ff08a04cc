#pragma once

#include "http/httpsession.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QObject>

class HttpRequest;
class HttpResponse;
class QSettings;
class QTimer;

// Cookie sessions of the HTTP kit. Settings of the group it is given:
// "expirationTime" (ms a session lives unused, default 3600000),
// "cookieName" ("sessionid"), "cookiePath" ("/"). Expired sessions are
// dropped once a minute. Thread-safe.
class HttpSessionStore : public QObject
{
    Q_OBJECT

public:
    explicit HttpSessionStore(const QSettings *settings, QObject *parent = nullptr);

    // The request's session by its cookie; with allowCreate a new one is
    // made when there is none (call once per request), and its cookie is set
    // on the response. Null otherwise.
    HttpSession getSession(HttpRequest &request, HttpResponse &response, bool allowCreate = true);
    HttpSession getSession(const QByteArray &id);
    void removeSession(const HttpSession &session);
    int sessionCount() const;
    // Drops the sessions unused for longer than the expiration time.
    void removeExpiredSessions();

private:
    QByteArray m_cookieName = QByteArrayLiteral("sessionid");
    QByteArray m_cookiePath = QByteArrayLiteral("/");
    qint64 m_expirationTime = 3600000;
    mutable QMutex m_mutex;
    QMap<QByteArray, HttpSession> m_sessions;
    QTimer *m_cleanupTimer;
};
