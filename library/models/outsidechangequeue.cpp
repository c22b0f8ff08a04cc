#include "models/outsidechangequeue.h"

#include <utility>

OutsideChangeQueue::OutsideChangeQueue(std::function<void(const OutsideChanges &)> apply, QObject *parent)
    : QObject(parent)
    , m_apply(std::move(apply))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(foldIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &OutsideChangeQueue::flush);
}

OutsideChanges &OutsideChangeQueue::batchFor(LibraryId libraryId)
{
    if (!m_pending.isEmpty() && m_pending.libraryId != libraryId)
        flush();
    m_pending.libraryId = libraryId;
    // Not restarted by later reports: a steady stream of them still shows
    // within one interval.
    if (!m_timer.isActive())
        m_timer.start();
    return m_pending;
}

void OutsideChangeQueue::addContentChange(LibraryId libraryId)
{
    batchFor(libraryId).contentChanged = true;
}

void OutsideChangeQueue::addChangedComic(LibraryId libraryId, qulonglong comicId)
{
    OutsideChanges &batch = batchFor(libraryId);
    if (!batch.changedComicIds.contains(comicId))
        batch.changedComicIds << comicId;
}

void OutsideChangeQueue::addReportedComic(LibraryId libraryId, const ComicDB &comic)
{
    OutsideChanges &batch = batchFor(libraryId);
    // The latest report of a comic is the one that holds.
    for (ComicDB &reported : batch.reportedComics) {
        if (reported.id == comic.id && reported.info.id == comic.info.id) {
            reported = comic;
            return;
        }
    }
    batch.reportedComics << comic;
}

void OutsideChangeQueue::flush()
{
    m_timer.stop();
    if (m_pending.isEmpty())
        return;
    // Taken out before it is applied: what arrives meanwhile is the next batch.
    const OutsideChanges batch = std::exchange(m_pending, OutsideChanges());
    m_apply(batch);
    emit applied();
}
