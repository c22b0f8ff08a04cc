/*
 * Writes finished log lines to standard error and to a file rotated by size. Each write() encodes
 * the line and adds the newline; the file destination first checks whether the result still fits,
 * and if not, shifts the old files and opens a new one.
 */
#include "logdestinations.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace Tessary {

void ConsoleLogDestination::write(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

void ConsoleLogDestination::flush()
{
    std::fflush(stderr);
}

RotatingFileLogDestination::RotatingFileLogDestination(const QString &filePath, qint64 maxSizeBytes, int oldFilesKept)
    : m_filePath(filePath)
    , m_maxSize(maxSizeBytes)
    , m_oldFilesKept(oldFilesKept)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    openFile();
}

void RotatingFileLogDestination::openFile()
{
    m_file.setFileName(m_filePath);
    // Reported straight to stderr, since this code serves the logger itself.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        std::fprintf(stderr, "Unable to open log file %s\n", qPrintable(m_filePath));
}

void RotatingFileLogDestination::rotate()
{
    m_file.close();
    const auto numbered = [this](int n) { return m_filePath + QLatin1Char('.') + QString::number(n); };
    // Oldest first, because QFile::rename() refuses an existing target: with two kept, name.2
    // goes, then name.1 becomes name.2.
    QFile::remove(numbered(m_oldFilesKept));
    for (int n = m_oldFilesKept - 1; n >= 1; --n)
        QFile::rename(numbered(n), numbered(n + 1));
    if (m_oldFilesKept > 0)
        QFile::rename(m_filePath, numbered(1));
    else
        QFile::remove(m_filePath);
    openFile();
}

void RotatingFileLogDestination::write(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    // The newline counts: at a limit of 100, a 90-byte file rotates for a 10-character ASCII line.
    // An empty file takes even an overlong line, and a limit of 0 turns rotation off.
    if (m_maxSize > 0 && m_file.size() > 0 && m_file.size() + bytes.size() > m_maxSize)
        rotate();
    if (m_file.isOpen())
        m_file.write(bytes);
}

void RotatingFileLogDestination::flush()
{
    if (m_file.isOpen())
        m_file.flush();
}

void attachStandardLogDestinations(const QString &logFilePath)
{
    Logger &logger = Logger::instance();
    logger.addDestination(std::make_unique<ConsoleLogDestination>());
    logger.addDestination(std::make_unique<RotatingFileLogDestination>(logFilePath));
}

} // namespace Tessary
