#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// One entry of a reading list as its web page shows it.
struct ReadingListPageEntry
{
    QString title;
    QString details; // may be empty
    QByteArray cover; // JPEG bytes; empty for none
    bool missing = false; // the library has no comic for the entry

    bool operator==(const ReadingListPageEntry &) const = default;
};

// "Series #5 (2019) · Mar 2020" from the entry's texts; the date is the
// stored "day/month/year" and reads in the default locale, a year alone
// when day or month are unknown (0/0/2020).
QString pageEntryDetails(const QString &series, const QString &number, const QString &volume, const QString &date);

// The whole page as UTF-8: one self-contained HTML file with its style sheet
// and the covers as data URLs; date is the day of the export in the footer.
QByteArray buildReadingListPage(const QString &listName, const QList<ReadingListPageEntry> &entries, const QDate &date);

// The page's style sheet, inserted unchanged.
extern const char readingListPageStyleSheet[];
