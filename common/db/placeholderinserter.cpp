/*
 * Prepares one placeholder INSERT in the constructor and runs it again for each row, binding fresh
 * values every time.
 */
#include "db/placeholderinserter.h"

#include "db/columnlists.h"
#include "db/dbhelper_p.h"

#include <QVariant>

PlaceholderInserter::PlaceholderInserter(const QSqlDatabase &db)
    : m_query(db)
{
    // Column names and bind names come from the same list, so they stay in step; the text is built
    // once per process.
    static const QString statement = QStringLiteral("INSERT INTO placeholder (")
            + DBHelper::placeholderColumns().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + bindNameList(DBHelper::placeholderColumns()) + QLatin1Char(')');
    m_prepared = m_query.prepare(statement);
}

std::optional<quint64> PlaceholderInserter::insert(const Placeholder &placeholder)
{
    // Run, a statement that did not prepare would hide why it did not.
    if (!m_prepared) {
        // The query still holds the error from the constructor's prepare, so each insert reports
        // the real cause.
        DBHelperPrivate::logQueryError(QStringLiteral("Unable to insert a placeholder:"), m_query);
        return std::nullopt;
    }
    DBHelper::bindPlaceholder(placeholder, m_query);
    if (!m_query.exec()) {
        DBHelperPrivate::logQueryError(QStringLiteral("Unable to insert a placeholder:"), m_query);
        return std::nullopt;
    }
    return m_query.lastInsertId().toULongLong();
}
