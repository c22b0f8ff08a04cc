#pragma once

#include "models/folderitem.h"

#include <QMap>
#include <QString>

class QSqlDatabase;

// A folder tree read from a library database: the root node (folder 1, named
// "root") and every node by folder id, the root included. The map does not
// own the nodes; the root owns the tree.
struct FolderTree
{
    FolderItem *root = nullptr;
    QMap<qulonglong, FolderItem *> itemsById;
};

// Reads the tree of the library's data folder (opens and closes its
// database). No root when the database cannot be opened or has no folder 1;
// the root alone when the folder query fails. Rows that cannot hang from the
// root (a parent that does not exist, parent links in a loop) are left out
// with a warning.
FolderTree loadFolderTreeFromLibrary(const QString &libraryDataPath);
// The same over an open connection.
FolderTree loadFolderTree(const QSqlDatabase &db);
