#pragma once

#include "organize_files/comicentry.h"

#include <QList>
#include <QString>

namespace OrganizeFiles {

enum Mode {
    RenameMode = 0, // a file-name pattern; every comic stays in its folder
    OrganizeMode = 1, // a path pattern; comics move into a tree under the base
};

// What the coordinator hands to the organizer dialog.
struct Request
{
    Mode mode = RenameMode;
    QString libraryPath; // cleaned
    QString folderPath; // cleaned; empty for selected comics without a folder, or for the root
    QList<ComicEntry> comics;
};

// Registers the records that travel through the organizer's queued signals.
void registerMetaTypes();

} // namespace OrganizeFiles
