// The run of the organizer dialog: the moves handed to a worker thread, the
// progress, the report and its table, undo, and the rules that keep the
// dialog open while files move.

#include "organize_files/organizefilesdialog.h"

#include "organize_files/moveworker.h"
#include "organize_files/undoworker.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

// Carries a run from plan to report. collectMoves turns the plan into absolute moves, startMove
// gives them to a MoveWorker on its own thread, and moveFinished reads the worker and fills the
// result page. undo and undoFinished follow the same path with an UndoWorker, starting from the
// record path and moved files that moveFinished kept. Both share the progress page (index 2) and
// the result page (index 3). m_moving and m_undoing are set before a thread starts and cleared
// after it has been joined; in between they block another run and closing.
QList<OrganizeFiles::FileMove> OrganizeFilesDialog::collectMoves() const
{
    QList<OrganizeFiles::FileMove> moves;
    const QString base = currentBase();
    for (const OrganizeFiles::PlannedMove &entry : m_plan) {
        if (!entry.moves())
            continue;
        // A target may climb out of the base, so the joined path is cleaned: base "/lib/new" with
        // target "../x.cbz" gives "/lib/x.cbz".
        moves.append({ entry.comicId, entry.sourcePath, QDir::cleanPath(base + QLatin1Char('/') + entry.targetPath) });
    }
    return moves;
}

void OrganizeFilesDialog::startMove()
{
    // An outdated plan or an invalid pattern is refused here, whatever state the button is in. The
    // pointer check keeps a worker that has not been deleted yet from being overwritten.
    if (m_planOutdated || !m_patternValid || m_moving || m_undoing || m_moveWorker)
        return;
    const QList<OrganizeFiles::FileMove> moves = collectMoves();
    if (moves.isEmpty())
        return;
    saveSettings();
    // Kept beyond the run: showResults looks failed files up here to find their other path, after
    // a run and after an undo alike.
    m_runMoves = moves;
    m_moving = true;
    m_startButton->setEnabled(false);
    m_progressBar->setRange(0, int(moves.size()));
    m_progressBar->setValue(0);
    m_progressLabel->clear();
    m_pages->setCurrentIndex(2);

    // Created without a parent, because Qt does not move an object that has one to another thread.
    // moveFinished therefore deletes it by hand.
    m_moveWorker = new OrganizeFiles::MoveWorker(QDir::cleanPath(m_libraryPath), QDir::cleanPath(currentBase()), moves,
                                                 isOrganize(), m_updateLibrary);
    m_moveThread = new QThread(this);
    m_moveWorker->moveToThread(m_moveThread);
    // The worker lives in the new thread, so process runs there. Signals it emits from that thread
    // are queued to the dialog's thread, which is what lets the connected slots touch widgets.
    connect(m_moveThread, &QThread::started, m_moveWorker, &OrganizeFiles::MoveWorker::process);
    connect(m_moveWorker, &OrganizeFiles::MoveWorker::progress, this, &OrganizeFilesDialog::moveProgress);
    connect(m_moveWorker, &OrganizeFiles::MoveWorker::updatingLibrary, this, &OrganizeFilesDialog::showUpdatingLibrary);
    connect(m_moveWorker, &OrganizeFiles::MoveWorker::finished, this, &OrganizeFilesDialog::moveFinished);
    m_moveThread->start(QThread::InheritPriority);
}

void OrganizeFilesDialog::moveProgress(int done, int total, const QString &currentFile)
{
    m_progressBar->setRange(0, total);
    m_progressBar->setValue(done);
    // The file name goes in last: a name that itself holds "%2" would otherwise have that text
    // replaced by the total.
    m_progressLabel->setText(tr("Moving %1 of %2\n%3").arg(done).arg(total).arg(QDir::toNativeSeparators(currentFile)));
}

void OrganizeFilesDialog::undoProgress(int done, int total, const QString &currentFile)
{
    // undo starts with a busy bar because the number of files is not known there; the first report
    // gives the bar a real range.
    m_progressBar->setRange(0, total);
    m_progressBar->setValue(done);
    m_progressLabel->setText(
            tr("Moving back %1 of %2\n%3").arg(done).arg(total).arg(QDir::toNativeSeparators(currentFile)));
}

void OrganizeFilesDialog::showUpdatingLibrary()
{
    // A range of 0 to 0 turns the bar into a busy indicator, as this step reports no count.
    m_progressBar->setRange(0, 0);
    m_progressLabel->setText(tr("Updating the library..."));
}

void OrganizeFilesDialog::moveFinished()
{
    // The worker's results are read once its thread has stopped.
    m_moveThread->quit();
    // quit only asks the event loop to end; wait blocks until the thread has really left it.
    // Without it, the reads below and the delete could overlap with the worker's last steps.
    m_moveThread->wait();
    const OrganizeFiles::MoveWorker &worker = *m_moveWorker;
    const int movedCount = int(worker.moved().size());

    QStringList lines;
    if (!worker.recordError().isEmpty()) {
        lines.append(tr("Nothing was moved."));
        lines.append(tr("The record this run could be undone from could not be written, so the run did not start: %1")
                             .arg(worker.recordError()));
    } else {
        lines.append(isOrganize() ? tr("%n file(s) moved into %1.", nullptr, movedCount)
                                            .arg(QDir::toNativeSeparators(currentBase()))
                                  : tr("%n file(s) renamed.", nullptr, movedCount));
        if (!worker.recordStoppedError().isEmpty()) {
            lines.append(tr("The record of this run stopped early, so the run stopped with it: %1")
                                 .arg(worker.recordStoppedError()));
            // What is left over was neither moved nor reported as failed: of 10 moves with 5 moved
            // and 2 failed, 3 are counted here.
            const int notMoved = worker.moveCount() - int(worker.failures().size()) - movedCount;
            if (notMoved > 0)
                lines.append(tr("%n file(s) were not moved.", nullptr, notMoved));
        }
    }
    // With no file moved the database has nothing to follow, so its state is not reported.
    if (movedCount > 0) {
        if (worker.libraryUpdated()) {
            m_libraryChanged = true;
        } else {
            lines.append(tr("The library database could not be updated: %1").arg(worker.libraryError()));
            lines.append(tr("Use Undo to move the files back, or update the library to make it match the files."));
        }
    }
    if (!worker.removedDirs().isEmpty())
        lines.append(tr("%n empty folder(s) were removed.", nullptr, int(worker.removedDirs().size())));
    if (!worker.failures().isEmpty())
        lines.append(tr("%n file(s) could not be moved.", nullptr, int(worker.failures().size())));

    showFailures(worker.failures());
    showResults(worker.moved(), worker.failures(), false);
    m_resultLabel->setText(lines.join(QLatin1Char('\n')));
    // Copied into the dialog before the worker is deleted, since undo needs both long after that.
    m_recordPath = worker.recordPath();
    m_movedFiles = worker.moved();
    m_undoButton->setEnabled(!m_recordPath.isEmpty() && movedCount > 0 && m_undoRun);

    // Deleting an object that belongs to another thread is allowed here because that thread has
    // finished. `worker` refers to this object and must not be used below.
    delete m_moveWorker;
    m_moveWorker = nullptr;
    m_moveThread->deleteLater();
    m_moveThread = nullptr;
    m_moving = false;
    m_pages->setCurrentIndex(3);
}

void OrganizeFilesDialog::showFailures(const QList<OrganizeFiles::FileFailure> &failures)
{
    m_failureList->clear();
    for (const OrganizeFiles::FileFailure &failure : failures)
        m_failureList->addItem(QDir::toNativeSeparators(failure.path) + QStringLiteral(" \u2014 ") + failure.reason);
    m_copyFailuresButton->setVisible(!failures.isEmpty());
}

// Reads the rows back from the list, so the clipboard holds the same text the user sees, one
// failure per line.
void OrganizeFilesDialog::copyFailures()
{
    QStringList lines;
    for (int i = 0; i < m_failureList->count(); ++i)
        lines.append(m_failureList->item(i)->text());
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// With the library at "/lib", "/lib/A/x.cbz" shows as "A/x.cbz" when organizing and as "x.cbz"
// when renaming. The full path stays available in the tool tips showResults sets.
QString OrganizeFilesDialog::displayPath(const QString &path) const
{
    if (isOrganize())
        return QDir::toNativeSeparators(QDir(m_libraryPath).relativeFilePath(path));
    return QFileInfo(path).fileName();
}

// Lists the successful moves sorted by their new place, then the failures in the order given.
// undoForm swaps the two ends of each move, so the same list of moves serves a run and its undo.
void OrganizeFilesDialog::showResults(const QList<OrganizeFiles::FileMove> &moves,
                                      const QList<OrganizeFiles::FileFailure> &failures, bool undoForm)
{
    m_resultTree->clear();
    if (isOrganize()) {
        m_resultTree->setHeaderLabels(
                undoForm ? QStringList { tr("Restored location"), tr("Moved back from"), tr("Status") }
                         : QStringList { tr("Final location"), tr("Previous location"), tr("Status") });
    } else {
        m_resultTree->setHeaderLabels(undoForm
                                              ? QStringList { tr("Restored name"), tr("Moved back from"), tr("Status") }
                                              : QStringList { tr("Final name"), tr("Previous name"), tr("Status") });
    }
    QHash<QString, QString> failed;
    for (const OrganizeFiles::FileFailure &failure : failures)
        failed.insert(QDir::cleanPath(failure.path), failure.reason);

    // Run form: new place = target; undo form: the file went back to the source.
    auto newPlace
            = [undoForm](const OrganizeFiles::FileMove &move) { return undoForm ? move.sourcePath : move.targetPath; };
    auto oldPlace
            = [undoForm](const OrganizeFiles::FileMove &move) { return undoForm ? move.targetPath : move.sourcePath; };
    QList<OrganizeFiles::FileMove> sorted = moves;
    // Sorts a copy, leaving the caller's order alone; places that differ only in case keep the
    // order of the run.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto &a, const auto &b) {
        return newPlace(a).compare(newPlace(b), Qt::CaseInsensitive) < 0;
    });
    const QString status = undoForm ? tr("Restored") : (isOrganize() ? tr("Moved") : tr("Renamed"));
    QList<QTreeWidgetItem *> rows;
    for (const OrganizeFiles::FileMove &move : std::as_const(sorted)) {
        // A failure is matched by the place the file was to leave: the source in a run, the target
        // in an undo. undoFinished passes the whole list of moved files, so without this check a
        // failed one would also get a success row.
        if (failed.contains(QDir::cleanPath(oldPlace(move))))
            continue;
        auto *item = new QTreeWidgetItem({ displayPath(newPlace(move)), displayPath(oldPlace(move)), status });
        item->setToolTip(0, QDir::toNativeSeparators(newPlace(move)));
        item->setToolTip(1, QDir::toNativeSeparators(oldPlace(move)));
        item->setToolTip(2, status);
        rows.append(item);
    }
    // Picks the red by the background: a white base (lightness 255) gets the darker one, a black
    // base (0) the brighter one.
    const QColor red = m_resultTree->palette().color(QPalette::Base).lightness() > 127 ? QColor(192, 57, 43)
                                                                                       : QColor(255, 123, 114);
    for (const OrganizeFiles::FileFailure &failure : failures) {
        const QString path = QDir::cleanPath(failure.path);
        QString from = path;
        QString to = path;
        // A failure names just one path, and after a run its move is looked up in m_runMoves
        // because `moves` holds the moved files. Without a match both columns show the failure's
        // own path.
        for (const OrganizeFiles::FileMove &move : std::as_const(m_runMoves)) {
            if (QDir::cleanPath(oldPlace(move)) == path) {
                from = oldPlace(move);
                to = newPlace(move);
                break;
            }
        }
        const QString text = (undoForm ? tr("Undo failed: %1") : tr("Failed: %1")).arg(failure.reason);
        auto *item = new QTreeWidgetItem({ displayPath(to), displayPath(from), text });
        item->setToolTip(0, QDir::toNativeSeparators(to));
        item->setToolTip(1, QDir::toNativeSeparators(from));
        item->setToolTip(2, text);
        for (int column = 0; column < 3; ++column)
            item->setForeground(column, red);
        rows.append(item);
    }
    m_resultTree->addTopLevelItems(rows);
    if (rows.isEmpty()) {
        m_resultTree->hide();
        return;
    }
    m_resultTree->show();
    // Both callers switch to the result page after this method returns, so the fit waits for the
    // event loop; called directly, it could find the tree still invisible and do nothing.
    QTimer::singleShot(0, this, &OrganizeFilesDialog::fitResultColumns);
}

void OrganizeFilesDialog::fitResultColumns()
{
    if (!m_resultTree->isVisible())
        return;
    const int columns = m_resultTree->columnCount();
    for (int i = 0; i < columns; ++i)
        m_resultTree->resizeColumnToContents(i);
    const int width = m_resultTree->viewport()->width();
    const int minimum = m_resultTree->header()->minimumSectionSize();
    // Not even the minimum widths leave room to share out, so the columns keep the widths of their
    // contents.
    if (minimum * columns >= width)
        return;
    QList<int> fitted;
    int extraWanted = 0;
    for (int i = 0; i < columns; ++i) {
        fitted.append(m_resultTree->columnWidth(i));
        extraWanted += std::max(0, fitted.at(i) - minimum);
    }
    const int available = width - minimum * columns;
    if (available < extraWanted) {
        int given = 0;
        for (int i = 0; i + 1 < columns; ++i) {
            // Each column gets its minimum plus a share of the free room in proportion to what it
            // lacks. With width 600, minimum 50 and contents 650, 250 and 150, 900 is wanted and
            // 450 available, so the first two get 350 and 150. The last takes the remaining 100,
            // along with any pixels lost to rounding.
            const int extra = extraWanted == 0 ? 0 : std::max(0, fitted.at(i) - minimum) * available / extraWanted;
            m_resultTree->setColumnWidth(i, minimum + extra);
            given += minimum + extra;
        }
        m_resultTree->setColumnWidth(columns - 1, width - given);
    } else {
        // Everything fits, so the first two columns share the rest and the status column keeps its
        // content width. Of 151 spare pixels, the first gets 75 and the second 76.
        const int spare = available - extraWanted;
        const int extra = spare / 2;
        m_resultTree->setColumnWidth(0, fitted.at(0) + extra);
        m_resultTree->setColumnWidth(1, fitted.at(1) + spare - extra);
    }
}

void OrganizeFilesDialog::undo()
{
    if (m_recordPath.isEmpty() || !m_undoRun || m_undoing || m_moving || m_undoWorker)
        return;
    m_undoing = true;
    m_undoButton->setEnabled(false);
    m_progressBar->setRange(0, 0);
    m_progressBar->setValue(0);
    m_progressLabel->setText(tr("Moving the files back..."));
    m_pages->setCurrentIndex(2);

    // Local copies for the lambda to capture by value, so that the worker's thread does not read
    // the dialog's members.
    const QString recordPath = m_recordPath;
    const UndoFunction undoRun = m_undoRun;
    m_undoWorker = new OrganizeFiles::UndoWorker(
            [recordPath, undoRun](QList<OrganizeFiles::FileFailure> *failures, QString *error,
                                  const OrganizeFiles::UndoWorker::Progress &progress,
                                  const std::function<void()> &updating) {
                return undoRun(recordPath, failures, error, progress, updating);
            });
    m_undoThread = new QThread(this);
    m_undoWorker->moveToThread(m_undoThread);
    connect(m_undoThread, &QThread::started, m_undoWorker, &OrganizeFiles::UndoWorker::process);
    connect(m_undoWorker, &OrganizeFiles::UndoWorker::progress, this, &OrganizeFilesDialog::undoProgress);
    connect(m_undoWorker, &OrganizeFiles::UndoWorker::updatingLibrary, this, &OrganizeFilesDialog::showUpdatingLibrary);
    connect(m_undoWorker, &OrganizeFiles::UndoWorker::finished, this, &OrganizeFilesDialog::undoFinished);
    m_undoThread->start(QThread::InheritPriority);
}

void OrganizeFilesDialog::undoFinished()
{
    m_undoThread->quit();
    m_undoThread->wait();
    // The results are copied out because the worker is deleted before the report is built.
    const bool succeeded = m_undoWorker->succeeded();
    const QList<OrganizeFiles::FileFailure> failures = m_undoWorker->failures();
    const QString error = m_undoWorker->error();
    delete m_undoWorker;
    m_undoWorker = nullptr;
    m_undoThread->deleteLater();
    m_undoThread = nullptr;
    m_undoing = false;
    // Whatever went back, the views must show it.
    m_libraryChanged = true;

    if (succeeded) {
        m_resultLabel->setText(tr("Everything was moved back."));
        showResults(m_movedFiles, {}, true);
        showFailures({});
        m_undoButton->setEnabled(false);
    } else {
        m_resultLabel->setText(tr("The undo did not finish: %1").arg(error));
        showFailures(failures);
        showResults(m_movedFiles, failures, true);
        // m_recordPath and m_movedFiles are left as they were, so the undo can be started again
        // from the same record.
        m_undoButton->setEnabled(true);
    }
    m_pages->setCurrentIndex(3);
}

// QDialog sends the Escape key here, so ignoring the call keeps the dialog open until moveFinished
// or undoFinished has cleared its flag.
void OrganizeFilesDialog::reject()
{
    if (m_moving || m_undoing)
        return;
    QDialog::reject();
}

void OrganizeFilesDialog::closeEvent(QCloseEvent *event)
{
    // The window's own close button arrives as this event, which has to be ignored explicitly for
    // the window to stay.
    if (m_moving || m_undoing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
