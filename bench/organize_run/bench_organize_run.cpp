// Two figures of the organizer's run, each beside its reference:
// - 2,000 renames on one file system, run record included, beside a shell
//   "mv" loop over the same files; target: at most the loop's time.
// - the database update of a 2,000-move organize in a 100,000-comic library,
//   beside one DBHelper::updateChildrenInfo over that library; target: at
//   most 3 x that call.
//
//   bench_organize_run [renames] [comics]     (default 2000 100000)

#include "benchlibrary.h"
#include "benchtiming.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "organize_files/moveworker.h"
#include "organize_files/organizefilescoordinator.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace OrganizeFiles;

namespace {

// Measures two things in turn: renames of real files against a shell loop, and the database side
// of an organize against a full recount. Both go forth and back over the same data, so later
// rounds need no new files or library. The renames work on two sets of small files, one for each
// contender. The database part touches rows only: a library is generated once, and its comics are
// moved between folders by paths that have no files behind them.
void writeFiles(const QString &folder, int count, const QString &prefix)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/%2%3.cbz").arg(folder, prefix).arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write("comic");
    }
}

// Builds the list and the worker before the clock starts, then calls process() directly on this
// thread, so only the run itself is timed. A forward run renames a0.cbz to b0.cbz and a backward
// run undoes it, so the directions must alternate.
double renameRun(const QString &root, int count, bool forth)
{
    QList<FileMove> moves;
    for (int i = 0; i < count; ++i) {
        const QString a = QStringLiteral("%1/files/a%2.cbz").arg(root).arg(i);
        const QString b = QStringLiteral("%1/files/b%2.cbz").arg(root).arg(i);
        moves.append({ i + 1, forth ? a : b, forth ? b : a });
    }
    MoveWorker worker(root, root, moves, false, {});
    return Bench::timedMs([&] { worker.process(); });
}

// Uses the prefixes c and d as renameRun uses a and b. The time includes starting the shell.
double shellLoop(const QString &folder, bool forth)
{
    const QString from = forth ? QStringLiteral("c") : QStringLiteral("d");
    const QString to = forth ? QStringLiteral("d") : QStringLiteral("c");
    // ${f#c} strips the leading prefix, so going forth c12.cbz becomes 12.cbz and is moved to
    // d12.cbz.
    const QString script
            = QStringLiteral("cd '%1' && for f in %2*.cbz; do mv \"$f\" \"%3${f#%2}\"; done").arg(folder, from, to);
    return Bench::timedMs([&] {
        QProcess shell;
        shell.start(QStringLiteral("sh"), { QStringLiteral("-c"), script });
        // -1 turns off the default 30 second limit, which could end the wait before a long loop is
        // done.
        shell.waitForFinished(-1);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int renames = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int comics = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    QTextStream &out = Bench::out();
    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path());

    // 1. Renames on one file system, forth and back in turns.
    writeFiles(root + "/files", renames, QStringLiteral("a"));
    writeFiles(root + "/shell", renames, QStringLiteral("c"));
    QList<double> ours;
    QList<double> shell;
    for (int run = 0; run < 5; ++run) {
        // Rounds 0, 2 and 4 go forth, 1 and 3 back; both contenders get the same direction.
        const bool forth = run % 2 == 0;
        shell.append(shellLoop(root + "/shell", forth));
        ours.append(renameRun(root, renames, forth));
    }
    const double oursMs = Bench::median(ours);
    const double shellMs = Bench::median(shell);
    out << "organize run: " << renames << " renames on one file system" << Qt::endl;
    out << QStringLiteral("  shell mv loop                 %1 ms").arg(shellMs, 0, 'f', 1) << Qt::endl;
    out << QStringLiteral("  run with its record           %1 ms (%2 x the loop; target <= 1)")
                    .arg(oursMs, 0, 'f', 1)
                    .arg(oursMs / shellMs, 0, 'f', 2)
        << Qt::endl;

    // 2. The database update of an organize of 2,000 comics in a large library.
    const QString library = root + "/library";
    QDir().mkpath(libraryDataFolderPath(library));
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(library));
        const QString name = db.connectionName();
        // One transaction around the whole generation keeps the inserts from being committed one
        // by one.
        db.transaction();
        Bench::generateBigFolder(db, comics, [](int n) {
            Bench::GeneratedComic comic;
            comic.fileName = QStringLiteral("comic %1.cbz").arg(n);
            return comic;
        });
        db.commit();
        db.close();
        // The connection can be removed only when no handle refers to it, so the name is taken
        // beforehand and the handle is replaced by an empty one.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // Comic rows 1 .. 2000 of "/Big" go to 100 new series folders and back.
    auto organize = [&](bool forth) {
        QList<FileMove> moves;
        // Move 234 pairs comic id 235 with "Big/comic 234.cbz" and "Sorted/Series 34/comic
        // 234.cbz". With 2,000 renames each series folder gets 20 comics; renames must not exceed
        // the comics generated.
        for (int i = 0; i < renames; ++i) {
            const QString big = QStringLiteral("%1/Big/comic %2.cbz").arg(library).arg(i);
            const QString sorted = QStringLiteral("%1/Sorted/Series %2/comic %3.cbz").arg(library).arg(i % 100).arg(i);
            moves.append({ i + 1, forth ? big : sorted, forth ? sorted : big });
        }
        QString error;
        const double ms = Bench::timedMs([&] {
            if (!OrganizeFilesCoordinator::applyMovesToDatabase(moves, {}, library, QString(), {}, {}, &error))
                out << "update failed: " << error << Qt::endl;
        });
        // Runs after ms is taken, so removing the folders is not part of the returned time. It
        // puts the library back as it was, and the next forward run has to create the series
        // folders again.
        if (!forth) {
            // The emptied series folders go as the run's removed folders would.
            QStringList removed;
            for (int s = 0; s < 100; ++s)
                removed.append(QStringLiteral("%1/Sorted/Series %2").arg(library).arg(s));
            // The parent comes after the folders inside it.
            removed.append(library + "/Sorted");
            OrganizeFilesCoordinator::applyMovesToDatabase({}, removed, library, QString(), {}, {}, &error);
        }
        return ms;
    };
    // Opens a connection of its own each time and times only the recount, not the opening or
    // closing.
    auto recount = [&] {
        QSqlDatabase db = DataBaseManagement::loadDatabase(libraryDataFolderPath(library));
        const QString name = db.connectionName();
        const double ms = Bench::timedMs([&] { DBHelper::updateChildrenInfo(db); });
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return ms;
    };
    QList<double> updates;
    QList<double> recounts;
    for (int run = 0; run < 5; ++run) {
        // The recount comes first in each round, when the comics are all back in "/Big".
        recounts.append(recount());
        updates.append(organize(true));
        // Its time is dropped: only forward organizes count towards the median.
        organize(false);
    }
    const double updateMs = Bench::median(updates);
    const double recountMs = Bench::median(recounts);
    out << "organize database update: " << renames << " moves in a " << comics << "-comic library" << Qt::endl;
    out << QStringLiteral("  updateChildrenInfo            %1 ms").arg(recountMs, 0, 'f', 1) << Qt::endl;
    // A 90 ms update beside a 40 ms recount would print 2.25.
    out << QStringLiteral("  applyMovesToDatabase          %1 ms (%2 x the recount; target <= 3)")
                    .arg(updateMs, 0, 'f', 1)
                    .arg(updateMs / recountMs, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
