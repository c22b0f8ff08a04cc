/*
 * Groups row writes into time-limited transactions: beginRow() opens one unless one is already
 * open, endRow() commits it once its time slice is used up, and finish() or the destructor commits
 * what remains. m_open tells these calls whether there is a transaction to end.
 */
#include "db/shorttransactions.h"

#include "db/dbhelper.h"
#include "log/logger.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

ShortTransactions::ShortTransactions(QSqlDatabase &db, int sliceMs)
    : m_db(db)
    , m_turn(db)
    , m_sliceMs(sliceMs)
{
}

ShortTransactions::~ShortTransactions()
{
    finish();
}

void ShortTransactions::beginRow()
{
    if (m_open)
        return;
    m_turn.yieldToWrites();
    // A deferred transaction that has read cannot wait for the write lock
    // (SQLite answers busy at once to avoid a deadlock): take it first.
    QSqlQuery begin(m_db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        QLOG_WARN().noquote() << "Writing rows one by one: unable to begin a transaction:" << begin.lastError().text();
        return;
    }
    m_open = true;
    m_held.start();
}

ShortTransactions::Outcome ShortTransactions::endRow(bool moreRowsFollow)
{
    if (!m_open)
        return Outcome::Committed;
    if (m_held.elapsed() < m_sliceMs)
        return Outcome::Open;
    const Outcome outcome = commit();
    // m_held is still running, so the pause covers the commit as well: a transaction that took 60
    // ms in all is followed by about 60 ms of sleep.
    if (moreRowsFollow)
        QThread::msleep(qMax<qint64>(1, m_held.elapsed()));
    return outcome;
}

ShortTransactions::Outcome ShortTransactions::finish()
{
    if (!m_open)
        return Outcome::Committed;
    return commit();
}

ShortTransactions::Outcome ShortTransactions::commit()
{
    // Cleared whatever the result, so that the destructor does not try a failed commit again.
    m_open = false;
    return DBHelper::commitTransaction(m_db) ? Outcome::Committed : Outcome::Lost;
}
