#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// One comic's saved reading position and bookmarks.
struct BookmarkEntry
{
    qint32 lastPage = 0;
    QList<int> bookmarkPages; // ascending
    QDateTime added; // the time of the comic's last save
};

// The reading positions of comics opened from files (outside a library),
// kept in "bookmarks.tsry" in the program's application-local data folder,
// at most 400 comics. The whole file is read by load() and written by
// save(); both touch the disk. Not shared between threads.
class BookmarkStore
{
public:
    static constexpr int maxEntries = 400;

    // The file's path: the application-local data folder + "/bookmarks.tsry".
    static QString filePath();

    // A missing or damaged file gives an empty store, without a message.
    void load();
    // Writes the whole store through a temporary file that replaces the old
    // one only once it is complete, so a crash mid-save loses nothing. With
    // more than 400 entries the least recently saved one is dropped first.
    // False when the file could not be written (the old one stays).
    bool save();

    // An empty entry when the key is not stored.
    BookmarkEntry entry(const QString &key) const;
    void put(const QString &key, const BookmarkEntry &entry);

    int size() const { return int(m_entries.size()); }
    QList<QString> keys() const { return m_entries.keys(); }

private:
    QMap<QString, BookmarkEntry> m_entries;
};
