#pragma once

#include "gui/themes/themeresources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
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

// The plain palette of a light or a dark system colour scheme, by which the
// theme manager tells which one the system is in.
inline QPalette schemePalette(bool dark)
{
    const QColor back = dark ? QColor(32, 32, 32) : QColor(240, 240, 240);
    const QColor fore = dark ? QColor(230, 230, 230) : QColor(20, 20, 20);
    QPalette palette;
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::WindowText, fore);
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Text, fore);
    return palette;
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
