#pragma once

#include "db/comicdb.h"
#include "util/libraryid.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// What came from outside the window since the views were last refreshed:
// whether a library's content changed (every row must be read again), the
// comics a reading app changed (to be read from the database) and the
// reading progress the viewer reported (taken as sent).
struct OutsideChanges
{
    LibraryId libraryId = 0;
    bool contentChanged = false;
    QList<qulonglong> changedComicIds;
    QList<ComicDB> reportedComics;

    bool isEmpty() const { return !contentChanged && changedComicIds.isEmpty() && reportedComics.isEmpty(); }
};

// Folds the servers' change reports into one refresh: a reading app syncing
// sends one report per comic, and refreshing the views for each of them
// kept the window from answering for seconds. The first report of a batch
// starts a short timer; every report until it fires joins the batch, which
// is then handed over whole. Reports that arrive while a batch is being
// applied start the next batch, so none is lost. Main thread only.
class OutsideChangeQueue : public QObject
{
    Q_OBJECT

public:
    // How long the first report of a batch waits for others at most.
    static constexpr int foldIntervalMs = 50;

    explicit OutsideChangeQueue(std::function<void(const OutsideChanges &)> apply, QObject *parent = nullptr);

    // A report for another library than the pending batch's applies that
    // batch first.
    void addContentChange(LibraryId libraryId);
    void addChangedComic(LibraryId libraryId, qulonglong comicId);
    void addReportedComic(LibraryId libraryId, const ComicDB &comic);

    bool isPending() const { return !m_pending.isEmpty(); }
    // Applies the pending batch now, when there is one.
    void flush();

signals:
    // After a batch was applied.
    void applied();

private:
    OutsideChanges &batchFor(LibraryId libraryId);

    std::function<void(const OutsideChanges &)> m_apply;
    OutsideChanges m_pending;
    QTimer m_timer;
};
