/*
 * Runs the tagging on the global thread pool and brings the outcome back to the dialog. A job
 * works on copies taken on the GUI thread and shares only the run's state and the loading message
 * with the dialog. Its continuation is queued to the GUI thread, where it moves to the next comic
 * or calls finish(), provided that no new run has begun. finish() accepts the dialog and then
 * reports what the shared state has gathered.
 */
#include "comicvinedialog.h"

#include "comicvinetagging.h"
#include "selectvolume.h"

#include <QLabel>
#include <QMessageBox>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// What a job takes of the dialog, on the GUI thread, when it starts.
ComicVineTagging::Context jobContext(ComicVineDialog *dialog, const QString &databasePath,
                                     const std::optional<FolderId> &folderId, int generation,
                                     std::shared_ptr<ScraperRunState> state)
{
    ComicVineTagging::Context context;
    context.databasePath = databasePath;
    if (folderId)
        context.currentFolderId = folderId->value;
    context.generation = generation;
    // Shared ownership keeps the state alive for the job after show() has given the dialog a new
    // one.
    context.state = std::move(state);
    // The dialog outlives its jobs: its destructor waits for them.
    context.setLoadingMessage = [dialog](const QString &message) { dialog->setLoadingMessage(message); };
    return context;
}

} // namespace

void ComicVineDialog::getComicInfo(const QString &issueId, const SelectedVolumeInfo &volume)
{
    if (m_currentIndex < 0 || m_currentIndex >= m_comics.size())
        return;
    // Copied, as setComics() may replace the list while the job runs.
    const ComicRecord record = m_comics.at(m_currentIndex);
    const ComicVineTagging::Context context
            = jobContext(this, m_databasePath, m_currentFolderId, generation(), m_runState);
    // The run number, not the generation: closing the wizard raises the generation, while this
    // number changes only in show().
    const int run = m_runNumber;
    // Settled before the job starts: of 3 comics, index 1 has more to come (1 < 2), index 2 has
    // not.
    const bool more = m_mode != ScraperMode::SingleComic && m_currentIndex < m_comics.size() - 1;

    // Drops finished jobs so the list does not grow with every comic; running ones must stay in it
    // for waitForJobs().
    m_jobs.removeIf([](const QFuture<void> &job) { return job.isFinished(); });
    m_jobs.append(QtConcurrent::run(QThreadPool::globalInstance(), [this, context, record, issueId, volume, run, more] {
        // The user confirmed this issue: the job writes it even when the
        // wizard is closed meanwhile.
        ComicVineTagging::getComicInfo(context, record, issueId, volume);
        QMetaObject::invokeMethod(
                this,
                [this, run, more] {
                    if (run != m_runNumber)
                        return;
                    if (more)
                        goToNextComic();
                    else
                        finish();
                },
                Qt::QueuedConnection);
    }));
}

void ComicVineDialog::getComicsInfo(QList<std::pair<ComicRecord, QString>> matching, const QStringList &missingIssues,
                                    const SelectedVolumeInfo &volume, int generation)
{
    const ComicVineTagging::Context context
            = jobContext(this, m_databasePath, m_currentFolderId, generation, m_runState);
    const int run = m_runNumber;

    m_jobs.removeIf([](const QFuture<void> &job) { return job.isFinished(); });
    m_jobs.append(
            QtConcurrent::run(QThreadPool::globalInstance(), [this, context, matching, missingIssues, volume, run] {
                // A false result ends the job without finish(), so neither accept() nor the report
                // follows.
                if (!ComicVineTagging::getComicsInfo(context, matching, missingIssues, volume))
                    return;
                QMetaObject::invokeMethod(
                        this,
                        [this, run] {
                            if (run == m_runNumber)
                                finish();
                        },
                        Qt::QueuedConnection);
            }));
}

// Queued, so the dialog is accepted only after the caller, which may be a button's click handler,
// has returned.
void ComicVineDialog::finish()
{
    QMetaObject::invokeMethod(
            this,
            [this] {
                m_selectVolumeWidget->clearFilter();
                accept();
                // Comes after accept(), when the wizard is hidden; the message box therefore takes
                // the wizard's parent as its own.
                showReport();
            },
            Qt::QueuedConnection);
}

// The counts cover the whole run, since the state is made anew only in show(). Two comics without
// an answer and one missing cover give three lines: one for each and the closing advice.
QStringList ComicVineDialog::reportLines(const ScraperRunState &state)
{
    QStringList lines;
    if (state.writeFailed)
        lines.append(tr("The metadata could not be written to the library database."));
    if (const int count = state.notAnsweredCount; count > 0)
        lines.append(tr("Comic Vine did not answer for %n comic(s).", nullptr, count));
    if (const int count = state.basicDataOnlyCount; count > 0)
        lines.append(tr("%n missing comic(s) got only the basic data of the volume.", nullptr, count));
    if (const int count = state.missingCoverCount; count > 0)
        lines.append(tr("%n missing comic(s) have no cover.", nullptr, count));
    // A rate limit alone reports nothing; it only changes the wording of the advice below.
    if (lines.isEmpty())
        return lines;
    lines.append(state.rateLimitReached ? tr("Comic Vine allows about 200 requests per hour; try again later for the "
                                             "comics that were not updated.")
                                        : tr("Try again later for the comics that were not updated."));
    return lines;
}

void ComicVineDialog::showReport()
{
    const QStringList lines = reportLines(*m_runState);
    if (!lines.isEmpty())
        QMessageBox::warning(parentWidget(), tr("Comic Vine"), lines.join(QLatin1Char('\n')));
}
