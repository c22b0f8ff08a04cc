/*
 * Looks up one list entry by its row id and reports its comic link, its placeholder link and any
 * stored source. read() picks one of two statements by the entry's kind, builds it the first time,
 * then rebinds and runs it. Both statements deliver five columns in the same order, so one block
 * of code reads either table's row.
 */
#include "cbl/listentryreader.h"

#include "db/sqlid.h"
#include "log/logger.h"

#include <QSqlError>
#include <QVariant>

namespace {

// Keeps a NULL column apart from an id: toULongLong() alone would turn NULL into 0.
std::optional<quint64> optionalId(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<quint64>(value.toULongLong());
}

} // namespace

ListEntryReader::ListEntryReader(const QSqlDatabase &db)
    : m_db(db)
{
}

std::optional<ListEntryState> ListEntryReader::read(const ListItemId &item)
{
    const bool label = item.kind == ListItemId::labelEntry;
    std::optional<QSqlQuery> &query = label ? m_labelEntry : m_readingListEntry;
    if (!query) {
        query.emplace(m_db);
        query->setForwardOnly(true);
        // Labels select NULL, NULL in place of the two source columns, so positions 3 and 4 exist
        // for both tables and a label's source stays unset.
        query->prepare(QStringLiteral("SELECT e.comic_info_id, e.placeholder_id, EXISTS (SELECT 1 FROM comic c WHERE "
                                      "c.comicInfoId = e.comic_info_id), %1 FROM %2 e WHERE e.id = :id")
                               .arg(label ? QStringLiteral("NULL, NULL") : QStringLiteral("e.source, e.source_format"),
                                    label ? QStringLiteral("label_entry") : QStringLiteral("reading_list_entry")));
    }
    query->bindValue(QStringLiteral(":id"), sqlId(item.id));
    if (!query->exec()) {
        QLOG_ERROR() << "Unable to read a list entry:" << query->lastError().text();
        return std::nullopt;
    }
    std::optional<ListEntryState> state;
    if (query->next()) {
        state.emplace();
        state->comicInfoId = optionalId(query->value(0));
        state->placeholderId = optionalId(query->value(1));
        state->comicExists = query->value(2).toBool();
        if (!query->value(3).isNull())
            state->source = ListEntryState::Source { query->value(3).toString(), query->value(4).toString() };
    }
    // The statement stays prepared, but must not hold its read open while the
    // caller writes and commits.
    query->finish();
    return state;
}
