#pragma once

#include <QString>
#include <QStringList>

// The 59 comic_info columns of a comics information export file, in their
// order (no id: rows are matched by their identity hash).
const QStringList &comicInfoExportColumns();

// True for an identity hash: 40 lower-case hexadecimal digits followed by the
// file size in decimal. Imported rows with any other hash are refused, since
// the hash also names the comic's cover file.
bool isComicIdentityHash(const QString &hash);
