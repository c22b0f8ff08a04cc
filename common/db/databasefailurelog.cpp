#include "db/databasefailurelog.h"

#include "log/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>

namespace {

struct Reported
{
    QMutex mutex;
    QHash<QString, QSet<QString>> causesByFile;
    // Lets the path of every working query skip the mutex while nothing failed.
    std::atomic<int> files { 0 };
};

Reported &reported()
{
    static Reported instance;
    return instance;
}

} // namespace

namespace DatabaseFailureLog {

void reportFailure(const QString &databaseFile, const QString &cause, const QString &description)
{
    const QString file = QDir::cleanPath(databaseFile);
    Reported &state = reported();
    {
        QMutexLocker locker(&state.mutex);
        QSet<QString> &causes = state.causesByFile[file];
        if (causes.contains(cause))
            return;
        causes.insert(cause);
        state.files.store(int(state.causesByFile.size()));
    }
    QLOG_ERROR().noquote() << QStringLiteral("The library database %1 cannot be read: %2").arg(file, description);
}

void reportNotOpened(const QString &databaseFile)
{
    if (QFileInfo::exists(databaseFile))
        reportFailure(databaseFile, QStringLiteral("open"), QStringLiteral("it cannot be opened"));
    else
        reportFailure(databaseFile, QStringLiteral("missing"), QStringLiteral("the file is missing"));
}

void reportQueryFailure(const QSqlDatabase &db, const QSqlError &error)
{
    // "no such table: folder" and "no such table: comic" are one failure of
    // an emptied file: the code tells causes apart, not the text.
    const QString code = error.nativeErrorCode();
    reportFailure(db.databaseName(), code.isEmpty() ? error.text() : QStringLiteral("sqlite ") + code, error.text());
}

void reportWorking(const QString &databaseFile)
{
    Reported &state = reported();
    if (state.files.load() == 0)
        return;
    QMutexLocker locker(&state.mutex);
    state.causesByFile.remove(QDir::cleanPath(databaseFile));
    state.files.store(int(state.causesByFile.size()));
}

} // namespace DatabaseFailureLog
