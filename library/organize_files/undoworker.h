#pragma once

#include "organize_files/filemove.h"

#include <QObject>

#include <functional>

namespace OrganizeFiles {

// Runs one undo on the thread it is moved to; the undo itself is the
// function it is given. The results are read after finished().
class UndoWorker : public QObject
{
    Q_OBJECT

public:
    using Progress = std::function<void(int done, int total, const QString &currentFile)>;
    // (failures out, error out, progress, updating) -> everything went back.
    using Undo = std::function<bool(QList<FileFailure> *, QString *, const Progress &, const std::function<void()> &)>;

    explicit UndoWorker(Undo undo);

    bool succeeded() const { return m_succeeded; }
    const QList<FileFailure> &failures() const { return m_failures; }
    QString error() const { return m_error; }

public slots:
    void process();

signals:
    void progress(int done, int total, const QString &currentFile);
    void updatingLibrary();
    void finished();

private:
    Undo m_undo;
    bool m_succeeded = false;
    QList<FileFailure> m_failures;
    QString m_error;
};

} // namespace OrganizeFiles
