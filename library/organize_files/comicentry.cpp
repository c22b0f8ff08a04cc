/*
 * Fills a ComicEntry in two independent steps, one from the file's path and one from the comic's
 * metadata. Neither sets comicId or folder, which are left as they were.
 */
#include "organize_files/comicentry.h"

#include "db/descriptivecomicmetadata.h"

#include <QDir>
#include <QFileInfo>

namespace OrganizeFiles {

namespace {

QString text(const QVariant &value)
{
    // Converting a null variant of a number type directly could give "0", which would look like a
    // real value.
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QString monthOfDate(const QString &date)
{
    const QStringList parts = date.split(QLatin1Char('/'));
    // Partial dates such as "1963" or "3/1963" give no month.
    if (parts.size() != 3)
        return {};
    bool ok = false;
    const int month = parts.at(1).trimmed().toInt(&ok);
    if (!ok || month < 1 || month > 12)
        return {};
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

QString yearOfDate(const QString &date)
{
    const QStringList parts = date.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool ok = false;
    const int year = parts.at(2).trimmed().toInt(&ok);
    if (!ok || year <= 0)
        return {};
    // Going through the number drops leading zeros and spaces.
    return QString::number(year);
}

void setEntryMetadata(ComicEntry &entry, const DescriptiveComicMetadata &metadata)
{
    entry.publisher = text(metadata.publisher);
    entry.imprint = text(metadata.imprint);
    entry.series = text(metadata.series);
    entry.volume = text(metadata.volume);
    entry.number = text(metadata.number);
    entry.count = text(metadata.count);
    entry.title = text(metadata.title);
    const QString date = text(metadata.date);
    entry.year = yearOfDate(date);
    entry.month = monthOfDate(date);
    entry.storyArc = text(metadata.storyArc);
    entry.arcNumber = text(metadata.arcNumber);
    entry.writer = text(metadata.writer);
}

void setEntryFile(ComicEntry &entry, const QString &absolutePath)
{
    entry.path = QDir::cleanPath(absolutePath);
    // For "/c/Saga 1.5.cbz" the base name is "Saga 1.5" and the suffix ".cbz".
    const QFileInfo info(entry.path);
    entry.baseName = info.completeBaseName();
    const QString suffix = info.suffix();
    entry.suffix = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    entry.missing = !info.exists();
}

} // namespace OrganizeFiles
