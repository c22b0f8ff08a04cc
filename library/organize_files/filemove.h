#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace OrganizeFiles {

// One file to move. In a run both paths are absolute and cleaned; read back
// from a run record they are the stored library paths.
struct FileMove
{
    qint64 comicId = 0;
    QString sourcePath;
    QString targetPath;
};

// A file that could not be moved: where it was before the run or the undo
// touched it, and why.
struct FileFailure
{
    QString path;
    QString reason;
};

} // namespace OrganizeFiles

Q_DECLARE_METATYPE(OrganizeFiles::FileMove)
Q_DECLARE_METATYPE(OrganizeFiles::FileFailure)
