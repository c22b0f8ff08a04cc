/*
 * Takes each maintenance request through the same three steps: ask the user, run the database work
 * with runJob, then turn the outcome into message boxes and signals. Restore and repair each have
 * a start and a finish method, and the finish method may call the start method again after the
 * user has agreed to go on or has recovered the lock. No member records a running job: names,
 * paths and the flags for what was already tried travel as arguments from one attempt to the next.
 * Those flags keep the same question from coming back without end.
 */
#include "librarydatabasemaintenancecoordinator.h"

#include "librarymaintenanceaccess.h"

#include "db/databaselifecycletypes.h"
#include "library/tessarylibraries.h"
#include "lifecycle/databaselifecycle.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <memory>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LibraryWindow", text);
}

// Shared by the save dialog of a backup and the open dialog of a restore, so both offer the same
// kind of file.
QString backupFilter()
{
    return tr("Tessary library database (*.tdb)");
}

} // namespace

// The window is the QObject parent, so this object is destroyed with it, and it is also the parent
// of the boxes shown here. The libraries object is only pointed to and must outlive the
// coordinator.
LibraryDatabaseMaintenanceCoordinator::LibraryDatabaseMaintenanceCoordinator(
        TessaryLibraries *libraries, QWidget *parentWidget, std::function<QString()> currentLibraryName)
    : QObject(parentWidget)
    , m_libraries(libraries)
    , m_parentWidget(parentWidget)
    , m_currentLibraryName(std::move(currentLibraryName))
{
}

QString LibraryDatabaseMaintenanceCoordinator::proposedBackupFileName(const QString &libraryPath)
{
    QString version = DatabaseLifecycle::checkValidDB(libraryDbFilePath(libraryPath));
    if (version.isEmpty())
        version = QStringLiteral("unknown");
    // The time runs from year to second with fixed widths, so names sort by age. Two proposals
    // within one second for the same version are equal. Both values are put in by one arg call, so
    // a percent sign in the version is not taken for a placeholder.
    return QStringLiteral("library-%1-db-%2-manual.tdb")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")), version);
}

// The caller gets control back at once, before the job has run. Both functions must therefore own
// what they use: captured references to the caller's locals would dangle.
void LibraryDatabaseMaintenanceCoordinator::runJob(std::function<void()> job, std::function<void()> finish)
{
    QThread *thread = QThread::create(std::move(job));
    // Connected before start, so even a job that ends immediately is noticed. With this object as
    // context, finish is queued to its thread, and is dropped if the object is destroyed first.
    connect(thread, &QThread::finished, this, std::move(finish));
    // The thread has no parent, so this connection is what frees it.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

QProgressDialog *LibraryDatabaseMaintenanceCoordinator::showBusyDialog(const QString &label)
{
    // Minimum and maximum are both 0, which gives a bar that moves without a percentage: the jobs
    // report no progress. The empty button text leaves out a cancel button, since nothing here can
    // stop a running job.
    auto *dialog = new QProgressDialog(label, QString(), 0, 0, m_parentWidget);
    dialog->setCancelButton(nullptr);
    // Input to the parent window is blocked while the event loop keeps running. A blocking exec
    // would hold up the caller, which still has to start the job.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    dialog->setAccessibleName(label);
    dialog->show();
    // The caller has to dispose of the dialog. Both callers keep it in a QPointer and delete it
    // when their job finishes.
    return dialog;
}

// The callback may be unset, in which case an empty name is looked up. An empty path then ends
// backupLibrary without a message.
void LibraryDatabaseMaintenanceCoordinator::backupCurrentLibrary(const QString &title)
{
    backupLibrary(m_libraries->getPath(m_currentLibraryName ? m_currentLibraryName() : QString()), title);
}

void LibraryDatabaseMaintenanceCoordinator::restoreCurrentLibrary(const QString &title)
{
    // The name is read once, so the path and the later reload signal refer to the same library
    // even if the user's selection changes in between.
    const QString name = m_currentLibraryName ? m_currentLibraryName() : QString();
    restoreLibrary(name, m_libraries->getPath(name), title);
}

void LibraryDatabaseMaintenanceCoordinator::backupLibrary(const QString &libraryPath, const QString &title)
{
    if (libraryPath.isEmpty())
        return;
    // The proposed name is built before the dialog opens, so the version is read from the database
    // on the GUI thread. The user may still change both folder and name.
    const QString target = QFileDialog::getSaveFileName(
            m_parentWidget, title, QDir::home().filePath(proposedBackupFileName(libraryPath)), backupFilter());
    if (target.isEmpty())
        return;

    auto result = std::make_shared<BackupResult>();
    // Paired with the true in finishBackup, which is sent on success and on failure. An added
    // early exit between the two would leave backups switched off.
    emit backupAvailabilityChanged(false);
    // The job captures copies and the shared record but not this object, so it can run to its end
    // even if the coordinator is gone. The error pointer stays valid because it points into that
    // shared record.
    runJob(
            [result, libraryPath, target] {
                result->succeeded = DatabaseLifecycle::backupDatabase(
                        libraryPath, DatabaseLifecycle::BackupKind::Manual, &result->errorMessage, target);
            },
            [this, result, target, title] { finishBackup(target, title, *result); });
}

void LibraryDatabaseMaintenanceCoordinator::finishBackup(const QString &target, const QString &title,
                                                         const BackupResult &result)
{
    // Sent before the box opens, so backups are available again without waiting for the user to
    // close the message.
    emit backupAvailabilityChanged(true);
    if (result.succeeded)
        QMessageBox::information(m_parentWidget, title,
                                 tr("The library database backup was created at:\n%1").arg(target), QMessageBox::Ok);
    else
        QMessageBox::critical(m_parentWidget, title,
                              tr("Unable to create the library database backup:\n%1").arg(result.errorMessage),
                              QMessageBox::Ok);
}

// Nothing is touched until the path is known, a file is chosen and the warning is answered with
// Yes. Leaving at one of these points emits no signal.
void LibraryDatabaseMaintenanceCoordinator::restoreLibrary(const QString &libraryName, const QString &libraryPath,
                                                           const QString &title)
{
    if (libraryPath.isEmpty())
        return;
    // Opens in the "backups" folder of the library's data folder, but a file from elsewhere can be
    // chosen too.
    const QString backupFile = QFileDialog::getOpenFileName(
            m_parentWidget, title, libraryDataFolderPath(libraryPath) + QStringLiteral("/backups"), backupFilter());
    if (backupFile.isEmpty())
        return;
    // Cancel is the default, so pressing Enter by habit does not start replacing the database.
    const auto answer = QMessageBox::warning(m_parentWidget, title,
                                             tr("Close TessaryLibraryServer and any other Tessary application using "
                                                "this library before restoring. Continue?"),
                                             QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    // The first attempt has both flags off: an invalid current database still needs the user's
    // consent, and a busy lock may still be recovered once.
    if (answer == QMessageBox::Yes)
        startLibraryRestore(libraryName, libraryPath, backupFile, title, false, false);
}

void LibraryDatabaseMaintenanceCoordinator::startLibraryRestore(const QString &libraryName, const QString &libraryPath,
                                                                const QString &backupFile, const QString &title,
                                                                bool allowInvalidCurrent, bool lockRecoveryTried)
{
    auto result = std::make_shared<DatabaseRestoreResult>();
    // The dialog is a child of the window and may be deleted with it while the job runs. The
    // QPointer then turns null, which the finish step checks.
    QPointer<QProgressDialog> busy = showBusyDialog(tr("Restoring library database..."));
    // Sent for each attempt, so a restore that is retried announces itself again and receivers
    // must accept repeats.
    emit maintenanceStarted();
    runJob(
            [result, libraryPath, backupFile, allowInvalidCurrent] {
                *result = DatabaseLifecycle::restoreDatabase(libraryPath, backupFile, allowInvalidCurrent);
            },
            [=, this] {
                if (busy)
                    busy->deleteLater();
                finishLibraryRestore(libraryName, libraryPath, backupFile, title, allowInvalidCurrent,
                                     lockRecoveryTried, result->status, result->message);
            });
}

// An attempt that is not retried ends in a signal: reload, cancelled or unavailable. A retry turns
// on one flag and passes the other unchanged, so there are at most three attempts. For example,
// (false, false) meets a busy lock and becomes (false, true), then an invalid database makes it
// (true, true); after that neither question can come again and the failure box is shown.
void LibraryDatabaseMaintenanceCoordinator::finishLibraryRestore(const QString &libraryName, const QString &libraryPath,
                                                                 const QString &backupFile, const QString &title,
                                                                 bool allowInvalidCurrent, bool lockRecoveryTried,
                                                                 int status, const QString &message)
{
    // If consent was already given and the status still comes back, it falls through to the
    // failure box instead of asking again.
    if (status == DatabaseRestoreResult::ConfirmationRequired && !allowInvalidCurrent) {
        const auto answer = QMessageBox::warning(
                m_parentWidget, title,
                tr("The current library database is invalid. Restore the selected backup anyway?"),
                QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer == QMessageBox::Yes)
            startLibraryRestore(libraryName, libraryPath, backupFile, title, true, lockRecoveryTried);
        else
            emit invalidDatabaseRestoreCancelled();
        return;
    }
    if (status == DatabaseRestoreResult::Busy && !lockRecoveryTried) {
        // The check has released its lock when it returns, so the new attempt can take it. Another
        // process may get in between; the second Busy is then reported as a failure.
        if (checkLibraryMaintenanceAccess(m_parentWidget, libraryPath, title))
            startLibraryRestore(libraryName, libraryPath, backupFile, title, allowInvalidCurrent, true);
        else
            emit libraryReloadRequested(libraryName);
        return;
    }
    if (status == DatabaseRestoreResult::Success) {
        // The reload is requested before the question, so an update the user agrees to is
        // requested for a library whose reload was asked for first.
        emit libraryReloadRequested(libraryName);
        const auto answer = QMessageBox::question(m_parentWidget, title,
                                                  tr("The library database was restored successfully. Update the "
                                                     "library now?"),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            emit libraryUpdateRequested();
        return;
    }
    QString text = message;
    if (status == DatabaseRestoreResult::RollbackFailed)
        text += tr("\n\nRestart TessaryLibrary before attempting recovery again.");
    QMessageBox::critical(m_parentWidget, title, text, QMessageBox::Ok);
    // After a failed rollback no reload is requested, because the state of the database is not
    // known to be usable. Other failures let the window load the library again.
    if (status == DatabaseRestoreResult::RollbackFailed)
        emit databaseUnavailableAfterRestore();
    else
        emit libraryReloadRequested(libraryName);
}

// Unlike handleDamagedDatabase, this may run on a library with nothing wrong, so the wording
// offers a check and the AlreadyValid result is a normal outcome.
void LibraryDatabaseMaintenanceCoordinator::repairLibraryDatabase()
{
    const QString name = m_currentLibraryName ? m_currentLibraryName() : QString();
    const QString path = m_libraries->getPath(name);
    if (path.isEmpty())
        return;
    QMessageBox box(QMessageBox::Question, tr("Library database repair"),
                    tr("Check the database of library '%1' and attempt to repair it if needed? Existing backups will "
                       "not be changed.")
                            .arg(name),
                    QMessageBox::Cancel, m_parentWidget);
    QPushButton *repair = box.addButton(tr("Check and repair"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Buttons added with their own text have no standard value in exec's result, so the clicked
    // button is compared by pointer. Cancel and closing the box both fail the test.
    if (box.clickedButton() == repair)
        startDatabaseSalvage(name, path, false);
}

// The title is used only for the restore dialogs. An empty path needs no test here, since
// startDatabaseSalvage and restoreLibrary both return on it. Cancelling leaves everything as it
// was and emits nothing.
void LibraryDatabaseMaintenanceCoordinator::handleDamagedDatabase(const QString &libraryName, const QString &title)
{
    const QString path = m_libraries->getPath(libraryName);
    QMessageBox box(QMessageBox::Warning, tr("Library database damaged"),
                    tr("The database of library '%1' is damaged, so normal updates, maintenance, and backups are "
                       "unavailable. Tessary can attempt to repair the database. Some damaged data may not be "
                       "recoverable. Existing backups will not be changed.")
                            .arg(libraryName),
                    QMessageBox::NoButton, m_parentWidget);
    QPushButton *repair = box.addButton(tr("Attempt repair"), QMessageBox::AcceptRole);
    QPushButton *restore = box.addButton(tr("Restore a backup..."), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Cancel);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    if (box.clickedButton() == repair)
        startDatabaseSalvage(libraryName, path, false);
    else if (box.clickedButton() == restore)
        restoreLibrary(libraryName, path, title);
}

void LibraryDatabaseMaintenanceCoordinator::startDatabaseSalvage(const QString &libraryName, const QString &libraryPath,
                                                                 bool lockRecoveryTried)
{
    if (libraryPath.isEmpty())
        return;
    auto result = std::make_shared<DatabaseSalvageResult>();
    QPointer<QProgressDialog> busy = showBusyDialog(tr("Repairing library database..."));
    // As with a restore, the job does not capture this object. The finish step copies names and
    // paths, because the references passed in are gone by then.
    runJob([result, libraryPath] { *result = DatabaseLifecycle::salvageDatabase(libraryPath); },
           [=, this] {
               if (busy)
                   busy->deleteLater();
               finishDatabaseSalvage(libraryName, libraryPath, lockRecoveryTried, result->status, result->message,
                                     result->damagedCopyPath);
           });
}

// Busy is handled first, then the failures, so the code after them deals only with a usable
// database. Only there is a reload requested.
void LibraryDatabaseMaintenanceCoordinator::finishDatabaseSalvage(const QString &libraryName,
                                                                  const QString &libraryPath, bool lockRecoveryTried,
                                                                  int status, const QString &message,
                                                                  const QString &damagedCopyPath)
{
    const QString repairTitle = tr("Library database repair");
    if (status == DatabaseSalvageResult::Busy) {
        // The prompt for the lock is offered once. A second Busy only shows the message, and
        // declining the prompt ends the repair quietly.
        if (!lockRecoveryTried) {
            if (checkLibraryMaintenanceAccess(m_parentWidget, libraryPath, repairTitle))
                startDatabaseSalvage(libraryName, libraryPath, true);
        } else {
            QMessageBox::warning(m_parentWidget, repairTitle, message, QMessageBox::Ok);
        }
        return;
    }
    // This depends on the order of the enum: Failed and every value after it count as failures. A
    // new successful status has to be placed before Failed, or it would be reported as an error.
    if (status >= DatabaseSalvageResult::Failed) {
        // Empty when there is no copy to name, so the failure text closes up without a heading
        // that points nowhere. Message and this part go in by one arg call, which keeps a "%2"
        // inside the message from being replaced.
        const QString preserved = damagedCopyPath.isEmpty()
                ? QString()
                : tr("\n\nThe damaged original was preserved at:\n%1").arg(damagedCopyPath);
        QMessageBox::critical(m_parentWidget, tr("Library database repair failed"),
                              tr("The library database could not be repaired:\n%1%2\n\nYou can restore a backup from "
                                 "the Library menu or recreate the library.")
                                      .arg(message, preserved),
                              QMessageBox::Ok);
        emit databaseSalvageFailed();
        return;
    }

    // Requested for each of the three good outcomes, AlreadyValid included, and before a box holds
    // things up.
    emit libraryReloadRequested(libraryName);
    if (status == DatabaseSalvageResult::AlreadyValid) {
        QMessageBox::information(m_parentWidget, repairTitle, tr("The library database is already valid."),
                                 QMessageBox::Ok);
        return;
    }
    // What the repair could not keep (rows it left out) goes under Details,
    // so a partial success is not told as a whole one.
    QMessageBox box(m_parentWidget);
    // Rebuilt indexes need only an acknowledgement. A rebuilt database may lack rows, so that
    // branch offers a library update to go with it.
    if (status == DatabaseSalvageResult::Reindexed) {
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(tr("Library database repaired"));
        box.setText(tr("The library database was repaired by rebuilding its indexes. The damaged original was "
                       "preserved at:\n%1")
                            .arg(damagedCopyPath));
        box.setStandardButtons(QMessageBox::Ok);
    } else {
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(tr("Library database rebuilt"));
        box.setText(tr("The library database was rebuilt successfully. The damaged original was preserved "
                       "at:\n%1\n\nUpdate the library now?")
                            .arg(damagedCopyPath));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    }
    if (!message.isEmpty())
        box.setDetailedText(message);
    const int answer = box.exec();
    // The Reindexed box has only an Ok button, so Yes can come only from the other branch; the
    // status test ties the update to a rebuild explicitly.
    if (status == DatabaseSalvageResult::Rebuilt && answer == QMessageBox::Yes)
        emit libraryUpdateRequested();
}
