/*
 * Runs one library repair at a time on a worker thread and turns its outcome into a summary, an
 * error box, a database recovery request or a single retry. repairCurrentLibrary() fixes the
 * library name, path and title, and start() reuses them, so a retry works on the same library even
 * if another has been selected since. Errors are handled as they are reported, while the finished
 * handler reads the statistics after the thread has ended and picks between a retry, silence and
 * the summary.
 */
#include "libraryrepaircoordinator.h"

#include "librarymaintenanceaccess.h"

#include "library/comicinforepairer.h"
#include "library/tessarylibraries.h"
#include "lifecycle/databaselifecycle.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

LibraryRepairCoordinator::LibraryRepairCoordinator(QSettings *settings, TessaryLibraries *libraries,
                                                   QWidget *parentWidget, std::function<QString()> currentLibraryName)
    : QObject(parentWidget)
    , m_libraries(libraries)
    , m_parentWidget(parentWidget)
    , m_currentLibraryName(std::move(currentLibraryName))
    , m_repairer(new Tessary::ComicInfoRepairer(settings, this))
{
    connect(m_repairer, &QThread::finished, this, &LibraryRepairCoordinator::handleRepairFinished);
    connect(m_repairer, &Tessary::ComicInfoRepairer::comicProcessed, this, &LibraryRepairCoordinator::comicProcessed);
    connect(m_repairer, &Tessary::ComicInfoRepairer::failed, this, &LibraryRepairCoordinator::handleRepairFailed);
}

void LibraryRepairCoordinator::repairCurrentLibrary(const QString &title)
{
    // A request during a run is dropped: the stored name, path and title still belong to that run,
    // and its handlers read them.
    if (m_repairer->isRunning())
        return;
    // Calling an empty std::function would throw, so a missing callback counts as an empty name.
    m_repairLibraryName = m_currentLibraryName ? m_currentLibraryName() : QString();
    m_repairLibraryPath = m_libraries->getPath(m_repairLibraryName);
    m_repairTitle = title;
    // Only a new request rearms the retry. Were it reset in start(), a lock that stays held would
    // bring the question back after each attempt.
    m_lockRecoveryTried = false;
    start();
}

void LibraryRepairCoordinator::start()
{
    // Without a path neither repairStarted() nor repairFinished() is emitted.
    if (m_repairLibraryPath.isEmpty())
        return;
    emit repairStarted();
    m_repairer->repairLibrary(m_repairLibraryPath, libraryDataFolderPath(m_repairLibraryPath));
}

void LibraryRepairCoordinator::stop()
{
    // The request comes first: wait() blocks the caller until the run ends, which without it would
    // mean the whole repair.
    m_repairer->stop();
    m_repairer->wait();
}

void LibraryRepairCoordinator::handleRepairFailed(const QString &error)
{
    const Tessary::RepairStatistics report = m_repairer->stats();
    // Recovery is requested only if no lock error occurred and the database file exists but does
    // not validate. A missing file or a valid database leads to the error box.
    if (report.lockError == 0 && !m_repairLibraryPath.isEmpty()
        && QFileInfo::exists(libraryDbFilePath(m_repairLibraryPath))
        && !DatabaseLifecycle::isLibraryDatabaseValid(m_repairLibraryPath)) {
        emit databaseRecoveryRequested(m_repairLibraryName);
        return;
    }
    QMessageBox::critical(m_parentWidget, m_repairTitle, error, QMessageBox::Ok);
}

void LibraryRepairCoordinator::handleRepairFinished()
{
    const Tessary::RepairStatistics report = m_repairer->stats();
    // Emitted before a box can open, since the boxes block here until they are answered. A retry
    // therefore shows up as a finish followed by a new start.
    emit repairFinished();
    if (report.lockBusy) {
        if (!m_lockRecoveryTried) {
            // The first busy run sets the flag and may start again; a second busy run finds it set
            // and shows the error instead.
            m_lockRecoveryTried = true;
            if (checkLibraryMaintenanceAccess(m_parentWidget, m_repairLibraryPath, m_repairTitle))
                start();
        } else {
            QMessageBox::critical(m_parentWidget, m_repairTitle, report.error, QMessageBox::Ok);
        }
        return;
    }
    // Errors are left to handleRepairFailed(), so no summary with partial counts follows them.
    if (report.stopped || !report.error.isEmpty())
        return;

    QMessageBox summary(QMessageBox::Information, m_repairTitle,
                        QCoreApplication::translate("LibraryWindow", "Repaired: %1\nFailed: %2\nMissing files: %3")
                                .arg(report.repaired)
                                .arg(report.failed)
                                .arg(report.missing),
                        QMessageBox::Ok, m_parentWidget);
    if (!report.failedPaths.isEmpty())
        summary.setDetailedText(report.failedPaths.join(QLatin1Char('\n')));
    summary.exec();
}
