#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// Cover packages (".clc"): a tar archive whose single top-level entry is a
// library's data folder ".tessarylibrary", i.e. the catalog without the comic
// files. Each job packs or unpacks on a worker thread of its own; the outcome
// arrives on the manager's thread as exactly one of exported(), imported()
// or failed(), unless the job was cancelled, which sends nothing. One job at a
// time; a new job cancels the previous one. Reads and writes the disk.
class PackageManager : public QObject
{
    Q_OBJECT

public:
    explicit PackageManager(QObject *parent = nullptr);
    // Cancels the running job and waits for its thread.
    ~PackageManager() override;

    // Packs the folder (a library's data folder) under its own name into
    // targetPath + ".clc". The package appears only once it is complete; an
    // existing file of that name is replaced then.
    void createPackage(const QString &sourceFolder, const QString &targetPath);
    // Unpacks the package's data folder into the destination folder (created
    // when missing). Refused when the destination already holds a data folder,
    // and for entries that would land outside the destination.
    void extractPackage(const QString &packageFile, const QString &destinationFolder);

signals:
    void exported();
    void imported();
    void failed(const QString &error);

public slots:
    // Stops the job between entries; no signal follows for it. What the job
    // had written so far is removed again.
    void cancel();

private:
    using Job = std::function<QString(const std::atomic_bool &canceled)>;
    void startJob(bool exporting, Job job);
    void finishJob(quint64 jobId, const QString &error);

    bool m_exporting = false;
    quint64 m_jobId = 0;
    std::shared_ptr<std::atomic_bool> m_canceled;
    QList<QPointer<QThread>> m_threads;
};

namespace CoverPackage {
// The jobs themselves, on the calling thread; empty on success, else why it
// failed. Stop early (with an error text) when canceled becomes true.
QString pack(const QString &sourceFolder, const QString &packageFile, const std::atomic_bool &canceled);
QString unpack(const QString &packageFile, const QString &destinationFolder, const std::atomic_bool &canceled);

// Test seam: called on the unpacking thread after each entry is written into
// the staging folder, so a test can hold an unpack half done and cancel it
// there. Set and clear it only while no job runs; the programs never set it.
void setEntryUnpackedHookForTesting(std::function<void()> hook);
} // namespace CoverPackage
