#pragma once

#include "cbl/cblfolderrow.h"
#include "cbl/cbllibraryrecords.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The library rows a reading list is matched against, read on the caller's
// connection (and thread), in the order the database returns them. Rows with
// neither a series nor a Comic Vine id are left out. None when the statement
// fails (logged "Unable to load ... for CBL matching:").
std::optional<QList<CblLibraryComic>> loadCblLibraryComics(QSqlDatabase &db);
std::optional<QList<CblLibraryPlaceholder>> loadCblLibraryPlaceholders(QSqlDatabase &db);
// The names of the reading lists without a parent; none when the statement
// fails (logged "Unable to load the reading list names:").
std::optional<QStringList> readTopLevelListNames(QSqlDatabase &db);

// What a reading list is matched against, in database order.
struct CblLibrary
{
    QList<CblLibraryComic> comics;
    QList<CblLibraryPlaceholder> placeholders; // empty for ComicsWithFiles
    QStringList listNames; // of the top-level lists; empty for ComicsWithFiles
    QList<CblFolderRow> folders;
};

enum class CblLibraryScope {
    // A list being imported: every comic, the placeholders and the list names.
    Import,
    // A list or a comic matched again: only comics that have a file.
    ComicsWithFiles,
};

// Opens a connection of its own to the library at libraryPath, reads what
// the scope asks for and the folders, and closes it. None when the database
// cannot be opened or one of its reads fails (each logged by its reader).
// Touches the database; any thread.
std::optional<CblLibrary> loadCblLibrary(const QString &libraryPath, CblLibraryScope scope);
