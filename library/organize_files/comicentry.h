#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

struct DescriptiveComicMetadata;

namespace OrganizeFiles {

// One comic as the organizer sees it: where its file is and the metadata
// texts its naming patterns read. Built by the coordinator on the GUI thread,
// read by the plan worker on its own; copied by value.
struct ComicEntry
{
    qint64 comicId = 0;
    QString path; // absolute, cleaned, "/"-separated
    QString baseName; // file name without its last suffix
    QString suffix; // ".cbz"; empty when the name has none
    QString folder; // relative to the run's base; filled in by the planner
    bool missing = false; // no file at path when the entry was built
    QString publisher;
    QString imprint;
    QString series;
    QString volume;
    QString number;
    QString count;
    QString title;
    QString year;
    QString month;
    QString storyArc;
    QString arcNumber;
    QString writer;
};

// The metadata texts of the entry from the comic's metadata: the fields as
// text, the month ("03") and year ("1963") from a "day/month/year" date.
void setEntryMetadata(ComicEntry &entry, const DescriptiveComicMetadata &metadata);

// "03" for "1/3/1963"; empty unless the date splits into three parts whose
// second is 1 to 12.
QString monthOfDate(const QString &date);
// "1963" for "1/3/1963", "99" for "1/1/0099"; empty unless the third part is
// an integer above 0.
QString yearOfDate(const QString &date);

// Path, base name, suffix and missing flag of an entry for a file.
void setEntryFile(ComicEntry &entry, const QString &absolutePath);

} // namespace OrganizeFiles

Q_DECLARE_METATYPE(OrganizeFiles::ComicEntry)
