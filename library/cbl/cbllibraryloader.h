#pragma once

#include "cbl/cbllibraryrecords.h"

#include <QList>
#include <QSqlDatabase>

#include <optional>

// The library rows a reading list is matched against, read on the caller's
// connection (and thread), in the order the database returns them. Rows with
// neither a series nor a Comic Vine id are left out. None when the statement
// fails (logged "Unable to load ... for CBL matching:").
std::optional<QList<CblLibraryComic>> loadCblLibraryComics(QSqlDatabase &db);
std::optional<QList<CblLibraryPlaceholder>> loadCblLibraryPlaceholders(QSqlDatabase &db);
