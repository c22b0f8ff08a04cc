#pragma once

#include "logger.h"

#include <QFile>

namespace Tessary {

// Standard error, one line each, in the terminal's encoding.
class ConsoleLogDestination : public LogDestination
{
public:
    void write(const QString &line) override;
    void flush() override;
};

// A file that rotates by size: once the next line would take it past
// maxSizeBytes, "name" becomes "name.1", "name.1" becomes "name.2" and so on up
// to oldFilesKept, and writing starts over in an empty "name".
class RotatingFileLogDestination : public LogDestination
{
public:
    RotatingFileLogDestination(const QString &filePath, qint64 maxSizeBytes = 1048576, int oldFilesKept = 2);
    void write(const QString &line) override;
    void flush() override;

private:
    void openFile();
    void rotate();

    QString m_filePath;
    qint64 m_maxSize;
    int m_oldFilesKept;
    QFile m_file;
};

// The console destination first, then the file destination in the
// application's local data folder, as every program sets them up.
void attachStandardLogDestinations(const QString &logFilePath);

} // namespace Tessary
