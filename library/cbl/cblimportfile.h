#pragma once

#include "cbl/cblfolderrow.h"
#include "cbl/cblimportentry.h"
#include "cbl/cbllistentry.h"
#include "cbl/cblmatcher.h"
#include "cbl/cblreaderror.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What one load of the import dialog produces on its worker thread: the file
// read and every book matched with the library, or why not.
struct CblImportFile
{
    QString path;
    std::optional<CblReadError> error; // reading failed; nothing below is filled
    bool libraryUnreadable = false; // the database or one of its reads failed
    CblReadingList readingList;
    QList<CblImportEntry> entries; // one per book, in the file's order
    QStringList listNames; // of the top-level reading lists, in database order
    std::shared_ptr<const CblMatcher> matcher; // shared with the GUI thread's look-ups
    QList<CblFolderRow> folders;
};

// The worker's job: reads the file, opens its own connection to the library,
// loads comics, placeholders, list names and folders, and matches every book.
// Touches the disk and the database; any thread.
CblImportFile loadCblImportFile(const QString &filePath, const QString &libraryPath);
// The job of matching an existing list again: the entries' books against the
// library's comics that have a file; an entry whose comic has a file keeps it
// as its match. Touches the database; any thread.
CblImportFile loadListImportFile(const QList<CblListEntry> &entries, const QString &libraryPath);
