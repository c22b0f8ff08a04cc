#pragma once

// A system tray host on the test's own display; stopped with the object.

#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

struct TrayHost
{
    QProcess process;

    bool start()
    {
        process.start(QStringLiteral("trayer"), { QStringLiteral("--edge"), QStringLiteral("top") });
        if (!process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000);
    }
    ~TrayHost()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};
