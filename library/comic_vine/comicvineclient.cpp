/*
 * Builds the request addresses for the Comic Vine service, fetches them and hands the replies on
 * unparsed. A request goes from a public method through address(), which fills a template, to
 * getAsync(), getImageAsync() or getBlocking(), which run an HttpWorker. Asynchronous replies end
 * in the matching signal followed by finished(), and a time-out ends in timeOut() followed by
 * finished(). Blocking calls return the bytes and report through two flags instead. The whole
 * issue list of a volume goes through a separate retriever, whose signals are passed on.
 */
#include "comicvineclient.h"

#include "comicvineallvolumecomicsretriever.h"
#include "comicvinerequesttext.h"
#include "comicvinesettings.h"

#include "log/logger.h"
#include "network/httpworker.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUrl>

#include <functional>

namespace {

const QString defaultBaseUrl = QStringLiteral("https://comicvine.gamespot.com/api");
const QString webAddress = QStringLiteral("%CV_WEB_ADDRESS%");
const QString apiKey = QStringLiteral("%CV_API_KEY%");

// The templates, with the base address and the key still open; %1 and %2 are
// the request's values.
const QString volumeSearchTemplate = webAddress + QStringLiteral("/search/?api_key=") + apiKey
        + QStringLiteral("&format=json&limit=100&resources=volume&field_list=name,start_year,publisher,id,image,"
                         "count_of_issues,deck&sort=name:asc&query=%1&page=%2");
// Pages by the offset of the first result, unlike the search template above, which takes a page
// number.
const QString exactVolumeSearchTemplate = webAddress + QStringLiteral("/volumes/?api_key=") + apiKey
        + QStringLiteral("&format=json&limit=100&field_list=name,start_year,publisher,id,image,count_of_issues,deck"
                         "&sort=name:asc&filter=name:%1&offset=%2");
const QString volumeDetailTemplate = webAddress + QStringLiteral("/volume/4050-%1/?api_key=") + apiKey
        + QStringLiteral("&format=json&field_list=name,start_year,publisher,image,count_of_issues,id,description");
const QString volumeIssuesTemplate = webAddress + QStringLiteral("/issues/?api_key=") + apiKey
        + QStringLiteral("&limit=1000&format=json&field_list=name,issue_number,id,image,cover_date,volume"
                         "&filter=volume:%1&sort=cover_date:asc&offset=%2");
const QString issueDetailTemplate
        = webAddress + QStringLiteral("/issue/4000-%1/?api_key=") + apiKey + QStringLiteral("&format=json");
const QString storyArcDetailTemplate
        = webAddress + QStringLiteral("/story_arc/4045-%1/?api_key=") + apiKey + QStringLiteral("&format=json");

// Leaves only unreserved characters and %XX groups, which are plain ASCII, so Latin-1 loses
// nothing. "Batman & Robin" becomes "Batman%20%26%20Robin", and its ampersand cannot start a new
// query parameter.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString defaultUserAgent()
{
    return QStringLiteral("TessaryLibrary/") + QCoreApplication::applicationVersion();
}

} // namespace

// The base address and the user agent are read once here, with defaults when the file holds none.
// The key is read again for each address built, so one stored while the client lives is used from
// the next request on.
ComicVineClient::ComicVineClient()
    : m_settings(std::make_unique<QSettings>(ComicVineSettings::settingsFilePath(), QSettings::IniFormat))
{
    m_settings->beginGroup(ComicVineSettings::group);
    m_baseUrl = m_settings->value(ComicVineSettings::baseUrlKey, defaultBaseUrl).toString();
    m_userAgent = m_settings->value(ComicVineSettings::userAgentKey, defaultUserAgent()).toString();
}

// Defined where QSettings is a complete type, as the unique_ptr member requires.
ComicVineClient::~ComicVineClient() = default;

QString ComicVineClient::address(Request request, const QString &first, const QString &second) const
{
    QString pattern;
    switch (request) {
    case Request::VolumeSearch:
        pattern = volumeSearchTemplate;
        break;
    case Request::ExactVolumeSearch:
        pattern = exactVolumeSearchTemplate;
        break;
    case Request::VolumeDetail:
        pattern = volumeDetailTemplate;
        break;
    case Request::VolumeIssues:
        pattern = volumeIssuesTemplate;
        break;
    case Request::IssueDetail:
        pattern = issueDetailTemplate;
        break;
    case Request::StoryArcDetail:
        pattern = storyArcDetailTemplate;
        break;
    }
    // The values first, in one pass, so that no value is read as a
    // placeholder. The text goes in percent-encoded, so it holds no "%CV_"
    // token for the replacements after ('%' is only ever followed by two hex
    // digits); the second value is a number or the retriever's offset token.
    // The key, too, goes in as one query value.
    const QString key = m_settings->value(ComicVineSettings::apiKeyKey).toString();
    // A null second value marks the templates that hold only %1. The "%CV_" tokens survive arg(),
    // since no digit follows their percent sign. For VolumeDetail with id 42 the path becomes
    // /volume/4050-42/.
    QString filled = second.isNull() ? pattern.arg(encoded(first)) : pattern.arg(encoded(first), second);
    return filled.replace(apiKey, encoded(key)).replace(webAddress, m_baseUrl);
}

// Does the set-up the asynchronous requests share but does not start the worker, so that the
// caller can connect dataReady before it calls get().
HttpWorker *ComicVineClient::startWorker(const QString &address, qint64 maxBytes)
{
    // The addresses built by address() carry the user's key, so they must be masked before they
    // reach the log.
    QLOG_DEBUG() << "Comic Vine request:" << maskedAddress(address);
    auto *worker = new HttpWorker(address, m_userAgent, maxBytes);
    connect(worker, &HttpWorker::timeout, this, [this] {
        emit timeOut();
        emit finished();
    });
    // Both ends of this connection are the worker, so it frees itself when its thread ends, even
    // if the client is gone by then.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    return worker;
}

// The slot is a member function taking the reply's bytes. A refused reply is turned into an error
// document and given to the same slot, so the listener still gets its usual signal and finished().
template<typename Slot> void ComicVineClient::getAsync(const QString &address, Slot slot)
{
    HttpWorker *worker = startWorker(address, HttpWorker::textReplyLimit);
    connect(worker, &HttpWorker::dataReady, this, [this, worker, address, slot](const QByteArray &data) {
        const QString refusal = worker->refusal();
        if (refusal.isEmpty()) {
            std::invoke(slot, this, data);
            return;
        }
        QLOG_WARN() << "Comic Vine request refused:" << maskedAddress(address) << refusal;
        std::invoke(slot, this, ComicVineRequestText::refusalReply(refusal).toUtf8());
    });
    worker->get();
}

// The last parameter is a pointer to one of the client's cover signals, emitted with the bytes
// that came. A refusal is only logged and gets no error document, so receivers must cope with data
// that is not an image.
void ComicVineClient::getImageAsync(const QString &url, void (ComicVineClient::*cover)(const QByteArray &))
{
    HttpWorker *worker = startWorker(url, HttpWorker::imageReplyLimit);
    connect(worker, &HttpWorker::dataReady, this, [this, worker, url, cover](const QByteArray &data) {
        if (!worker->refusal().isEmpty())
            QLOG_WARN() << "Comic Vine image refused:" << maskedAddress(url) << worker->refusal();
        emit(this->*cover)(data);
        emit finished();
    });
    worker->get();
}

QByteArray ComicVineClient::getBlocking(const QString &address, qint64 maxBytes, bool &outError, bool &outTimeout) const
{
    QLOG_DEBUG() << "Comic Vine request:" << maskedAddress(address);
    HttpWorker worker(address, m_userAgent, maxBytes);
    worker.get();
    // Blocks the calling thread until the worker's thread has ended. The flags and the result are
    // read only after that, and the worker on the stack must not be destroyed while its thread
    // runs.
    worker.wait();
    outError = !worker.wasValid();
    outTimeout = worker.wasTimeout();
    if (!worker.refusal().isEmpty())
        QLOG_WARN() << "Comic Vine request refused:" << maskedAddress(address) << worker.refusal();
    return worker.getResult();
}

void ComicVineClient::search(const QString &query, int page)
{
    getAsync(address(Request::VolumeSearch, query, QString::number(page)), &ComicVineClient::proccessVolumesSearchData);
}

// Pages count from 1. Page 1 asks from offset 0 and page 3 from offset 200, in step with the
// template's limit of 100; a change to one needs the other.
void ComicVineClient::searchExactVolume(const QString &query, int page)
{
    getAsync(address(Request::ExactVolumeSearch, query, QString::number((page - 1) * 100)),
             &ComicVineClient::proccessVolumesSearchData);
}

void ComicVineClient::getSeriesDetail(const QString &id)
{
    getAsync(address(Request::VolumeDetail, id), &ComicVineClient::proccessSeriesDetailData);
}

void ComicVineClient::getVolumeComicsInfo(const QString &idVolume, int page)
{
    getAsync(address(Request::VolumeIssues, idVolume, QString::number((page - 1) * 100)),
             &ComicVineClient::processVolumeComicsInfo);
}

void ComicVineClient::getAllVolumeComicsInfo(const QString &idVolume)
{
    // The offset stays open for the retriever, which fills it page by page.
    auto *retriever = new ComicVineAllVolumeComicsRetriever(
            address(Request::VolumeIssues, idVolume, ComicVineAllVolumeComicsRetriever::offsetToken), m_userAgent);
    // The merged list leaves through the same signal as a single page, so listeners handle both
    // alike.
    connect(retriever, &ComicVineAllVolumeComicsRetriever::allVolumeComicsInfo, this,
            &ComicVineClient::volumeComicsInfo);
    connect(retriever, &ComicVineAllVolumeComicsRetriever::finished, this, &ComicVineClient::finished);
    // The retriever has no parent and is freed on its own finished(), which it also emits after a
    // time-out. Deletion is deferred because the signal comes from inside one of its methods.
    connect(retriever, &ComicVineAllVolumeComicsRetriever::finished, retriever, &QObject::deleteLater);
    connect(retriever, &ComicVineAllVolumeComicsRetriever::timeOut, this, &ComicVineClient::timeOut);
    retriever->getVolumeComicsPage(0);
}

void ComicVineClient::getComicDetailAsync(const QString &id)
{
    getAsync(address(Request::IssueDetail, id), &ComicVineClient::proccessComicDetailData);
}

void ComicVineClient::getSeriesCover(const QString &url)
{
    getImageAsync(url, &ComicVineClient::seriesCover);
}

void ComicVineClient::getComicCover(const QString &url)
{
    getImageAsync(url, &ComicVineClient::comicCover);
}

// This and the two methods below hold up their caller until the reply or a time-out, so on the GUI
// thread they would freeze the window. They emit none of the client's signals.
QByteArray ComicVineClient::getComicDetail(const QString &id, bool &outError, bool &outTimeout)
{
    return getBlocking(address(Request::IssueDetail, id), HttpWorker::textReplyLimit, outError, outTimeout);
}

QByteArray ComicVineClient::getStoryArcDetail(const QString &id, bool &outError, bool &outTimeout)
{
    return getBlocking(address(Request::StoryArcDetail, id), HttpWorker::textReplyLimit, outError, outTimeout);
}

QByteArray ComicVineClient::getImage(const QString &url, bool &outError, bool &outTimeout)
{
    return getBlocking(url, HttpWorker::imageReplyLimit, outError, outTimeout);
}

// Takes the replies of both volume searches. As in the three handlers below, the result signal
// goes out before finished(), so a listener that stops waiting on finished() already has its data.
void ComicVineClient::proccessVolumesSearchData(const QByteArray &data)
{
    emit searchResult(QString::fromUtf8(data));
    emit finished();
}

void ComicVineClient::proccessSeriesDetailData(const QByteArray &data)
{
    emit seriesDetail(QString::fromUtf8(data));
    emit finished();
}

void ComicVineClient::processVolumeComicsInfo(const QByteArray &data)
{
    emit volumeComicsInfo(QString::fromUtf8(data));
    emit finished();
}

// The text may be the error document made for a refused reply, so receivers have to check the
// status in the JSON before they use it.
void ComicVineClient::proccessComicDetailData(const QByteArray &data)
{
    emit comicDetail(QString::fromUtf8(data));
    emit finished();
}
