/*
 * Holds one comic's reading state in memory and moves it to and from the store. openFile() or
 * restore() fills the state, the bookmark and last-page calls change it, and save() writes it back
 * under the key. Two containers describe the same bookmarks: the image map answers lookups and
 * yields the pages in ascending order, while the recent list decides which page is pushed out, so
 * a change to one must be matched in the other.
 */
#include "bookmarks.h"

#include <QFileInfo>

Bookmarks::Bookmarks()
{
    m_store.load();
}

// A file moved to another folder keeps its key, and two files with equal names and sizes share
// one; a changed size gives a new key.
QString Bookmarks::keyForFile(const QString &path)
{
    const QFileInfo info(path);
    return info.fileName().toLower() + QString::number(info.size());
}

void Bookmarks::openFile(const QString &path)
{
    // Worked out before locking, because asking for the size reads the disk and other threads
    // would have to wait.
    const QString key = keyForFile(path);
    QMutexLocker locker(&m_mutex);
    m_key = key;
    m_bookmarkImages.clear();
    m_recentPages.clear();
    m_lastPage = 0;
    m_lastPageImage = QImage();

    const BookmarkEntry entry = m_store.entry(m_key);
    m_lastPage = entry.lastPage;
    for (int page : entry.bookmarkPages) {
        m_recentPages.append(page);
        m_bookmarkImages.insert(page, QImage());
    }
}

bool Bookmarks::restore(const QList<int> &pages, int lastPage)
{
    QMutexLocker locker(&m_mutex);
    m_lastPage = lastPage;
    for (int page : pages) {
        if (page == -1)
            continue;
        m_recentPages.append(page);
        m_bookmarkImages.insert(page, QImage());
    }
    return true;
}

void Bookmarks::addBookmark(int page, const QImage &image)
{
    QMutexLocker locker(&m_mutex);
    if (m_bookmarkImages.contains(page)) {
        m_bookmarkImages.insert(page, image);
        return;
    }
    m_bookmarkImages.insert(page, image);
    m_recentPages.prepend(page);
    // With 9, 5, 2 in the list, adding 12 gives 12, 9, 5, 2; four are too many, so 2 leaves both
    // containers.
    if (m_recentPages.size() > maxBookmarks) {
        const int earliest = m_recentPages.takeLast();
        m_bookmarkImages.remove(earliest);
    }
}

void Bookmarks::removeBookmark(int page)
{
    QMutexLocker locker(&m_mutex);
    m_bookmarkImages.remove(page);
    // A removed bookmark must not hold a place among the three: otherwise a
    // later bookmark would push out a live one.
    m_recentPages.removeAll(page);
}

bool Bookmarks::isBookmarked(int page) const
{
    QMutexLocker locker(&m_mutex);
    return m_bookmarkImages.contains(page);
}

void Bookmarks::setLastPage(int page, const QImage &image)
{
    QMutexLocker locker(&m_mutex);
    m_lastPage = page;
    m_lastPageImage = image;
}

int Bookmarks::lastPage() const
{
    QMutexLocker locker(&m_mutex);
    return m_lastPage;
}

QImage Bookmarks::lastPageImage() const
{
    QMutexLocker locker(&m_mutex);
    return m_lastPageImage;
}

QList<int> Bookmarks::bookmarkPages() const
{
    QMutexLocker locker(&m_mutex);
    return m_bookmarkImages.keys();
}

QImage Bookmarks::bookmarkImage(int page) const
{
    QMutexLocker locker(&m_mutex);
    return m_bookmarkImages.value(page);
}

QString Bookmarks::key() const
{
    QMutexLocker locker(&m_mutex);
    return m_key;
}

bool Bookmarks::save()
{
    QMutexLocker locker(&m_mutex);
    // A key from keyForFile() ends in the size and so is never null; null means openFile() has not
    // run.
    if (m_key.isNull())
        return false;
    BookmarkEntry entry;
    entry.lastPage = m_lastPage;
    entry.bookmarkPages = m_bookmarkImages.keys();
    entry.added = QDateTime::currentDateTime();
    m_store.put(m_key, entry);
    return m_store.save();
}
