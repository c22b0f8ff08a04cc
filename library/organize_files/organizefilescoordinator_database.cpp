// The two functions that keep the library database in step with the files:
// after a run, and after the undo of one. They run on the workers' threads
// and open, use and drop a connection of that thread.

#include "organize_files/organizefilescoordinator.h"

#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "log/logger.h"
#include "organize_files/filemoves.h"
#include "organize_files/runrecord.h"
#include "organize_files/runrecorder.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>

#include <algorithm>

namespace {

// "/" followed by the path relative to the library root.
QString libraryPathOf(const QString &root, const QString &absolute)
{
    // With root "/lib", "/lib/A/x.cbz" becomes "/A/x.cbz". Only the text of the two paths is
    // compared, so the file need not exist.
    return QLatin1Char('/') + QDir(root).relativeFilePath(absolute);
}

// The absolute place of a stored library path, or empty when it leaves the
// library once ".." is cleaned: a record on disk may have been edited.
QString insideLibrary(const QString &root, const QString &stored)
{
    // With root "/lib", "/A/../B" gives "/lib/B", while "/../x" gives "/x" and is refused below.
    const QString absolute = QDir::cleanPath(root + QLatin1Char('/') + stored);
    // The closing slash keeps a neighbour such as "/lib2/x" from passing as part of "/lib".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (absolute != root && !absolute.startsWith(prefix))
        return {};
    // The root itself is accepted too; a caller that must not touch it checks for that, as
    // undoLastRun does with created folders.
    return absolute;
}

} // namespace

// Folder rows, comic rows and clean-up share one transaction, so a false return sets *error and
// leaves the rows as they were. The journal comes after the commit: true means the rows were
// saved, not that the journal was written.
bool OrganizeFilesCoordinator::applyMovesToDatabase(const QList<OrganizeFiles::FileMove> &moves,
                                                    const QStringList &removedFolders, const QString &libraryPath,
                                                    const QString &recordPath, const QList<QVariantMap> &rowsToRestore,
                                                    const QList<qint64> &idsToRemove, QString *error)
{
    const QString root = QDir::cleanPath(libraryPath);
    const QString dataFolder = libraryDataFolderPath(root);
    // What the journal is told, once the connection is gone again.
    QList<quint64> createdIds;
    QList<QVariantMap> deletedRows;
    {
        OwnedConnection connection(dataFolder);
        QSqlDatabase &db = connection.db();
        if (!connection.isOpen()) {
            *error = QCoreApplication::translate("OrganizeFilesCoordinator",
                                                 "the library database could not be opened");
            return false;
        }
        if (!db.transaction()) {
            *error = QCoreApplication::translate("OrganizeFilesCoordinator",
                                                 "the library database could not be locked for writing");
            return false;
        }
        // Old folder rows go back first, so they are in place when the loop below asks for the
        // folders of the moved comics.
        if (!rowsToRestore.isEmpty() && !DBHelper::restoreFolderRows(rowsToRestore, db)) {
            *error = QCoreApplication::translate("OrganizeFilesCoordinator", "a folder entry could not be restored");
            db.rollback();
            return false;
        }

        for (const OrganizeFiles::FileMove &move : moves) {
            const QString newPath = libraryPathOf(root, move.targetPath);
            // "/A/B/x.cbz" has its last slash at 4, giving folder "/A/B" and name "x.cbz". For
            // "/x.cbz" the slash is at 0 and the folder part stays empty, which stands for the
            // root.
            const qsizetype slash = newPath.lastIndexOf(QLatin1Char('/'));
            const QString folderPart = slash <= 0 ? QString() : newPath.left(slash);
            const quint64 folderId = DBHelper::ensureFolderPath(folderPart, db, &createdIds);
            // Folder 0 is no folder: a comic is never hung from it.
            if (folderId == 0
                || !DBHelper::moveComicRow(quint64(move.comicId), folderId, newPath.mid(slash + 1), newPath, db)) {
                *error = QCoreApplication::translate("OrganizeFilesCoordinator", "a comic entry could not be updated");
                db.rollback();
                return false;
            }
        }

        QStringList removedPaths;
        for (const QString &folder : removedFolders)
            removedPaths.append(libraryPathOf(root, folder));
        // The checks below run from left to right and stop at the first that fails.
        // updateChildrenInfo is last, so it works on the folder rows that remain.
        QList<quint64> toRemove;
        for (const qint64 id : idsToRemove)
            toRemove.append(quint64(id));
        // Any of these failing would leave folder rows that do not match the
        // disk; the update is then rolled back, as a comic that failed is.
        if (!DBHelper::removeEmptyFolderPaths(removedPaths, db, &deletedRows)
            || !DBHelper::removeEmptyFolderRows(toRemove, db) || !DBHelper::syncFolderAddedFromContents(createdIds, db)
            || !DBHelper::updateChildrenInfo(db)) {
            *error = QCoreApplication::translate("OrganizeFilesCoordinator", "a folder entry could not be updated");
            db.rollback();
            return false;
        }
        // A failed placeholder clean-up counts as nothing removed; it does not undo the moves.
        const QList<QString> coverKeys = DBHelper::removeUnusedPlaceholders(db).value_or(QList<QString>());

        // The error text is read before the rollback, which could replace it.
        if (!db.commit()) {
            *error = QCoreApplication::translate("OrganizeFilesCoordinator",
                                                 "the library database could not be saved: %1")
                             .arg(db.lastError().text());
            db.rollback();
            return false;
        }
        // Deleted files cannot be rolled back, so the covers go only once the commit has held.
        DBHelper::removePlaceholderCovers(dataFolder, coverKeys);
    }

    // undoLastRun passes an empty path, so an undo writes nothing to a journal.
    if (!recordPath.isEmpty() && (!deletedRows.isEmpty() || !createdIds.isEmpty())) {
        OrganizeFiles::RunRecorder recorder(root);
        // The rows are already committed here, so a journal that cannot be opened is logged and
        // not reported as a failed update.
        if (!recorder.reopen(recordPath)) {
            QLOG_ERROR() << "organize: could not reopen the journal" << recordPath
                         << "to record the folder rows:" << recorder.errorString();
        } else {
            for (const QVariantMap &row : std::as_const(deletedRows))
                recorder.recordRemovedFolder(row);
            for (const quint64 id : std::as_const(createdIds))
                recorder.recordCreatedFolder(qint64(id));
            recorder.finish();
        }
    }
    return true;
}

// Moves the files back, removes the folders the run had made, then updates the database. The
// record is deleted only when all of it worked; otherwise it stays, and a later call can pick up
// what is left.
bool OrganizeFilesCoordinator::undoLastRun(const QString &libraryPath, const QString &recordPath,
                                           QList<OrganizeFiles::FileFailure> *failures, QString *error,
                                           const ProgressCallback &progress, const std::function<void()> &updating)
{
    const QString root = QDir::cleanPath(libraryPath);
    OrganizeFiles::RunRecord record;
    if (!OrganizeFiles::readRunRecord(root, recordPath, &record)) {
        *error = QCoreApplication::translate("OrganizeFilesCoordinator",
                                             "the record of the last organize run could not be read");
        return false;
    }

    QList<OrganizeFiles::FileMove> restored;
    const int total = int(record.moves.size());
    int done = 0;
    // The last move is undone first, because it may have used a place that an earlier one had
    // freed. After a to tmp, b to a, tmp to b, the way back is b to tmp, a to b, tmp to a.
    for (qsizetype i = record.moves.size() - 1; i >= 0; --i) {
        const OrganizeFiles::FileMove &move = record.moves.at(i);
        ++done;
        const QString current = insideLibrary(root, move.targetPath);
        const QString former = insideLibrary(root, move.sourcePath);
        if (current.isEmpty() || former.isEmpty()) {
            // Nothing is moved outside the library because of a record.
            failures->append({ QDir::cleanPath(root + QLatin1Char('/') + move.targetPath),
                               QCoreApplication::translate("OrganizeFilesCoordinator",
                                                           "the record names a place outside the library") });
            continue;
        }
        if (progress)
            progress(done, total, QDir(root).relativeFilePath(former));
        // Skipped only when the file has left its new place and the former one is taken: an
        // earlier undo has put it back, and just its row may be missing. When both are gone,
        // moveFile is still tried so that its error is reported.
        if (QFileInfo::exists(current) || !QFileInfo::exists(former)) {
            // The run may have removed this folder once it was empty; mkpath also succeeds when it
            // is still there.
            const QString folder = QFileInfo(former).path();
            if (!QDir().mkpath(folder)) {
                failures->append(
                        { current,
                          QCoreApplication::translate("OrganizeFilesCoordinator", "the folder %1 could not be created")
                                  .arg(QDir::toNativeSeparators(folder)) });
                continue;
            }
            QString moveError;
            if (!OrganizeFiles::moveFile(current, former, &moveError)) {
                failures->append({ current, moveError });
                continue;
            }
        }
        restored.append({ move.comicId, current, former });
    }

    // A file that waited under a temporary name went back twice: the last
    // move leads to where the run found it.
    QList<OrganizeFiles::FileMove> kept;
    QSet<qint64> seen;
    // Walking backwards meets the last move of each comic first, and prepend restores the order.
    // If the step from the temporary name failed, the step leading to it is the last one, and the
    // row follows the file there.
    for (qsizetype i = restored.size() - 1; i >= 0; --i) {
        if (seen.contains(restored.at(i).comicId))
            continue;
        seen.insert(restored.at(i).comicId);
        kept.prepend(restored.at(i));
    }

    QStringList created;
    for (const QString &folder : std::as_const(record.createdDirs)) {
        const QString absolute = insideLibrary(root, folder);
        if (!absolute.isEmpty() && absolute != root)
            created.append(absolute);
    }
    // This has to follow the moves: until then the folders still hold the comics.
    const QStringList removed = OrganizeFiles::removeEmptyFolders(created);

    if (!kept.isEmpty() || !record.removedFolders.isEmpty() || !record.createdFolders.isEmpty()) {
        if (updating)
            updating();
        // Reversed, a folder made inside an earlier one is handled before it, so the outer one can
        // be empty when its turn comes.
        QList<qint64> createdFolders = record.createdFolders;
        std::reverse(createdFolders.begin(), createdFolders.end());
        if (!applyMovesToDatabase(kept, removed, root, QString(), record.removedFolders, createdFolders, error))
            return false;
    }
    // Checked after the database update, so that files which did go back have matching rows even
    // when others failed.
    if (!failures->isEmpty()) {
        *error = QCoreApplication::translate("OrganizeFilesCoordinator", "%n file(s) could not be moved back", nullptr,
                                             int(failures->size()));
        return false;
    }
    QFile::remove(recordPath);
    return true;
}
