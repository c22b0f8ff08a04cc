/*
 * Reads single reading-list and label entries and changes what they point to.
 * applyListEntryMatches looks up each entry's current link and picks one action from that link and
 * the match. A match without a comic goes to makeListEntryMissing, which swaps the link to an
 * existing comic for a link to a new placeholder. The first failure ends the run with the earlier
 * changes already executed, so undoing them is left to the caller's transaction.
 */
#include "cbl/cbllistentries.h"

#include "cbl/cblimport.h"
#include "cbl/cblreader.h"
#include "cbl/listentryreader.h"
#include "db/dbhelper.h"
#include "db/entrycomicassigner.h"
#include "log/logger.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString entryTable(const ListItemId &item)
{
    // A table name cannot be a bound value, so it is pasted into the SQL; it can only be one of
    // these two literals.
    return item.kind == ListItemId::labelEntry ? QStringLiteral("label_entry") : QStringLiteral("reading_list_entry");
}

} // namespace

std::optional<ListEntryState> readListEntry(const ListItemId &item, QSqlDatabase &db)
{
    return ListEntryReader(db).read(item);
}

bool makeListEntryMissing(const ListItemId &item, const ListEntryState &state, QSqlDatabase &db)
{
    std::optional<Placeholder> placeholder;
    if (state.source) {
        if (const std::optional<CblBook> book = parseCblBookSource(state.source->source, state.source->sourceFormat))
            placeholder = placeholderForCblBook(*book);
    }
    // Also reached when a stored source exists but yields no book. Without a loadable comic the
    // function gives up here, before anything is written.
    if (!placeholder) {
        if (!state.comicInfoId)
            return false;
        const std::optional<ComicInfo> info = DBHelper::loadComicInfo(*state.comicInfoId, db);
        if (!info)
            return false;
        placeholder = Placeholder();
        // Copies just the descriptive base that both types share, so the comic's own row id does
        // not reach the placeholder.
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
    // An UPDATE that finds no row still executes without an error, so the row count is checked
    // too.
    if (!query.exec() || query.numRowsAffected() != 1) {
        QLOG_ERROR() << "Unable to make an entry missing:" << query.lastError().text();
        return false;
    }
    return true;
}

bool applyListEntryMatches(const QList<EntryMatch> &matches, const QString &libraryDataFolder, QSqlDatabase &db,
                           MissingComicLinkFiles &files)
{
    ListEntryReader reader(db);
    EntryComicAssigner assigner(db);
    for (const EntryMatch &match : matches) {
        // Read inside the loop because an earlier match may have changed the entry, for example
        // when the same item occurs twice.
        const std::optional<ListEntryState> state = reader.read(match.item);
        if (!state)
            return false;
        bool done = true;
        if (match.comicInfoId) {
            const quint64 comic = *match.comicInfoId;
            // The order of the tests matters. With an entry on comic 7 and a match for 9, an
            // existing 7 leads to assign for this entry, while a 7 that no longer exists has its
            // state merged into 9. An entry with neither link fails.
            if (state->placeholderId)
                done = assignComicToPlaceholder(*state->placeholderId, comic, libraryDataFolder, db, files);
            else if (state->comicInfoId == comic)
                done = true;
            else if (state->comicExists)
                done = assigner.assign(match.item, comic);
            else if (state->comicInfoId)
                done = mergeDeletedComicState(*state->comicInfoId, comic, db, files);
            else
                done = false;
        } else if (!state->placeholderId && state->comicExists) {
            // An entry that already has a placeholder, or whose comic no longer exists, is left
            // alone and counts as done.
            done = makeListEntryMissing(match.item, *state, db);
        }
        if (!done)
            return false;
    }
    return true;
}
