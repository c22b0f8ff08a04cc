/*
 * Converts comic ids and list rows between QMimeData and a counted binary stream. Both readers
 * take the same path: check the format, pin the stream version, bound the count by the bytes
 * present, then read that many elements. A failure at any of these steps gives an empty list, not
 * a partial one. The writer produces the row format that the row reader accepts.
 */
#include "gui/widgets/comicmimedata.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {

// These values are part of the byte format: renumbering them would change the meaning of data
// exchanged with another program.
enum RowKind : qint32 { comicRow = 0, entryRowTag0 = 1, entryRowOtherTag = 2, placeholderRow = 3 };

constexpr qint64 idBytes = 8;
// A qint32 kind followed by a quint64 value.
constexpr qint64 rowBytes = 4 + 8;

// Pinned: the bytes are what other programs and other versions of this one
// read, whatever Qt's default becomes.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_4;

// The element count, or -1 when the bytes left cannot hold that many
// elements: a forged count must never size an allocation.
qint64 boundedCount(QDataStream &stream, const QByteArray &bytes, qint64 elementBytes)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return -1;
    // The position is already past the 4-byte count. With 28 bytes in all, 24 are left: at 12
    // bytes a row a count of 2 passes and a count of 3 is refused. Surplus bytes after the counted
    // elements are ignored.
    const qint64 left = bytes.size() - stream.device()->pos();
    if (qint64(count) > left / elementBytes)
        return -1;
    return qint64(count);
}

} // namespace

QList<quint64> mimeDataToComicIds(const QMimeData *mimeData)
{
    if (!mimeData || !mimeData->hasFormat(comicIdsMimeType))
        return {};
    const QByteArray bytes = mimeData->data(comicIdsMimeType);
    QDataStream stream(bytes);
    stream.setVersion(streamVersion);
    const qint64 count = boundedCount(stream, bytes, idBytes);
    if (count < 0)
        return {};
    QList<quint64> ids;
    ids.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        quint64 id = 0;
        stream >> id;
        ids.append(id);
    }
    if (stream.status() != QDataStream::Ok)
        return {};
    return ids;
}

QList<ComicRowId> mimeDataToComicRows(const QMimeData *mimeData)
{
    if (!mimeData || !mimeData->hasFormat(comicRowsMimeType))
        return {};
    const QByteArray bytes = mimeData->data(comicRowsMimeType);
    QDataStream stream(bytes);
    stream.setVersion(streamVersion);
    const qint64 count = boundedCount(stream, bytes, rowBytes);
    if (count < 0)
        return {};
    QList<ComicRowId> rows;
    rows.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        qint32 kind = 0;
        quint64 value = 0;
        stream >> kind >> value;
        // Kind and value have both been read by now, so skipping an unknown kind leaves the stream
        // at the start of the next row.
        switch (kind) {
        case comicRow:
            rows.append(ComicId(value));
            break;
        case entryRowTag0:
            rows.append(ListItemId { ListItemId::readingListEntry, value });
            break;
        case entryRowOtherTag:
            rows.append(ListItemId { ListItemId::labelEntry, value });
            break;
        case placeholderRow:
            rows.append(PlaceholderId(value));
            break;
        default:
            break;
        }
    }
    if (stream.status() != QDataStream::Ok)
        return {};
    return rows;
}

void comicRowsToMimeData(QMimeData *mimeData, const QList<ComicRowId> &rows)
{
    if (!mimeData)
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    stream << quint32(rows.size());
    for (const ComicRowId &row : rows) {
        // Each row must write exactly one 12-byte record, because the count has already been
        // written. If one of three rows wrote nothing, 24 bytes would follow a count of 3 and the
        // reader would reject the whole list.
        if (const auto *comic = std::get_if<ComicId>(&row))
            stream << qint32(comicRow) << comic->value;
        else if (const auto *entry = std::get_if<ListItemId>(&row))
            stream << qint32(entry->kind == 0 ? entryRowTag0 : entryRowOtherTag) << entry->id;
        else if (const auto *placeholder = std::get_if<PlaceholderId>(&row))
            stream << qint32(placeholderRow) << placeholder->value;
    }
    mimeData->setData(comicRowsMimeType, bytes);
}
