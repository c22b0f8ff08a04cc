#pragma once

#include "comic/bookmarkstore.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

// One comic's last page read and up to three bookmarks, with small preview
// images of those pages. Comics opened from a file keep them in the
// BookmarkStore (read once, when the object is built); comics of a library
// are restored from the library's record instead.
//
// Threading: the comic's own thread refreshes preview images while the
// viewer's thread sets and removes bookmarks, so every member is guarded by
// one lock. save() writes the disk.
class Bookmarks : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxBookmarks = 3;

    Bookmarks();

    // The identity of a file in the store: its name without folders in lower
    // case followed by its size in bytes ("issue 01.cbz52430"). Reads the disk.
    static QString keyForFile(const QString &path);

    // A comic opened from a file: takes the stored state of that file.
    void openFile(const QString &path);
    // A comic opened from a library: pages other than -1 become bookmarks in
    // the given order. The key stays null, so such a state is never stored.
    bool restore(const QList<int> &pages, int lastPage);

    // A fourth bookmark pushes out the earliest added one; a page already
    // bookmarked only gets the new image.
    void addBookmark(int page, const QImage &image);
    void removeBookmark(int page);
    bool isBookmarked(int page) const;
    void setLastPage(int page, const QImage &image);

    int lastPage() const;
    QImage lastPageImage() const;
    // Ascending.
    QList<int> bookmarkPages() const;
    QImage bookmarkImage(int page) const;
    QString key() const;

    // Stores the state under the key, stamped with the current time, and
    // writes the store. Nothing is stored for a null key. Writes the disk.
    bool save();

private:
    mutable QMutex m_mutex;
    QString m_key;
    QMap<int, QImage> m_bookmarkImages;
    QList<int> m_recentPages; // newest first
    int m_lastPage = 0;
    QImage m_lastPageImage;
    BookmarkStore m_store;
};
