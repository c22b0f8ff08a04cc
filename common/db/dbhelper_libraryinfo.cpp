/*
 * Gathers a library's path and its folder, comic and read comic counts into a map, and turns that
 * map into HTML. The path key is always present, while the counts are added only once a library
 * with that id was found and its database opened. The HTML side relies on this and shows a blank
 * for a key that is absent.
 */
#include "db/dbhelper_p.h"

#include "util/librarypaths.h"

namespace {

// Gives an invalid QVariant when the statement fails or has no row, so that a failed count can be
// told from a count of 0.
QVariant firstValue(const QString &statement, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (query.exec(statement) && query.next())
        return query.value(0);
    return QVariant();
}

} // namespace

QVariantMap DBHelper::getLibraryInfo(const QUuid &libraryUuid)
{
    QString path;
    for (const LibraryLocation &library : loadLibraryList()) {
        if (library.uuid == libraryUuid) {
            path = library.path;
            break;
        }
    }
    QVariantMap info;
    info.insert(QStringLiteral("path"), path);
    // An empty path names no library; it must not open a database beside the
    // working folder.
    if (path.isEmpty())
        return info;

    DBHelperPrivate::LibraryConnection library(path);
    if (!library.isOpen())
        return info;
    // Folder 1 is the root that every library tree hangs from, so it is left out of the count.
    info.insert(QStringLiteral("folderCount"),
                firstValue(QStringLiteral("SELECT COUNT(*) FROM folder WHERE id <> 1"), library.db()));
    info.insert(QStringLiteral("comicCount"), firstValue(QStringLiteral("SELECT COUNT(*) FROM comic"), library.db()));
    // Counts comic rows, not comic_info rows: two files that share one read comic_info count as
    // two, and a comic_info that no comic uses counts as none.
    info.insert(QStringLiteral("readComicCount"),
                firstValue(QStringLiteral("SELECT count(*) FROM comic c INNER JOIN comic_info ci ON c.comicInfoId = "
                                          "ci.id WHERE ci.read = 1"),
                           library.db()));
    return info;
}

QString DBHelper::getLibraryInfoHtml(const QUuid &libraryUuid)
{
    const QVariantMap info = getLibraryInfo(libraryUuid);
    const auto line = [&](const char *label, const QString &key) {
        const QVariant value = info.value(key);
        // The label carries markup and goes in as it is. The value is escaped, so a folder named
        // a<b shows as written instead of opening a tag.
        return QLatin1String(label) + (value.isValid() ? value.toString() : QString()).toHtmlEscaped()
                + QStringLiteral("<br/><br/>");
    };
    return line("<b>Library path</b>:<br/>", QStringLiteral("path"))
            + line("<b>Number of folders</b>:<br/>", QStringLiteral("folderCount"))
            + line("<b>Number of comics</b>:<br/>", QStringLiteral("comicCount"))
            + line("<b>Number of read comics</b>:<br/>", QStringLiteral("readComicCount"));
}
