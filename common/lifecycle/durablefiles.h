#pragma once

#include <QString>

// Renames that must survive a crash or a power cut: the restore's stages and
// the installation of a backup. rename(2) replaces the destination in one
// step; syncing the folder afterwards makes the new directory entry durable.
//
// Only the folder is synced here, not the renamed file: closing any extra
// descriptor of a database file drops the POSIX locks that SQLite connections
// of this process hold on it. Files this program writes itself are synced
// with syncFileToDisk before they are renamed.
namespace DurableFiles {

// Replaces 'to' with 'from' (same file system); false with the system's error
// text when the rename failed.
bool renameReplacing(const QString &from, const QString &to, QString *errorText = nullptr);
// fsync of a file that no SQLite connection of this process has open.
bool syncFileToDisk(const QString &path);
// fsync of the folder that holds the given file.
bool syncParentFolder(const QString &filePath);
// Whether two paths name the same file, through symbolic links too; a file
// that does not exist yet is the same only by its absolute path.
bool sameFile(const QString &first, const QString &second);

} // namespace DurableFiles
