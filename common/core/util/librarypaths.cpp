/*
 * Builds the paths of a library's files as text. The functions that take a library folder find its
 * data folder and call the data folder's functions, so a name changed there reaches both. Hashes
 * and keys go into the path as given, so isSafeCoverName has to be asked beforehand.
 */
#include "librarypaths.h"

#include <QDir>

namespace {

QString joined(const QString &folder, const QString &name)
{
    // QDir::filePath would return an absolute name unchanged and drop the folder; this keeps the
    // folder in front.
    return folder + QLatin1Char('/') + name;
}

} // namespace

QString libraryDataFolderName()
{
    return QStringLiteral(".tessarylibrary");
}

QString libraryDataFolderPath(const QString &libraryFolder)
{
    return QDir(libraryFolder).filePath(libraryDataFolderName());
}

QString libraryDbFilePath(const QString &libraryFolder)
{
    return dataFolderDbFilePath(libraryDataFolderPath(libraryFolder));
}

QString libraryCoversFolderPath(const QString &libraryFolder)
{
    return coversFolderPath(libraryDataFolderPath(libraryFolder));
}

QString comicCoverPath(const QString &libraryFolder, const QString &hash)
{
    return coverPathForComicHash(libraryDataFolderPath(libraryFolder), hash);
}

QString libraryFolderOfDataFolder(const QString &dataFolder)
{
    // Cleaning drops a trailing slash, so "/a/.tessarylibrary/" still matches the tail and gives
    // "/a".
    QString folder = QDir::cleanPath(dataFolder);
    // With the slash in the tail, a folder such as "/a/x.tessarylibrary" is left whole.
    const QString tail = QLatin1Char('/') + libraryDataFolderName();
    if (folder.endsWith(tail))
        folder.chop(tail.size());
    return folder;
}

QString dataFolderDbFilePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("library.tdb"));
}

QString coversFolderPath(const QString &dataFolder)
{
    return joined(dataFolder, QStringLiteral("covers"));
}

QString coverPathForComicHash(const QString &dataFolder, const QString &hash)
{
    return joined(coversFolderPath(dataFolder), hash + QStringLiteral(".jpg"));
}

QString folderCoverPath(const QString &dataFolder, quint64 folderId)
{
    return joined(coversFolderPath(dataFolder), QStringLiteral("folders/%1.jpg").arg(folderId));
}

QString placeholderCoversFolderPath(const QString &dataFolder)
{
    return joined(coversFolderPath(dataFolder), QStringLiteral("placeholders"));
}

QString placeholderCoverPath(const QString &dataFolder, const QString &coverKey)
{
    return joined(placeholderCoversFolderPath(dataFolder), coverKey + QStringLiteral(".jpg"));
}

bool isSafeCoverName(const QString &hashOrKey)
{
    // Two dots are refused anywhere, so "a..b" fails too.
    return !hashOrKey.isEmpty() && !hashOrKey.contains(QLatin1Char('/')) && !hashOrKey.contains(QLatin1Char('\\'))
            && !hashOrKey.contains(QLatin1String(".."));
}
