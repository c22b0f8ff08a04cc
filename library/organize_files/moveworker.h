#pragma once

#include "organize_files/filemove.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace OrganizeFiles {

// Carries out one run on the thread it is moved to: writes the run record
// as it goes, moves the files in an order that lets them change places,
// removes the folders the run emptied (organize mode) and then calls
// updateLibrary with what moved. The results are read after finished(),
// once process() has returned.
class MoveWorker : public QObject
{
    Q_OBJECT

public:
    // (moved files, removed folders, run record path, error out) -> stored.
    using UpdateLibrary = std::function<bool(const QList<FileMove> &, const QStringList &, const QString &, QString *)>;

    MoveWorker(const QString &libraryPath, const QString &base, const QList<FileMove> &moves, bool organize,
               UpdateLibrary updateLibrary);

    // In the order they arrived, parked files last.
    const QList<FileMove> &moved() const { return m_moved; }
    const QList<FileFailure> &failures() const { return m_failures; }
    const QStringList &removedDirs() const { return m_removedDirs; }
    QString recordPath() const { return m_recordPath; }
    // The record could not be started: nothing moved.
    QString recordError() const { return m_recordError; }
    // The record failed during the run: it stopped there.
    QString recordStoppedError() const { return m_recordStoppedError; }
    bool libraryUpdated() const { return m_libraryUpdated; }
    QString libraryError() const { return m_libraryError; }
    int moveCount() const { return int(m_moves.size()); }

    // Called once a file has reached its destination and before its "move"
    // line is written: the worst moment for the program to die. When it
    // returns true, process() leaves at once, writing nothing more and
    // emitting nothing, as a killed run would.
    void setInterruption(std::function<bool(const FileMove &)> interrupt) { m_interrupt = std::move(interrupt); }

public slots:
    void process();

signals:
    void progress(int done, int total, const QString &currentFile);
    void updatingLibrary();
    void finished();

private:
    QString m_libraryPath;
    QString m_base;
    QList<FileMove> m_moves;
    bool m_organize;
    UpdateLibrary m_updateLibrary;
    std::function<bool(const FileMove &)> m_interrupt;

    QList<FileMove> m_moved;
    QList<FileFailure> m_failures;
    QStringList m_removedDirs;
    QString m_recordPath;
    QString m_recordError;
    QString m_recordStoppedError;
    bool m_libraryUpdated = true;
    QString m_libraryError;
};

} // namespace OrganizeFiles
