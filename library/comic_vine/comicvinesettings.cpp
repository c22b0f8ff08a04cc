#include "comicvinesettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ComicVineSettings {

QString settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/TessaryLibrary.ini");
}

bool restrictSettingsFileToOwner(const QString &path)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(path)) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        QFile file(path);
        // Created with the final mode, so there is no moment at which the
        // umask's mode applies to a file that is about to hold the key.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            return QFileInfo::exists(path) && QFile::setPermissions(path, ownerOnly);
        file.close();
    }
    return QFile::setPermissions(path, ownerOnly);
}

} // namespace ComicVineSettings
