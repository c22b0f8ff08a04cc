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
#include <iterator>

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
        comic = openSessionComic(libraryPath + record->path);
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

bool comesBeforeAsNeighbour(const QVariant &numberA, const QString &nameA, const QVariant &numberB,
                            const QString &nameB)
{
    const bool aNumbered = !numberA.isNull();
    const bool bNumbered = !numberB.isNull();
    if (aNumbered != bNumbered)
        return aNumbered;
    if (aNumbered)
        return naturalCompare(numberA.toString(), numberB.toString()) < 0;
    return naturalCompare(nameA, nameB) < 0;
}

void sortComicsForNeighbours(QList<ComicDB> &comics)
{
    std::stable_sort(comics.begin(), comics.end(), [](const ComicDB &a, const ComicDB &b) {
        return comesBeforeAsNeighbour(a.info.number, a.name, b.info.number, b.name);
    });
}

ComicNeighbours neighboursInList(const QList<ComicDB> &comics, quint64 comicId)
{
    ComicNeighbours neighbours;
    const auto at
            = std::find_if(comics.cbegin(), comics.cend(), [comicId](const ComicDB &c) { return c.id == comicId; });
    if (at == comics.cend())
        return neighbours;
    if (at != comics.cbegin())
        neighbours.previous = ComicNeighbour { std::prev(at)->id, std::prev(at)->info.hash };
    if (std::next(at) != comics.cend())
        neighbours.next = ComicNeighbour { std::next(at)->id, std::next(at)->info.hash };
    return neighbours;
}

ComicNeighbours neighboursInFolder(int libraryId, quint64 folderId, quint64 comicId)
{
    const QList<ComicOrderEntry> comics = DBHelper::getFolderComicOrderEntries(libraryId, folderId);
    const auto at = std::find_if(comics.cbegin(), comics.cend(),
                                 [comicId](const ComicOrderEntry &c) { return c.id == comicId; });
    if (at == comics.cend())
        return {};
    const auto before = [](const ComicOrderEntry &a, const ComicOrderEntry &b) {
        return comesBeforeAsNeighbour(a.number, a.fileName, b.number, b.fileName);
    };
    // A stable sort puts a comic after every comic that sorts before it and
    // after those that sort alike and came earlier: so the previous comic is
    // the last, in that same order, of the comics placed before this one,
    // and the next the first of those placed after. One pass finds both.
    const ComicOrderEntry &comic = *at;
    const ComicOrderEntry *previous = nullptr;
    const ComicOrderEntry *next = nullptr;
    for (auto it = comics.cbegin(); it != comics.cend(); ++it) {
        if (it == at)
            continue;
        const ComicOrderEntry &other = *it;
        const bool earlier = it < at;
        const bool placedBefore = before(other, comic) || (earlier && !before(comic, other));
        if (placedBefore) {
            // A later one of two that sort alike is placed after the other.
            if (!previous || !before(other, *previous))
                previous = &other;
        } else if (!next || before(other, *next)) {
            next = &other;
        }
    }
    ComicNeighbours neighbours;
    if (previous)
        neighbours.previous = ComicNeighbour { previous->id, previous->hash };
    if (next)
        neighbours.next = ComicNeighbour { next->id, next->hash };
    return neighbours;
}

void writeOpenedComic(HttpResponse &response, qint64 libraryId, const OpenedComic &opened,
                      const ComicNeighbours &neighbours)
{
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    response.write(QStringLiteral("library:%1\r\n").arg(opened.libraryName).toUtf8());
    response.write(QStringLiteral("libraryId:%1\r\n").arg(libraryId).toUtf8());
    if (neighbours.previous) {
        response.write(QStringLiteral("previousComic:%1\r\n").arg(neighbours.previous->id).toUtf8());
        response.write(QStringLiteral("previousComicHash:%1\r\n").arg(neighbours.previous->hash).toUtf8());
    }
    if (neighbours.next) {
        response.write(QStringLiteral("nextComic:%1\r\n").arg(neighbours.next->id).toUtf8());
        response.write(QStringLiteral("nextComicHash:%1\r\n").arg(neighbours.next->hash).toUtf8());
    }
    response.write(opened.record.toTXT().toUtf8(), true);
}
