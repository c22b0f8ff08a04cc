#pragma once

#include "db/comicdb.h"
#include "util/libraryid.h"

#include <QString>
#include <QStringList>

// Starting the programs that show a comic: the viewer, beside the library
// manager, or the external reader the user configured. Both are started
// detached; nothing waits for them or notices when they end.

// The list a comic was opened from, as the viewer is told it.
struct ViewerLaunchSource
{
    int kind = 0; // 1 a reading list, 0 anything else
    qulonglong sourceId = 0; // the reading list
    qulonglong entryId = 0; // the entry opened; 0 none
};

// The viewer "Tessary" in viewerFolder, started with the library root, the
// comic and the library (and the reading list and entry, for kind 1), with
// viewerFolder as working directory; false when it could not start.
bool openComicInViewer(const ComicDB &comic, LibraryId libraryId, const QString &libraryRoot,
                       const ViewerLaunchSource &source, const QString &viewerFolder);

// The words of a command: double quotes group a word only where the word
// starts with one; there is no escape character.
QStringList splitCommandLine(const QString &commandLine);

// The command with every "{comic_file_path}" in its arguments replaced by the
// path (which is appended when no argument holds it). The path goes in after
// the split, so one with spaces stays one argument. False when the command
// has no word or the program could not start.
bool runThirdPartyReader(const QString &command, const QString &comicFilePath);
