/*
 * Compares and clears comic metadata and composes the texts that describe a comic. The title
 * functions build on each other: getInfoTitle() handles the combinations of number, title and
 * series, then falls back to getTitleIncludingNumber(), which takes its base text from
 * getTitleOrFileName(). Presence is decided there by hasText(), so blank text counts as missing,
 * while the story arc and alternate series texts go through sequenceInfo(), which does not trim.
 */
#include "db/comicinfo.h"

bool hasText(const QVariant &value)
{
    // A numeric 0 counts as present, since its text is "0".
    return !value.isNull() && !value.toString().trimmed().isEmpty();
}

bool ComicInfo::operator==(const ComicInfo &other) const
{
    // sameDescriptiveValues() covers the inherited fields; the state members are listed by hand,
    // so a new one must be added here or differences in it go unnoticed.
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
    // Relies on the declaration order of MetadataField: whatever stands from Number through Review
    // is emptied, so moving or inserting an enumerator changes what gets cleared.
    for (int row = static_cast<int>(MetadataField::Number); row <= static_cast<int>(MetadataField::Review); ++row)
        field(static_cast<MetadataField>(row)) = QVariant();
}

QString ComicInfo::getTitleOrFileName(const DescriptiveComicMetadata &m, const QString &fileName)
{
    // The first text present wins, in the order title, series, volume, file name. It is returned
    // untrimmed; trimming serves only the test.
    if (hasText(m.title))
        return m.title.toString();
    if (hasText(m.series))
        return m.series.toString();
    if (hasText(m.volume))
        return m.volume.toString();
    if (!fileName.trimmed().isEmpty())
        return fileName;
    return QString();
}

QString ComicInfo::getTitleIncludingNumber(const DescriptiveComicMetadata &m, const QString &fileName)
{
    const QString titleText = getTitleOrFileName(m, fileName);
    if (!hasText(m.number))
        return titleText;
    const QString numberText = m.number.toString();
    // Without a title the series is the base text, so series "Saga" and number 3 give "Saga #3".
    if (!hasText(m.title) && hasText(m.series))
        return titleText + QLatin1String(" #") + numberText;
    // Title "Dawn" and number 3 give "#3 - Dawn"; a volume standing in for the title has the same
    // form.
    if (hasText(m.title) || hasText(m.volume))
        return QLatin1Char('#') + numberText + QLatin1String(" - ") + titleText;
    // Only a file name is left as base text here, and it is shown without the number.
    if (!titleText.isEmpty())
        return titleText;
    return QLatin1Char('#') + numberText;
}

QString ComicInfo::getInfoTitle(const DescriptiveComicMetadata &m, const QString &fileName)
{
    const bool hasNumber = hasText(m.number);
    const bool hasTitle = hasText(m.title);
    const bool hasSeries = hasText(m.series);
    // Number 3, title "Dawn" and series "Saga" give "#3 - Dawn (Saga)".
    if (hasNumber && hasTitle && hasSeries)
        return QLatin1Char('#') + m.number.toString() + QLatin1String(" - ") + m.title.toString() + QLatin1String(" (")
                + m.series.toString() + QLatin1Char(')');
    if (hasTitle && hasSeries)
        return m.title.toString() + QLatin1String(" (") + m.series.toString() + QLatin1Char(')');
    if (hasNumber && hasTitle)
        return QLatin1Char('#') + m.number.toString() + QLatin1String(" - ") + m.title.toString();
    // Here the number leads, "#3 - Saga", unlike the "Saga #3" of getTitleIncludingNumber(), which
    // this branch keeps from being reached for such a comic.
    if (hasNumber && hasSeries)
        return QLatin1Char('#') + m.number.toString() + QLatin1String(" - ") + m.series.toString();
    // At most one of number, title and series is present by now; volume and file name come into
    // play through this call.
    return getTitleIncludingNumber(m, fileName);
}

namespace {

// "(n/c) A", "(n) A" or A; a part counts when its text is not empty, untrimmed.
QString sequenceInfo(const QVariant &name, const QVariant &sequenceNumber, const QVariant &sequenceCount)
{
    // Name "Fall", number 2 and count 5 give "(2/5) Fall". A count without a number is dropped,
    // and without a name the result is empty whatever the numbers are.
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

QString ComicInfo::getStoryArcInfoString(const DescriptiveComicMetadata &m)
{
    return sequenceInfo(m.storyArc, m.arcNumber, m.arcCount);
}

QString ComicInfo::getAlternateSeriesString(const DescriptiveComicMetadata &m)
{
    return sequenceInfo(m.alternateSeries, m.alternateNumber, m.alternateCount);
}

QString ComicInfo::getTypeString() const
{
    // A null type gives the word "Null", kept distinct from a value that does not convert, which
    // gives "Unknown".
    if (type.isNull())
        return QStringLiteral("Null");
    bool ok = false;
    const Tessary::FileType fileType = Tessary::fileTypeFromVariant(type, &ok);
    if (!ok)
        return QStringLiteral("Unknown");
    // With no default case, compilers can warn about an enumerator that is not handled; the return
    // after the switch catches values outside the listed ones.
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
