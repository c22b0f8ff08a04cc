#pragma once

#include "db/folder.h"

#include <QUrl>
#include <QVariantMap>

// What the grid's information panel shows of a folder: "kind" "folder",
// name, path, cover, item count ("Unknown" when not known), the type's name,
// the finished and completed marks, and when it was added and updated.
QVariantMap folderInfoMap(const Folder &folder, const QUrl &cover);
