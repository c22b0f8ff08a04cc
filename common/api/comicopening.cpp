#include "api/comicopening.h"

#include "api/apirequestsupport.h"
#include "api/opencomicbudget.h"
#include "api/sessioncomic.h"
#include "comic/comic.h"
#include "db/dbhelper.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/tessaryhttpsession.h"
#include "http/tessaryhttpsessionstore.h"
#include "log/logger.h"
#include "util/naturalsort.h"

#include <algorithm>

std::optional<OpenedComic> openComicIntoSession(const HttpRequest &request, HttpResponse &response, qint64 libraryId,
                                                quint64 comicId, bool remote)
{
    const std::shared_ptr<TessaryHttpSession> session = sessionForRequestId(request.getHeader("x-request-id"));
    if (!session) {
        replyNotFound(response);
        return std::nullopt;
    }

    OpenedComic opened;
    const std::optional<LibraryEntry> library = libraryEntryById(int(libraryId));
    opened.libraryName = library ? library->name : QString();
    const std::optional<ComicDB> record = DBHelper::getComicInfo(int(libraryId), comicId);
    if (!record) {
        response.setStatus(404, "Not Found");
        response.write(QByteArray(), true);
        return std::nullopt;
    }
    opened.record = *record;

    // A library that is not in the list has no folder: its record's path
    // alone would name a file from the file system's root.
    const QString libraryPath = library ? library->path : QString();
    std::shared_ptr<Comic> comic;
    if (!libraryPath.isEmpty())
        comic = openComicOnOwnThread(libraryPath + record->path);
    if (!comic) {
        replyNotFound(response);
        return std::nullopt;
    }

    // A share of its own while the budget reads it: another request of the
    // client may replace it in the slot at any time.
    const std::shared_ptr<Comic> tracked = comic;
    if (remote) {
        QLOG_TRACE() << "remote comic requested";
        session->setRemoteComic(libraryId, record->id, std::move(comic));
    } else {
        QLOG_TRACE() << "comic requested";
        session->setDownloadComic(libraryId, record->id, std::move(comic));
    }
    // After the slot took it, so that the comic it held before has left the
    // budget. One replaced meanwhile is forgotten again when it goes.
    OpenComicBudget::instance().track(session, remote, tracked.get());
    return opened;
}

void sortComicsForNeighbours(QList<ComicDB> &comics)
{
    std::stable_sort(comics.begin(), comics.end(), [](const ComicDB &a, const ComicDB &b) {
        const bool aNumbered = !a.info.number.isNull();
        const bool bNumbered = !b.info.number.isNull();
        if (aNumbered != bNumbered)
            return aNumbered;
        if (aNumbered)
            return naturalCompare(a.info.number.toString(), b.info.number.toString()) < 0;
        return naturalCompare(a.name, b.name) < 0;
    });
}

void writeOpenedComic(HttpResponse &response, qint64 libraryId, const OpenedComic &opened,
                      const QList<ComicDB> &neighbours)
{
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    response.write(QStringLiteral("library:%1\r\n").arg(opened.libraryName).toUtf8());
    response.write(QStringLiteral("libraryId:%1\r\n").arg(libraryId).toUtf8());

    const qsizetype index = neighbours.indexOf(opened.record); // comics compare by id
    if (index >= 0) {
        if (index > 0) {
            const ComicDB &previous = neighbours.at(index - 1);
            response.write(QStringLiteral("previousComic:%1\r\n").arg(previous.id).toUtf8());
            response.write(QStringLiteral("previousComicHash:%1\r\n").arg(previous.info.hash).toUtf8());
        }
        if (index + 1 < neighbours.size()) {
            const ComicDB &next = neighbours.at(index + 1);
            response.write(QStringLiteral("nextComic:%1\r\n").arg(next.id).toUtf8());
            response.write(QStringLiteral("nextComicHash:%1\r\n").arg(next.info.hash).toUtf8());
        }
    }
    response.write(opened.record.toTXT().toUtf8(), true);
}
