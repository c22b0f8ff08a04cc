#pragma once

#include "library/maintenancelockfailure.h"

#include <QString>
#include <QThread>

#include <atomic>

class QSqlDatabase;
class QSqlQuery;

namespace Tessary {

// Reads the ComicInfo.xml of every comic of a library, or of one folder
// subtree, again and writes what it finds into the stored metadata. One job
// is set up on the owner's thread while the thread is not running; run()
// works on the scanner's own thread and connection, holds the library's
// maintenance lock and keeps the whole job in one transaction. Reads the
// comic files and writes the library database (after a backup).
class XMLInfoLibraryScanner : public QThread
{
    Q_OBJECT

public:
    explicit XMLInfoLibraryScanner(QObject *parent = nullptr);

    // source: the library folder; target: its data folder ".tessarylibrary".
    void scanLibrary(const QString &source, const QString &target);
    // folderPath: the folder's stored path ("/" for the library folder).
    void scanFolder(const QString &source, const QString &target, const QString &folderPath);

    // Valid after the thread has finished.
    QString error() const { return m_error; }
    MaintenanceLockFailure lockFailure() const { return m_lockFailure; }
    bool committed() const { return m_committed; }

public slots:
    // Any thread. stop keeps the work done so far; cancel throws it away and
    // sends no failure.
    void stop();
    void cancel();

signals:
    void comicScanned(const QString &relativePath, const QString &fileName);
    // At most once per job, at its end.
    void failed(const QString &error);

protected:
    void run() override;

private:
    void runJob();
    bool readComics(QSqlQuery &query, const QSqlDatabase &db);

    QString m_source;
    QString m_target;
    QString m_folderPath;
    bool m_partial = false;
    std::atomic_bool m_stopRequested { false };
    std::atomic_bool m_cancelRequested { false };
    QString m_error;
    MaintenanceLockFailure m_lockFailure;
    bool m_committed = false;
    qint64 m_updated = 0;
    qint64 m_failed = 0;
};

} // namespace Tessary
