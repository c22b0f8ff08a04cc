#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Replacing a cover file beside a database transaction, in two phases: the new
// cover is staged next to the old one (C + ".new.jpg"), swapped in with a
// backup (C + ".old") and then either kept or rolled back. Everything here
// touches the disk.
//
// A caller stages every cover it changes, begins the transaction, writes the
// rows, commits each staged cover, commits the transaction, and then deletes
// the ".old" backups; when anything failed it rolls the transaction back and
// calls rollback() on every replacement.
struct CoverReplacement
{
    QString coverPath;
    // Empty when there was no cover before.
    QString backupPath;
    bool committed = false;

    // Undoes a committed swap and removes the staged file.
    void rollback();
};

// A rename that replaces an existing destination in one step (rename(2));
// QFile::rename refuses an existing destination.
bool renameFile(const QString &from, const QString &to);

QString stagedCoverPath(const QString &coverPath);
// Writes the image at the cover geometry to the staged path; false (and no
// staged file left) when the folder or the file cannot be written.
bool stageCover(const QString &coverPath, const QImage &image);
bool hasStagedCover(const QString &coverPath);
// Moves the staged file onto the cover, keeping a copy of the previous cover
// as the backup; false leaves the cover as it was.
bool commitStagedCover(CoverReplacement &replacement);

// Settles the swaps a crash interrupted in one folder (not its sub-folders):
// a backup without its cover goes back in place, a backup beside its cover and
// every staged file are deleted.
void cleanUpStagedCovers(const QString &folder);

// Writes a placeholder's cover under a new key (a UUID without braces) in the
// placeholder covers folder of the library data folder; the key, or nothing
// when the image is null or the file cannot be written.
std::optional<QString> savePlaceholderCover(const QString &libraryDataFolder, const QImage &image);
