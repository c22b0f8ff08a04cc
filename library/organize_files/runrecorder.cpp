/*
 * Writes the record of a run as JSON lines that readRunRecord() can read back. begin() starts a
 * new file, or reopen() continues an old one; the record methods then append through writeLine(),
 * and finish() closes with a footer. Because the record methods return nothing, a failed line
 * shows only in the shared failure flag, which also decides what the footer says.
 */
#include "organize_files/runrecorder.h"

#include "organize_files/runrecord.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>

namespace OrganizeFiles {

RunRecorder::RunRecorder(const QString &libraryPath)
    : m_libraryPath(QDir::cleanPath(libraryPath))
{
}

// With the library at "/lib", "/lib/A/b.cbz" becomes "/A/b.cbz"; the library folder itself becomes
// "/.", which the reader cleans back to the root.
QString RunRecorder::libraryPath(const QString &absolute) const
{
    return QLatin1Char('/') + QDir(m_libraryPath).relativeFilePath(absolute);
}

bool RunRecorder::begin(const QString &baseFolder)
{
    const QString folder = organizeFolderPath(m_libraryPath);
    // mkpath() also succeeds when the folder already exists, so only a real failure ends the run
    // here.
    if (!QDir().mkpath(folder)) {
        m_failed = true;
        m_error = tr("%1 could not be created").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    m_recordPath = folder + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch())
            + QStringLiteral(".jsonl");
    m_file.setFileName(m_recordPath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        m_failed = true;
        m_error = m_file.errorString();
        // Cleared so that recordPath() does not name a file that was never opened.
        m_recordPath.clear();
        return false;
    }
    QJsonObject header;
    header.insert(QStringLiteral("type"), QStringLiteral("header"));
    header.insert(QStringLiteral("version"), 1);
    header.insert(QStringLiteral("startedAt"), QDateTime::currentSecsSinceEpoch());
    header.insert(QStringLiteral("base"), libraryPath(baseFolder));
    return writeLine(header);
}

bool RunRecorder::reopen(const QString &recordFile)
{
    m_recordPath = recordFile;
    m_file.setFileName(recordFile);
    // Append keeps the existing lines and no second header is written. A later finish() adds
    // another footer, and the reader goes by the last one.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

bool RunRecorder::writeLine(const QJsonObject &object)
{
    if (!m_file.isOpen()) {
        m_failed = true;
        return false;
    }
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line.append('\n');
    // A short write counts as a failure just as an error does. The flush hands each line to the
    // system before the caller goes on to its next step.
    if (m_file.write(line) != line.size() || !m_file.flush()) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

void RunRecorder::recordCreatedDir(const QString &absoluteFolder)
{
    writeLine({ { QStringLiteral("type"), QStringLiteral("createdDir") },
                { QStringLiteral("path"), libraryPath(absoluteFolder) } });
}

void RunRecorder::recordMoving(qint64 comicId, const QString &absoluteSource, const QString &absoluteTarget)
{
    writeLine({ { QStringLiteral("type"), QStringLiteral("moving") },
                { QStringLiteral("comicId"), comicId },
                { QStringLiteral("from"), libraryPath(absoluteSource) },
                { QStringLiteral("to"), libraryPath(absoluteTarget) } });
}

void RunRecorder::recordMove(qint64 comicId, const QString &absoluteSource, const QString &absoluteTarget)
{
    writeLine({ { QStringLiteral("type"), QStringLiteral("move") },
                { QStringLiteral("comicId"), comicId },
                { QStringLiteral("from"), libraryPath(absoluteSource) },
                { QStringLiteral("to"), libraryPath(absoluteTarget) } });
}

void RunRecorder::recordRemovedDir(const QString &absoluteFolder)
{
    writeLine({ { QStringLiteral("type"), QStringLiteral("removedDir") },
                { QStringLiteral("path"), libraryPath(absoluteFolder) } });
}

void RunRecorder::recordRemovedFolder(const QVariantMap &row)
{
    writeLine({ { QStringLiteral("type"), QStringLiteral("removedFolder") },
                { QStringLiteral("row"), QJsonObject::fromVariantMap(row) } });
}

void RunRecorder::recordCreatedFolder(qint64 folderId)
{
    writeLine({ { QStringLiteral("type"), QStringLiteral("createdFolder") }, { QStringLiteral("id"), folderId } });
}

void RunRecorder::finish()
{
    // Taken before the footer is written, since the line has to state its own verdict; if the
    // footer itself fails, only failed() tells.
    const bool complete = !m_failed;
    writeLine({ { QStringLiteral("type"), QStringLiteral("footer") },
                { QStringLiteral("finishedAt"), QDateTime::currentSecsSinceEpoch() },
                { QStringLiteral("complete"), complete } });
    m_file.close();
}

} // namespace OrganizeFiles
