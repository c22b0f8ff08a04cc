#pragma once

// A program that records how it was started: each launch writes its working
// folder and then its arguments, one per line, to a file of its own
// ("launch-<pid>.txt" beside the program), complete once it appears.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>

namespace SpyProgram {

struct Launch
{
    QString workingFolder;
    QStringList arguments;
};

inline bool write(const QString &path)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    script.write("#!/bin/sh\n"
                 "dir=$(dirname \"$0\")\n"
                 "tmp=\"$dir/.launch-$$\"\n"
                 "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$tmp\"\n"
                 "mv \"$tmp\" \"$dir/launch-$$.txt\"\n");
    script.close();
    return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

inline QStringList launchFiles(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("launch-*.txt") }, QDir::Files);
}

// Waits for the launches to reach that number; every launch so far.
inline QList<Launch> waitForLaunches(const QString &folder, int count)
{
    QList<Launch> launches;
    if (!QTest::qWaitFor([&] { return launchFiles(folder).size() >= count; }, 30000))
        return launches;
    for (const QString &name : launchFiles(folder)) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        Launch launch;
        if (!lines.isEmpty())
            launch.workingFolder = lines.takeFirst();
        launch.arguments = lines;
        launches.append(launch);
        QFile::remove(file.fileName());
    }
    return launches;
}

} // namespace SpyProgram
