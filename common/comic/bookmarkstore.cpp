/*
 * Keeps a map of entries in memory and turns it into a binary file and back. The file is an entry
 * count, then for each entry its key, last page, page count, pages and save time, so load() and
 * save() must keep the same order and widths. put() changes only memory until save() is called.
 * Reading is all or nothing: damage found at a later entry also discards the earlier ones.
 */
#include "bookmarkstore.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

// The file has no header of its own: the stream version must stay fixed.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_4;

// Time specs as the stream writes them.
constexpr qint8 specLocalTime = 0;
// Saving writes local time alone; this kind and the two below are handled only when reading.
constexpr qint8 specUtc = 1;
constexpr qint8 specOffsetFromUtc = 2;
constexpr qint8 specTimeZone = 3;

// An invalid time is written as QDate's null day and a time of all one bits, which readDateTime()
// turns back into an invalid value.
void writeDateTime(QDataStream &out, const QDateTime &value)
{
    const QDateTime local = value.toLocalTime();
    out << qint64(value.isValid() ? local.date().toJulianDay() : QDate().toJulianDay())
        << quint32(value.isValid() ? local.time().msecsSinceStartOfDay() : 0xFFFFFFFFu) << specLocalTime;
}

bool readDateTime(QDataStream &in, QDateTime *value)
{
    qint64 julianDay = 0;
    quint32 msecs = 0;
    qint8 spec = 0;
    in >> julianDay >> msecs >> spec;
    const QDate date = QDate::fromJulianDay(julianDay);
    const QTime time = msecs == 0xFFFFFFFFu ? QTime() : QTime::fromMSecsSinceStartOfDay(int(msecs));
    switch (spec) {
    case specLocalTime:
        *value = QDateTime(date, time, Qt::LocalTime);
        break;
    case specUtc:
        *value = QDateTime(date, time, Qt::UTC);
        break;
    // This kind and the next carry extra data after the spec; it has to be consumed here, or the
    // next entry's key would be read from the wrong place.
    case specOffsetFromUtc: {
        qint32 offset = 0;
        in >> offset;
        *value = QDateTime(date, time, Qt::OffsetFromUTC, offset);
        break;
    }
    case specTimeZone: {
        QTimeZone zone;
        in >> zone;
        *value = QDateTime(date, time, zone);
        break;
    }
    default:
        // What follows an unknown kind cannot be skipped, so the stream is marked damaged and
        // load() gives up.
        in.setStatus(QDataStream::ReadCorruptData);
        break;
    }
    return in.status() == QDataStream::Ok;
}

} // namespace

QString BookmarkStore::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/bookmarks.tsry");
}

void BookmarkStore::load()
{
    m_entries.clear();
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&file);
    in.setVersion(streamVersion);

    // The 25 below is 4 bytes of key length, 4 of last page, 4 of page count and 13 of time (8 + 4
    // + 1). A file of 104 bytes can hold 4 entries; a count of 5 would need 125 and is refused.
    quint32 count = 0;
    in >> count;
    // Every entry takes at least 25 bytes: a count beyond what the file can
    // hold is damage, not a reason to loop.
    if (in.status() != QDataStream::Ok || qint64(count) * 25 > file.size()) {
        m_entries.clear();
        return;
    }
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        BookmarkEntry entry;
        quint32 pageCount = 0;
        in >> key >> entry.lastPage >> pageCount;
        if (in.status() != QDataStream::Ok || qint64(pageCount) * 4 > file.size()) {
            m_entries.clear();
            return;
        }
        for (quint32 p = 0; p < pageCount && in.status() == QDataStream::Ok; ++p) {
            qint32 page = 0;
            in >> page;
            entry.bookmarkPages.append(page);
        }
        if (in.status() != QDataStream::Ok || !readDateTime(in, &entry.added)) {
            m_entries.clear();
            return;
        }
        m_entries.insert(key, entry);
    }
}

bool BookmarkStore::save()
{
    if (m_entries.size() > maxEntries) {
        // The least recently saved entry goes; one without a valid time
        // counts as the oldest, and among equal times the first key.
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            const bool itValid = it->added.isValid();
            const bool oldestValid = oldest->added.isValid();
            // Once an entry without a valid time is chosen, nothing replaces it. The strict
            // comparison keeps the first of equals: times 10:00, 09:00, 09:00 select the second
            // entry.
            if (oldestValid && (!itValid || it->added < oldest->added))
                oldest = it;
        }
        m_entries.erase(oldest);
    }

    const QString path = filePath();
    // QSaveFile does not create missing folders, so the first save needs this.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(streamVersion);
    out << quint32(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        out << it.key() << qint32(it->lastPage) << quint32(it->bookmarkPages.size());
        for (int page : it->bookmarkPages)
            out << qint32(page);
        writeDateTime(out, it->added);
    }
    // A failed write must not reach commit(), which would put the incomplete file in place of the
    // old one.
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

BookmarkEntry BookmarkStore::entry(const QString &key) const
{
    return m_entries.value(key);
}

void BookmarkStore::put(const QString &key, const BookmarkEntry &entry)
{
    m_entries.insert(key, entry);
}
