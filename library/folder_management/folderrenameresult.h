#pragma once

#include <QString>

// How renaming one folder on disk and in the library ended.
enum class FolderRenameStatus {
    Success = 0,
    InvalidName = 1,
    NameTaken = 2,
    DiskRenameFailed = 3,
    DatabaseFailedReverted = 4,
    DatabaseFailedNotReverted = 5,
};

struct FolderRenameResult
{
    FolderRenameStatus status = FolderRenameStatus::Success;
    // The folder's directory before the rename (disk and database failures).
    QString folderPath;
    // The database's own words (database failures; may be empty).
    QString errorText;
};
