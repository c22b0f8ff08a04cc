#include "library/librarylistformat.h"

#include <QDataStream>
#include <QIODevice>

#include <limits>

namespace {

constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

// The data stream's size encoding: a 32-bit count, or the marker 0xFFFFFFFE
// and a 64-bit count for the large ones. 0xFFFFFFFF stands for -1, which no
// list has.
constexpr quint32 extendedSizeMarker = 0xFFFFFFFEu;

void writeCount(QDataStream &out, qint64 count)
{
    if (count < qint64(extendedSizeMarker)) {
        out << quint32(count);
    } else {
        out << extendedSizeMarker << count;
    }
}

// -1 for a count that is negative or cannot be read.
qint64 readCount(QDataStream &in)
{
    quint32 small = 0;
    in >> small;
    if (in.status() != QDataStream::Ok)
        return -1;
    if (small == extendedSizeMarker) {
        qint64 large = -1;
        in >> large;
        if (in.status() != QDataStream::Ok || large < 0)
            return -1;
        return large;
    }
    if (small == std::numeric_limits<quint32>::max())
        return -1;
    return qint64(small);
}

} // namespace

namespace LibraryListFormat {

QByteArray encode(const QList<LibraryEntry> &libraries)
{
    QByteArray value;
    QDataStream out(&value, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    writeCount(out, libraries.size());
    for (const LibraryEntry &library : libraries)
        out << library.name << library.path << library.id << library.uuid;
    return value;
}

QList<LibraryEntry> decode(const QByteArray &value, bool *ok)
{
    if (ok)
        *ok = false;
    QList<LibraryEntry> libraries;
    QDataStream in(value);
    in.setVersion(streamVersion);
    const qint64 count = readCount(in);
    if (count < 0)
        return {};
    // Entries are appended one by one: a damaged count ends at the first entry
    // that is cut short instead of reserving room for it.
    for (qint64 i = 0; i < count; ++i) {
        LibraryEntry library;
        in >> library.name >> library.path >> library.id >> library.uuid;
        if (in.status() != QDataStream::Ok)
            return {};
        libraries.append(library);
    }
    if (ok)
        *ok = true;
    return libraries;
}

QMap<QString, LegacyEntry> decodeLegacy(const QByteArray &value)
{
    QMap<QString, LegacyEntry> libraries;
    QDataStream in(value);
    in.setVersion(streamVersion);
    const qint64 count = readCount(in);
    for (qint64 i = 0; i < count; ++i) {
        QString name;
        LegacyEntry library;
        in >> name >> library.id >> library.path;
        if (in.status() != QDataStream::Ok)
            return {};
        libraries.insert(name, library);
    }
    if (!in.atEnd())
        return {};
    return libraries;
}

} // namespace LibraryListFormat
