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

    QList<FileMove> moved; // in the order they arrived, parked files last
    QList<FileFailure> failures;
    QStringList removedDirs;
    QString recordPath;
    QString recordError; // the record could not be started: nothing moved
    QString recordStoppedError; // the record failed during the run: it stopped
    bool libraryUpdated = true;
    QString libraryError;

    int moveCount() const { return int(m_moves.size()); }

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
};

} // namespace OrganizeFiles
