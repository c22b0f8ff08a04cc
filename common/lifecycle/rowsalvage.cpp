/*
 * Rebuilds a damaged SQLite database by copying the rows that can still be read into a new file,
 * and counts the ones that cannot. copyReadableRows opens both files and hands them to copyInto,
 * which works in one transaction: it creates the tables, copies each through a TableCopy, drops
 * rows whose parent is gone, carries the AUTOINCREMENT counters over and creates indexes, views
 * and triggers. Lost rows are reported and do not stop the copy, but a schema statement that fails
 * rolls everything back.
 */
#include "lifecycle/rowsalvage.h"

#include "db/databasemanagement.h"
#include "db/ownedconnection.h"
#include "log/logger.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

QString quoted(const QString &identifier)
{
    // Doubles the quotes inside the name: a"b becomes "a""b".
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

struct SchemaEntry
{
    // The fields stand in the column order of the query in readSchema, which fills them by
    // position.
    QString type;
    QString name;
    QString table;
    QString sql;
};

// Seeking "rowid > x" reads the pages on the way to x: it fails while x+1
// falls on an unreadable page and works again past it.
enum class Probe { Unreadable, Row, End };

// Copies one table under its old row ids, so that references by row id stay valid. Two sets carry
// the bookkeeping: ids known to exist and ids copied; the difference is the loss. One object
// serves one run, and both connections must outlive it.
class TableCopy
{
public:
    TableCopy(const QSqlDatabase &from, const QSqlDatabase &to, const QString &table)
        : m_from(from)
        , m_to(to)
        , m_table(table)
    {
    }

    // False when the table cannot be read by row id at all.
    bool run()
    {
        QSqlQuery columns(m_from);
        if (!columns.exec(QStringLiteral("SELECT name FROM pragma_table_info(%1)").arg(literal(m_table))))
            return false;
        while (columns.next())
            m_columns.append(quoted(columns.value(0).toString()));
        if (m_columns.isEmpty())
            return false;

        // One placeholder more than there are columns, for the row id: columns a and b give VALUES
        // (?,?,?).
        QStringList placeholders(m_columns.size() + 1, QStringLiteral("?"));
        m_insert = QSqlQuery(m_to);
        // Fails for a table made WITHOUT ROWID, since such a table has no rowid to insert; run
        // then returns false.
        if (!m_insert.prepare(QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3)")
                                      .arg(quoted(m_table), m_columns.join(QLatin1Char(',')),
                                           placeholders.join(QLatin1Char(',')))))
            return false;

        // The indexes are read first so that fetchMissedRows has ids to try after the scan has
        // jumped over damaged stretches.
        collectIndexedRowIds();
        scan();
        fetchMissedRows();
        return true;
    }

    RowSalvage::LostRows lost() const
    {
        qint64 lost = 0;
        for (const qint64 rowId : m_known) {
            if (!m_copied.contains(rowId))
                ++lost;
        }
        // The count is exact when no read failed, or when a full index named every row. With ten
        // ids known and eight copied, two are lost; after a read error and without a full index
        // that is "at least" two.
        return { m_table, lost, !m_readError || m_indexComplete };
    }

private:
    static QString literal(const QString &text)
    {
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }

    // An index lists the row id of every row of its table in pages of its own.
    void collectIndexedRowIds()
    {
        QSqlQuery indexes(m_from);
        if (!indexes.exec(QStringLiteral("SELECT name, partial FROM pragma_index_list(%1)").arg(literal(m_table))))
            return;
        QList<QPair<QString, bool>> names;
        while (indexes.next())
            names.append({ indexes.value(0).toString(), indexes.value(1).toInt() != 0 });
        for (const auto &[name, partial] : names) {
            QSqlQuery rowIds(m_from);
            rowIds.setForwardOnly(true);
            // INDEXED BY makes the statement fail when the index cannot serve it, instead of
            // quietly reading the damaged table.
            if (!rowIds.exec(QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(quoted(m_table), quoted(name))))
                continue;
            while (rowIds.next())
                m_known.insert(rowIds.value(0).toLongLong());
            // Ids read before an error are kept, but only an index walked to its end, and not
            // limited to some rows, proves that the list is whole.
            if (!rowIds.lastError().isValid() && !partial)
                m_indexComplete = true;
        }
    }

    bool copyRow(const QSqlQuery &row)
    {
        const qint64 rowId = row.value(0).toLongLong();
        // Noted before the insert, so a row that was read but refused by a constraint in the new
        // table counts as lost.
        m_known.insert(rowId);
        // Position 0 is the row id and the columns follow, in the result and in the insert alike,
        // hence the "<=".
        for (int i = 0; i <= m_columns.size(); ++i)
            m_insert.bindValue(i, row.value(i));
        if (!m_insert.exec())
            return false;
        m_copied.insert(rowId);
        return true;
    }

    QString selectRows() const
    {
        return QStringLiteral("SELECT rowid, %1 FROM %2").arg(m_columns.join(QLatin1Char(',')), quoted(m_table));
    }

    Probe probe(qint64 after)
    {
        QSqlQuery query(m_from);
        query.setForwardOnly(true);
        query.prepare(
                QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT 1").arg(quoted(m_table)));
        query.addBindValue(after);
        if (!query.exec())
            return Probe::Unreadable;
        if (query.next())
            return Probe::Row;
        // next() returns false both at the end and on an error; only the error text tells them
        // apart. End counts as readable for the search below.
        return query.lastError().isValid() ? Probe::Unreadable : Probe::End;
    }

    // The least row id past the unreadable stretch that begins after
    // "after", found by doubling steps and then halving back; none when the
    // rest of the table cannot be reached.
    std::optional<qint64> skipUnreadable(qint64 after)
    {
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        // Suppose every id exists, 101 to 150 are unreadable and after is 100. Probes at 101, 103,
        // 107, 115 and 131 fail and 163 works; halving between 131 and 163 ends at 150, and the
        // scan goes on with 151.
        qint64 bad = after;
        qint64 step = 1;
        std::optional<qint64> good;
        while (!good) {
            // Written as a subtraction so that bad + step cannot overflow.
            if (bad > top - step)
                return std::nullopt;
            const qint64 point = bad + step;
            if (probe(point) == Probe::Unreadable) {
                bad = point;
                // Doubling stops at the largest value. Even from the lowest row id about 64 probes
                // cover the whole range.
                step = step > top / 2 ? top : step * 2;
            } else {
                good = point;
            }
        }
        qint64 low = bad; // unreadable
        qint64 high = *good; // readable
        // low stays unreadable and high readable until they are neighbours. The distance is taken
        // unsigned because it may not fit a signed value, as between the lowest row id and a
        // positive one. Readable rows that the doubling jumped over are left to fetchMissedRows.
        while (quint64(high) - quint64(low) > 1) {
            const qint64 middle = qint64(quint64(low) + (quint64(high) - quint64(low)) / 2);
            if (probe(middle) == Probe::Unreadable)
                low = middle;
            else
                high = middle;
        }
        return high;
    }

    void scan()
    {
        // Starts at the lowest value because row ids may be negative.
        qint64 after = std::numeric_limits<qint64>::min();
        for (;;) {
            QSqlQuery rows(m_from);
            rows.setForwardOnly(true);
            rows.prepare(selectRows() + QStringLiteral(" WHERE rowid > ? ORDER BY rowid"));
            rows.addBindValue(after);
            bool failed = !rows.exec();
            while (!failed && rows.next()) {
                copyRow(rows);
                // Moves on whether or not the insert worked, so a refused row cannot hold up the
                // scan.
                after = rows.value(0).toLongLong();
            }
            failed = failed || rows.lastError().isValid();
            if (!failed)
                return;
            m_readError = true;
            // The result is at least after + 1, so each round makes progress. The probe reads only
            // row ids: when just the content of a row is unreadable, its first step already
            // succeeds.
            const std::optional<qint64> resume = skipUnreadable(after);
            if (!resume)
                return;
            after = *resume;
        }
    }

    // Rows an index knows that the scan did not reach: one lookup each.
    void fetchMissedRows()
    {
        QSqlQuery row(m_from);
        row.setForwardOnly(true);
        row.prepare(selectRows() + QStringLiteral(" WHERE rowid = ?"));
        // A copy, because copyRow inserts into m_known while this loop runs.
        const QSet<qint64> known = m_known;
        for (const qint64 rowId : known) {
            if (m_copied.contains(rowId))
                continue;
            row.bindValue(0, rowId);
            if (row.exec() && row.next())
                copyRow(row);
            else
                m_readError = true;
            // Ends the lookup so that the prepared statement can be bound to the next id.
            row.finish();
        }
    }

    const QSqlDatabase &m_from;
    const QSqlDatabase &m_to;
    QString m_table;
    QStringList m_columns;
    QSqlQuery m_insert;
    // Ids seen in an index or in the table itself.
    QSet<qint64> m_known;
    QSet<qint64> m_copied;
    // Some row could not be read, so the table may have held more rows than m_known lists.
    bool m_readError = false;
    bool m_indexComplete = false;
};

QList<SchemaEntry> readSchema(const QSqlDatabase &db, QString *error)
{
    QList<SchemaEntry> schema;
    QSqlQuery query(db);
    // Entries without SQL are the indexes SQLite makes itself for keys and unique columns; they
    // come back with their table.
    if (!query.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                   "ORDER BY rowid"))) {
        *error = query.lastError().text();
        return {};
    }
    while (query.next())
        schema.append({ query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                        query.value(3).toString() });
    if (query.lastError().isValid()) {
        *error = query.lastError().text();
        // A schema read only in part is thrown away: the caller takes an empty list as failure.
        return {};
    }
    return schema;
}

bool execute(const QSqlDatabase &db, const QString &statement, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    *error = QStringLiteral("%1: %2").arg(statement, query.lastError().text());
    return false;
}

// Rows whose parent row was lost point nowhere: they go too, and with them
// the rows that pointed at them, until nothing dangles.
void dropDanglingRows(const QSqlDatabase &db, QList<RowSalvage::LostRows> &lost)
{
    // Each round clears one level. If B points at a lost A and C points at B, the first round
    // deletes the B row, the second the C row, and the third finds nothing.
    for (int round = 0; round < 16; ++round) {
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA foreign_key_check")))
            return;
        QList<QPair<QString, qint64>> dangling;
        while (check.next()) {
            // The row id is null for a table WITHOUT ROWID, whose rows cannot be deleted this way.
            if (!check.value(1).isNull())
                dangling.append({ check.value(0).toString(), check.value(1).toLongLong() });
        }
        if (dangling.isEmpty())
            return;
        for (const auto &[table, rowId] : dangling) {
            QSqlQuery remove(db);
            remove.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table)));
            remove.addBindValue(rowId);
            // A row with two broken references is listed twice; the second delete affects nothing
            // and is not counted again.
            if (!remove.exec() || remove.numRowsAffected() == 0)
                continue;
            auto entry = std::find_if(lost.begin(), lost.end(), [&tableName = table](const RowSalvage::LostRows &rows) {
                return rows.table == tableName;
            });
            // A table copied without loss has no entry yet and gets one now, with an exact count.
            if (entry == lost.end())
                entry = lost.insert(lost.end(), RowSalvage::LostRows { table, 0, true });
            ++entry->count;
        }
    }
}

void carrySequences(const QSqlDatabase &from, const QSqlDatabase &to)
{
    QSqlQuery sequences(from);
    // Fails when no table uses AUTOINCREMENT, as sqlite_sequence then does not exist.
    if (!sequences.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence")))
        return;
    while (sequences.next()) {
        QSqlQuery update(to);
        // The inserts set the counter only to the highest copied id. If that is 97 and the source
        // says 120, 120 is kept, so the ids of lost rows are not given out again.
        update.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"));
        update.addBindValue(sequences.value(1));
        update.addBindValue(sequences.value(0));
        if (update.exec() && update.numRowsAffected() > 0)
            continue;
        // A table that received no rows has no counter row to update.
        QSqlQuery insert(to);
        insert.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
        insert.addBindValue(sequences.value(0));
        insert.addBindValue(sequences.value(1));
        insert.exec();
    }
}

RowSalvage::Outcome copyInto(const QSqlDatabase &from, QSqlDatabase to)
{
    RowSalvage::Outcome outcome;
    const QList<SchemaEntry> schema = readSchema(from, &outcome.error);
    if (schema.isEmpty()) {
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("The database holds no tables");
        return outcome;
    }
    const auto isTable = [](const SchemaEntry &entry) {
        // Names that begin with sqlite_ are reserved: SQLite creates those tables itself and
        // refuses a CREATE for them.
        return entry.type == QLatin1String("table") && !entry.name.startsWith(QLatin1String("sqlite_"));
    };

    // Has to come before the transaction, inside which SQLite ignores this setting. With it off,
    // tables can be filled in any order and child rows may arrive before their parents.
    QSqlQuery(to).exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    {
        QSqlQuery version(from);
        if (version.exec(QStringLiteral("PRAGMA user_version")) && version.next())
            QSqlQuery(to).exec(QStringLiteral("PRAGMA user_version = %1").arg(version.value(0).toLongLong()));
    }
    if (!to.transaction()) {
        outcome.error = to.lastError().text();
        return outcome;
    }
    for (const SchemaEntry &entry : schema) {
        if (isTable(entry) && !execute(to, entry.sql, &outcome.error)) {
            to.rollback();
            return outcome;
        }
    }
    for (const SchemaEntry &entry : schema) {
        if (!isTable(entry))
            continue;
        TableCopy copy(from, to, entry.name);
        if (!copy.run()) {
            // No row id to read by: nothing of it can be told apart.
            outcome.lost.append({ entry.name, 0, false });
            QLOG_ERROR().noquote() << "Salvage could not read the table" << entry.name;
            continue;
        }
        // A table is listed also with a count of zero when a read error leaves the true number
        // open.
        const RowSalvage::LostRows lost = copy.lost();
        if (lost.count > 0 || !lost.exact)
            outcome.lost.append(lost);
    }
    // Runs after the last table is filled, as a parent table may come later in the schema than its
    // child.
    dropDanglingRows(to, outcome.lost);
    carrySequences(from, to);
    // Triggers last: none may fire while the rows are put back.
    for (const QString &type : { QStringLiteral("index"), QStringLiteral("view"), QStringLiteral("trigger") }) {
        for (const SchemaEntry &entry : schema) {
            // The indexes are built over the final rows. One that cannot be built, such as a
            // unique index over duplicates, fails the whole copy.
            if (entry.type == type && !execute(to, entry.sql, &outcome.error)) {
                to.rollback();
                return outcome;
            }
        }
    }
    if (!to.commit()) {
        outcome.error = to.lastError().text();
        to.rollback();
        return outcome;
    }
    outcome.copied = true;
    return outcome;
}

} // namespace

namespace RowSalvage {

Outcome copyReadableRows(const QString &damagedFile, const QString &rebuiltFile)
{
    Outcome outcome;
    // SQLite would open an existing file and add to it, so the target must be new.
    if (QFileInfo::exists(rebuiltFile)) {
        outcome.error = QStringLiteral("File already exists: %1").arg(rebuiltFile);
        return outcome;
    }
    OwnedConnection from = OwnedConnection::forFile(damagedFile);
    if (!from.db().isOpen()) {
        outcome.error = QStringLiteral("Unable to open database: %1").arg(damagedFile);
        return outcome;
    }
    // The random part keeps the connection names of salvages that run at the same time apart.
    QSqlDatabase rebuilt = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                     QStringLiteral("salvage-") + QUuid::createUuid().toString());
    rebuilt.setDatabaseName(rebuiltFile);
    OwnedConnection to = OwnedConnection::adopt(rebuilt);
    if (!rebuilt.open()) {
        outcome.error = rebuilt.lastError().text();
        return outcome;
    }
    // Gives up this extra handle; from here on the connection is reached through "to".
    rebuilt = QSqlDatabase();
    {
        // A named handle, because TableCopy keeps a reference to it during the copy; the block
        // ends it before the connection's owner goes.
        const QSqlDatabase source = from.db();
        outcome = copyInto(source, to.db());
    }
    to.db().close();
    return outcome;
}

QString describe(const QList<LostRows> &lost)
{
    QStringList parts;
    for (const LostRows &rows : lost) {
        // One exact row of a and three or more of b read "a 1 row, b at least 3 rows"; an empty
        // list gives an empty text.
        const QString count = rows.count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows.count);
        parts.append(rows.exact ? QStringLiteral("%1 %2").arg(rows.table, count)
                                : QStringLiteral("%1 at least %2").arg(rows.table, count));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace RowSalvage
