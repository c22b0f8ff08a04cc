#pragma once

#include <QString>

class QSettings;

// What the listener, its handler pool and the request reader take from the
// listener's settings group. Read once when the listener is made, so the
// handler threads never touch the (not thread-safe) settings object.
struct HttpListenerSettings
{
    QString host; // empty: every interface
    quint16 port = 0;
    // What each means in the connection model: README, "How the HTTP server
    // serves connections".
    int minThreads = 1; // request-handler threads kept when idle
    int maxThreads = 100; // requests served at once; more wait
    int cleanupInterval = 1000; // ms between ending idle request-handler threads
    int readTimeout = 10000; // ms: idle connection, whole request head, body rate period, stalled reply
    qint64 maxRequestSize = 16000; // bytes of a request body (at most HttpRequestParser::largestBody)
    qint64 maxMultiPartSize = 1000000; // bytes of a multipart body
    // TLS, all empty for plain HTTP. Relative paths are taken from the folder
    // of the settings file.
    QString sslKeyFile;
    QString sslCertFile;
    QString caCertFile;
    bool verifyPeer = false;

    // Reads the keys of the group the settings object has entered; missing
    // keys keep the defaults above.
    static HttpListenerSettings fromSettings(const QSettings &settings);
};

// A file name from the settings, absolute as given or taken relative to the
// folder of the settings file.
QString httpSettingsFilePath(const QSettings &settings, const QString &fileName);
