#include "api/synccontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "db/remotestatecheck.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "log/logger.h"

#include <QMap>

#include <limits>

namespace {

struct ParsedSync
{
    QMap<quint64, QList<RemoteComicState>> byLibraryId;
    QList<ComicInfo> byHash;
    bool usesUuidForm = false;
    bool carriesImageFilters = false;
};

// A last-opened time that does not fit in 32 unsigned bits reads as 0.
quint32 lastOpenedTime(const QString &field)
{
    bool ok = false;
    const quint32 value = field.toUInt(&ok);
    return ok ? value : 0;
}

// False for filters that do not parse: the line is skipped, as the progress
// route skips them, and the other lines are merged.
bool takeImageFilters(ComicInfo &info, const QStringList &fields, int timeField, ParsedSync &parsed)
{
    if (fields.size() < timeField + 2)
        return true;
    if (!RemoteStateCheck::filtersParse(fields.at(timeField + 1))) {
        QLOG_WARN() << "Sync: skipped a line whose image filters are no JSON, comic hash" << info.hash;
        return false;
    }
    info.lastTimeImageFiltersSet = fields.at(timeField);
    info.imageFiltersJson = fields.at(timeField + 1);
    parsed.carriesImageFilters = true;
    return true;
}

std::optional<LibraryEntry> libraryByUuid(const TessaryLibraries &libraries, const QUuid &uuid)
{
    if (uuid.isNull())
        return std::nullopt;
    for (const LibraryEntry &entry : libraries.sortedLibraries()) {
        if (entry.uuid == uuid)
            return entry;
    }
    return std::nullopt;
}

std::optional<LibraryEntry> libraryById(const TessaryLibraries &libraries, quint64 libraryId)
{
    if (libraryId > quint64(std::numeric_limits<int>::max()))
        return std::nullopt;
    for (const LibraryEntry &entry : libraries.sortedLibraries()) {
        if (entry.id == int(libraryId))
            return entry;
    }
    return std::nullopt;
}

void parseLine(const QStringList &fields, const TessaryLibraries &libraries, ParsedSync &parsed)
{
    const QString &form = fields.first();
    ComicInfo info;
    if (form == QLatin1String("u")) {
        parsed.usesUuidForm = true;
        if (fields.size() < 9)
            return;
        const std::optional<LibraryEntry> library = libraryByUuid(libraries, QUuid(fields.at(1)));
        if (!library || library->id == -1)
            return;
        info.hash = fields.at(3);
        info.currentPage = fields.at(4).toInt();
        info.rating = fields.at(5).toInt();
        info.lastTimeOpened = lastOpenedTime(fields.at(6));
        info.hasBeenOpened = fields.at(7).toInt() != 0;
        info.read = fields.at(8).toInt() != 0;
        if (fields.size() >= 11 && !takeImageFilters(info, fields, 9, parsed))
            return;
        parsed.byLibraryId[quint64(library->id)].append(RemoteComicState { fields.at(2).toULongLong(), info });
    } else if (form == QLatin1String("unknown")) {
        if (fields.size() < 6)
            return;
        info.hash = fields.at(2);
        info.currentPage = fields.at(3).toInt();
        info.rating = fields.at(4).toInt();
        info.lastTimeOpened = lastOpenedTime(fields.at(5));
        if (fields.size() >= 9 && !takeImageFilters(info, fields, 7, parsed))
            return;
        parsed.byHash.append(info);
    } else {
        if (fields.size() < 6)
            return;
        info.hash = fields.at(2);
        info.currentPage = fields.at(3).toInt();
        info.rating = fields.at(4).toInt();
        info.lastTimeOpened = lastOpenedTime(fields.at(5));
        info.read = fields.size() >= 7 && fields.at(6).toInt() != 0;
        if (fields.size() >= 9 && !takeImageFilters(info, fields, 7, parsed))
            return;
        parsed.byLibraryId[fields.at(0).toULongLong()].append(RemoteComicState { fields.at(1).toULongLong(), info });
    }
}

} // namespace

void SyncControllerV2::addChangedLibrary(const QUuid &libraryUuid)
{
    if (!libraryUuid.isNull() && !m_changedLibraries.contains(libraryUuid))
        m_changedLibraries.append(libraryUuid);
}

void SyncControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    const QString body = QString::fromUtf8(request.getBody());
    QLOG_TRACE() << "POST DATA: " << body;
    if (body.isEmpty()) {
        response.setStatus(412, "No comic info received");
        response.write("[]", true);
        return;
    }

    TessaryLibraries libraries;
    libraries.load();
    ParsedSync parsed;
    for (const QString &line : body.split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            parseLine(line.split(QLatin1Char('\t'), Qt::KeepEmptyParts), libraries, parsed);
    }

    QJsonArray array;
    if (!parsed.byLibraryId.isEmpty()) {
        const QMap<quint64, QList<ComicDB>> ahead
                = DBHelper::updateFromRemoteClient(parsed.byLibraryId, parsed.usesUuidForm, parsed.carriesImageFilters);
        for (auto it = parsed.byLibraryId.cbegin(); it != parsed.byLibraryId.cend(); ++it) {
            if (const std::optional<LibraryEntry> library = libraryById(libraries, it.key()))
                addChangedLibrary(library->uuid);
        }
        TessaryLibraries current;
        current.load();
        for (auto it = ahead.cbegin(); it != ahead.cend(); ++it) {
            const std::optional<LibraryEntry> library = libraryById(current, it.key());
            const QUuid uuid = library ? library->uuid : QUuid();
            for (const ComicDB &comic : it.value())
                array.append(fullComicToJson(int(it.key()), uuid, comic));
        }
    }
    response.setStatus(200, "OK");
    writeJson(response, array, true);

    // Hash-only states change libraries but send nothing back: they are
    // merged once the reply is out.
    if (!parsed.byHash.isEmpty()) {
        for (const QUuid &uuid : DBHelper::updateFromRemoteClientWithHash(parsed.byHash))
            addChangedLibrary(uuid);
    }
}
