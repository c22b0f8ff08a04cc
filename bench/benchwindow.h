#pragma once

// What the library window's benchmarks share: a run that keeps the user's
// settings and library list in a folder of its own, and a generated library
// with one big folder registered as the only one, so that the window opens
// it without a what's-new dialog over it.

#include "benchlibrary.h"

#include "gui/dialogs/whatsnewdialog.h"
#include "library/tessarylibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace Bench {

// Before the application object: the window's settings go below dir.
inline void useRunFolder(const QTemporaryDir &dir)
{
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
}

// After the application object: the library manager's names and folder.
inline void nameLibraryManager()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

// A library at libraryPath with one folder of count generated comics, and a
// folder on disk beside its data folder so that it opens writable; the big
// folder's id, 0 when the library could not be made.
inline quint64 generateWindowLibrary(const QString &libraryPath, int count,
                                     const std::function<GeneratedComic(int)> &comicAt)
{
    QDir().mkpath(libraryDataFolderPath(libraryPath));
    QDir().mkpath(libraryPath + QStringLiteral("/Big"));
    QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(libraryPath));
    const QString name = db.connectionName();
    quint64 folderId = 0;
    if (db.isOpen()) {
        db.transaction();
        folderId = generateBigFolder(db, count, comicAt);
        db.commit();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return folderId;
}

// The library as the only one, named "Bench", with no what's-new to show.
inline void registerBenchLibrary(const QString &libraryPath)
{
    TessaryLibraries libraries;
    libraries.load();
    libraries.addLibrary(QStringLiteral("Bench"), libraryPath);
    libraries.save();
    QSettings common(Tessary::commonSettingsFilePath(), QSettings::IniFormat);
    common.setValue(QStringLiteral("LAST_VERSION_INSTALLED"), QStringLiteral(TESSARY_VERSION));
}

} // namespace Bench
