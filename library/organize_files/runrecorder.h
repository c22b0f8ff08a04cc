#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace OrganizeFiles {

// Writes the record of one run, one compact JSON object per line, each line
// flushed as it is written, so that a run cut short still leaves an exact
// account of what it did. The first write that fails sets a flag that stays
// set; the caller looks at it after each step. Touches the disk; one thread.
class RunRecorder
{
    Q_DECLARE_TR_FUNCTIONS(OrganizeFiles)

public:
    explicit RunRecorder(const QString &libraryPath);

    // Creates the organize folder and a record file named by the time, and
    // writes the header. False when the record cannot be started.
    bool begin(const QString &baseFolder);
    // Opens an existing record to append to it (the database's folder rows).
    bool reopen(const QString &recordFile);

    void recordCreatedDir(const QString &absoluteFolder);
    // Written before a file is touched, so that a run killed between the
    // rename and its "move" line still names the file; the reader of undo
    // records skips it, the "move" line that follows a success is what counts.
    void recordMoving(qint64 comicId, const QString &absoluteSource, const QString &absoluteTarget);
    void recordMove(qint64 comicId, const QString &absoluteSource, const QString &absoluteTarget);
    void recordRemovedDir(const QString &absoluteFolder);
    void recordRemovedFolder(const QVariantMap &row);
    void recordCreatedFolder(qint64 folderId);
    // Writes the footer ("complete" unless a line failed) and closes.
    void finish();

    bool writeLine(const QJsonObject &object);

    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }
    QString recordPath() const { return m_recordPath; }

private:
    QString libraryPath(const QString &absolute) const;

    QString m_libraryPath;
    QString m_recordPath;
    QFile m_file;
    bool m_failed = false;
    QString m_error;
};

} // namespace OrganizeFiles
