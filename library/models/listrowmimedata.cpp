/*
 * Packs a dragged side bar row into mime data and unpacks it again. Both directions must agree on
 * stream version, byte order and field order.
 */
#include "models/listrowmimedata.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {

// Pinned: the bytes are what other instances of the program read.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_4;

} // namespace

QMimeData *listRowToMimeData(const ListRow &row)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(streamVersion);
        stream.setByteOrder(QDataStream::BigEndian);
        // The casts fix the widths whatever the platform's types: 4 bytes of type, then 8 of id.
        stream << qint32(row.type) << quint64(row.id);
    }
    auto *mimeData = new QMimeData;
    mimeData->setData(listRowMimeType, bytes);
    return mimeData;
}

std::optional<ListRow> mimeDataToListRow(const QMimeData *mimeData)
{
    if (!mimeData || !mimeData->hasFormat(listRowMimeType))
        return std::nullopt;
    const QByteArray bytes = mimeData->data(listRowMimeType);
    QDataStream stream(bytes);
    stream.setVersion(streamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
    qint32 type = 0;
    quint64 id = 0;
    stream >> type >> id;
    // Reading past the end of short data sets the status; bytes after the twelfth are ignored.
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    return ListRow { type, id };
}
