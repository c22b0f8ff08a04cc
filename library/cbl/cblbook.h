#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// An outside comic database's ids of one book, as a reading list names them:
// the database ("cv", "comicvine", "gcd", "metron", ... as written), its id of
// the series and of the issue.
struct CblDatabaseId
{
    QString name;
    QString series;
    QString issue;

    bool operator==(const CblDatabaseId &) const = default;
};

// One book of a reading list. Every value is the text of the file (trimmed,
// entities decoded), never parsed: years and numbers stay texts.
struct CblBook
{
    QString series;
    QString number;
    QString volume;
    QString year;
    QString coverDate; // JSON lists only, "2011-09-28"
    QString format; // XML lists only
    QString issueType; // JSON lists only
    QString bookId; // XML lists only, the Book's "Id"
    QString fileName; // XML lists only
    QList<CblDatabaseId> databaseIds; // in file order, duplicates kept
    // The book exactly as its file wrote it (a Book element, or an issue
    // object as compact JSON); empty for a book not read from a file.
    QString source;

    bool operator==(const CblBook &) const = default;
};

Q_DECLARE_METATYPE(CblBook)
