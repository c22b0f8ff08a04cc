#pragma once

#include "cbl/cblbook.h"
#include "cbl/cbllibraryrecords.h"
#include "cbl/cblreadinglist.h"
#include "db/placeholder.h"
#include "db/tableid.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// Writing a settled reading list into the library database.

// Writes the list as a new top-level reading list in one transaction of its
// own: one entry per book in list order, linked to its choice, or, with no
// choice, to a new placeholder shared by the identical missing books of this
// import. Every entry keeps its book's text and the list's form. None, with
// nothing written, when the choices do not fit the books or a statement
// fails (logged "Unable to import a CBL reading list:").
std::optional<ReadingListId> importCblReadingList(const QString &name, const CblReadingList &list,
                                                  const QList<std::optional<CblCandidate>> &choices, QSqlDatabase &db);

// The list's name trimmed, else the file's name without its last suffix.
QString cblListName(const CblReadingList &list, const QString &filePath);
// The missing comic a book describes; id 0, no cover key.
Placeholder placeholderForCblBook(const CblBook &book);
// The trimmed issue of the first "cv"/"comicvine" id that is all ASCII digits.
QString comicVineIssueId(const CblBook &book);
// The book's cover date (or year) as a library date, "28/09/2011",
// "/09/2011" or "//2011"; null when it has none.
QVariant cblDateValue(const CblBook &book);
// The text trimmed; null when empty.
QVariant cblMetadataValue(const QString &text);
// Identical missing books of one import share a key; empty when the book has
// neither a Comic Vine id nor a series or number.
QString cblBookKey(const CblBook &book);
// Logs the failing statement's error and rolls the import back.
void logCblImportFailure(const QString &errorText, QSqlDatabase &db);
