#include "library/librarycreator.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "library/librarycreator_p.h"
#include "lifecycle/databaselifecycle.h"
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
    m_connection.emplace(OwnedConnection::adopt(
            DataBaseManagement::createDatabase(dataFolderDbFilePath(QDir::cleanPath(m_job.target)))));
    QSqlDatabase &db = m_connection->db();
    if (!db.isOpen()) {
        const QString text = errorText(db.lastError());
        QLOG_ERROR() << "Unable to create data base" << text;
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
