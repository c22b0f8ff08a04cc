/*
 * Gives a comic to one list entry by updating its row in label_entry or reading_list_entry, chosen
 * by the entry's kind. For labels a conditional delete runs first, and the update follows only if
 * that delete removed nothing. Each of the three statements sits in its own optional, filled by
 * prepared() when first needed and bound anew on every call.
 */
#include "db/entrycomicassigner.h"

#include "db/missingcomiclinks.h"
#include "db/sqlid.h"

#include <QVariant>

EntryComicAssigner::EntryComicAssigner(const QSqlDatabase &db)
    : m_db(db)
{
}

QSqlQuery &EntryComicAssigner::prepared(std::optional<QSqlQuery> &query, const QString &statement)
{
    // The text counts only on the first call for a given optional; later calls get the query
    // already prepared, so an optional must always be passed with the same statement.
    if (!query) {
        query.emplace(m_db);
        query->prepare(statement);
    }
    return *query;
}

bool EntryComicAssigner::assign(const ListItemId &entry, qulonglong comicInfoId)
{
    const bool label = entry.kind == ListItemId::labelEntry;
    if (label) {
        // The row goes only if another row of the same label already names the comic. The test on
        // other.id keeps an entry that already points at this comic from matching itself and being
        // deleted.
        QSqlQuery &repeat = prepared(m_removeRepeatedLabelEntry,
                                     QStringLiteral("DELETE FROM label_entry WHERE id = :id AND EXISTS (SELECT 1 FROM "
                                                    "label_entry other WHERE other.label_id = label_entry.label_id AND "
                                                    "other.comic_info_id = :comic_info_id AND other.id <> :id)"));
        repeat.bindValue(QStringLiteral(":id"), sqlId(entry.id));
        repeat.bindValue(QStringLiteral(":comic_info_id"), sqlId(comicInfoId));
        if (!execOrLog(repeat, QStringLiteral("remove a label entry that repeats a comic")))
            return false;
        // Zero rows means no repeat or no such entry; the update below tells the two apart.
        if (repeat.numRowsAffected() > 0)
            return true;
    }
    QSqlQuery &update = label ? prepared(m_updateLabelEntry,
                                         QStringLiteral("UPDATE label_entry SET comic_info_id = :comic_info_id, "
                                                        "placeholder_id = NULL, last_known_name = NULL, "
                                                        "last_known_path = NULL WHERE id = :id"))
                              : prepared(m_updateReadingListEntry,
                                         QStringLiteral("UPDATE reading_list_entry SET comic_info_id = :comic_info_id, "
                                                        "placeholder_id = NULL, last_known_name = NULL, "
                                                        "last_known_path = NULL WHERE id = :id"));
    update.bindValue(QStringLiteral(":comic_info_id"), sqlId(comicInfoId));
    update.bindValue(QStringLiteral(":id"), sqlId(entry.id));
    // SQLite counts matched rows even when their values do not change, so giving an entry the
    // comic it already has still succeeds.
    return execOrLog(update, QStringLiteral("give a comic to an entry")) && update.numRowsAffected() == 1;
}
