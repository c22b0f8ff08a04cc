/*
 * Repeats one database write while it meets a lock and the caller agrees to go on. The mutex is
 * released before each sleep, and the wait between tries grows up to a ceiling.
 */
#include "db/viewerstatewrite.h"

#include <QMutexLocker>
#include <QThread>

namespace {

constexpr int firstRetryWaitMs = 50;
constexpr int lastRetryWaitMs = 1000;

} // namespace

namespace ViewerStateWrite {

DBHelper::StateWrite store(int libraryId, const ComicDB &comic, std::optional<quint64> nextComicId,
                           const KeepTrying &keepTrying, QMutex *serialise, const std::function<void()> &whenStored)
{
    int retryWaitMs = firstRetryWaitMs;
    while (true) {
        DBHelper::StateWrite outcome = DBHelper::StateWrite::Failed;
        {
            // Other writers of the same process get the mutex between tries.
            QMutexLocker locker(serialise);
            outcome = DBHelper::updateViewerReadingState(libraryId, comic.id, comic.info, nextComicId);
            // The mutex is still held here, so the callback must not lock it again: a QMutex is
            // not recursive and would deadlock.
            if (outcome == DBHelper::StateWrite::Stored && whenStored)
                whenStored();
        }
        if (outcome != DBHelper::StateWrite::Locked || !keepTrying())
            return outcome;
        QThread::msleep(retryWaitMs);
        // The waits run 50, 100, 200, 400, 800 and then 1000 ms, where the next doubling to 1600
        // is capped.
        retryWaitMs = qMin(retryWaitMs * 2, lastRetryWaitMs);
    }
}

} // namespace ViewerStateWrite
