#pragma once

// Runs the TessaryLibraryServer program under test (TESSARY_SERVER_BINARY)
// to its end and keeps what it printed.

#include <QByteArray>
#include <QDebug>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace ServerRun {

struct Run
{
    int exitCode = -1; // -1 when it crashed or did not end in time
    QString out;
    QStringList lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// What it writes to standard error goes to the test's log.
inline Run runServer(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(TESSARY_SERVER_BINARY), arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    const QByteArray err = process.readAllStandardError();
    if (!err.isEmpty())
        qDebug().noquote() << "stderr:" << QString::fromUtf8(err).left(2000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             QString::fromUtf8(process.readAllStandardOutput()) };
}

} // namespace ServerRun
