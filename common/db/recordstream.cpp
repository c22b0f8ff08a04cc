#include "db/comicdb.h"
#include "db/comicinfo.h"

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
    stream >> info.id >> info.read >> info.edited >> info.hash >> hasId >> info.hasBeenOpened >> rating
        >> currentPage >> bookmark1 >> bookmark2 >> bookmark3 >> brightness >> contrast >> gamma;
    info.rating = rating;
    info.currentPage = currentPage;
    info.bookmark1 = bookmark1;
    info.bookmark2 = bookmark2;
    info.bookmark3 = bookmark3;
    info.brightness = brightness;
    info.contrast = contrast;
    info.gamma = gamma;
    stream >> info.title >> info.coverPage >> info.numPages;
    for (int row = static_cast<int>(MetadataField::Number); row <= static_cast<int>(MetadataField::ComicVineID); ++row)
        stream >> info.field(static_cast<MetadataField>(row));
    stream >> info.lastTimeOpened >> info.coverSizeRatio >> info.originalCoverSize >> info.added >> info.type;
    stream >> info.added >> info.type;
    for (int row = static_cast<int>(MetadataField::Editor); row <= static_cast<int>(MetadataField::Tags); ++row)
        stream >> info.field(static_cast<MetadataField>(row));
    stream >> info.imageFiltersJson >> info.lastTimeImageFiltersSet >> info.lastTimeCoverSet >> info.usesExternalCover
        >> info.lastTimeMetadataSet;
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
