#pragma once

#include <QString>

// How many entries of a folder a person sees as its content: files and
// folders, hidden ones too; never "." or "..", symbolic links (they may point
// anywhere) or special files (devices, sockets, pipes). Counts no further
// than `limit`, so a folder of any size costs about the same; 0 when the
// folder cannot be read.
int countFolderEntries(const QString &folder, int limit);
