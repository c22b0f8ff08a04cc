#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

namespace TestSupport {

// The real-world samples shared beside the project. TESSARY_SHARED_DATA points
// elsewhere; tests that need them QSKIP when this returns an empty string.
inline QString sharedDataDir()
{
    QString dir = qEnvironmentVariable("TESSARY_SHARED_DATA");
    if (dir.isEmpty())
        dir = QStringLiteral(TESSARY_SHARED_DATA_DIR);
    return QDir(dir).exists() ? QDir(dir).absolutePath() : QString();
}

// Small fixtures committed under tests/.
inline QString testDataDir()
{
    return QStringLiteral(TESSARY_TEST_DATA_DIR);
}

// The local socket lives in the user's runtime folder: a test that serves or
// reaches one gets a folder of its own, below its temporary folder, with the
// owner-only rights the session gives the real one. False when it cannot be
// made.
inline bool useOwnRuntimeFolder()
{
    const QString runtime = QDir::tempPath() + QStringLiteral("/runtime");
    if (!QDir().mkpath(runtime))
        return false;
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    return true;
}

// The headless browser the page tests drive; empty when none is installed.
inline QString chromiumProgram()
{
    for (const QString &name : { QStringLiteral("chromium"), QStringLiteral("chromium-browser") }) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

} // namespace TestSupport
