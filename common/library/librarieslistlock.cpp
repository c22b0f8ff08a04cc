#include "library/librarieslistlock.h"

#include "library/tessarylibraries.h"

#include <QDir>
#include <QFileInfo>

LibrariesListLock::LibrariesListLock()
    : m_lockFile(lockFilePath())
{
    // A holder that is still alive after this long is not coming back.
    m_lockFile.setStaleLockTime(60000);
}

bool LibrariesListLock::lock(int timeoutMs)
{
    QDir().mkpath(QFileInfo(lockFilePath()).absolutePath());
    return m_lockFile.tryLock(timeoutMs);
}

QString LibrariesListLock::lockFilePath()
{
    // Not "<settings file>.lock": QSettings takes that one itself while it
    // writes, and this lock is held across the write.
    return TessaryLibraries::settingsFilePath() + QStringLiteral(".libraries.lock");
}
