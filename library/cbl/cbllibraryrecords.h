#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <variant>

// Compact copies of the library's rows that a reading list is matched
// against. The six metadata texts come first and in the same order in both,
// so one tie-break serves both; a NULL column is an empty text.

// A comic_info row (a comic, or a deleted comic that lists still name).
struct CblLibraryComic
{
    quint64 id = 0; // comic_info row id
    QString series;
    QString number;
    QString volume;
    QString date; // day/month/year, "1/5/2017"
    QString format;
    QString comicVineId;
    bool hasFile = false; // some comic row uses it
    QString path; // of the comic row with the lowest id; empty without a file
    QString hash;

    bool operator==(const CblLibraryComic &) const = default;
};

// A placeholder row: a comic the library knows of but does not have.
struct CblLibraryPlaceholder
{
    quint64 id = 0; // placeholder row id
    QString series;
    QString number;
    QString volume;
    QString date;
    QString format;
    QString comicVineId;
    QString coverKey;

    bool operator==(const CblLibraryPlaceholder &) const = default;
};

// What a book can stand for. Its meta-type carries the name Qt derives from
// the type, "std::variant<CblLibraryComic,CblLibraryPlaceholder>".
using CblCandidate = std::variant<CblLibraryComic, CblLibraryPlaceholder>;

// Texts and numbers only: a list of them grows by moving its bytes.
Q_DECLARE_TYPEINFO(CblLibraryComic, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(CblLibraryPlaceholder, Q_RELOCATABLE_TYPE);

Q_DECLARE_METATYPE(CblLibraryComic)
Q_DECLARE_METATYPE(CblLibraryPlaceholder)
