/*
 * Runs the stored undo, relays its callbacks as signals and keeps its results; finished() follows
 * even when no undo was given.
 */
#include "organize_files/undoworker.h"

namespace OrganizeFiles {

UndoWorker::UndoWorker(Undo undo)
    : m_undo(std::move(undo))
{
}

void UndoWorker::process()
{
    if (m_undo) {
        m_succeeded = m_undo(
                &m_failures, &m_error,
                [this](int done, int total, const QString &currentFile) { emit progress(done, total, currentFile); },
                [this] { emit updatingLibrary(); });
    }
    emit finished();
}

} // namespace OrganizeFiles
