/*
 * Takes the file size from the text after a hash's first 40 characters; an absent or non-numeric
 * tail gives 0.
 */
#include "db/comicdb.h"

qint64 ComicDB::getFileSize() const
{
    const QString tail = info.hash.mid(40);
    bool ok = false;
    const qint64 size = tail.toLongLong(&ok);
    return ok ? size : 0;
}
