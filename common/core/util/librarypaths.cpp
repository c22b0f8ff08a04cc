#include "librarypaths.h"

#include <QDir>

QString libraryDataFolderPath(const QString &libraryPath)
{
    return QDir(libraryPath).filePath(QStringLiteral(".tessarylibrary"));
}

QString libraryDbFilePath(const QString &libraryPath)
{
    return QDir(libraryDataFolderPath(libraryPath)).filePath(QStringLiteral("library.tdb"));
}

QString libraryCoversFolderPath(const QString &libraryPath)
{
    return QDir(libraryDataFolderPath(libraryPath)).filePath(QStringLiteral("covers"));
}

QString comicCoverPath(const QString &libraryPath, const QString &hash)
{
    return libraryCoversFolderPath(libraryPath) + QLatin1Char('/') + hash + QStringLiteral(".jpg");
}

QString coverPathForComicHash(const QString &libraryDataFolder, const QString &hash)
{
    return libraryDataFolder + QStringLiteral("/covers/") + hash + QStringLiteral(".jpg");
}

QString placeholderCoverPath(const QString &libraryDataFolder, const QString &coverKey)
{
    return libraryDataFolder + QStringLiteral("/covers/placeholders/") + coverKey + QStringLiteral(".jpg");
}

bool isSafeCoverName(const QString &hashOrKey)
{
    return !hashOrKey.isEmpty() && !hashOrKey.contains(QLatin1Char('/')) && !hashOrKey.contains(QLatin1Char('\\'))
        && !hashOrKey.contains(QLatin1String(".."));
}
