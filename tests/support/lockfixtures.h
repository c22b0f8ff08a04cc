#pragma once

#include "lifecycle/librarymaintenancelock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <iostream>
#include <memory>
#include <string>

// Holders of a library's maintenance lock for the tests of what meets it.
namespace LockFixtures {

// A lock file as QLockFile writes it on another machine: this host's QLockFile
// cannot tell whether that owner lives, so it never takes the lock over.
inline const QByteArray otherHostLock = "4242\nTessaryLibraryServer\nother-host.invalid\n";

inline bool writeOtherHostLock(const QString &lockFile)
{
    QFile file(lockFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(otherHostLock) == otherHostLock.size();
}

// Call first in a test's main: "--hold-lock <library>" makes the test binary
// the other process, which holds the library's lock until its standard input
// closes or it is killed. Returns the exit code, or -1 when not asked.
inline int runLockHolderIfAsked(int argc, char **argv)
{
    if (argc != 3 || std::string(argv[1]) != "--hold-lock")
        return -1;
    QCoreApplication app(argc, argv);
    LibraryMaintenanceLock lock(QString::fromLocal8Bit(argv[2]));
    if (!lock.tryLock(false))
        return 1;
    std::cout << "locked" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) { }
    return 0;
}

// A live holder in a second process: this test binary run with "--hold-lock".
class LockHolder
{
public:
    // True once the child holds the lock.
    bool start(const QString &libraryPath)
    {
        m_process = std::make_unique<QProcess>();
        m_process->start(QCoreApplication::applicationFilePath(), { QStringLiteral("--hold-lock"), libraryPath });
        if (!m_process->waitForStarted() || !m_process->waitForReadyRead(30000))
            return false;
        return m_process->readLine().trimmed() == "locked";
    }

    qint64 processId() const { return m_process ? m_process->processId() : 0; }

    // Lets go of the lock and waits for the child to end.
    bool release()
    {
        if (!m_process)
            return true;
        m_process->closeWriteChannel();
        const bool ended = m_process->waitForFinished(30000);
        m_process.reset();
        return ended;
    }

    ~LockHolder()
    {
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace LockFixtures
