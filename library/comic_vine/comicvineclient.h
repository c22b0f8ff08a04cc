#pragma once

#include "comicvinerequesttext.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class HttpWorker;
class QSettings;

// Every request of the scraper to the Comic Vine web API, each one GET on an
// HttpWorker thread of its own. Asynchronous requests answer by the signals
// (on the client's thread) and always end with finished(); the blocking calls
// are for the tagging jobs on pool threads and emit nothing. The base address
// and the user agent are read from the settings when the client is made, the
// API key at every request. Replies are handed on as they came; reading them
// is the callers' part. A client is used only on the thread that made it;
// its owner deletes it (deferred, after finished()). Touches the network.
class ComicVineClient : public QObject
{
    Q_OBJECT
public:
    ComicVineClient();
    ~ComicVineClient() override;

    // What the client was made with: COMIC_VINE_BASE_URL and COMIC_VINE_USER_AGENT or their defaults.
    QString baseUrl() const { return m_baseUrl; }
    QString userAgent() const { return m_userAgent; }

    // The address as it may be logged: the api_key value masked.
    static QString maskedAddress(const QString &address) { return ComicVineRequestText::maskedAddress(address); }

    // Blocking; outError is set after a network or HTTP error or a refused
    // reply (the body is then empty), outTimeout when the transfer was
    // abandoned after 5000 ms (the body is then empty).
    QByteArray getComicDetail(const QString &id, bool &outError, bool &outTimeout);
    QByteArray getStoryArcDetail(const QString &id, bool &outError, bool &outTimeout);
    QByteArray getImage(const QString &url, bool &outError, bool &outTimeout);

signals:
    void searchResult(const QString &json);
    void seriesDetail(const QString &json);
    void volumeComicsInfo(const QString &json);
    void comicDetail(const QString &json);
    void seriesCover(const QByteArray &image);
    void comicCover(const QByteArray &image);
    void timeOut();
    void finished();

public slots:
    void search(const QString &query, int page = 1);
    void searchExactVolume(const QString &query, int page = 1);
    void getSeriesDetail(const QString &id);
    void getVolumeComicsInfo(const QString &idVolume, int page = 1);
    void getAllVolumeComicsInfo(const QString &idVolume);
    void getComicDetailAsync(const QString &id);
    void getSeriesCover(const QString &url);
    void getComicCover(const QString &url);

protected slots:
    void proccessVolumesSearchData(const QByteArray &data);
    void proccessSeriesDetailData(const QByteArray &data);
    void processVolumeComicsInfo(const QByteArray &data);
    void proccessComicDetailData(const QByteArray &data);

private:
    enum class Request { VolumeSearch, ExactVolumeSearch, VolumeDetail, VolumeIssues, IssueDetail, StoryArcDetail };

    // The request's address with the base address, the current key and the
    // two values filled in; text values go in percent-encoded.
    QString address(Request request, const QString &first, const QString &second = QString()) const;
    HttpWorker *startWorker(const QString &address, qint64 maxBytes);
    template<typename Slot> void getAsync(const QString &address, Slot slot);
    void getImageAsync(const QString &url, void (ComicVineClient::*cover)(const QByteArray &));
    QByteArray getBlocking(const QString &address, qint64 maxBytes, bool &outError, bool &outTimeout) const;

    std::unique_ptr<QSettings> m_settings;
    QString m_baseUrl;
    QString m_userAgent;
};
