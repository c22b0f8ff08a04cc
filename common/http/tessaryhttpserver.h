#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

class HttpListener;
class HttpRequestHandler;
class StaticFileController;

// The library program's embedded HTTP server. start() completes the
// "listener" and "docroot" groups of the program's settings file, makes a new
// client session store current, the static-file controller and the request
// mapper, and binds the listener; stop() closes the listener. One instance a
// process, on the thread that made it (which runs the event loop).
//
// The request mapper comes from the factory given to the constructor; the
// server forwards its signals comicUpdated and libraryContentChanged when it
// is a ReportingRequestHandler. Without a factory every request goes to the
// static files.
class TessaryHttpServer : public QObject
{
    Q_OBJECT

public:
    using RequestMapperFactory = std::function<HttpRequestHandler *(QObject *parent)>;

    explicit TessaryHttpServer(RequestMapperFactory mapperFactory = {});
    ~TessaryHttpServer() override;

    // The instance alive now, or null.
    static TessaryHttpServer *instance();
    // The static-file controller of the latest start, or null; the mapper
    // hands it every request no route takes.
    static StaticFileController *staticFileController();
    // "<application name>.ini" in the application's local data folder.
    static QString settingsFilePath();

    // temporaryPort 0: the configured port. Writes the settings file and
    // binds; failures show in the log and in portText().
    void start(quint16 temporaryPort = 0);
    void stop();
    // The bound port while a listener exists ("0" when it could not bind),
    // "-1" while stopped.
    QString portText() const;
    bool isListening() const;
    HttpListener *listener() const { return m_listener; }

signals:
    void comicUpdated(qulonglong libraryId, qulonglong comicId);
    void libraryContentChanged(QUuid libraryId);

private:
    RequestMapperFactory m_mapperFactory;
    HttpListener *m_listener = nullptr;
};
