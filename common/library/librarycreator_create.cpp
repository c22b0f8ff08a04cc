#include "library/librarycreator.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "library/librarycreator_p.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/durablefiles.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QSqlQuery>

// The walk of a library created from scratch: every folder is new, every
// file is queued for the windows of parallel reads.

using LibraryCreatorDetail::errorText;

void LibraryCreator::create()
{
    QLOG_DEBUG() << "Starting to create new library ( " << m_job.source << "," << m_job.target << ")";

    QString error;
    if (!DatabaseLifecycle::prepareRecreation(m_job.source, &error)) {
        QLOG_ERROR() << error;
        emit failedCreatingDB(error);
        return;
    }

    m_folders.clear();
    m_folderStack.clear();
    QDir().mkpath(coversFolderPath(m_job.target));
    if (!installNewDatabase(dataFolderDbFilePath(QDir::cleanPath(m_job.target))))
        return;
    m_connection.emplace(m_job.target);
    QSqlDatabase &db = m_connection->db();
    if (!db.isOpen()) {
        const QString text = errorText(db.lastError());
        QLOG_ERROR() << "Unable to open the new data base" << text;
        emit failedCreatingDB(text);
        return;
    }

    pushRoot(db);
    if (!db.transaction()) {
        emit failedCreatingDB(tr("Unable to start a library database transaction: %1").arg(db.lastError().text()));
        return;
    }

    m_statements = std::make_unique<LibraryScanStatements>(db);
    m_walkedCanonicalPaths.clear();
    creationWalk(m_job.source);
    storeQueuedComics();
    storeFolderMarks();
    DBHelper::updateChildrenInfo(db);

    m_statements.reset();
    const bool cancelled = m_cancelRequested;
    if (cancelled || !db.commit()) {
        const QString lastError = db.lastError().text();
        db.rollback();
        db.close();
        if (!cancelled)
            emit failedCreatingDB(tr("Unable to commit the library database: %1").arg(lastError));
        return;
    }

    db.close();
    emit created();
    QLOG_INFO().noquote() << QStringLiteral("Create library END ( %1 ): %2").arg(m_job.source, countsText());
}

bool LibraryCreator::installNewDatabase(const QString &dbFile)
{
    // The file exists from the moment SQLite opens it, before its tables: a
    // creation killed then would leave a library.tdb of no tables, which every
    // update takes for a library and fails on. So the schema is built under
    // another name and moved into place whole.
    const QString building = dbFile + QStringLiteral(".creating");
    DatabaseLifecycle::removeDatabaseFiles(building);
    {
        OwnedConnection made = OwnedConnection::adopt(DataBaseManagement::createDatabase(building));
        if (!made.isOpen()) {
            const QString text = errorText(made.db().lastError());
            QLOG_ERROR() << "Unable to create data base" << text;
            emit failedCreatingDB(text);
            return false;
        }
        made.db().close();
    }
    // Synced before the rename, so that the name never stands for a file
    // whose pages are not on disk yet.
    DurableFiles::syncFileToDisk(building);
    QString renameError;
    if (!DurableFiles::renameReplacing(building, dbFile, &renameError)) {
        DatabaseLifecycle::removeDatabaseFiles(building);
        const QString text = tr("Unable to put the new library database in place: %1 (%2)").arg(dbFile, renameError);
        QLOG_ERROR().noquote() << text;
        emit failedCreatingDB(text);
        return false;
    }
    return true;
}

bool LibraryCreator::pushNewFolder(const QFileInfo &folder)
{
    const QString canonical = folder.canonicalFilePath();
    if (canonical.isEmpty() || m_walkedCanonicalPaths.contains(canonical)) {
        QLOG_WARN() << "Skipping a folder that leads back into the folders being scanned:" << folder.absoluteFilePath();
        return false;
    }
    Folder entry;
    entry.name = folder.fileName();
    entry.path = relativePathOf(folder.absoluteFilePath());
    pushFolder(entry, false);
    return true;
}

void LibraryCreator::creationWalk(const QString &absolutePath)
{
    const QString canonical = QFileInfo(absolutePath).canonicalFilePath();
    m_walkedCanonicalPaths.append(canonical);

    QDir dir(absolutePath);
    dir.setNameFilters(m_nameFilters);
    dir.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QFileInfoList entries = dir.entryInfoList();

    // The files are read in parallel, across folder boundaries, and stored
    // in the listing's order.
    for (const QFileInfo &entry : entries) {
        if (m_stopRequested)
            break;
        if (entry.isDir()) {
            if (entry.fileName() == libraryDataFolderName())
                continue;
            QLOG_TRACE() << "Parsing folder" << entry.canonicalFilePath();
            if (!pushNewFolder(entry))
                continue;
            creationWalk(entry.absoluteFilePath());
            m_folderStack.removeLast();
        } else {
            queueComic(entry, false);
        }
    }
    m_walkedCanonicalPaths.removeLast();
}
