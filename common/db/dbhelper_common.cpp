/*
 * Supplies the groundwork for the database helper: where the library list comes from, transactions
 * that log their errors, and small wrappers that prepare, run and log statements. The list comes
 * from one function pointer shared by the whole process. It has to be installed before a library
 * is looked up, otherwise the list is empty and no id resolves. The statement wrappers return
 * false on failure after logging the error text, so a caller can stop at once.
 */
#include "db/dbhelper_p.h"

#include "db/columnlists.h"
#include "db/databaseconnection.h"
#include "db/databasefailurelog.h"
#include "db/databasemanagement.h"
#include "log/logger.h"
#include "util/librarypaths.h"
#include "util/naturalsort.h"

#include <QDir>
#include <QSet>

#include <atomic>

namespace {

// A function-local static is constructed on first use, so the pointer can be set or read even
// while other static objects are still being initialised.
std::atomic<DBHelper::LibraryListSource> &librarySource()
{
    static std::atomic<DBHelper::LibraryListSource> source { nullptr };
    return source;
}

} // namespace

void DBHelper::setLibraryListSource(LibraryListSource source)
{
    librarySource().store(source, std::memory_order_release);
}

QList<LibraryLocation> DBHelper::loadLibraryList()
{
    // Read once into a local, so the null check and the call see the same pointer even if another
    // thread replaces it in between. The acquire pairs with the release in the setter.
    const LibraryListSource source = librarySource().load(std::memory_order_acquire);
    if (source)
        return source();
    static std::atomic<bool> reported { false };
    // exchange returns the previous value, so only the first caller without a source writes the
    // message.
    if (!reported.exchange(true)) {
        QLOG_ERROR() << "No list of libraries is installed: every library id is unknown";
    }
    return {};
}

void DBHelper::registerMetaTypes()
{
    qRegisterMetaType<ComicRowRef>("ComicRowRef");
    qRegisterMetaType<QList<ComicRowRef>>("QList<ComicRowRef>");
    qRegisterMetaType<ComicItem>("ComicItem");
    qRegisterMetaType<ComicRecord>("ComicRecord");
    qRegisterMetaType<QList<ComicRecord>>("QList<ComicRecord>");
    qRegisterMetaType<RemoteComicState>("RemoteComicState");
}

bool DBHelper::beginTransaction(QSqlDatabase &db)
{
    if (db.transaction())
        return true;
    QLOG_ERROR().noquote() << "Unable to begin a transaction:" << db.lastError().text();
    return false;
}

bool DBHelper::commitTransaction(QSqlDatabase &db)
{
    if (db.commit())
        return true;
    QLOG_ERROR().noquote() << "Unable to commit a transaction:" << db.lastError().text();
    // A connection left inside a failed transaction would refuse the next one.
    if (!db.rollback()) {
        QLOG_ERROR().noquote() << "Unable to roll back after a failed commit:" << db.lastError().text();
    }
    return false;
}

namespace DBHelperPrivate {

bool noteOutcome(bool executed, const QSqlError &error, const QSqlDatabase &db)
{
    if (executed)
        DatabaseFailureLog::reportWorking(db.databaseName());
    else
        DatabaseFailureLog::reportQueryFailure(db, error);
    return executed;
}

bool runNoted(QSqlQuery &query, const QString &statement, const QList<QPair<QString, QVariant>> &values,
              const QSqlDatabase &db)
{
    // Binding to a statement that did not prepare would hide the error of
    // the step that failed.
    if (!query.prepare(statement))
        return noteOutcome(false, query.lastError(), db);
    for (const auto &[name, value] : values)
        query.bindValue(name, value);
    const bool executed = query.exec();
    return noteOutcome(executed, query.lastError(), db);
}

bool execLogged(QSqlQuery &query, const QString &what)
{
    if (query.exec())
        return true;
    logQueryError(what, query);
    return false;
}

// Logs the statement's error before rolling back, and returns false so that a caller can end with
// it in one return statement.
bool rollBackAfterFailure(const QString &what, const QSqlQuery &query, QSqlDatabase &db)
{
    logQueryError(what, query);
    if (!db.rollback())
        QLOG_ERROR().noquote() << "Unable to roll back after a failed statement:" << db.lastError().text();
    return false;
}

// key is initialised from hasNumber, so hasNumber has to be declared before key in the class:
// members are initialised in declaration order.
IssueOrderKey::IssueOrderKey(const QVariant &issueNumber, const QString &fileName)
    : hasNumber(!issueNumber.isNull())
    , key(hasNumber ? issueNumber.toString() : fileName)
{
}

// Entries with a number come before entries that only have a file name. Within one group the keys
// are compared as text.
bool IssueOrderKey::lessThan(const IssueOrderKey &a, const IssueOrderKey &b)
{
    if (a.hasNumber != b.hasNumber)
        return a.hasNumber;
    return a.key.compare(b.key) < 0;
}

void logQueryError(const QString &what, const QSqlQuery &query)
{
    QLOG_ERROR().noquote() << what << query.lastError().text();
}

bool isLockError(const QSqlError &error)
{
    // SQLITE_BUSY and SQLITE_LOCKED.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6");
}

bool prepareLogged(QSqlQuery &query, const QString &statement, const QString &what)
{
    if (query.prepare(statement))
        return true;
    logQueryError(what, query);
    return false;
}

void logDatabaseError(const QString &what, const QSqlDatabase &db)
{
    QLOG_ERROR().noquote() << what << db.lastError().text();
}

// Meant to run after the placeholder rows are gone, since a row that is still there keeps its key
// in use. For keys a, b, a with one row left for b, the result is just a. A key whose check fails
// is left out of the result, so an error never makes a cover look unused.
QList<QString> coverKeysNoLongerUsed(const QList<QString> &keys, const QSqlDatabase &db)
{
    QList<QString> unused;
    if (keys.isEmpty())
        return unused;
    QSqlQuery used(db);
    used.setForwardOnly(true);
    used.prepare(QStringLiteral("SELECT 1 FROM placeholder WHERE coverKey = :coverKey LIMIT 1"));
    QSet<QString> checked;
    for (const QString &key : keys) {
        if (checked.contains(key))
            continue;
        checked.insert(key);
        used.bindValue(QStringLiteral(":coverKey"), key);
        if (!used.exec()) {
            logQueryError(QStringLiteral("Unable to check the cover key of a removed placeholder:"), used);
            continue;
        }
        const bool stillUsed = used.next();
        // Resets the statement, so the next key can be bound and no read stays open on the
        // database.
        used.finish();
        if (!stillUsed)
            unused.append(key);
    }
    return unused;
}

// A statement that uses this list has to give the comic table the alias c and comic_info the alias
// ci.
const QString &comicSelectList()
{
    static const QString list = selectColumns(QStringLiteral("c"), comicFileColumns()) + QStringLiteral(", ")
            + selectColumns(QStringLiteral("ci"), comicInfoColumns());
    return list;
}

std::optional<LibraryLocation> findLibrary(int libraryId)
{
    const QList<LibraryLocation> libraries = DBHelper::loadLibraryList();
    for (const LibraryLocation &library : libraries) {
        if (library.id == libraryId) {
            // An empty path would resolve against the working directory.
            if (library.path.isEmpty())
                return std::nullopt;
            return library;
        }
    }
    return std::nullopt;
}

} // namespace DBHelperPrivate
