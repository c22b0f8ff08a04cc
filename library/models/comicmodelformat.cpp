/*
 * Turns stored comic values into display text and picks file icons; the functions share no state
 * and hand back a fallback for input they cannot use.
 */
#include "models/comicmodelformat.h"

#include "comic/filecomic.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringList>

#include <array>

QString dashIfEmpty(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString formatFileSize(quint64 bytes)
{
    static const std::array<QString, 5> units { QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"),
                                                QStringLiteral("GB"), QStringLiteral("TB") };
    double size = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Stops at the last unit, which keeps units.at in range. The unit is chosen before rounding,
    // so 1048575 bytes show as "1024.00 KB".
    while (unit < units.size() - 1 && size >= 1024) {
        size /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(size, 0, 'f', 2).arg(units.at(unit));
}

quint64 fileSizeOfHash(const QString &hash)
{
    // A hash of 40 characters or fewer leaves an empty view here, which converts to 0.
    return QStringView(hash).mid(40).toULongLong();
}

QVariant formatPublicationDate(const QVariant &storedDate)
{
    const QString text = storedDate.toString();
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3 || parts.at(0).isEmpty() || parts.at(1).isEmpty() || parts.at(2).isEmpty())
        return storedDate;
    // The stored text has the day first while QDate takes the year first: "5/3/2001" becomes
    // QDate(2001, 3, 5). A part that is not a number converts to 0, which makes the date invalid
    // and returns the stored value.
    const QDate date(parts.at(2).toInt(), parts.at(1).toInt(), parts.at(0).toInt());
    if (!date.isValid())
        return storedDate;
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString comicFileIconPath(const QString &fileName)
{
    // Checked first because the table below has no entry for EPUB files.
    if (isEpubFile(fileName))
        return QStringLiteral(":/images/comicZip.png");
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    static const QHash<QString, QString> icons {
        { QStringLiteral("cbr"), QStringLiteral(":/images/comicRar.png") },
        { QStringLiteral("cbz"), QStringLiteral(":/images/comicZip.png") },
        { QStringLiteral("pdf"), QStringLiteral(":/images/pdf.png") },
        { QStringLiteral("tar"), QStringLiteral(":/images/tar.png") },
        { QStringLiteral("zip"), QStringLiteral(":/images/zip.png") },
        { QStringLiteral("rar"), QStringLiteral(":/images/rar.png") },
        { QStringLiteral("7z"), QStringLiteral(":/images/7z.png") },
        { QStringLiteral("cb7"), QStringLiteral(":/images/comic7z.png") },
        { QStringLiteral("cbt"), QStringLiteral(":/images/comicTar.png") },
    };
    return icons.value(suffix);
}
