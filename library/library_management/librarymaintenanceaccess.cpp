/*
 * Gets a library's maintenance lock with the user's help and, while holding it, completes a
 * restore that was cut short. A first silent attempt is followed by at most one prompt and one
 * more attempt, so the caller never sits in a loop.
 */
#include "librarymaintenanceaccess.h"

#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LibraryMaintenanceDialog", text);
}

void showCritical(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text, QMessageBox::Ok);
}

} // namespace

// When completing the restore fails, the result is false although the lock was taken; it then
// stays with the caller's object until that releases it.
bool acquireWithPrompt(LibraryMaintenanceLock &lock, const QString &libraryPath, QWidget *parent, const QString &title)
{
    if (!lock.tryLock(false)) {
        // Only error code 1 leads to the prompt. Other errors are shown as they are, since neither
        // button would help.
        if (lock.error() != 1) {
            showCritical(parent, title, lock.errorString());
            return false;
        }

        // Read before the box runs: what the user decides on is the lock as
        // it was shown.
        const bool ownerActive = lock.ownerActive();
        QMessageBox box(QMessageBox::Warning, title,
                        ownerActive ? tr("This library is busy. Wait for maintenance to finish. If it appears stuck, "
                                         "close the application shown in Details, then retry.")
                                    : tr("An earlier maintenance operation may not have released this library. Before "
                                         "recovering access, make sure no TessaryLibrary or TessaryLibraryServer "
                                         "operation is using it, including on another computer."),
                        QMessageBox::Cancel, parent);
        // The prompt's text sends the user to Details, so this has to be filled in.
        box.setDetailedText(lock.errorString());
        QPushButton *again
                = box.addButton(ownerActive ? tr("Retry") : tr("Recover and retry"), QMessageBox::AcceptRole);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() != again)
            return false;

        // A lock whose owner runs is never taken away from it.
        if (!lock.tryLock(!ownerActive)) {
            showCritical(parent, title, lock.errorString());
            return false;
        }
    }

    QString message;
    // Reached with the lock held, hence true as the last argument; loadLibraryAtPath holds no lock
    // and passes false.
    if (!DatabaseLifecycle::resumeInterruptedRestore(libraryPath, &message, true)) {
        showCritical(parent, title, message);
        return false;
    }
    return true;
}

bool checkLibraryMaintenanceAccess(QWidget *parent, const QString &libraryPath, const QString &title)
{
    LibraryMaintenanceLock lock(libraryPath);
    return acquireWithPrompt(lock, libraryPath, parent, title);
}
