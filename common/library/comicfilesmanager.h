#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>

// Copies or moves comic files into a folder of a library (after a drop of
// files or folders onto that folder). Filled on the caller's thread, moved to
// a thread of its own and run by connecting the thread's started() to
// process(); finished() ends the job. Reads and writes the file system.
class ComicFilesManager : public QObject
{
    Q_OBJECT

public:
    // files: for each comic, its absolute source path and the folder, relative
    // to the destination, under which it goes ("/" for the destination itself).
    using FileList = QList<QPair<QString, QString>>;

    explicit ComicFilesManager(QObject *parent = nullptr);

    void setUpCopy(const FileList &files, const QString &destination, quint64 destinationFolderId);
    void setUpMove(const FileList &files, const QString &destination, quint64 destinationFolderId);

signals:
    // The number of files handled so far, copied or not.
    void progress(int handled);
    // At least one file arrived.
    void success(qulonglong destinationFolderId);
    // One file that did not arrive (the copy failed, or a target of that name
    // exists and is left as it is), or a moved file whose original could not
    // be removed; the job goes on with the next file.
    void fileFailed(const QString &sourcePath, const QString &error);
    void finished();

public slots:
    void process();
    // Connected directly: runs on the caller's thread while process() runs;
    // a file copy in progress is completed.
    void cancel();

private:
    void setUp(const FileList &files, const QString &destination, quint64 destinationFolderId, bool move);

    FileList m_files;
    QString m_destination;
    quint64 m_destinationFolderId = 0;
    bool m_move = false;
    std::atomic_bool m_canceled { false };
};

// The files a drop of these URLs copies: a comic file goes straight into the
// destination ("/"); a folder brings every comic file below it, under the
// folder's own name. Anything else is skipped. Reads the file system.
ComicFilesManager::FileList comicFilesFromUrls(const QList<QUrl> &urls);
