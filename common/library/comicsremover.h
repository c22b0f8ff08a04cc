#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

// Deletes comic files: each goes to the system's trash, or is deleted when
// that fails. Moved to a thread of its own and run by connecting the thread's
// started() to process(). Writes the file system.
class ComicsRemover : public QObject
{
    Q_OBJECT

public:
    // indexes and paths are parallel lists; folderId holds the comics.
    ComicsRemover(const QModelIndexList &indexes, const QStringList &paths, qulonglong folderId,
                  QObject *parent = nullptr);
    // The same with the comics' ids, parallel to the paths, so that the
    // caller can delete the records of the files that went by id: a row
    // says nothing once the model has changed.
    ComicsRemover(const QModelIndexList &indexes, const QStringList &paths, const QList<qulonglong> &comicIds,
                  qulonglong folderId, QObject *parent = nullptr);

    // Each comic whose file goes loses its record in this library (its data
    // folder) right after, on the worker's thread and through its own
    // connection: the record follows the disk whatever becomes of the caller
    // meanwhile. removedComic then reports a comic whose record is gone; a
    // record that cannot be deleted is logged and reported as removeError.
    // Needs the comics' ids. Reads and writes that library's database.
    void setLibraryDataFolder(const QString &libraryDataFolder);

signals:
    // The row of a comic whose file is gone.
    void remove(int row);
    // Right after remove(row), the id of that comic, when the ids were given
    // (and once its record is gone, when a library data folder was given).
    void removedComic(qulonglong comicId);
    // Once per file that could be neither trashed nor deleted.
    void removeError();
    void finished();
    void removedItemsFromFolder(qulonglong folderId);

public slots:
    void process();

private:
    // Plain values: the worker reads them on its own thread, where a
    // persistent index of the caller's model must not be touched.
    QModelIndexList m_indexes;
    QStringList m_paths;
    QList<qulonglong> m_comicIds;
    qulonglong m_folderId = 0;
    QString m_libraryDataFolder;
};

// Deletes folders with their content: to the trash, or deleted recursively
// when that fails. A folder that has disappeared counts as removed. Used like
// ComicsRemover. Writes the file system.
class FoldersRemover : public QObject
{
    Q_OBJECT

public:
    FoldersRemover(const QModelIndexList &indexes, const QStringList &paths, QObject *parent = nullptr);

signals:
    void remove(const QModelIndex &index);
    void removeError();
    void finished();

public slots:
    void process();

private:
    QModelIndexList m_indexes;
    QStringList m_paths;
};
