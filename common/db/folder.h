#pragma once

#include "db/filetype.h"

#include <QMetaType>
#include <QString>

// The id of a library's root folder, the folder the library itself is; it is
// its own parent.
inline constexpr quint64 rootFolderId = 1;

// A folder of a library. Member names are the column names of the folder table.
struct Folder
{
    quint64 id = 0; // rootFolderId for the root
    quint64 parentId = 0;
    QString name;
    QString path; // inside the library
    bool finished = false; // every comic below read
    bool completed = true; // the run is complete
    int numChildren = 0;
    QString firstChildHash; // the comic whose cover stands for the folder
    QString customImage;
    Tessary::FileType type = Tessary::FileType::Comic;
    qint64 added = 0; // seconds since the epoch
    qint64 updated = 0;

    bool operator==(const Folder &other) const = default;
};

Q_DECLARE_METATYPE(Folder)
