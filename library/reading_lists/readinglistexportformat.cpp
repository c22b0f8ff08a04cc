/*
 * Keeps the export formats in one table and works out from it how a chosen file is written. The
 * save dialog's filters and readingListExportTarget() have to use the same translated texts,
 * because a filter is recognised by comparing its whole text.
 */
#include "reading_lists/readinglistexportformat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

QList<ReadingListExportFormatEntry> readingListExportFormats()
{
    // The order matters: the first entry is also the fallback for an unknown filter.
    return {
        { ReadingListExportFormat::Cbl,
          QCoreApplication::translate("ReadingListManagementCoordinator", "CBL reading list (*.cbl)"),
          { QStringLiteral("cbl") } },
        { ReadingListExportFormat::Json,
          QCoreApplication::translate("ReadingListManagementCoordinator", "JSON reading list (*.json)"),
          { QStringLiteral("json") } },
        { ReadingListExportFormat::WebPage,
          QCoreApplication::translate("ReadingListManagementCoordinator", "Web page (*.html)"),
          { QStringLiteral("html"), QStringLiteral("htm") } },
    };
}

QString defaultExportFileName(const QString &listName)
{
    static const QRegularExpression forbidden(QStringLiteral(R"([<>:"/\\|?*])"));
    QString name = listName;
    // "A/B: C?" becomes "A_B_ C_". A name made up of forbidden characters turns into underscores
    // and so does not count as blank below.
    name.replace(forbidden, QStringLiteral("_"));
    if (name.trimmed().isEmpty())
        return QCoreApplication::translate("ReadingListManagementCoordinator", "Reading list");
    return name;
}

ReadingListExportTarget readingListExportTarget(const QString &chosenPath, const QString &selectedFilter)
{
    const QList<ReadingListExportFormatEntry> formats = readingListExportFormats();
    // The text after the last dot of the file name, not of the folders.
    const QString fileName = QFileInfo(chosenPath).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    for (const ReadingListExportFormatEntry &entry : formats) {
        // "list.HTM" matches the web page by its second suffix, and its path is returned
        // unchanged.
        if (!suffix.isEmpty() && entry.suffixes.contains(suffix))
            return { entry.format, chosenPath };
    }
    // An unknown suffix counts as part of the name: "Vol. 1" has the suffix " 1", so with the JSON
    // filter it becomes "Vol. 1.json". The pointer refers into the local list, which lives until
    // the return.
    const ReadingListExportFormatEntry *chosen = &formats.first();
    for (const ReadingListExportFormatEntry &entry : formats) {
        if (entry.filter == selectedFilter)
            chosen = &entry;
    }
    return { chosen->format, chosenPath + QLatin1Char('.') + chosen->suffixes.first() };
}
