/*
 * Runs the copy, move and remove workers on real files in a temporary folder and compares the
 * signals they emit and the files left on disk with what is expected. init() makes a new folder
 * for each test or data row, and path() resolves names inside it. The worker tests keep one order:
 * write the sources, set up the worker, attach spies or lambdas, then call runOnThread(). That
 * call joins the worker's thread, so the results can be read afterwards without a lock. The tests
 * for dropped URLs and for copyToNewFile() call those functions directly on the test's thread.
 */
#include "library/comicfilesmanager.h"
#include "library/comicsremover.h"
#include "library/filecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>

#include <memory>

namespace {

// Creates the missing parent folders, so a test can name a deep path such as "in/X/Sub/b.pdf"
// straight away. An existing file is truncated, and the result is true only if write() took all
// the bytes.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// A file that cannot be opened reads as empty, just like a file without bytes, so the callers
// compare with content that is not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a worker the way the library window does: on a thread of its own,
// started by the thread's started() and ended by its finished().
template<typename Worker>
bool runOnThread(Worker &worker)
{
    QThread thread;
    QThread *home = QThread::currentThread();
    worker.moveToThread(&thread);
    // started() is emitted from the new thread, where the worker lives after the move above, so
    // process() runs there and not on the test's thread.
    QObject::connect(&thread, &QThread::started, &worker, &Worker::process);
    // Pushed back from its own thread, so the test owns it again afterwards.
    QObject::connect(&worker, &Worker::finished, &worker, [&worker, home] { worker.moveToThread(home); },
                     Qt::DirectConnection);
    // The QThread object itself still lives in the calling thread, so a finished() emitted from
    // the new thread queues quit() here, and the event loop inside finished.wait() delivers it.
    QObject::connect(&worker, &Worker::finished, &thread, &QThread::quit);
    QSignalSpy finished(&worker, &Worker::finished);
    thread.start();
    const bool ok = finished.wait(20000);
    // Joining makes sure that process() has returned, with anything it emits after finished(),
    // before a caller looks at the results. A QThread must also not be destroyed while it is still
    // running.
    thread.wait();
    // The count is taken after the join, so a worker that emits finished() twice fails as well.
    return ok && finished.size() == 1;
}

} // namespace

// Qt Test calls init() before each test and before each data row, and takes the rows of a test
// from the slot of the same name ending in _data.
class TestComicFilesWorkers : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void droppedUrlsBecomeFileList_data();
    void droppedUrlsBecomeFileList();
    void droppedFolderKeepsRepeatedParentPathInNames();

    void copyKeepsTreeAndReportsSuccess();
    void moveRemovesSources();
    void copyOntoExistingFileLeavesBothUnchanged();
    void cancelStopsBetweenFiles();
    void emptyListOnlyFinishes();
    void copyToNewFileCases_data();
    void copyToNewFileCases();

    void comicsRemoverReportsEachFailure();
    void comicsRemoverReportsRemovedComicIds();
    void foldersRemoverCountsVanishedFolderAsRemoved();

private:
    // Needs the folder made by init(), so it must not be used in a _data slot, which runs before
    // init().
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestComicFilesWorkers::init()
{
    // Replacing the pointer deletes the previous folder and its contents, so no row sees files
    // left by an earlier one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The rows hold relative names because the temporary folder does not exist yet when they are
// built; the test makes them absolute with path().
void TestComicFilesWorkers::droppedUrlsBecomeFileList_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("dropped");
    // source (relative to the temporary folder) and relative folder, alternating
    QTest::addColumn<QStringList>("expected");

    // The upper-case extension has to be accepted, and a file dropped by itself gets "/", the top
    // of the destination.
    QTest::newRow("single file any case") << QStringList { "in/a.CBZ" } << QStringList { "in/a.CBZ" }
                                          << QStringList { "in/a.CBZ", "/" };
    // The drop ends in a slash, yet the folder name X must still be found. a.cbz goes under "/X",
    // b.pdf under "/X/Sub", and notes.txt is left out.
    QTest::newRow("folder recreated under its name")
            << QStringList { "in/X/a.cbz", "in/X/Sub/b.pdf", "in/X/notes.txt" } << QStringList { "in/X/" }
            << QStringList { "in/X/a.cbz", "/X", "in/X/Sub/b.pdf", "/X/Sub" };
    QTest::newRow("text file skipped") << QStringList { "in/readme.txt" } << QStringList { "in/readme.txt" }
                                       << QStringList {};
    // A folder is not listed for its own sake: without comics in it the drop gives an empty list.
    QTest::newRow("folder without comics") << QStringList { "in/Empty/readme.txt" } << QStringList { "in/Empty" }
                                           << QStringList {};
}

void TestComicFilesWorkers::droppedUrlsBecomeFileList()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, expected);
    for (const QString &file : files)
        QVERIFY(writeFile(path(file), "x"));
    QList<QUrl> urls;
    for (const QString &drop : dropped)
        urls.append(QUrl::fromLocalFile(path(drop)));

    ComicFilesManager::FileList expectedList;
    // Takes the strings in pairs: { "in/a.CBZ", "/" } gives one entry, made with i = 0. Comparing
    // i + 1 with the size also keeps an empty list from being read.
    for (qsizetype i = 0; i + 1 < expected.size(); i += 2)
        expectedList.append({ path(expected.at(i)), expected.at(i + 1) });
    ComicFilesManager::FileList actual = comicFilesFromUrls(urls);
    // Both lists are sorted so that the result does not depend on the order in which a folder's
    // files are found.
    std::sort(actual.begin(), actual.end());
    std::sort(expectedList.begin(), expectedList.end());
    QCOMPARE(actual, expectedList);
}

void TestComicFilesWorkers::droppedFolderKeepsRepeatedParentPathInNames()
{
    // The folder's parent path shows up again further down the tree.
    const QString parent = path("in");
    // parent is absolute: if it is /tmp/t/in, the file lies at /tmp/t/in/X/tmp/t/in/a.cbz. Only
    // the leading parent path may be cut off, which leaves /X/tmp/t/in as the relative folder;
    // removing each occurrence would leave just /X.
    const QString deep = parent + "/X" + parent + "/a.cbz";
    QVERIFY(writeFile(deep, "x"));
    const ComicFilesManager::FileList files = comicFilesFromUrls({ QUrl::fromLocalFile(parent + "/X") });
    QCOMPARE(files, ComicFilesManager::FileList({ { deep, "/X" + parent } }));
}

void TestComicFilesWorkers::copyKeepsTreeAndReportsSuccess()
{
    QVERIFY(writeFile(path("in/X/a.cbz"), "A"));
    QVERIFY(writeFile(path("in/X/Sub/b.pdf"), "B"));
    QVERIFY(writeFile(path("in/c.cbr"), "C"));
    const QString destination = path("library/folder");
    QVERIFY(QDir().mkpath(destination));

    ComicFilesManager::FileList files = comicFilesFromUrls({ QUrl::fromLocalFile(path("in/X")) });
    // Mixes a single file, placed at the top, with the two entries that come from the dropped
    // folder, so the job has three files.
    files.append({ path("in/c.cbr"), "/" });
    ComicFilesManager manager;
    // The last argument is an id that success() has to carry back unchanged.
    manager.setUpCopy(files, destination, 42);
    QSignalSpy progress(&manager, &ComicFilesManager::progress);
    QSignalSpy success(&manager, &ComicFilesManager::success);
    QVERIFY(runOnThread(manager));

    QCOMPARE(readFile(destination + "/X/a.cbz"), QByteArray("A"));
    QCOMPARE(readFile(destination + "/X/Sub/b.pdf"), QByteArray("B"));
    QCOMPARE(readFile(destination + "/c.cbr"), QByteArray("C"));
    QVERIFY(QFileInfo::exists(path("in/X/a.cbz")));
    // progress() comes once for each file and carries the number handled so far, so the last of
    // the three signals holds 3.
    QCOMPARE(progress.size(), 3);
    QCOMPARE(progress.last().at(0).toInt(), 3);
    QCOMPARE(success.size(), 1);
    QCOMPARE(success.first().at(0).toULongLong(), 42ULL);
}

void TestComicFilesWorkers::moveRemovesSources()
{
    QVERIFY(writeFile(path("in/a.cbz"), "A"));
    QVERIFY(writeFile(path("in/b.cbz"), "B"));
    // With b.cbz already at the destination, one job covers both a move that works and one that is
    // refused.
    QVERIFY(writeFile(path("library/b.cbz"), "already there"));
    ComicFilesManager manager;
    manager.setUpMove({ { path("in/a.cbz"), "/" }, { path("in/b.cbz"), "/" } }, path("library"), 1);
    QSignalSpy success(&manager, &ComicFilesManager::success);
    QSignalSpy failures(&manager, &ComicFilesManager::fileFailed);
    QVERIFY(runOnThread(manager));

    QCOMPARE(readFile(path("library/a.cbz")), QByteArray("A"));
    QVERIFY(!QFileInfo::exists(path("in/a.cbz")));
    QCOMPARE(failures.size(), 1);
    // A move whose copy failed leaves its source where it was.
    QCOMPARE(readFile(path("in/b.cbz")), QByteArray("B"));
    QCOMPARE(readFile(path("library/b.cbz")), QByteArray("already there"));
    // One file out of two arrived, and that is enough for success().
    QCOMPARE(success.size(), 1);
}

void TestComicFilesWorkers::copyOntoExistingFileLeavesBothUnchanged()
{
    QVERIFY(writeFile(path("in/a.cbz"), "new content"));
    QVERIFY(writeFile(path("library/a.cbz"), "old"));
    ComicFilesManager manager;
    // The two files fail for different reasons: the first has a target that exists, the second has
    // no source.
    manager.setUpCopy({ { path("in/a.cbz"), "/" }, { path("in/missing.cbz"), "/" } }, path("library"), 7);
    QSignalSpy progress(&manager, &ComicFilesManager::progress);
    QSignalSpy success(&manager, &ComicFilesManager::success);
    QSignalSpy failures(&manager, &ComicFilesManager::fileFailed);
    QVERIFY(runOnThread(manager));

    // Each file that did not arrive is reported.
    QCOMPARE(failures.size(), 2);
    QCOMPARE(failures.at(0).at(0).toString(), path("in/a.cbz"));
    QCOMPARE(failures.at(1).at(0).toString(), path("in/missing.cbz"));
    QCOMPARE(readFile(path("library/a.cbz")), QByteArray("old"));
    QCOMPARE(readFile(path("in/a.cbz")), QByteArray("new content"));
    QVERIFY(!QFileInfo::exists(path("library/missing.cbz")));
    // A file that failed still counts as handled, so the progress reaches the full number.
    QCOMPARE(progress.size(), 2);
    // No file arrived at all, so success() must not be emitted.
    QCOMPARE(success.size(), 0);
}

void TestComicFilesWorkers::cancelStopsBetweenFiles()
{
    ComicFilesManager::FileList files;
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(writeFile(path(QStringLiteral("in/%1.cbz").arg(i)), QByteArray::number(i)));
        files.append({ path(QStringLiteral("in/%1.cbz").arg(i)), "/" });
    }
    ComicFilesManager manager;
    manager.setUpCopy(files, path("library"), 3);
    // Cancel from the worker's own progress notice after the second file,
    // directly, as the progress dialog's cancel does.
    connect(&manager, &ComicFilesManager::progress, &manager,
            [&manager](int handled) {
                // The call happens inside the emit for the second file, so the worker sees the
                // cancel before it takes the third. A queued call would have to wait for process()
                // to return, and by then all five files would be copied.
                if (handled == 2)
                    manager.cancel();
            },
            Qt::DirectConnection);
    QSignalSpy progress(&manager, &ComicFilesManager::progress);
    QSignalSpy success(&manager, &ComicFilesManager::success);
    QVERIFY(runOnThread(manager));

    QCOMPARE(progress.size(), 2);
    // entryList() sorts by name by default, so the comparison does not depend on the order on
    // disk.
    QCOMPARE(QDir(path("library")).entryList(QDir::Files), QStringList({ "1.cbz", "2.cbz" }));
    // A cancelled job that has copied something still announces it, once.
    QCOMPARE(success.size(), 1);
}

void TestComicFilesWorkers::emptyListOnlyFinishes()
{
    ComicFilesManager manager;
    manager.setUpCopy({}, path("library"), 3);
    QSignalSpy progress(&manager, &ComicFilesManager::progress);
    QSignalSpy success(&manager, &ComicFilesManager::success);
    // finished() has to come even for an empty job, because it is what ends the thread in
    // runOnThread().
    QVERIFY(runOnThread(manager));
    QCOMPARE(progress.size(), 0);
    QCOMPARE(success.size(), 0);
}

void TestComicFilesWorkers::comicsRemoverReportsEachFailure()
{
    // The model only supplies valid indexes for rows 0 to 2; its content is not used.
    QStandardItemModel model(3, 1);
    // Runs parallel to indexes: the path at position i belongs to the index at position i. The
    // second file is never written.
    const QStringList paths { path("lib/one.cbz"), path("lib/two-missing.cbz"), path("lib/three.cbz") };
    QVERIFY(writeFile(paths.at(0), "1"));
    QVERIFY(writeFile(paths.at(2), "3"));
    const QModelIndexList indexes { model.index(0, 0), model.index(1, 0), model.index(2, 0) };

    ComicsRemover remover(indexes, paths, 9);
    // The four signals write into one list, which shows their order relative to each other;
    // separate spies would only show the order within each signal.
    QStringList order;
    // The remover emits from its own thread while the test object lives in this one. Direct
    // connections record each signal at once, without relying on an event loop here to deliver it.
    connect(&remover, &ComicsRemover::remove, this, [&order](int row) { order << QString::number(row); },
            Qt::DirectConnection);
    connect(&remover, &ComicsRemover::removeError, this, [&order] { order << "error"; }, Qt::DirectConnection);
    connect(&remover, &ComicsRemover::finished, this, [&order] { order << "finished"; }, Qt::DirectConnection);
    connect(&remover, &ComicsRemover::removedItemsFromFolder, this,
            [&order](qulonglong id) { order << QStringLiteral("folder %1").arg(id); }, Qt::DirectConnection);
    // "folder 9" is expected after "finished", so the list is complete only because runOnThread()
    // joins the thread instead of returning at finished().
    QVERIFY(runOnThread(remover));

    // Walked from the last entry; a file that is already gone cannot be
    // removed and is reported.
    QCOMPARE(order, QStringList({ "2", "error", "0", "finished", "folder 9" }));
    QVERIFY(!QFileInfo::exists(paths.at(0)));
    QVERIFY(!QFileInfo::exists(paths.at(2)));
}

void TestComicFilesWorkers::comicsRemoverReportsRemovedComicIds()
{
    QStandardItemModel model(3, 1);
    const QStringList paths { path("ids/one.cbz"), path("ids/two-missing.cbz"), path("ids/three.cbz") };
    QVERIFY(writeFile(paths.at(0), "1"));
    QVERIFY(writeFile(paths.at(2), "3"));
    const QModelIndexList indexes { model.index(0, 0), model.index(1, 0), model.index(2, 0) };

    // The ids run parallel to the paths as well: 11, 22 and 33 belong to rows 0, 1 and 2. A
    // removed file gives its row first and then its id.
    ComicsRemover remover(indexes, paths, { 11, 22, 33 }, 9);
    QStringList order;
    connect(&remover, &ComicsRemover::remove, this, [&order](int row) { order << QString::number(row); },
            Qt::DirectConnection);
    connect(&remover, &ComicsRemover::removedComic, this,
            [&order](qulonglong id) { order << QStringLiteral("id %1").arg(id); }, Qt::DirectConnection);
    connect(&remover, &ComicsRemover::removeError, this, [&order] { order << "error"; }, Qt::DirectConnection);
    QVERIFY(runOnThread(remover));
    // The comic whose file could not go keeps its record: no id for it.
    QCOMPARE(order, QStringList({ "2", "id 33", "error", "0", "id 11" }));
}

void TestComicFilesWorkers::foldersRemoverCountsVanishedFolderAsRemoved()
{
    QStandardItemModel model(2, 1);
    const QStringList paths { path("lib/A"), path("lib/B-gone") };
    // A holds a file and a subfolder with another one, so removing it has to be recursive. B-gone
    // is never created.
    QVERIFY(writeFile(path("lib/A/x.cbz"), "x"));
    QVERIFY(writeFile(path("lib/A/Sub/y.cbz"), "y"));

    FoldersRemover remover({ model.index(0, 0), model.index(1, 0) }, paths);
    QList<int> removedRows;
    connect(&remover, &FoldersRemover::remove, this,
            [&removedRows](const QModelIndex &index) { removedRows << index.row(); }, Qt::DirectConnection);
    QSignalSpy errors(&remover, &FoldersRemover::removeError);
    QVERIFY(runOnThread(remover));

    // Last row first: a receiver that deletes row 1 from its model does not shift row 0, which is
    // still to come.
    QCOMPARE(removedRows, QList<int>({ 1, 0 }));
    // A folder that is already gone counts as done, unlike a missing comic file, which
    // ComicsRemover reports as an error.
    QCOMPARE(errors.size(), 0);
    QVERIFY(!QFileInfo::exists(paths.at(0)));
}

// The copy the workers and the cover export use: the bytes and permissions
// of the source in a new file, never over an existing one, nothing left
// behind when it cannot be made.
void TestComicFilesWorkers::copyToNewFileCases_data()
{
    // These words select what the test builds; they are not paths.
    QTest::addColumn<QString>("source"); // "big", "empty", "pipe", "missing"
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("copied");
    QTest::newRow("a large file") << QStringLiteral("big") << false << true;
    QTest::newRow("an empty file") << QStringLiteral("empty") << false << true;
    // A pipe cannot tell its length in advance, so the copy has to read until the data ends.
    QTest::newRow("a pipe") << QStringLiteral("pipe") << false << true;
    QTest::newRow("onto an existing file") << QStringLiteral("big") << true << false;
    QTest::newRow("no source") << QStringLiteral("missing") << false << false;
}

void TestComicFilesWorkers::copyToNewFileCases()
{
    QFETCH(QString, source);
    QFETCH(bool, targetExists);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("from"));
    const QString to = dir.filePath(QStringLiteral("to"));
    QByteArray bytes;
    if (source == QLatin1String("big")) {
        // The size, 3145745 bytes, is odd, so a copy in blocks of any even size ends with a partly
        // filled one. i * 31 stays below 98 million and cannot overflow an int.
        for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
            bytes.append(char(i * 31));
    }
    std::unique_ptr<QThread> writer;
    if (source == QLatin1String("pipe")) {
        QCOMPARE(mkfifo(QFile::encodeName(from).constData(), 0600), 0);
        bytes = "through a pipe";
        // The writer goes on another thread: opening a pipe waits for both ends.
        writer.reset(QThread::create([from, bytes] {
            QFile pipe(from);
            if (pipe.open(QIODevice::WriteOnly))
                pipe.write(bytes);
        }));
        // Has to be started before the copy opens the pipe for reading, or the copy would block
        // this thread and the writer would never start.
        writer->start();
    } else if (source != QLatin1String("missing")) {
        // Also makes the empty source: bytes holds nothing then, and write() returns 0 as
        // expected.
        QFile file(from);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // This is mode 0640, while a new file gets 0644 under the common umask 022, so equal
        // permissions at the end show that they were carried over.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    }
    if (targetExists) {
        // The content "mine" differs from the source, so the check below notices if the refused
        // copy touched the file.
        QFile file(to);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    QString error;
    QCOMPARE(copyToNewFile(from, to, &error), copied);
    // The writer has to end before its QThread object is destroyed at the end of the test.
    if (writer)
        QVERIFY(writer->wait(30000));
    QFile result(to);
    if (!copied) {
        QVERIFY(!error.isEmpty());
        if (targetExists) {
            QVERIFY(result.open(QIODevice::ReadOnly));
            QCOMPARE(result.readAll(), QByteArray("mine"));
        } else {
            QVERIFY(!result.exists());
        }
        return;
    }
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), bytes);
    // For the pipe only the bytes count; permissions are compared for regular files.
    if (source != QLatin1String("pipe"))
        QCOMPARE(result.permissions(), QFile(from).permissions());
}

QTEST_GUILESS_MAIN(TestComicFilesWorkers)
#include "tst_comicfilesworkers.moc"
