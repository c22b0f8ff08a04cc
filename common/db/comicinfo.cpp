#include "db/comicinfo.h"

bool hasText(const QVariant &value)
{
    return !value.isNull() && !value.toString().trimmed().isEmpty();
}

bool ComicInfo::operator==(const ComicInfo &other) const
{
    return sameDescriptiveValues(other) && id == other.id && hash == other.hash && read == other.read
        && edited == other.edited && hasBeenOpened == other.hasBeenOpened && rating == other.rating
        && currentPage == other.currentPage && bookmark1 == other.bookmark1 && bookmark2 == other.bookmark2
        && bookmark3 == other.bookmark3 && brightness == other.brightness && contrast == other.contrast
        && gamma == other.gamma && coverPage == other.coverPage && numPages == other.numPages
        && lastTimeOpened == other.lastTimeOpened && coverSizeRatio == other.coverSizeRatio
        && originalCoverSize == other.originalCoverSize && added == other.added && type == other.type
        && imageFiltersJson == other.imageFiltersJson && lastTimeImageFiltersSet == other.lastTimeImageFiltersSet
        && lastTimeCoverSet == other.lastTimeCoverSet && usesExternalCover == other.usesExternalCover
        && lastTimeMetadataSet == other.lastTimeMetadataSet;
}

void ComicInfo::clearMetadata()
{
    title = QVariant();
    coverPage = QVariant();
    for (int row = static_cast<int>(MetadataField::Number); row <= static_cast<int>(MetadataField::Review); ++row)
        field(static_cast<MetadataField>(row)) = QVariant();
}

QString ComicInfo::getTitleOrFileName(const QString &fileName) const
{
    if (hasText(title))
        return title.toString();
    if (hasText(series))
        return series.toString();
    if (hasText(volume))
        return volume.toString();
    if (!fileName.trimmed().isEmpty())
        return fileName;
    return QString();
}

QString ComicInfo::getTitleIncludingNumber(const QString &fileName) const
{
    const QString titleText = getTitleOrFileName(fileName);
    if (!hasText(number))
        return titleText;
    const QString numberText = number.toString();
    if (!hasText(title) && hasText(series))
        return titleText + QLatin1String(" #") + numberText;
    if (hasText(title) || hasText(volume))
        return QLatin1Char('#') + numberText + QLatin1String(" - ") + titleText;
    if (!titleText.isEmpty())
        return titleText;
    return QLatin1Char('#') + numberText;
}

QString ComicInfo::getInfoTitle(const QString &fileName) const
{
    const bool hasNumber = hasText(number);
    const bool hasTitle = hasText(title);
    const bool hasSeries = hasText(series);
    if (hasNumber && hasTitle && hasSeries)
        return QLatin1Char('#') + number.toString() + QLatin1String(" - ") + title.toString() + QLatin1String(" (")
            + series.toString() + QLatin1Char(')');
    if (hasTitle && hasSeries)
        return title.toString() + QLatin1String(" (") + series.toString() + QLatin1Char(')');
    if (hasNumber && hasTitle)
        return QLatin1Char('#') + number.toString() + QLatin1String(" - ") + title.toString();
    if (hasNumber && hasSeries)
        return QLatin1Char('#') + number.toString() + QLatin1String(" - ") + series.toString();
    return getTitleIncludingNumber(fileName);
}

namespace {

// "(n/c) A", "(n) A" or A; a part counts when its text is not empty, untrimmed.
QString sequenceInfo(const QVariant &name, const QVariant &sequenceNumber, const QVariant &sequenceCount)
{
    const QString a = name.toString();
    const QString n = sequenceNumber.toString();
    const QString c = sequenceCount.toString();
    if (!n.isEmpty() && !c.isEmpty() && !a.isEmpty())
        return QLatin1Char('(') + n + QLatin1Char('/') + c + QLatin1String(") ") + a;
    if (!n.isEmpty() && !a.isEmpty())
        return QLatin1Char('(') + n + QLatin1String(") ") + a;
    return a;
}

} // namespace

QString ComicInfo::getStoryArcInfoString() const
{
    return sequenceInfo(storyArc, arcNumber, arcCount);
}

QString ComicInfo::getAlternateSeriesString() const
{
    return sequenceInfo(alternateSeries, alternateNumber, alternateCount);
}

QString ComicInfo::getTypeString() const
{
    if (type.isNull())
        return QStringLiteral("Null");
    bool ok = false;
    const Tessary::FileType fileType = Tessary::fileTypeFromVariant(type, &ok);
    if (!ok)
        return QStringLiteral("Unknown");
    switch (fileType) {
    case Tessary::FileType::Comic:
        return QStringLiteral("Comic");
    case Tessary::FileType::Manga:
        return QStringLiteral("Manga");
    case Tessary::FileType::WesternManga:
        return QStringLiteral("Western Manga");
    case Tessary::FileType::WebComic:
        return QStringLiteral("Web Comic");
    case Tessary::FileType::Yonkoma:
        return QStringLiteral("4-Koma");
    }
    return QStringLiteral("Unknown");
}
