#include "api/synccontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "db/comicbyidloader.h"
#include "db/libraryconnection.h"
#include "db/remotestatecheck.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/jsonarraystream.h"
#include "log/logger.h"

#include <QMap>
#include <QStringDecoder>

#include <limits>

namespace {

struct ParsedSync
{
    QMap<quint64, QList<RemoteComicState>> byLibraryId;
    QList<RemoteReadingState> byHash;
    bool usesUuidForm = false;
    bool carriesImageFilters = false;
};

// A last-opened time that does not fit in 32 unsigned bits reads as 0.
quint32 lastOpenedTime(QStringView field)
{
    bool ok = false;
    const quint32 value = field.toUInt(&ok);
    return ok ? value : 0;
}

// False for filters that do not parse: the line is skipped, as the progress
// route skips them, and the other lines are merged.
bool takeImageFilters(RemoteReadingState &state, const QList<QStringView> &fields, int timeField, ParsedSync &parsed)
{
    if (fields.size() < timeField + 2)
        return true;
    QString json = fields.at(timeField + 1).toString();
    if (!RemoteStateCheck::filtersParse(json)) {
        QLOG_WARN() << "Sync: skipped a line whose image filters are no JSON, comic hash" << state.hash;
        return false;
    }
    state.lastTimeImageFiltersSet = fields.at(timeField).toString();
    state.imageFiltersJson = std::move(json);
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

void parseLine(QStringView line, const TessaryLibraries &libraries, ParsedSync &parsed)
{
    const QList<QStringView> fields = line.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
    const QStringView form = fields.first();
    RemoteReadingState state;
    if (form == QLatin1String("u")) {
        parsed.usesUuidForm = true;
        if (fields.size() < 9)
            return;
        const std::optional<LibraryEntry> library = libraryByUuid(libraries, QUuid(fields.at(1)));
        if (!library || library->id == -1)
            return;
        state.hash = fields.at(3).toString();
        state.currentPage = fields.at(4).toInt();
        state.rating = fields.at(5).toInt();
        state.lastTimeOpened = lastOpenedTime(fields.at(6));
        state.hasBeenOpened = fields.at(7).toInt() != 0;
        state.read = fields.at(8).toInt() != 0;
        if (fields.size() >= 11 && !takeImageFilters(state, fields, 9, parsed))
            return;
        parsed.byLibraryId[quint64(library->id)].append(
                RemoteComicState { fields.at(2).toULongLong(), std::move(state) });
    } else if (form == QLatin1String("unknown")) {
        if (fields.size() < 6)
            return;
        state.hash = fields.at(2).toString();
        state.currentPage = fields.at(3).toInt();
        state.rating = fields.at(4).toInt();
        state.lastTimeOpened = lastOpenedTime(fields.at(5));
        if (fields.size() >= 9 && !takeImageFilters(state, fields, 7, parsed))
            return;
        parsed.byHash.append(std::move(state));
    } else {
        if (fields.size() < 6)
            return;
        state.hash = fields.at(2).toString();
        state.currentPage = fields.at(3).toInt();
        state.rating = fields.at(4).toInt();
        state.lastTimeOpened = lastOpenedTime(fields.at(5));
        state.read = fields.size() >= 7 && fields.at(6).toInt() != 0;
        if (fields.size() >= 9 && !takeImageFilters(state, fields, 7, parsed))
            return;
        parsed.byLibraryId[fields.at(0).toULongLong()].append(
                RemoteComicState { fields.at(1).toULongLong(), std::move(state) });
    }
}

// The body's lines, decoded one at a time, as decoding the whole body and
// splitting it at "\n" would give them: the whole body as UTF-16 text and
// its list of lines would take four times the body again. A byte sequence
// cut short at the end of a line decodes as it does before a "\n" in the
// whole text, and only the body's first line loses a byte-order mark.
template<typename Visit> void forEachLine(const QByteArray &body, Visit visit)
{
    QStringDecoder laterLines(QStringDecoder::Utf8,
                              QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    qsizetype start = 0;
    while (start < body.size()) {
        const qsizetype newline = body.indexOf('\n', start);
        const qsizetype end = newline < 0 ? body.size() : newline;
        const QByteArrayView bytes(body.constData() + start, end - start);
        const QString line = start == 0 ? QString::fromUtf8(bytes) : QString(laterLines.decode(bytes));
        visit(QStringView(line));
        start = end + 1;
    }
}

// The comics as stored after the merge, one record at a time.
void writeComics(JsonArrayStream &reply, int libraryId, const QUuid &uuid, const QList<quint64> &comicIds)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return;
    ComicByIdLoader loader(library.db());
    for (const quint64 comicId : comicIds) {
        if (const std::optional<ComicDB> comic = loader.load(comicId))
            reply.append(fullComicToJson(libraryId, uuid, *comic));
    }
}

// Only a byte-order mark decodes to nothing.
bool isEmptyText(const QByteArray &body)
{
    return body.size() <= 3 && QString::fromUtf8(body).isEmpty();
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
    const QByteArray body = request.getBody();
    QLOG_TRACE() << "POST DATA: " << QString::fromUtf8(body);
    if (isEmptyText(body)) {
        response.setStatus(412, "No comic info received");
        response.write("[]", true);
        return;
    }

    TessaryLibraries libraries;
    libraries.load();
    ParsedSync parsed;
    forEachLine(body, [&](QStringView line) {
        if (!line.isEmpty())
            parseLine(line, libraries, parsed);
    });

    // Written as it is read: a library's every comic may be ahead of the app.
    response.setStatus(200, "OK");
    JsonArrayStream reply(response, "text/plain; charset=utf-8");
    if (!parsed.byLibraryId.isEmpty()) {
        const QMap<quint64, QList<quint64>> ahead
                = DBHelper::updateFromRemoteClient(parsed.byLibraryId, parsed.usesUuidForm, parsed.carriesImageFilters);
        for (auto it = parsed.byLibraryId.cbegin(); it != parsed.byLibraryId.cend(); ++it) {
            if (const std::optional<LibraryEntry> library = libraryById(libraries, it.key()))
                addChangedLibrary(library->uuid);
        }
        // Merged: the lines' memory goes before the comics are read.
        parsed.byLibraryId.clear();
        TessaryLibraries current;
        current.load();
        for (auto it = ahead.cbegin(); it != ahead.cend(); ++it) {
            const std::optional<LibraryEntry> library = libraryById(current, it.key());
            const QUuid uuid = library ? library->uuid : QUuid();
            writeComics(reply, int(it.key()), uuid, it.value());
        }
    }
    reply.finish();

    // Hash-only states change libraries but send nothing back: they are
    // merged once the reply is out.
    if (!parsed.byHash.isEmpty()) {
        for (const QUuid &uuid : DBHelper::updateFromRemoteClientWithHash(parsed.byHash))
            addChangedLibrary(uuid);
    }
}
