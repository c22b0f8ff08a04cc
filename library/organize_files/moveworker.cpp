/*
 * Moves files in two passes, so that files of one run can take each other's places. The first pass
 * follows the ordered steps and parks some files under temporary names; the second brings the
 * parked files to their targets or back. The recorder gets one line before a move and another
 * after it succeeds, so a run cut short still shows where a file may be. Folder clean-up follows
 * both passes, and the library callback comes last, once the record is finished.
 */
#include "organize_files/moveworker.h"

#include "organize_files/filemoves.h"
#include "organize_files/pathcase.h"
#include "organize_files/runrecord.h"
#include "organize_files/runrecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace OrganizeFiles {

namespace {

// A file waiting between the passes. The source is kept so that it can return there and so that
// results name the original path.
struct ParkedMove
{
    qint64 comicId = 0;
    QString source;
    QString target;
    QString temporary;
};

} // namespace

MoveWorker::MoveWorker(const QString &libraryPath, const QString &base, const QList<FileMove> &moves, bool organize,
                       UpdateLibrary updateLibrary)
    : m_libraryPath(QDir::cleanPath(libraryPath))
    , m_base(QDir::cleanPath(base))
    , m_moves(moves)
    , m_organize(organize)
    , m_updateLibrary(std::move(updateLibrary))
{
}

void MoveWorker::process()
{
    RunRecorder recorder(m_libraryPath);
    if (!recorder.begin(m_base)) {
        m_recordError = recorder.errorString();
        emit finished();
        return;
    }
    m_recordPath = recorder.recordPath();

    const QList<OrderedMove> steps = orderMoves(m_moves);
    const int total = int(steps.size());
    int done = 0;
    QStringList createdFolders;
    QSet<QString> created;
    QList<ParkedMove> parked;
    // The closing slash keeps siblings out: base /lib/a gives the prefix /lib/a/, which /lib/ab
    // does not start with.
    const QString lowerBasePrefix
            = lowerCasePath(m_base.endsWith(QLatin1Char('/')) ? m_base : m_base + QLatin1Char('/'));
    const QDir baseDir(m_base);

    for (const OrderedMove &step : steps) {
        const FileMove &move = step.move;
        const QString destination = step.viaTemporaryName ? temporaryName(move.sourcePath) : move.targetPath;
        const QString folder = QFileInfo(destination).path();

        // The folders this step makes, outer ones first, below the base only.
        QStringList missing;
        // Climbs from the folder until one exists. With base /lib and a folder /lib/a/b of which
        // neither level exists, missing becomes /lib/a, /lib/a/b. This must precede mkpath, after
        // which nothing would be missing.
        for (QString at = folder;
             !at.isEmpty() && !QFileInfo::exists(at) && lowerCasePath(at).startsWith(lowerBasePrefix);
             at = QFileInfo(at).path())
            missing.prepend(at);

        bool folderReady = QDir().mkpath(folder) && QFileInfo(folder).isDir();
        if (!folderReady) {
            m_failures.append(
                    { move.sourcePath,
                      QCoreApplication::translate("OrganizeFiles", "The destination folder could not be created.") });
        } else {
            for (const QString &made : std::as_const(missing)) {
                if (created.contains(made))
                    continue;
                created.insert(made);
                createdFolders.append(made);
                recorder.recordCreatedDir(made);
            }
            // Written before the file is touched: if the recorder has failed by now, the loop ends
            // with this file still at its source.
            recorder.recordMoving(move.comicId, move.sourcePath, destination);
            if (recorder.failed()) {
                m_recordStoppedError = recorder.errorString();
                break;
            }
            QString error;
            if (moveFile(move.sourcePath, destination, &error)) {
                if (m_interrupt && m_interrupt(move))
                    return;
                recorder.recordMove(move.comicId, move.sourcePath, destination);
                if (step.viaTemporaryName)
                    parked.append({ move.comicId, move.sourcePath, move.targetPath, destination });
                else
                    m_moved.append(move);
            } else {
                m_failures.append({ move.sourcePath, error });
            }
        }
        if (recorder.failed()) {
            m_recordStoppedError = recorder.errorString();
            break;
        }
        // Failed steps count too, so done reaches total unless the loop is broken off.
        ++done;
        emit progress(done, total, baseDir.relativeFilePath(move.targetPath));
    }

    // Also runs when a record failure ended the first pass, so that files already parked still get
    // their chance to leave the temporary name.
    for (const ParkedMove &park : std::as_const(parked)) {
        QString error;
        recorder.recordMoving(park.comicId, park.temporary, park.target);
        if (moveFile(park.temporary, park.target, &error)) {
            if (m_interrupt && m_interrupt({ park.comicId, park.temporary, park.target }))
                return;
            recorder.recordMove(park.comicId, park.temporary, park.target);
            m_moved.append({ park.comicId, park.source, park.target });
            continue;
        }
        // The target was not reached, so the file is sent back. The failure reports the first
        // error; backError is not passed on.
        QString backError;
        recorder.recordMoving(park.comicId, park.temporary, park.source);
        if (moveFile(park.temporary, park.source, &backError)) {
            m_failures.append({ park.source, error });
        } else {
            m_failures.append({ park.source,
                                QCoreApplication::translate("OrganizeFiles", "%1 (the file was left at %2)")
                                        .arg(error, QDir::toNativeSeparators(park.temporary)) });
        }
    }

    if (m_organize) {
        QStringList sourceFolders;
        // Only files that reached their targets are in m_moved, so a failed move does not put its
        // folder forward for removal.
        for (const FileMove &move : std::as_const(m_moved))
            sourceFolders.append(QFileInfo(move.sourcePath).path());
        m_removedDirs = removeEmptySourceFolders(sourceFolders, m_base);
        for (const QString &folder : std::as_const(m_removedDirs))
            recorder.recordRemovedDir(folder);
    }
    // Folders made for moves that then failed go again, unrecorded.
    removeEmptyFolders(createdFolders);

    recorder.finish();
    pruneRunRecords(m_libraryPath);

    // With nothing moved the callback is skipped and m_libraryUpdated keeps its initial true.
    if (m_updateLibrary && !m_moved.isEmpty()) {
        emit updatingLibrary();
        m_libraryUpdated = m_updateLibrary(m_moved, m_removedDirs, m_recordPath, &m_libraryError);
    }
    emit finished();
}

} // namespace OrganizeFiles
