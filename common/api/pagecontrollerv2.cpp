#include "api/pagecontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/opencomicbudget.h"
#include "api/sessioncomic.h"
#include "comic/comic.h"
#include "comic/filecomic.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/tessaryhttpsession.h"
#include "http/tessaryhttpsessionstore.h"
#include "log/logger.h"
#include "util/openfilecache.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>

namespace {

constexpr qsizetype pieceSize = 100000;
constexpr qint64 reopenWaitMs = 3000;

void releaseSlot(TessaryHttpSession &session, bool remote, const Comic *comic)
{
    if (remote)
        session.releaseRemoteComic(comic);
    else
        session.releaseDownloadComic(comic);
}

// A comic let go to keep memory within bounds opens again, extracting the
// page asked for first; the request waits a little for that page, so a
// reader that paused does not meet "412" for a page it had.
TessaryHttpSession::ComicSlot reopenDroppedComic(const std::shared_ptr<TessaryHttpSession> &session, bool remote,
                                                 const TessaryHttpSession::ComicSlot &dropped, int pageIndex)
{
    std::shared_ptr<Comic> comic = openSessionComic(dropped.droppedPath, pageIndex);
    if (comic) {
        const std::shared_ptr<Comic> tracked = comic;
        if (session->restoreDroppedComic(remote, dropped.comicId, std::move(comic))) {
            OpenComicBudget::instance().track(session, remote, tracked.get());
            OpenComicBudget::instance().awaitPage(tracked.get(), pageIndex);
        }
    }
    TessaryHttpSession::ComicSlot slot = remote ? session->remoteSlot() : session->downloadSlot();
    if (slot.comic) {
        QElapsedTimer waited;
        waited.start();
        while (!slot.comic->hasError() && !slot.comic->isInvalidated() && waited.elapsed() < reopenWaitMs
               && (slot.comic->pageCount() == 0
                   || (uint(pageIndex) < uint(slot.comic->pageCount()) && !slot.comic->isPageLoaded(pageIndex))))
            QThread::msleep(2);
    }
    return slot;
}

// The comic's file to send the page from, while it is still the file the
// page was found in; none otherwise, and the page goes from memory.
std::shared_ptr<const FileDescriptor> pageFile(const FileComic::PageFileRange &range)
{
    const QByteArray path = QFile::encodeName(range.path);
    const std::optional<OpenFileCache::Entry> cached = OpenFileCache::instance().find(path);
    if (cached && cached->identity == range.identity)
        return cached->file;
    if (cached)
        return nullptr; // replaced or changed since it was opened
    auto file
            = std::make_shared<FileDescriptor>(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const std::optional<FileIdentity> identity = FileIdentity::ofOpenFile(file->get());
    if (!identity || *identity != range.identity)
        return nullptr;
    OpenFileCache::instance().insert(path, { file, *identity });
    return file;
}

} // namespace

void PageControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    // Once this request's share of the comic has gone, a page waiting for
    // room may take the comic's place.
    struct WakeWaitersOnReturn
    {
        ~WakeWaitersOnReturn() { OpenComicBudget::instance().wakeWaiters(); }
    } const wakeWaiters;
    const std::shared_ptr<TessaryHttpSession> session = sessionForRequestId(request.getHeader("x-request-id"));
    if (!session) {
        replyStatus(response, 424, QByteArrayLiteral("no session for this comic"));
        return;
    }

    const ApiPath path(request);
    const qint64 libraryId = path.int64At(3);
    const quint64 comicId = path.uint64At(5);
    // Read unsigned and used signed, so 2^32 - 1 is -1 and never a page; a
    // number beyond 32 bits is no page either (rather than page 0).
    bool indexOk = false;
    const uint unsignedIndex = path.element(7).toUInt(&indexOk);
    const int pageIndex = indexOk ? int(unsignedIndex) : -1;
    const bool remote = path.isRemote();
    if (remote)
        QLOG_TRACE() << "se recupera comic remoto para servir páginas";
    else
        QLOG_TRACE() << "se recupera comic para servir páginas";

    // The slot's own share keeps the comic alive for this request even when
    // another request of the client replaces it meanwhile.
    TessaryHttpSession::ComicSlot slot = remote ? session->remoteSlot() : session->downloadSlot();
    if (!slot.comic && !slot.droppedPath.isEmpty()) {
        // As for a comic the slot holds: pages of another comic let it go.
        if (slot.comicId != comicId || slot.comicId == 0 || slot.libraryId != libraryId) {
            session->forgetDroppedComic(remote);
            replyNotFound(response);
            return;
        }
        slot = reopenDroppedComic(session, remote, slot, pageIndex);
    }
    const std::shared_ptr<Comic> &comic = slot.comic;
    if (comic)
        OpenComicBudget::instance().touch(comic.get());
    if (!comic) {
        replyNotFound(response);
        return;
    }
    if (comic->isInvalidated()) {
        releaseSlot(*session, remote, comic.get());
        replyNotFound(response);
        return;
    }
    if (slot.comicId == 0) {
        replyNotFound(response);
        return;
    }
    // Finished flag, count, loaded flag, then bytes: the reverse of the
    // order in which the comic's thread publishes them. A comic whose loading
    // has ended will never fill what is still missing, so those requests get
    // a final answer instead of one that asks to come back.
    const bool finished = comic->hasFinishedLoading();
    const int pageCount = comic->pageCount();
    if (pageCount == 0) {
        if (finished) {
            replyNotFound(response);
        } else {
            OpenComicBudget::instance().awaitPage(comic.get(), pageIndex);
            replyStatus(response, 412, QByteArrayLiteral("opening file"));
        }
        return;
    }
    // Comic ids repeat across libraries: the same id in another library is
    // another comic.
    if (comicId != slot.comicId || libraryId != slot.libraryId) {
        releaseSlot(*session, remote, comic.get());
        replyNotFound(response);
        return;
    }
    if (uint(pageIndex) >= uint(pageCount)) {
        replyNotFound(response);
        return;
    }
    if (!comic->isPageLoaded(pageIndex)) {
        if (finished) {
            replyNotFound(response);
        } else {
            // The reader waits for it: once stored, the page stays until
            // it has been served.
            OpenComicBudget::instance().awaitPage(comic.get(), pageIndex);
            replyStatus(response, 412, QByteArrayLiteral("loading page"));
        }
        return;
    }

    response.setHeader("Content-Type", "image/jpeg");
    response.setHeader("Transfer-Encoding", "chunked");
    const QByteArray bytes = comic->page(pageIndex);
    // A page stored as it is in the archive goes from the file, which the
    // system sends from its cache; other pages are parts of the page's own
    // array, shared rather than copied on their way to the connection.
    const auto *fileComic = qobject_cast<const FileComic *>(comic.get());
    const std::optional<FileComic::PageFileRange> range
            = fileComic ? fileComic->pageFileRange(pageIndex) : std::nullopt;
    const std::shared_ptr<const FileDescriptor> file
            = range && range->length == bytes.size() ? pageFile(*range) : nullptr;
    // The reply's last parts leave after this returns: the comic, and so
    // the page they share, stays counted until they are sent.
    OpenComicBudget &budget = OpenComicBudget::instance();
    response.keepWhileSending(OpenComicBudget::holdForReply(comic));
    bool written = true;
    for (qsizetype offset = 0; written && offset < bytes.size(); offset += pieceSize) {
        const qsizetype length = qMin(pieceSize, bytes.size() - offset);
        written = file ? response.writeFile(file, range->offset + offset, length, bytes, offset)
                       : response.writeRange(bytes, offset, length);
    }
    if (written)
        response.write(QByteArray(), true);
    budget.pageServed(comic.get(), pageIndex);
    // A page larger than the whole budget is served once and not kept: its
    // slot opens the comic again for the next page asked.
    if (bytes.size() > budget.limitBytes())
        session->dropComic(remote, comic.get(), comic->path());
}
