#pragma once

#include "cbl/cblimportentry.h"
#include "db/comicdb.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class CblMatcher;

// One folder of a library as the find-comic page lists it.
struct CblFolderRow
{
    quint64 id = 0;
    quint64 parentId = 0;
    QString name;
    QString path; // relative to the library root, beginning with "/"

    bool operator==(const CblFolderRow &) const = default;
};

// The library's folders but its root, in natural order of name; none when the
// statement fails (logged "Unable to load the folders:"). Runs on the
// caller's connection and thread.
std::optional<QList<CblFolderRow>> loadCblFolders(QSqlDatabase &db);
// The folder of the entry's chosen comic, else of its first possible comic,
// else of the first comic of the closest series, as the folder table writes
// paths; empty for the root folder or when there is none.
QString suggestedFolderPath(const CblImportEntry &entry, const CblMatcher &matcher);
// "volume 2011, 2012" of a book's volume and year; empty without either.
QString volumeDescription(const CblBook &book);
CblLibraryComic cblLibraryComicFromComic(const ComicDB &comic);
