/*
 * Picks a path's next-to-last piece: "a/b/" gives "b", its last piece being empty.
 */
#include "db/parentfoldername.h"

#include <QStringList>

QString parentFolderNameOfPath(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    return parts.size() > 1 ? parts.at(parts.size() - 2) : QString();
}
