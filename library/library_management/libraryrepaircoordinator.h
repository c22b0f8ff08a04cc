#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSettings;
class QWidget;
class TessaryLibraries;

namespace Tessary {
class ComicInfoRepairer;
}

// Repairs the covers and comic information of the current library: runs the
// repairer on its thread, forwards its progress to the progress page, retries
// once when the maintenance lock is held, hands a damaged database to the
// database maintenance coordinator, and ends with a summary.
//
// Runs on the GUI thread; the repairer is its child and reports queued. A
// repair's parameters change only while the repairer is not running.
class LibraryRepairCoordinator : public QObject
{
    Q_OBJECT

public:
    // The settings are handed to the repairer.
    LibraryRepairCoordinator(QSettings *settings, TessaryLibraries *libraries, QWidget *parentWidget,
                             std::function<QString()> currentLibraryName);

    void repairCurrentLibrary(const QString &title);
    void start();
    // Asks the repairer to stop and waits for its thread.
    void stop();

    Tessary::ComicInfoRepairer *repairer() const { return m_repairer; }

signals:
    void repairStarted();
    void repairFinished();
    void comicProcessed(const QString &relativePath, const QString &coverPath);
    void databaseRecoveryRequested(const QString &libraryName);

private:
    void handleRepairFinished();
    void handleRepairFailed(const QString &error);

    TessaryLibraries *m_libraries;
    QWidget *m_parentWidget;
    std::function<QString()> m_currentLibraryName;
    Tessary::ComicInfoRepairer *m_repairer;
    QString m_repairLibraryName;
    QString m_repairLibraryPath;
    QString m_repairTitle;
    bool m_lockRecoveryTried = false;
};
