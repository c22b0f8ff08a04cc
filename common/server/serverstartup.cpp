#include "server/serverstartup.h"

#include "comic/compressedarchive.h"
#include "db/databasemanagement.h"
#include "library/tessarylibraries.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"
#include "log/logger.h"
#include "util/librarypaths.h"
#include "util/systeminfo.h"

#include <QFileInfo>

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

} // namespace

QString libraryState(const QString &path)
{
    const DatabaseAccess access = DatabaseLifecycle::checkDatabaseAccess(path);
    if (!access.exists)
        return QStringLiteral("WARNING! Library does not exist on disk");
    if (access.canRead && access.canWrite && access.canWriteFolder)
        return QStringLiteral("OK");
    return QStringLiteral("WARNING! DB read access: %1, DB write access: %2, can write to disk: %3")
            .arg(yesNo(access.canRead), yesNo(access.canWrite), yesNo(access.canWriteFolder));
}

QList<LibraryStatusLine> librariesStatus()
{
    TessaryLibraries libraries;
    libraries.load();
    QList<LibraryStatusLine> lines;
    const QStringList names = libraries.getNames();
    for (const QString &name : names) {
        const QString path = libraries.getPath(name);
        lines.append({ QStringLiteral("%1 [%2, %3, %4]")
                               .arg(name)
                               .arg(libraries.getId(name))
                               .arg(libraries.getUuid(name).toString(QUuid::WithoutBraces), path),
                       libraryState(path) });
    }
    return lines;
}

namespace {

// The database version is below the current one and can be upgraded.
bool needsUpgrade(const QString &path)
{
    if (!QFileInfo::exists(libraryDataFolderPath(path)) || !QFileInfo::exists(libraryDbFilePath(path)))
        return false;
    const QString version = DatabaseLifecycle::checkValidDB(libraryDbFilePath(path));
    return !version.isEmpty() && DatabaseLifecycle::compareVersions(version, QStringLiteral("10.5.0")) < 0;
}

} // namespace

void printStartupStatus()
{
    if (!Tessary::Logger::instance().admits(Tessary::LogLevel::Info))
        return;
    QLOG_INFO().noquote() << "---------- System & configuration ----------";
    const QStringList system = systemInfoText(CompressedArchive::backendVersion()).split(QLatin1Char('\n'));
    for (const QString &line : system) {
        QLOG_INFO().noquote() << line;
    }
    QLOG_INFO().noquote() << "Libraries: ";
    const QList<LibraryStatusLine> status = librariesStatus();
    for (const LibraryStatusLine &library : status) {
        QLOG_INFO().noquote() << QStringLiteral("    ") + library.description;
        QLOG_INFO().noquote() << QStringLiteral("     > STATUS: ") + library.verdict;
    }
    QLOG_INFO().noquote() << "--------------------------------------------";
}

void recoverInterruptedRestores()
{
    TessaryLibraries libraries;
    libraries.load();
    const QStringList names = libraries.getNames();
    for (const QString &name : names) {
        const QString path = libraries.getPath(name);
        if (!QFileInfo(libraryDataFolderPath(path)).isDir())
            continue;
        // Held for the recovery and the upgrade together, so that nothing
        // else rewrites the database between them.
        LibraryMaintenanceLock lock(path);
        if (!lock.tryLock(false)) {
            qWarning().noquote() << "Library" << path
                                 << "is busy, start-up recovery and upgrade skipped:" << lock.errorString();
            continue;
        }
        QString message;
        if (!DatabaseLifecycle::resumeInterruptedRestore(path, &message, true)) {
            qWarning().noquote() << "Unable to recover interrupted restore for" << path << message;
            continue;
        }
        if (needsUpgrade(path) && !DatabaseLifecycle::updateToCurrentVersion(path))
            qWarning().noquote() << "Unable to upgrade the library database of" << path;
    }
}
