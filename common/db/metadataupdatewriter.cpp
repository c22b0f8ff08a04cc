/*
 * Turns a metadata edit into an UPDATE of one row and runs it. Both public methods only supply the
 * text around the assignments; run joins the statement, looks it up among those already prepared,
 * binds the values and the row id, and executes it.
 */
#include "db/metadataupdatewriter.h"

#include "db/columnlists.h"
#include "db/sqlid.h"
#include "log/logger.h"

#include <QSqlError>
#include <QStringList>

MetadataUpdateWriter::MetadataUpdateWriter(const QSqlDatabase &db)
    : m_db(db)
{
}

bool MetadataUpdateWriter::updateComic(quint64 comicInfoId, const DescriptiveComicMetadataUpdate &update)
{
    // The tail's leading comma needs an assignment before it, which the empty check in run
    // ensures.
    return run(QStringLiteral("UPDATE comic_info SET "), QStringLiteral(", edited = 1 WHERE id = :id"), comicInfoId,
               update, "Unable to update the metadata of a comic:");
}

bool MetadataUpdateWriter::updatePlaceholder(quint64 placeholderId, const DescriptiveComicMetadataUpdate &update)
{
    return run(QStringLiteral("UPDATE placeholder SET "), QStringLiteral(" WHERE id = :id"), placeholderId, update,
               "Unable to update the metadata of a placeholder:");
}

bool MetadataUpdateWriter::run(const QString &head, const QString &tail, quint64 id,
                               const DescriptiveComicMetadataUpdate &update, const char *failureText)
{
    if (update.isEmpty())
        return true;
    // The full text is the key, so edits setting different fields, or different tables, get
    // separate queries.
    const QString statement = head + update.assignments().join(QStringLiteral(", ")) + tail;
    auto found = m_statements.find(statement);
    if (found == m_statements.end()) {
        QSqlQuery query(m_db);
        // A query that fails to prepare is not stored, so the next call tries again.
        if (!query.prepare(statement)) {
            QLOG_ERROR().noquote() << failureText << query.lastError().text();
            return false;
        }
        found = m_statements.emplace(statement, std::move(query)).first;
    }
    QSqlQuery &query = found->second;
    bindMetadataUpdate(update, query);
    query.bindValue(QStringLiteral(":id"), sqlId(id));
    if (query.exec())
        return true;
    QLOG_ERROR().noquote() << failureText << query.lastError().text();
    return false;
}
