/*
 * Tells whether a record read earlier is still in the library with one small select per record,
 * chosen by the kind the variant holds. Each kind keeps its own prepared statement, which
 * firstValue creates on first use and runs again with the next id. A missing row and a failed
 * statement both come back from firstValue as no value, so check answers them alike.
 */
#include "db/comicrecordcheck.h"

#include "db/sqlid.h"
#include "log/logger.h"

#include <QSqlError>

ComicRecordCheck::ComicRecordCheck(const QSqlDatabase &db)
    : m_db(db)
{
}

std::optional<ComicRecordCheck::Presence> ComicRecordCheck::check(const ComicRecord &record)
{
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record)) {
        const std::optional<QVariant> infoId = firstValue(
                m_comic,
                QStringLiteral("SELECT c.comicInfoId FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) "
                               "WHERE c.id = :id"),
                comic->comic.id);
        // The inner join gives no row when the comic or its information row is gone. A comic read
        // with information 7 that now points to 9 does give a row, and fails here.
        if (!infoId || infoId->toULongLong() != comic->comic.comicInfoId)
            return std::nullopt;
        return Presence {};
    }
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record)) {
        if (!firstValue(m_comicInfo, QStringLiteral("SELECT id FROM comic_info WHERE id = :id"), deleted->info.id))
            return std::nullopt;
        return Presence {};
    }
    const Placeholder &placeholder = std::get<ComicRecordCase::Placeholder>(record).placeholder;
    const std::optional<QVariant> coverKey = firstValue(
            m_placeholder, QStringLiteral("SELECT coverKey FROM placeholder WHERE id = :id"), placeholder.id);
    if (!coverKey)
        return std::nullopt;
    Presence presence;
    // A null key still means the placeholder exists: the result has a value and only its cover key
    // stays empty.
    if (!coverKey->isNull())
        presence.placeholderCoverKey = coverKey->toString();
    return presence;
}

std::optional<QVariant> ComicRecordCheck::firstValue(std::optional<QSqlQuery> &query, const QString &statement,
                                                     quint64 id)
{
    if (!query) {
        query.emplace(m_db);
        query->setForwardOnly(true);
        if (!query->prepare(statement)) {
            QLOG_ERROR().noquote() << "Unable to check a record:" << query->lastError().text();
            // With the failed statement dropped, the next call prepares it afresh.
            query.reset();
            return std::nullopt;
        }
    }
    query->bindValue(QStringLiteral(":id"), sqlId(id));
    if (!query->exec()) {
        QLOG_ERROR().noquote() << "Unable to check a record:" << query->lastError().text();
        return std::nullopt;
    }
    std::optional<QVariant> value;
    if (query->next())
        value = query->value(0);
    // The statement is run again for the next record: let go of this result.
    query->finish();
    return value;
}
