#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <atomic>

class QSettings;
class QSqlDatabase;
class QSqlQuery;

namespace Tessary {

// The outcome of one repair job.
struct RepairStatistics
{
    int repaired = 0;
    // Rows whose file was found but could not be mended.
    int failed = 0;
    // Rows none of whose comic files exists.
    int missing = 0;
    bool stopped = false;
    QString error;
    QStringList failedPaths;
    QStringList missingPaths;
    // Another process held the maintenance lock (lock error 1).
    bool lockBusy = false;
    int lockError = 0;
    bool lockHolderAlive = false;
    QString lockHolder;
};

// Mends the stored metadata rows of a library whose data is incomplete: rows
// without a page count, rows whose cover file is missing and rows whose cover
// size ratio is unusable. Re-reads the comic file, writes the missing values
// and installs a fresh cover, one row at a time in its own short transaction,
// so the work done survives an interruption. Runs on its own thread with its
// own connection and holds the library's maintenance lock; reads the comic
// files, writes the cover files and the database (after a backup).
class ComicInfoRepairer : public QThread
{
    Q_OBJECT

public:
    // settings may be null (not owned); read with the group "libraryConfig" open.
    explicit ComicInfoRepairer(QSettings *settings, QObject *parent = nullptr);

    // Ignored while a job runs; otherwise sets up the job and starts the thread.
    void repairLibrary(const QString &source, const QString &target);
    // Read after the thread has finished.
    RepairStatistics stats() const { return m_statistics; }

public slots:
    // Any thread.
    void stop();

signals:
    // Once per row handled, mended or not.
    void comicProcessed(const QString &relativePath, const QString &coverPath);
    void failed(const QString &error);

protected:
    void run() override;

private:
    struct RepairItem
    {
        int status = 0; // 0 no page count, 1 cover file missing, 2 unusable cover size ratio
        quint64 id = 0;
        QString hash;
        int coverPage = 1;
        bool usesExternalCover = false;
        QStringList paths;
    };

    struct RepairScan
    {
        int numPages = 0;
        QImage cover;
        int width = 0;
        int height = 0;
        QByteArray xml;
        bool realCover = false;
    };

    struct Batch
    {
        QList<RepairItem> items;
        quint64 lastId = 0;
        bool cutShort = false;
        QString error;
    };

    void repair(const QSqlDatabase &db);
    void cleanCoversFolder() const;
    Batch loadBatch(quint64 afterId, const QSqlDatabase &db) const;
    // False when the whole job must end.
    bool handleItem(const RepairItem &item, const QSqlDatabase &db);
    bool repairPageCount(const RepairItem &item, const QString &file, const QString &cover, const QSqlDatabase &db);
    bool repairCover(const RepairItem &item, const QString &file, const QString &cover, const QSqlDatabase &db);
    bool repairRatio(const RepairItem &item, const QString &cover, const QSqlDatabase &db);
    RepairScan scanFile(const QString &file, int coverPage, bool withXml) const;
    static RepairScan extract(const QString &file, int coverPage, bool withXml);
    static bool runInTransaction(QSqlQuery &query, const QSqlDatabase &db);
    // pageSize: the size of the page the image shows (the image may be decoded smaller).
    static bool installCover(const QString &cover, const QImage &image, const QSize &pageSize, QSqlQuery &query,
                             const QSqlDatabase &db);

    QSettings *m_settings = nullptr;
    QString m_source;
    QString m_target;
    bool m_importXml = false;
    std::atomic_bool m_stopRequested { false };
    RepairStatistics m_statistics;
};

// A cover size ratio the views can use: a number that is finite and above 0.
bool isUsableCoverSizeRatio(const QVariant &ratio);

} // namespace Tessary
