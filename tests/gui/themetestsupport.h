#pragma once

#include "gui/themes/themeresources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace ThemeTestSupport {

// Theme tests write recoloured files into the local data folder, and some
// check what a folder holds: each test program gets a data folder of its own,
// removed when the program ends, so that nothing one of them leaves there
// reaches another that runs with the same data folder.
inline void useOwnDataFolder()
{
    static QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
}

// The names the library manager runs under, so the local data folder is
// $XDG_DATA_HOME/Tessary/TessaryLibrary as in the program (XDG_DATA_HOME being
// the test program's own folder).
inline void useLibraryApplicationNames()
{
    useOwnDataFolder();
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    initThemeResources();
}

inline QString localDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

inline QJsonObject builtinThemeJson(const QString &name)
{
    initThemeResources();
    QFile file(QStringLiteral(":/themes/builtin_") + name + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace ThemeTestSupport
