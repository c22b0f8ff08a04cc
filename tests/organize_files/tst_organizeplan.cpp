/*
 * Checks how new paths are planned for a list of comics, against real files in temporary folders.
 * Text descriptions become ComicEntry values and files, Planner turns them into one PlannedMove
 * per comic, and each result is flattened to a string so a whole scenario fits in one table row.
 * Two further tests drive PlanWorker, first by direct calls and then through a queued call on
 * another thread, reading the results from its built signal. Paths are joined onto a cleaned root
 * throughout, because overrides are looked up by the full source path.
 */
#include "organize_files/planworker.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace OrganizeFiles;

namespace {

// Creates the parent folders first, so rows can name files in folders that don't exist yet. True
// means the single byte was really written.
bool touch(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// "path;field=value;...;!missing": a comic of the library at root, its file
// written unless it is marked missing.
ComicEntry comicOf(const QString &root, const QString &description, qint64 id)
{
    const QStringList parts = description.split(QLatin1Char(';'));
    ComicEntry entry;
    entry.comicId = id;
    const QString path = root + QLatin1Char('/') + parts.first();
    const bool missing = parts.contains(QStringLiteral("!missing"));
    if (!missing)
        touch(path);
    setEntryFile(entry, path);
    // "!missing" passes through here too, but matches no field name and so changes nothing.
    for (const QString &part : parts.mid(1)) {
        const QString name = part.section(QLatin1Char('='), 0, 0);
        // Taking everything after the first '=' keeps any further '=' as part of the value.
        const QString value = part.section(QLatin1Char('='), 1);
        if (name == "series")
            entry.series = value;
        else if (name == "number")
            entry.number = value;
        else if (name == "publisher")
            entry.publisher = value;
        else if (name == "title")
            entry.title = value;
    }
    return entry;
}

} // namespace

// QTest runs each private slot as a test, except plan_data(), which it calls to supply the rows
// for plan().
class TestOrganizePlan : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void workerKeepsGenerationAndListsOnce();
    void workerOnItsThread();
};

void TestOrganizePlan::plan_data()
{
    // Mode 0 keeps a comic in its own folder and uses just the last part of the pattern as the
    // file name; mode 1 builds folders from the whole pattern. In the expected strings, status 0
    // is a plain move, 1 already in place, 2 numbered because the name is taken, 3 missing
    // metadata, 4 file not on disk and 5 removed.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("comics");
    QTest::addColumn<QStringList>("onDisk");
    // "path;removed" or "path;=typed target"
    QTest::addColumn<QStringList>("overrides");
    // "status|target|edited|message", one per comic
    QTest::addColumn<QStringList>("expected");

    // The message quotes the name that was wanted, without its folder and before a number was
    // added.
    const QString wanted = "Renamed, %1 is already in use";
    QTest::newRow("three alike") << 1 << "{series}/{series} #{number:000}"
                                 << QStringList { "a.cbz;series=X;number=1", "b.cbz;series=X;number=1",
                                                  "c.cbz;series=X;number=1" }
                                 << QStringList() << QStringList()
                                 << QStringList { "0|X/X #001.cbz|0|",
                                                  "2|X/X #001 (1).cbz|0|" + wanted.arg("X #001.cbz"),
                                                  "2|X/X #001 (2).cbz|0|" + wanted.arg("X #001.cbz") };
    // Names clash regardless of case, extension included: x.cbz can't be used beside X.CBZ.
    QTest::newRow("other case on disk") << 0 << "{series}" << QStringList { "sub/a.cbz;series=x" }
                                        << QStringList { "sub/X.CBZ" } << QStringList()
                                        << QStringList { "2|sub/x (1).cbz|0|" + wanted.arg("x.cbz") };
    // Both files leave their names, so each name is free for the other and neither is numbered.
    QTest::newRow("swap") << 0 << "{series}" << QStringList { "a.cbz;series=b", "b.cbz;series=a" } << QStringList()
                          << QStringList() << QStringList { "0|b.cbz|0|", "0|a.cbz|0|" };
    // The order of the list doesn't decide here: y.cbz stays where it is, so the comic before it
    // has to give way.
    QTest::newRow("a later comic that stays keeps its name")
            << 0 << "{series}" << QStringList { "x.cbz;series=y", "y.cbz;series=y" } << QStringList() << QStringList()
            << QStringList { "2|y (1).cbz|0|" + wanted.arg("y.cbz"), "1|y.cbz|0|" };
    QTest::newRow("already there and a change of case")
            << 0 << "{series}" << QStringList { "Batman.cbz;series=Batman", "robin.cbz;series=Robin" } << QStringList()
            << QStringList() << QStringList { "1|Batman.cbz|0|", "0|Robin.cbz|0|" };
    // The folder's spelling on disk wins over the metadata, so marvel becomes Marvel.
    QTest::newRow("existing folder case")
            << 1 << "{publisher}/{series}" << QStringList { "a.cbz;publisher=marvel;series=Thor" }
            << QStringList { "Marvel/other.cbz" } << QStringList() << QStringList { "0|Marvel/Thor.cbz|0|" };
    // The same holds at each level: MARVEL/Thor resolves to Marvel/thor, which makes the target
    // equal to the source, hence status 1.
    QTest::newRow("deeper existing folders")
            << 1 << "{publisher}/{series}/{series}"
            << QStringList { "Marvel/thor/Thor.cbz;publisher=MARVEL;series=Thor" } << QStringList() << QStringList()
            << QStringList { "1|Marvel/thor/Thor.cbz|0|" };
    // A field is reported once per use in the pattern, so series appears twice. The number is
    // present, so the part in angle brackets is kept.
    QTest::newRow("missing metadata")
            << 1 << "{series}/{series}< #{number:000}>" << QStringList { "a.cbz;number=1" } << QStringList()
            << QStringList()
            << QStringList { "3|Unknown Series/Unknown Series #001.cbz|0|Missing metadata: series, series" };
    QTest::newRow("rename keeps the folder, a typed path is used as it is")
            << 0 << "{publisher}/{series}" << QStringList { "sub/a.cbz;series=S", "sub/b.cbz;series=T" }
            << QStringList() << QStringList { "sub/b.cbz;=other/typed.cbz" }
            << QStringList { "3|sub/S.cbz|0|Missing metadata: publisher", "0|other/typed.cbz|1|" };
    // The target stays at the source path although a path was typed, yet the edited flag is still
    // set.
    QTest::newRow("file missing with an override")
            << 0 << "{series}" << QStringList { "gone.cbz;series=S;!missing" } << QStringList()
            << QStringList { "gone.cbz;=new.cbz" } << QStringList { "4|gone.cbz|1|" };
    // The first comic finds S.cbz on disk and becomes S (1). The removed one shows its plain name
    // even though that is taken.
    QTest::newRow("removed is never numbered")
            << 0 << "{series}" << QStringList { "a.cbz;series=S", "b.cbz;series=S" } << QStringList { "S.cbz" }
            << QStringList { "b.cbz;removed" } << QStringList { "2|S (1).cbz|0|" + wanted.arg("S.cbz"), "5|S.cbz|0|" };
    // Unlike in the swap, b.cbz is not going to move, so its name is still occupied and the first
    // comic gets b (1).
    QTest::newRow("a removed comic keeps its place")
            << 0 << "{series}" << QStringList { "a.cbz;series=b", "b.cbz;series=c" } << QStringList()
            << QStringList { "b.cbz;removed" } << QStringList { "2|b (1).cbz|0|" + wanted.arg("b.cbz"), "5|c.cbz|0|" };
    // The leading dot is dropped from the new name, and .hidden.cbz on disk doesn't count as a
    // clash with hidden.cbz.
    QTest::newRow("hidden files take no name")
            << 0 << "{series}" << QStringList { "a.cbz;series=.hidden" } << QStringList { ".hidden.cbz" }
            << QStringList() << QStringList { "0|hidden.cbz|0|" };
    QTest::newRow("empty list") << 1 << "{series}" << QStringList() << QStringList() << QStringList() << QStringList();
}

void TestOrganizePlan::plan()
{
    QFETCH(int, mode);
    QFETCH(QString, pattern);
    QFETCH(QStringList, comics);
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, overrides);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QDir::cleanPath(dir.path());
    for (const QString &file : onDisk)
        QVERIFY(touch(root + "/" + file));
    QList<ComicEntry> entries;
    // Ids start at 1 and follow list order, which lets the loop below check that the plan keeps
    // that order.
    for (const QString &comic : comics)
        entries.append(comicOf(root, comic, entries.size() + 1));
    Overrides changes;
    for (const QString &change : overrides) {
        const QString source = root + "/" + change.section(';', 0, 0);
        // For "sub/b.cbz;=other/typed.cbz" this is "=other/typed.cbz"; the '=' is cut off below.
        const QString what = change.section(';', 1);
        if (what == "removed")
            changes[source].removed = true;
        else
            changes[source].path = what.mid(1);
    }

    Planner planner(entries, root, Mode(mode));
    const QList<PlannedMove> plan = planner.build(pattern, changes);
    QStringList rows;
    for (int i = 0; i < plan.size(); ++i) {
        const PlannedMove &move = plan.at(i);
        QCOMPARE(move.comicId, qint64(i + 1));
        QCOMPARE(move.sourcePath, entries.at(i).path);
        rows.append(QStringLiteral("%1|%2|%3|%4")
                            .arg(move.status)
                            .arg(move.targetPath)
                            .arg(int(move.edited))
                            .arg(move.message));
    }
    // Comparing whole lists also catches a plan with too few or too many entries.
    QCOMPARE(rows, expected);
}

void TestOrganizePlan::workerKeepsGenerationAndListsOnce()
{
    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path());
    const QList<ComicEntry> entries { comicOf(root, "sub/a.cbz;series=x", 1) };
    PlanWorker worker(entries, root, OrganizeMode);
    // The worker lives on this thread, so build() runs as an ordinary call and its signal is
    // recorded before it returns.
    QSignalSpy built(&worker, &PlanWorker::built);

    worker.build("{series}", root, {}, 41);
    QCOMPARE(built.size(), 1);
    // The number passed to build() comes back unchanged as the second signal argument, which lets
    // a receiver match a plan to its request.
    QCOMPARE(built.at(0).at(1).toULongLong(), 41ULL);
    auto plan = built.at(0).at(0).value<QList<PlannedMove>>();
    QCOMPARE(plan.value(0).targetPath, QStringLiteral("x.cbz"));
    QCOMPARE(plan.value(0).status, int(PlannedMove::Move));
    const int listed = worker.planner().listedFolders();

    // A file that appears later is not seen by this worker: the folder was
    // listed once for its whole life.
    QVERIFY(touch(root + "/x.cbz"));
    worker.build("{series}", root, {}, 42);
    QCOMPARE(built.at(1).at(1).toULongLong(), 42ULL);
    plan = built.at(1).at(0).value<QList<PlannedMove>>();
    QCOMPARE(plan.value(0).status, int(PlannedMove::Move));
    QCOMPARE(worker.planner().listedFolders(), listed);

    // Another base plans against that base; a fresh worker sees the file.
    worker.build("{series}", root + "/sub", {}, 7);
    // Targets are relative to the base given, so the text is x.cbz again although it now means
    // sub/x.cbz.
    QCOMPARE(built.at(2).at(1).toULongLong(), 7ULL);
    QCOMPARE(built.at(2).at(0).value<QList<PlannedMove>>().value(0).targetPath, QStringLiteral("x.cbz"));
    PlanWorker fresh(entries, root, OrganizeMode);
    QSignalSpy freshBuilt(&fresh, &PlanWorker::built);
    fresh.build("{series}", root, {}, 1);
    QCOMPARE(freshBuilt.at(0).at(0).value<QList<PlannedMove>>().value(0).status, int(PlannedMove::NameInUse));
}

void TestOrganizePlan::workerOnItsThread()
{
    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path());
    QList<ComicEntry> entries { comicOf(root, "a.cbz;series=S", 1), comicOf(root, "b.cbz;series=T", 2) };
    QThread thread;
    // No parent is set, since an object with a parent can't be moved to another thread.
    auto *worker = new PlanWorker(entries, root, RenameMode);
    worker->moveToThread(&thread);
    // Deletes the worker in its own thread as that thread finishes, so the test must not use it
    // after quit().
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
    // The spy has to exist before the call is queued, or the signal could be missed.
    QSignalSpy built(worker, &PlanWorker::built);
    Overrides overrides;
    overrides[root + "/b.cbz"].removed = true;
    // A queued call by name copies its arguments, so their types must be known to Qt's meta-type
    // system under the names given here.
    QMetaObject::invokeMethod(worker, "build", Qt::QueuedConnection, Q_ARG(QString, "{series}"), Q_ARG(QString, root),
                              Q_ARG(OrganizeFiles::Overrides, overrides), Q_ARG(qulonglong, 9ULL));
    QVERIFY(built.wait(20000));
    const auto plan = built.at(0).at(0).value<QList<PlannedMove>>();
    QCOMPARE(plan.size(), 2);
    QCOMPARE(plan.at(0).targetPath, QStringLiteral("S.cbz"));
    QCOMPARE(plan.at(1).status, int(PlannedMove::Removed));
    QCOMPARE(built.at(0).at(1).toULongLong(), 9ULL);
    // wait() blocks until the thread has ended, because a QThread must not be destroyed while
    // still running.
    thread.quit();
    thread.wait();
}

// Supplies a main() with a QCoreApplication, enough for event loops and threads without a display.
QTEST_GUILESS_MAIN(TestOrganizePlan)
#include "tst_organizeplan.moc"
