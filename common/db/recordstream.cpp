#include "db/comicdb.h"
#include "db/comicinfo.h"

#include <QIODevice>
#include <QtEndian>

namespace {

// Every value of a record is a number, a flag, a text, bytes or a date. The
// bytes come from another process, so a variant of any other type (a list that
// reserves room for whatever count it claims, an image, a type named by the
// sender) is refused before Qt reads it, and the stream is marked corrupt.
bool isRecordValueType(quint32 typeId)
{
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

// Streams older than Qt 5 (the local socket's Qt 4.8 format among them)
// numbered the extra core types (long, short, char, float...) from 128; Qt
// reads them 97 lower, and so does the check.
quint32 currentTypeId(quint32 wireTypeId, int streamVersion)
{
    constexpr quint32 qt5UserType = 1024;
    if (streamVersion < QDataStream::Qt_5_0 && wireTypeId >= 128 && wireTypeId != qt5UserType)
        return wireTypeId - 97;
    return wireTypeId;
}

void readValue(QDataStream &stream, QVariant &value)
{
    value = QVariant();
    if (stream.status() != QDataStream::Ok)
        return;
    // A variant starts with its 32-bit type id.
    if (QIODevice *device = stream.device()) {
        char typeBytes[4];
        if (device->peek(typeBytes, 4) == 4) {
            const quint32 typeId = stream.byteOrder() == QDataStream::BigEndian ? qFromBigEndian<quint32>(typeBytes)
                                                                                : qFromLittleEndian<quint32>(typeBytes);
            if (!isRecordValueType(currentTypeId(typeId, stream.version()))) {
                stream.setStatus(QDataStream::ReadCorruptData);
                return;
            }
        }
    }
    stream >> value;
}

} // namespace

// The order below is the wire format; the viewer reads and writes exactly
// these items. `added` and `type` are written twice on purpose: the other side
// reads 51 variants, and the second copy is the one that is kept.

QDataStream &operator<<(QDataStream &stream, const ComicInfo &info)
{
    stream << info.id << info.read << info.edited << info.hash << (info.id != 0) << info.hasBeenOpened
           << qint32(info.rating) << qint32(info.currentPage) << qint32(info.bookmark1) << qint32(info.bookmark2)
           << qint32(info.bookmark3) << qint32(info.brightness) << qint32(info.contrast) << qint32(info.gamma);
    stream << info.title << info.coverPage << info.numPages;
    for (int row = static_cast<int>(MetadataField::Number); row <= static_cast<int>(MetadataField::ComicVineID); ++row)
        stream << info.field(static_cast<MetadataField>(row));
    stream << info.lastTimeOpened << info.coverSizeRatio << info.originalCoverSize << info.added << info.type;
    stream << info.added << info.type;
    for (int row = static_cast<int>(MetadataField::Editor); row <= static_cast<int>(MetadataField::Tags); ++row)
        stream << info.field(static_cast<MetadataField>(row));
    stream << info.imageFiltersJson << info.lastTimeImageFiltersSet << info.lastTimeCoverSet << info.usesExternalCover
           << info.lastTimeMetadataSet;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ComicInfo &info)
{
    bool hasId = false;
    qint32 rating = 0, currentPage = 0, bookmark1 = 0, bookmark2 = 0, bookmark3 = 0;
    qint32 brightness = 0, contrast = 0, gamma = 0;
    stream >> info.id >> info.read >> info.edited >> info.hash >> hasId >> info.hasBeenOpened >> rating >> currentPage
            >> bookmark1 >> bookmark2 >> bookmark3 >> brightness >> contrast >> gamma;
    info.rating = rating;
    info.currentPage = currentPage;
    info.bookmark1 = bookmark1;
    info.bookmark2 = bookmark2;
    info.bookmark3 = bookmark3;
    info.brightness = brightness;
    info.contrast = contrast;
    info.gamma = gamma;
    for (QVariant *value : { &info.title, &info.coverPage, &info.numPages })
        readValue(stream, *value);
    for (int row = static_cast<int>(MetadataField::Number); row <= static_cast<int>(MetadataField::ComicVineID); ++row)
        readValue(stream, info.field(static_cast<MetadataField>(row)));
    for (QVariant *value : { &info.lastTimeOpened, &info.coverSizeRatio, &info.originalCoverSize, &info.added,
                             &info.type, &info.added, &info.type })
        readValue(stream, *value);
    for (int row = static_cast<int>(MetadataField::Editor); row <= static_cast<int>(MetadataField::Tags); ++row)
        readValue(stream, info.field(static_cast<MetadataField>(row)));
    for (QVariant *value : { &info.imageFiltersJson, &info.lastTimeImageFiltersSet, &info.lastTimeCoverSet,
                             &info.usesExternalCover, &info.lastTimeMetadataSet })
        readValue(stream, *value);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const ComicDB &comic)
{
    stream << comic.id << comic.name << comic.parentId << comic.path << (comic.info.id != 0) << comic.info;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ComicDB &comic)
{
    quint64 id = 0;
    quint64 parentId = 0;
    bool hasInfo = false;
    stream >> id >> comic.name >> parentId >> comic.path >> hasInfo >> comic.info;
    comic.id = id;
    comic.parentId = parentId;
    return stream;
}
