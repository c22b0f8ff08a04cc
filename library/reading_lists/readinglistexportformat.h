#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The forms a reading list is exported in, in the order the save dialog
// offers them; the first one is preselected.
enum class ReadingListExportFormat { Cbl, Json, WebPage };

struct ReadingListExportFormatEntry
{
    ReadingListExportFormat format;
    QString filter; // translated, "CBL reading list (*.cbl)"
    QStringList suffixes; // lower case, the first one appended when missing
};

QList<ReadingListExportFormatEntry> readingListExportFormats();

// The file name offered for a list, without its suffix: the name with each
// character no file system takes everywhere made "_", or "Reading list" for
// a name that is blank. Not trimmed otherwise.
QString defaultExportFileName(const QString &listName);

struct ReadingListExportTarget
{
    ReadingListExportFormat format;
    QString path;

    bool operator==(const ReadingListExportTarget &) const = default;
};

// The form a chosen file is written in: by its suffix, whatever the case;
// else the selected filter's (the first one's for an unknown filter), with
// that form's suffix appended to the path.
ReadingListExportTarget readingListExportTarget(const QString &chosenPath, const QString &selectedFilter);
