/*
 * Exercises moving comic files, recording a run as JSON lines, reading that record back and
 * undoing a run. The file helpers set up small files whose content identifies them, and the tests
 * then compare what is on disk with what the worker reports and what the record says. Workers are
 * driven by calling process() directly on the test thread, so their results and signals can be
 * checked as soon as it returns. Two tests mount a 64k tmpfs to get a second file system or a full
 * disk, and skip themselves where mounting is refused.
 */
#include "organize_files/filemoves.h"
#include "organize_files/moveworker.h"
#include "organize_files/runrecord.h"
#include "organize_files/runrecorder.h"
#include "organize_files/undoworker.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using namespace OrganizeFiles;

namespace {

// Creates the parent folders first, so tests can name deep paths without preparing them. An
// existing file is truncated, and a short write counts as failure, so callers wrap this in
// QVERIFY.
bool write(const QString &path, const QByteArray &content = "x")
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QStringList lines(const QString &path)
{
    QStringList result;
    for (const QByteArray &line : read(path).split('\n')) {
        // Splitting a file that ends in a newline yields an empty last piece; skipping it keeps
        // the count equal to the number of written lines.
        if (!line.isEmpty())
            result.append(QString::fromUtf8(line));
    }
    return result;
}

// The "type" of each record line, in file order. A line that does not parse gives an empty string
// instead of being dropped, so a torn line still shows up in the exact list comparisons.
QStringList types(const QString &path)
{
    QStringList result;
    for (const QString &line : lines(path))
        result.append(QJsonDocument::fromJson(line.toUtf8()).object().value("type").toString());
    return result;
}

// The files below the folder, "/"-separated and sorted, the data folder left out.
QStringList tree(const QString &root)
{
    QStringList files;
    // Hidden files and folders are included, so a leftover temporary file or folder makes an exact
    // comparison of the tree fail.
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root).relativeFilePath(it.next());
        if (!path.startsWith(".tessarylibrary"))
            files.append(path + (it.fileInfo().isDir() ? "/" : ""));
    }
    // QDirIterator promises no order, so sorting is what makes the list comparable with a fixed
    // one.
    files.sort();
    return files;
}

// A tmpfs mounted at the folder, unmounted when it goes; empty reason when
// it could be mounted.
struct TmpfsMount
{
    QString path;
    QString reason;
    TmpfsMount(const QString &at, const char *options)
        : path(at)
    {
        QDir().mkpath(at);
        if (::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options) != 0)
            reason = QStringLiteral("mounting a tmpfs was refused: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    }
    // Unmounts only what was really mounted. MNT_DETACH takes the mount out of the tree even while
    // something in it is still open, so the temporary directory around it can be deleted later.
    ~TmpfsMount()
    {
        if (reason.isEmpty())
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot whose name ends in _data first, to
// supply the rows for the test of the same name. A new test has to be declared among these slots
// to run; the members under plain private are not picked up.
class TestOrganizeRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void recordRoundTrip();
    void recordReading_data();
    void recordReading();
    void recordPruning();
    void recordThatCannotStart();
    void moveFileCases_data();
    void moveFileCases();
    void moveAcrossFileSystems();
    void orderOfMoves_data();
    void orderOfMoves();
    void workerSwap();
    void workerFolders();
    void workerEmptiedFolders_data();
    void workerEmptiedFolders();
    void workerWithoutMoves();
    void workerRecordStops();
    void workerInterrupted_data();
    void workerInterrupted();
    void undoWorker();

private:
    QString lib() const { return m_root; }
    // Owns the directory on disk: replacing or destroying the object deletes the directory with
    // everything in it. m_root is just a path inside it and is valid for as long as this object
    // lives.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

// Qt Test calls this before every test function and again before every data row, so no row sees
// files left by another. The library is a subfolder that must be made here, and its path is
// cleaned because the tests compare paths as strings.
void TestOrganizeRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QDir::cleanPath(m_dir->filePath("lib"));
    QVERIFY(QDir().mkpath(m_root));
}

void TestOrganizeRun::recordRoundTrip()
{
    RunRecorder recorder(m_root);
    QVERIFY(recorder.begin(m_root + "/sub"));
    QVERIFY(recorder.recordPath().startsWith(organizeFolderPath(m_root) + "/"));
    QVERIFY(recorder.recordPath().endsWith(".jsonl"));
    recorder.recordCreatedDir(m_root + "/sub/New");
    recorder.recordMove(7, m_root + "/sub/a.cbz", m_root + "/sub/New/a.cbz");
    recorder.recordRemovedDir(m_root + "/sub/Old");
    recorder.finish();
    QVERIFY(!recorder.failed());

    // Five lines are the header, one line per record call in the order of the calls, and the
    // footer that finish() adds.
    const QStringList written = lines(recorder.recordPath());
    QCOMPARE(written.size(), 5);
    // QJsonObject keeps its keys sorted, which is why whole lines can be compared as text. The
    // header holds a start time that differs per run, so only the parts before and after it are
    // checked.
    QVERIFY(written.at(0).startsWith("{\"base\":\"/sub\",\"startedAt\":"));
    QVERIFY(written.at(0).endsWith(",\"type\":\"header\",\"version\":1}"));
    QCOMPARE(written.at(1), QStringLiteral("{\"path\":\"/sub/New\",\"type\":\"createdDir\"}"));
    QCOMPARE(written.at(2),
             QStringLiteral("{\"comicId\":7,\"from\":\"/sub/a.cbz\",\"to\":\"/sub/New/a.cbz\",\"type\":\"move\"}"));
    QCOMPARE(written.at(3), QStringLiteral("{\"path\":\"/sub/Old\",\"type\":\"removedDir\"}"));
    QVERIFY(written.at(4).startsWith("{\"complete\":true,\"finishedAt\":"));

    // A second recorder adds lines to a finished record, after its footer. The reader must still
    // take in those late lines and still report the run as complete, as checked below.
    RunRecorder appender(m_root);
    QVERIFY(appender.reopen(recorder.recordPath()));
    appender.recordRemovedFolder({ { "id", 12 }, { "name", "Old" }, { "path", "/sub/Old" } });
    appender.recordCreatedFolder(13);
    appender.finish();

    RunRecord record;
    QVERIFY(readRunRecord(m_root, recorder.recordPath(), &record));
    // The base is written relative to the library ("/sub") and read back as an absolute path,
    // while the paths of moves and folders stay relative after reading.
    QCOMPARE(record.basePath, m_root + "/sub");
    QVERIFY(record.startedAt > 0);
    QVERIFY(record.complete);
    QCOMPARE(record.moves.size(), 1);
    QCOMPARE(record.moves.at(0).comicId, 7);
    QCOMPARE(record.moves.at(0).sourcePath, QStringLiteral("/sub/a.cbz"));
    QCOMPARE(record.moves.at(0).targetPath, QStringLiteral("/sub/New/a.cbz"));
    QCOMPARE(record.createdDirs, QStringList { "/sub/New" });
    QCOMPARE(record.removedDirs, QStringList { "/sub/Old" });
    QCOMPARE(record.removedFolders.size(), 1);
    QCOMPARE(record.removedFolders.at(0).value("path").toString(), QStringLiteral("/sub/Old"));
    QCOMPARE(record.createdFolders, QList<qint64> { 13 });
}

void TestOrganizeRun::recordReading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QStringList>("removedDirs");
    // The test body checks values shared by the rows: start time 100, base "/", and for rows with
    // a move, comic 3 going to "/b.cbz". A new row has to keep to them or the body must change.
    const QByteArray header = "{\"base\":\"/\",\"startedAt\":100,\"type\":\"header\",\"version\":1}\n";
    const QByteArray move = "{\"comicId\":3,\"from\":\"/a.cbz\",\"to\":\"/b.cbz\",\"type\":\"move\"}\n";
    QTest::newRow("nothing moved") << header + "{\"complete\":true,\"finishedAt\":101,\"type\":\"footer\"}\n"
                                   << 0 << true << QStringList();
    QTest::newRow("removed folders after the moves")
            << header + move + "{\"path\":\"/old\",\"type\":\"removedDir\"}\n{\"complete\":true,\"type\":\"footer\"}\n"
            << 1 << true << QStringList { "/old" };
    QTest::newRow("floating-point comic id")
            << header + "{\"comicId\":3.0,\"from\":\"/a.cbz\",\"to\":\"/b.cbz\",\"type\":\"move\"}\n"
            << 1 << false << QStringList();
    // The piece {"type": is cut off by its newline, like a line whose writing was interrupted.
    // Reading has to step over it and still find the valid move that follows.
    QTest::newRow("unknown types, empty lines and garbage")
            << header + "\n{\"type\":\"later\"}\nnot json at all\n{\"type\":\n" + move + "\n"
            << 1 << false << QStringList();
    QTest::newRow("no footer") << header + move << 1 << false << QStringList();
    QTest::newRow("two footers, the second counts")
            << header + move + "{\"complete\":true,\"type\":\"footer\"}\n{\"complete\":false,\"type\":\"footer\"}\n"
            << 1 << false << QStringList();
    // A footer alone does not make a run complete; without a true "complete" value the run counts
    // as unfinished.
    QTest::newRow("a footer without its flag") << header + "{\"type\":\"footer\"}\n" << 0 << false << QStringList();
    QByteArray crlf = header + move + "{\"complete\":true,\"type\":\"footer\"}\n";
    crlf.replace("\n", "\r\n");
    QTest::newRow("CRLF lines") << crlf << 1 << true << QStringList();
}

void TestOrganizeRun::recordReading()
{
    QFETCH(QByteArray, content);
    QFETCH(int, moves);
    QFETCH(bool, complete);
    QFETCH(QStringList, removedDirs);
    const QString file = organizeFolderPath(m_root) + "/1.jsonl";
    QVERIFY(write(file, content));
    RunRecord record;
    // Starts with the opposite of the expected value, so the check below passes only if the reader
    // sets the field itself, even for a record with no footer.
    record.complete = !complete;
    QVERIFY(readRunRecord(m_root, file, &record));
    QCOMPARE(record.moves.size(), moves);
    if (moves > 0) {
        QCOMPARE(record.moves.at(0).comicId, 3);
        QCOMPARE(record.moves.at(0).targetPath, QStringLiteral("/b.cbz"));
    }
    QCOMPARE(record.complete, complete);
    QCOMPARE(record.removedDirs, removedDirs);
    QCOMPARE(record.startedAt, 100);
    QCOMPARE(record.basePath, m_root);

    // A record that cannot be opened makes the reader return false and leave the caller's start
    // time as it was.
    RunRecord untouched;
    untouched.startedAt = 5;
    QVERIFY(!readRunRecord(m_root, file + ".gone", &untouched));
    QCOMPARE(untouched.startedAt, 5);
}

void TestOrganizeRun::recordPruning()
{
    // Eleven older records: a run leaves its own and the nine newest others.
    for (int i = 0; i < 11; ++i)
        QVERIFY(write(organizeFolderPath(m_root)
                      + QStringLiteral("/10000000000%1.jsonl").arg(i, 2, 10, QLatin1Char('0'))));
    QVERIFY(write(m_root + "/a.cbz"));
    MoveWorker worker(m_root, m_root, { { 1, m_root + "/a.cbz", m_root + "/b.cbz" } }, false, {});
    worker.process();
    QStringList kept = QDir(organizeFolderPath(m_root)).entryList({ "*.jsonl" }, QDir::Files, QDir::Name);
    QCOMPARE(kept.size(), 10);
    QCOMPARE(kept.first(), QStringLiteral("1000000000002.jsonl"));
    QVERIFY(kept.contains(QFileInfo(worker.recordPath()).fileName()));
}

void TestOrganizeRun::recordThatCannotStart()
{
    // A file where the organize folder should be: no record, nothing moved.
    QVERIFY(write(organizeFolderPath(m_root), "in the way"));
    QVERIFY(write(m_root + "/a.cbz"));
    MoveWorker worker(m_root, m_root, { { 1, m_root + "/a.cbz", m_root + "/b.cbz" } }, false, {});
    // The finished signal has to come even when the run cannot start, or whoever waits for the
    // worker would wait forever.
    QSignalSpy finished(&worker, &MoveWorker::finished);
    worker.process();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(worker.recordError(),
             QStringLiteral("%1 could not be created").arg(QDir::toNativeSeparators(organizeFolderPath(m_root))));
    QVERIFY(worker.recordPath().isEmpty());
    QVERIFY(worker.moved().isEmpty());
    QVERIFY(QFile::exists(m_root + "/a.cbz"));
    QVERIFY(!QFile::exists(m_root + "/b.cbz"));
}

void TestOrganizeRun::moveFileCases_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("before"); // "name=content"
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("after");
    // Moving a file onto itself is reported as success and leaves it alone, although its target
    // exists. The row for an existing target shows the opposite result for two different files.
    QTest::newRow("equal paths") << "a.cbz"
                                 << "a.cbz" << QStringList { "a.cbz=A" } << true << QStringList { "a.cbz=A" };
    QTest::newRow("plain rename") << "a.cbz"
                                  << "b.cbz" << QStringList { "a.cbz=A" } << true << QStringList { "b.cbz=A" };
    QTest::newRow("case only") << "batman.cbz"
                               << "Batman.cbz" << QStringList { "batman.cbz=A" } << true
                               << QStringList { "Batman.cbz=A" };
    QTest::newRow("existing target kept")
            << "a.cbz"
            << "b.cbz" << QStringList { "a.cbz=A", "b.cbz=B" } << false << QStringList { "a.cbz=A", "b.cbz=B" };
    QTest::newRow("missing source") << "a.cbz"
                                    << "b.cbz" << QStringList() << false << QStringList();
}

void TestOrganizeRun::moveFileCases()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QStringList, before);
    QFETCH(bool, moved);
    QFETCH(QStringList, after);
    // Each entry is split at its first "=": "a.cbz=A" becomes a file a.cbz holding A. The same
    // form is rebuilt from the disk after the move, so one comparison covers both names and
    // contents.
    for (const QString &file : before)
        QVERIFY(write(m_root + "/" + file.section('=', 0, 0), file.section('=', 1).toUtf8()));
    QString error;
    QCOMPARE(moveFile(m_root + "/" + source, m_root + "/" + target, &error), moved);
    // The error text and the result must agree: a message on failure and none on success.
    QCOMPARE(error.isEmpty(), moved);
    QStringList files;
    for (const QString &file : tree(m_root))
        files.append(file + "=" + QString::fromUtf8(read(m_root + "/" + file)));
    QCOMPARE(files, after);
}

void TestOrganizeRun::moveAcrossFileSystems()
{
    // The tmpfs holds 65536 bytes, so the file of 20000 bytes fits and the one of 200000 cannot.
    // Both are written outside the mount point, so moving them there crosses file systems, where a
    // plain rename fails with EXDEV and the content has to be copied.
    QVERIFY(write(m_root + "/a.cbz", QByteArray(20000, 'a')));
    QVERIFY(write(m_root + "/big.cbz", QByteArray(200000, 'b')));
    TmpfsMount other(m_root + "/other", "size=64k");
    // Without the mount both paths would lie on one file system and the rename would simply
    // succeed, so the copy would go untested.
    if (!other.reason.isEmpty())
        QSKIP(qPrintable(other.reason));
    QString error;
    QVERIFY2(moveFile(m_root + "/a.cbz", m_root + "/other/a.cbz", &error), qPrintable(error));
    QCOMPARE(read(m_root + "/other/a.cbz"), QByteArray(20000, 'a'));
    QVERIFY(!QFile::exists(m_root + "/a.cbz"));

    // The copy does not fit: the original stays, no part of the copy does.
    QVERIFY(!moveFile(m_root + "/big.cbz", m_root + "/other/big.cbz", &error));
    // The message carries both causes: the rename's refusal first, then in brackets why the copy
    // failed as well.
    QVERIFY2(error.startsWith(QString::fromLocal8Bit(strerror(EXDEV)) + " (copy also failed: "), qPrintable(error));
    QVERIFY(error.endsWith(")"));
    QCOMPARE(read(m_root + "/big.cbz"), QByteArray(200000, 'b'));
    QVERIFY(!QFile::exists(m_root + "/other/big.cbz"));
}

void TestOrganizeRun::orderOfMoves_data()
{
    QTest::addColumn<QStringList>("moves"); // "from>to"
    QTest::addColumn<QStringList>("steps"); // "from>to", "*" for through a temporary name
    // A target has to be vacated before something moves onto it. With a>b and b>c, b must go to c
    // first, whichever of the two was listed first.
    QTest::newRow("chain in order") << QStringList { "a>b", "b>c" } << QStringList { "b>c", "a>b" };
    QTest::newRow("chain reversed") << QStringList { "b>c", "a>b" } << QStringList { "b>c", "a>b" };
    QTest::newRow("swap") << QStringList { "a>b", "b>a" } << QStringList { "*a>b", "b>a" };
    // No move in a cycle has a free target, so one file is parked: a leaves for a temporary name,
    // c takes a's place, b takes c's, and the parked file can then arrive at b. The parked move is
    // listed once, where it leaves.
    QTest::newRow("cycle of three") << QStringList { "a>b", "b>c", "c>a" } << QStringList { "*a>b", "c>a", "b>c" };
    QTest::newRow("case only") << QStringList { "x>X" } << QStringList { "x>X" };
    QTest::newRow("independent") << QStringList { "a>x", "b>y" } << QStringList { "a>x", "b>y" };
}

void TestOrganizeRun::orderOfMoves()
{
    QFETCH(QStringList, moves);
    QFETCH(QStringList, steps);
    QList<FileMove> input;
    for (const QString &move : moves)
        input.append({ qint64(input.size() + 1), "/l/" + move.section('>', 0, 0), "/l/" + move.section('>', 1) });
    // The three characters cut off are the "/l/" added to the names above, which brings the steps
    // back to the short form of the rows.
    QStringList ordered;
    for (const OrderedMove &step : orderMoves(input)) {
        ordered.append(QString(step.viaTemporaryName ? "*" : "") + step.move.sourcePath.mid(3) + ">"
                       + step.move.targetPath.mid(3));
    }
    QCOMPARE(ordered, steps);
}

void TestOrganizeRun::workerSwap()
{
    QVERIFY(write(m_root + "/a.cbz", "A"));
    QVERIFY(write(m_root + "/b.cbz", "B"));
    MoveWorker worker(m_root, m_root,
                      { { 1, m_root + "/a.cbz", m_root + "/b.cbz" }, { 2, m_root + "/b.cbz", m_root + "/a.cbz" } },
                      false, {});
    QSignalSpy progress(&worker, &MoveWorker::progress);
    worker.process();
    // Checking the contents is what proves the swap, since the same two names exist before and
    // after it.
    QCOMPARE(read(m_root + "/a.cbz"), QByteArray("B"));
    QCOMPARE(read(m_root + "/b.cbz"), QByteArray("A"));
    QCOMPARE(tree(m_root), QStringList({ "a.cbz", "b.cbz" }));
    QVERIFY(worker.failures().isEmpty());
    QCOMPARE(worker.moved().size(), 2);
    QCOMPARE(worker.moved().last().sourcePath, m_root + "/a.cbz"); // the parked one arrives last
    // Three renames serve two moves: a goes to a temporary name, b goes to a, and the parked file
    // goes to b. Each rename has a "moving" line before it and a "move" line after it, while
    // progress counts the comics and so ends at 2 of 2.
    QCOMPARE(types(worker.recordPath()),
             QStringList({ "header", "moving", "move", "moving", "move", "moving", "move", "footer" }));
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.last().at(0).toInt(), 2);
    QCOMPARE(progress.last().at(1).toInt(), 2);
}

void TestOrganizeRun::workerFolders()
{
    QVERIFY(write(m_root + "/a.cbz"));
    QVERIFY(write(m_root + "/b.cbz"));
    QVERIFY(write(m_root + "/Blocked", "a file where a folder should be"));
    QVERIFY(QDir().mkpath(m_root + "/New"));
    // Comic 3's file is gone: its folders are made for it, then removed.
    const QList<FileMove> moves { { 1, m_root + "/a.cbz", m_root + "/Blocked/a.cbz" },
                                  { 2, m_root + "/b.cbz", m_root + "/New/Deep/b.cbz" },
                                  { 3, m_root + "/gone.cbz", m_root + "/Made/Sub/c.cbz" } };
    MoveWorker worker(m_root, m_root, moves, true, {});
    QSignalSpy progress(&worker, &MoveWorker::progress);
    worker.process();
    QCOMPARE(worker.failures().size(), 2);
    QCOMPARE(worker.failures().at(0).path, m_root + "/a.cbz");
    QCOMPARE(worker.failures().at(0).reason, QStringLiteral("The destination folder could not be created."));
    QCOMPARE(worker.failures().at(1).path, m_root + "/gone.cbz");
    QCOMPARE(worker.moved().size(), 1);
    QCOMPARE(progress.size(), 3); // the run went on after each failure
    QVERIFY(QFile::exists(m_root + "/New/Deep/b.cbz"));
    QVERIFY(!QFileInfo::exists(m_root + "/Made"));
    const QStringList recorded = lines(worker.recordPath());
    QVERIFY(recorded.contains("{\"path\":\"/New/Deep\",\"type\":\"createdDir\"}"));
    QVERIFY(!recorded.contains("{\"path\":\"/New\",\"type\":\"createdDir\"}")); // it was there
    // The line for /Made remains in the record although the folder is gone again, because it was
    // written when the folder was made, before the move into it failed.
    QVERIFY(recorded.contains("{\"path\":\"/Made\",\"type\":\"createdDir\"}"));
    QCOMPARE(types(worker.recordPath()).count("removedDir"), 0); // removed again, not recorded
}

void TestOrganizeRun::workerEmptiedFolders_data()
{
    QTest::addColumn<bool>("organize");
    QTest::addColumn<bool>("hiddenFile");
    QTest::addColumn<QStringList>("removed");
    // The list given here is not the final word for this row: the test body narrows it to
    // base/x/y, because a failed move leaves a file in base/x.
    QTest::newRow("organize") << true << false << QStringList { "base/x/y", "base/x" };
    QTest::newRow("a hidden file keeps its folder") << true << true << QStringList();
    QTest::newRow("rename mode removes none") << false << false << QStringList();
}

void TestOrganizeRun::workerEmptiedFolders()
{
    QFETCH(bool, organize);
    QFETCH(bool, hiddenFile);
    QFETCH(QStringList, removed);
    const QString base = m_root + "/base";
    QVERIFY(write(base + "/x/y/a.cbz"));
    if (hiddenFile)
        QVERIFY(write(base + "/x/y/.hidden"));
    // A failed move: its folder is made and removed again, unrecorded.
    QVERIFY(write(base + "/x/b.cbz"));
    // The taken name makes the second move fail, so b.cbz stays behind in base/x and the run has
    // one moved file and one failure in every row.
    QVERIFY(write(base + "/Other/b.cbz", "taken"));
    const QList<FileMove> moves { { 1, base + "/x/y/a.cbz", base + "/A/a.cbz" },
                                  { 2, base + "/x/b.cbz", base + "/Other/b.cbz" } };
    MoveWorker worker(m_root, base, moves, organize, {});
    worker.process();
    QCOMPARE(worker.moved().size(), 1);
    QCOMPARE(worker.failures().size(), 1);
    QStringList removedRelative;
    for (const QString &folder : worker.removedDirs())
        removedRelative.append(QDir(m_root).relativeFilePath(folder));
    // base/x holds b.cbz, whose move failed: only x/y can go in that case.
    if (organize && !hiddenFile)
        removed = QStringList { "base/x/y" };
    QCOMPARE(removedRelative, removed);
    QVERIFY(QFileInfo::exists(base)); // never the base
    // The record must hold one "removedDir" line for each folder the worker reports as removed,
    // and those lines must come before the footer that closes the run.
    int removedLines = int(types(worker.recordPath()).count("removedDir"));
    QCOMPARE(removedLines, removed.size());
    QCOMPARE(types(worker.recordPath()).last(), QStringLiteral("footer"));
}

void TestOrganizeRun::workerWithoutMoves()
{
    QVERIFY(write(m_root + "/b.cbz", "taken"));
    QVERIFY(write(m_root + "/a.cbz"));
    bool called = false;
    // The callback returns false, so a wrong call would show twice: in the flag and in
    // libraryUpdated(). With nothing moved there is nothing to update, which counts as updated,
    // and updatingLibrary is not emitted.
    MoveWorker worker(m_root, m_root, { { 1, m_root + "/a.cbz", m_root + "/b.cbz" } }, false,
                      [&called](const QList<FileMove> &, const QStringList &, const QString &, QString *) {
                          called = true;
                          return false;
                      });
    QSignalSpy updating(&worker, &MoveWorker::updatingLibrary);
    worker.process();
    QVERIFY(!called);
    QVERIFY(worker.libraryUpdated());
    QCOMPARE(updating.size(), 0);
    // The intent stays unconfirmed: the file never left.
    QCOMPARE(types(worker.recordPath()), QStringList({ "header", "moving", "footer" }));
    QCOMPARE(read(m_root + "/b.cbz"), QByteArray("taken"));

    // With a move, the update gets what moved and its record.
    QVERIFY(write(m_root + "/c.cbz"));
    QList<FileMove> given;
    // The move itself succeeds here and only the update fails: its false result and its text have
    // to come out through libraryUpdated() and libraryError().
    MoveWorker second(m_root, m_root, { { 4, m_root + "/c.cbz", m_root + "/d.cbz" } }, false,
                      [&given](const QList<FileMove> &moved, const QStringList &, const QString &, QString *error) {
                          given = moved;
                          *error = "locked";
                          return false;
                      });
    second.process();
    QCOMPARE(given.size(), 1);
    QCOMPARE(given.at(0).comicId, 4);
    QVERIFY(!second.libraryUpdated());
    QCOMPARE(second.libraryError(), QStringLiteral("locked"));
}

void TestOrganizeRun::workerRecordStops()
{
    // Only the data folder lies on the small file system. The comics and their targets stay on the
    // large one, so it is the record that runs out of space and not the moves.
    TmpfsMount full(libraryDataFolderPath(m_root), "size=64k");
    // Skipping matters here: without the size limit, the loop that writes the filler would go on
    // until the real disk was full.
    if (!full.reason.isEmpty())
        QSKIP(qPrintable(full.reason));
    QList<FileMove> moves;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("/comic %1 with a rather long name to fill the record quickly.cbz").arg(i);
        QVERIFY(write(m_root + "/from" + name));
        // The folder of 200 letters makes each record line long. The two relative paths of the
        // first move take 68 and 267 bytes, so 4096 bytes hold at most twelve such lines, far
        // fewer than 40 moves need.
        moves.append({ i + 1, m_root + "/from" + name, m_root + "/to/" + QString(200, QLatin1Char('x')) + name });
    }
    // Fill the data folder's file system almost to the end.
    QFile filler(libraryDataFolderPath(m_root) + "/filler");
    QVERIFY(filler.open(QIODevice::WriteOnly));
    // The flush after each write is needed because QFile buffers: a write can seem to succeed
    // although the file system is full, and the flush is where the failure appears.
    while (filler.write(QByteArray(1024, 'f')) == 1024 && filler.flush()) { }
    filler.close();
    // Gives back a little room so that the record has a chance to start and then fail partway. If
    // it cannot even start, the test accepts that too, and then requires that nothing moved.
    QFile::resize(filler.fileName(), filler.size() - 4096);

    MoveWorker worker(m_root, m_root, moves, true, {});
    QSignalSpy progress(&worker, &MoveWorker::progress);
    worker.process();
    QVERIFY2(!worker.recordStoppedError().isEmpty() || !worker.recordError().isEmpty(), "the record never failed");
    QVERIFY(progress.size() < moves.size());
    if (worker.recordError().isEmpty()) {
        // Every file that moved is accounted for; nothing moved after the failure.
        QVERIFY(worker.moved().size() <= progress.size() + 1);
        QVERIFY(worker.moved().size() < moves.size());
    } else {
        QVERIFY(worker.moved().isEmpty());
    }
}

void TestOrganizeRun::workerInterrupted_data()
{
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<bool>("swap");
    QTest::newRow("first file") << 1 << false;
    QTest::newRow("third file") << 3 << false;
    QTest::newRow("last file") << 5 << false;
    QTest::newRow("second file of a swap") << 2 << true;
    // In a swap the third rename is the one that brings the parked file from its temporary name to
    // its target, after the parking and the move of the other file.
    QTest::newRow("parked file reaching its target") << 3 << true;
}

// A run that dies between a file's rename and its "move" line: every file
// that is no longer where it was is named by a line of the record, with the
// place it went to, and what the undo reads holds only the confirmed moves.
void TestOrganizeRun::workerInterrupted()
{
    QFETCH(int, stopAfter);
    QFETCH(bool, swap);
    QList<FileMove> moves;
    QHash<qint64, QByteArray> contentOf; // files are followed by content: a swap reuses names
    if (swap) {
        moves = { { 1, m_root + "/a.cbz", m_root + "/b.cbz" }, { 2, m_root + "/b.cbz", m_root + "/a.cbz" } };
    } else {
        for (int i = 1; i <= 5; ++i) {
            const QString name = QStringLiteral("/S1 #%1.cbz").arg(i);
            moves.append({ i, m_root + "/in" + name, m_root + "/P1/S1" + name });
        }
    }
    for (const FileMove &move : std::as_const(moves)) {
        contentOf.insert(move.comicId, "comic " + QByteArray::number(move.comicId));
        QVERIFY(write(move.sourcePath, contentOf.value(move.comicId)));
    }
    int arrived = 0;
    MoveWorker worker(m_root, m_root, moves, true, {});
    // The worker asks this after each rename, the parking one included. Returning true at the
    // chosen count ends the run there, before the "move" line for that rename is written.
    worker.setInterruption([&arrived, stopAfter](const FileMove &) { return ++arrived == stopAfter; });
    QSignalSpy finished(&worker, &MoveWorker::finished);
    worker.process();
    // An interrupted run must end without the finished signal, as a process that died would send
    // none.
    QCOMPARE(finished.size(), 0);
    QCOMPARE(arrived, stopAfter);

    // Where each file's content is now, by the content it was written with.
    QHash<QByteArray, QString> placeOf;
    for (const QString &file : tree(m_root)) {
        if (!file.endsWith('/'))
            placeOf.insert(read(m_root + "/" + file), "/" + file);
    }
    QHash<QString, QStringList> wentTo; // library path -> places lines say it went
    for (const QString &line : lines(worker.recordPath())) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString type = object.value("type").toString();
        // Both kinds of line count, because the last rename has just its "moving" line, written
        // beforehand.
        if (type == "move" || type == "moving")
            wentTo[object.value("from").toString()].append(object.value("to").toString());
    }
    int movedFiles = 0;
    for (const FileMove &move : std::as_const(moves)) {
        const QString from = "/" + QDir(m_root).relativeFilePath(move.sourcePath);
        const QString at = placeOf.value(contentOf.value(move.comicId));
        QVERIFY2(!at.isEmpty(), qPrintable(from + " is nowhere"));
        if (at == from)
            continue;
        ++movedFiles;
        // The file may have gone through a temporary name: follow the lines.
        QString step = from;
        QStringList seen;
        // In the finished swap the lines say a to the temporary name, b to a, and the temporary
        // name to b. Comic 1 is followed from a over the temporary name to b and stops there,
        // because that is where its content lies. The seen list ends the walk if the lines lead in
        // a circle.
        while (step != at && wentTo.contains(step) && !seen.contains(step)) {
            seen.append(step);
            step = wentTo.value(step).last();
        }
        QVERIFY2(step == at, qPrintable(from + " moved to " + at + " and no line says so"));
    }
    // Both files of a swap are away from their places in both rows, since the parked one has left
    // too. Without a swap, each rename moves one more file.
    QCOMPARE(movedFiles, swap ? 2 : stopAfter);

    RunRecord record;
    QVERIFY(readRunRecord(m_root, worker.recordPath(), &record));
    QVERIFY(!record.complete);
    // The rename that was interrupted has no "move" line, so three renames leave two confirmed
    // moves for the undo to read.
    QCOMPARE(record.moves.size(), stopAfter - 1);
}

void TestOrganizeRun::undoWorker()
{
    // The worker gets its job as a function and passes it the callbacks. This one stands in for an
    // undo that calls each callback once, reports one stuck file and fails, so the checks below
    // are about the handing on of signals and results, not about moving files.
    UndoWorker worker([](QList<FileFailure> *failures, QString *error, const UndoWorker::Progress &progress,
                         const std::function<void()> &updating) {
        progress(1, 2, "a.cbz");
        updating();
        failures->append(FileFailure { "a.cbz", "stuck" });
        *error = "1 file(s) could not be moved back";
        return false;
    });
    QSignalSpy progress(&worker, &UndoWorker::progress);
    QSignalSpy updating(&worker, &UndoWorker::updatingLibrary);
    QSignalSpy finished(&worker, &UndoWorker::finished);
    worker.process();
    QCOMPARE(progress.size(), 1);
    QCOMPARE(updating.size(), 1);
    // A failed undo still has to emit finished, and just once.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!worker.succeeded());
    QCOMPARE(worker.failures().size(), 1);
    QCOMPARE(worker.error(), QStringLiteral("1 file(s) could not be moved back"));
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOrganizeRun)
#include "tst_organizerun.moc"
