#include "cbl/cbllistentries.h"

#include "cbl/cblimport.h"
#include "cbl/cblreader.h"
#include "db/dbhelper.h"
#include "log/logger.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString entryTable(const ListItemId &item)
{
    return item.kind == ListItemId::labelEntry ? QStringLiteral("label_entry") : QStringLiteral("reading_list_entry");
}

std::optional<quint64> optionalId(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<quint64>(value.toULongLong());
}

} // namespace

std::optional<ListEntryState> readListEntry(const ListItemId &item, QSqlDatabase &db)
{
    const bool label = item.kind == ListItemId::labelEntry;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT e.comic_info_id, e.placeholder_id, EXISTS (SELECT 1 FROM comic c WHERE "
                                 "c.comicInfoId = e.comic_info_id), %1 FROM %2 e WHERE e.id = :id")
                          .arg(label ? QStringLiteral("NULL, NULL") : QStringLiteral("e.source, e.source_format"),
                               entryTable(item)));
    query.bindValue(QStringLiteral(":id"), item.id);
    if (!query.exec()) {
        QLOG_ERROR() << "Unable to read a list entry:" << query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    ListEntryState state;
    state.comicInfoId = optionalId(query.value(0));
    state.placeholderId = optionalId(query.value(1));
    state.comicExists = query.value(2).toBool();
    if (!query.value(3).isNull())
        state.source = ListEntryState::Source { query.value(3).toString(), query.value(4).toString() };
    return state;
}

bool makeListEntryMissing(const ListItemId &item, const ListEntryState &state, QSqlDatabase &db)
{
    std::optional<Placeholder> placeholder;
    if (state.source) {
        if (const std::optional<CblBook> book = parseCblBookSource(state.source->source, state.source->sourceFormat))
            placeholder = placeholderForCblBook(*book);
    }
    if (!placeholder) {
        if (!state.comicInfoId)
            return false;
        const std::optional<ComicInfo> info = DBHelper::loadComicInfo(*state.comicInfoId, db);
        if (!info)
            return false;
        placeholder = Placeholder();
        static_cast<DescriptiveComicMetadata &>(*placeholder) = static_cast<const DescriptiveComicMetadata &>(*info);
    }
    const std::optional<quint64> placeholderId = DBHelper::insertPlaceholder(*placeholder, db);
    if (!placeholderId)
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE %1 SET comic_info_id = NULL, placeholder_id = :placeholder_id, "
                                 "last_known_name = NULL, last_known_path = NULL WHERE id = :id")
                          .arg(entryTable(item)));
    query.bindValue(QStringLiteral(":placeholder_id"), *placeholderId);
    query.bindValue(QStringLiteral(":id"), item.id);
    if (!query.exec() || query.numRowsAffected() != 1) {
        QLOG_ERROR() << "Unable to make an entry missing:" << query.lastError().text();
        return false;
    }
    return true;
}

bool applyListEntryMatches(const QList<EntryMatch> &matches, const QString &libraryDataFolder, QSqlDatabase &db,
                           MissingComicLinkFiles &files)
{
    for (const EntryMatch &match : matches) {
        const std::optional<ListEntryState> state = readListEntry(match.item, db);
        if (!state)
            return false;
        bool done = true;
        if (match.comicInfoId) {
            const quint64 comic = *match.comicInfoId;
            if (state->placeholderId)
                done = assignComicToPlaceholder(*state->placeholderId, comic, libraryDataFolder, db, files);
            else if (state->comicInfoId == comic)
                done = true;
            else if (state->comicExists)
                done = assignComicToEntry(match.item, comic, db);
            else if (state->comicInfoId)
                done = mergeDeletedComicState(*state->comicInfoId, comic, db, files);
            else
                done = false;
        } else if (!state->placeholderId && state->comicExists) {
            done = makeListEntryMissing(match.item, *state, db);
        }
        if (!done)
            return false;
    }
    return true;
}
