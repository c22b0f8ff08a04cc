/*
 * Loads single comics through one prepared SELECT that is bound, executed, read and reset for each
 * id. Column positions are looked up at the first row found and reused after that, because the
 * statement's columns never change.
 */
#include "db/comicbyidloader.h"

#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include <QSqlRecord>

ComicByIdLoader::ComicByIdLoader(const QSqlDatabase &db)
    : m_query(db)
{
    // At most one step forward is made per execution, so the driver need not cache rows for moving
    // back.
    m_query.setForwardOnly(true);
    // The inner join means a comic without a matching comic_info row is not found. The aliases
    // must stay "c" and "ci", which load() uses to find the columns.
    m_prepared = m_query.prepare(
            QStringLiteral("SELECT ") + DBHelperPrivate::comicSelectList()
            + QStringLiteral(" FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE c.id = :id"));
}

std::optional<ComicDB> ComicByIdLoader::load(quint64 comicId)
{
    if (!m_prepared)
        return std::nullopt;
    m_query.bindValue(QStringLiteral(":id"), sqlId(comicId));
    if (!m_query.exec() || !m_query.next()) {
        m_query.finish();
        return std::nullopt;
    }
    if (m_comicPositions.isEmpty()) {
        const QSqlRecord record = m_query.record();
        m_comicPositions = resolveColumnPositions(record, QStringLiteral("c"), comicFileColumns());
        m_infoPositions = resolveColumnPositions(record, QStringLiteral("ci"), comicInfoColumns());
    }
    ComicDB comic = DBHelper::readComic(m_query, m_comicPositions, m_infoPositions);
    // Done with the row: the statement is reset for the next id and holds
    // no read of the database meanwhile.
    m_query.finish();
    return comic;
}
