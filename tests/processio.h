#pragma once

// What this process has read so far, for tests and benchmarks that show how
// much of a file a step really touched.

#include <QByteArray>
#include <QFile>

// Bytes this process has asked read() for so far; -1 when unknown.
inline qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}
