#pragma once

// Small pieces the benchmarks share: the process's own figures, the
// machine's load, a free loopback port, a wait that keeps the event loop
// turning and the reference programs' paths.

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>

namespace Bench {

// A "field:" of /proc/self/status as a number (kB for the memory figures);
// -1 when it cannot be read.
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The kernel's load averages as it words them; "?" when they cannot be read.
inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

// A message handler that drops debug and info lines: the programs' own log
// would bury the figures.
inline void dropDebugMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

inline quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Waits on the event loop, so idle request threads can be ended meanwhile.
inline void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A reference program (wrk, nginx) on the PATH or in the system folders,
// which an ordinary user's PATH may leave out; empty when not installed.
inline QString findProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty()
            ? QStandardPaths::findExecutable(name, { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin") })
            : found;
}

} // namespace Bench
