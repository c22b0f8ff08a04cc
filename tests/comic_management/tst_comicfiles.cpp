// Comic files through the comic coordinator, on real libraries made by the
// library creator: dropped files copied or moved into a folder behind the
// progress dialog, deleting comics from disk (to the trash) or out of the
// list shown, and the deletion's reports arriving after the user switched
// folders.

#include "coordinatorharness.h"
#include "library/maintenancefixtures.h"

#include "models/readinglistmodel.h"
#include "support/modalanswer.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

#include <memory>

using namespace ComicManagementTest;

namespace {

// Sorted by name, so that callers can compare the result with a literal list. Subfolders are left
// out, and a folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Each test, and each data row of one, runs between init() and cleanup() on a library of its own.
// A test starts an operation on the coordinator and then waits on a signal spy, because the work
// on files is reported later, through the event loop. The outcome is read in up to three places
// that must agree: the files on disk, the library's rows through SQL, and the rows of the comic
// model.
class TestComicFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dropOnTheView_data();
    void dropOnTheView();
    void dropOnTheTree();
    void cancelledAfterTheFirstFile();
    void moveKeepsWhatDidNotArrive();

    void deleteBySideBar_data();
    void deleteBySideBar();
    void comicsAndPlaceholdersOfAFolder();
    void filesThatCannotGo();
    void folderSwitchedWhileFilesGo();
    void deletionAcrossFolders();

private:
    // A subfolder of the temporary directory, so the library goes when m_dir is reset.
    QString root() const { return m_dir->filePath(QStringLiteral("library")); }
    // Asks the database on each call. If no row matches, value(0) is an empty string and
    // toULongLong() makes it 0, so a misspelt name shows up as id 0 and not as an error. The name
    // is pasted into the statement, so it must not hold an apostrophe.
    quint64 folderId(const QString &name) const
    {
        return MaintenanceFixtures::sql(root(), QStringLiteral("SELECT id FROM folder WHERE name = '%1'").arg(name))
                .value(0)
                .toULongLong();
    }
    // Looks at the file name alone, whatever the folder, which works because init() gives no two
    // comics the same name. An unknown name gives 0, as in folderId().
    quint64 comicId(const QString &fileName) const
    {
        return MaintenanceFixtures::sql(root(),
                                        QStringLiteral("SELECT id FROM comic WHERE fileName = '%1'").arg(fileName))
                .value(0)
                .toULongLong();
    }
    // Comics of all folders in one list ordered by name, so a test can compare the whole library
    // with a literal list.
    QStringList storedComics() const
    {
        return MaintenanceFixtures::sql(root(), QStringLiteral("SELECT fileName FROM comic ORDER BY fileName"));
    }
    // Makes a source file outside the library and returns its path. Each call takes the next seed,
    // so no two dropped files share one. If the file cannot be written the path is empty, and the
    // test fails later, when it looks for the result.
    QString dropped(const QString &name)
    {
        const QString path = m_sources->filePath(name);
        return LibraryFixtures::writeCbz(path, 1, ++m_seed) ? path : QString();
    }
    // The side bar's row of that kind and id.
    QModelIndex listRow(int type, qulonglong id, const QModelIndex &parent = QModelIndex()) const
    {
        // Depth first: a row is compared before the rows below it, and the first match ends the
        // search, so nested lists are found too. Type and id must both match, because the special
        // lists are looked up by enum values such as ReadingListModel::Reading and not by ids from
        // the database.
        for (int row = 0; row < m_lists->rowCount(parent); ++row) {
            const QModelIndex index = m_lists->index(row, 0, parent);
            if (index.data(ReadingListModel::TypeListsRole).toInt() == type
                && index.data(ReadingListModel::IDRole).toULongLong() == id)
                return index;
            const QModelIndex below = listRow(type, id, index);
            if (below.isValid())
                return below;
        }
        return {};
    }
    // Takes placeholder titles as well as file names, since rowOf() finds both. A name that is not
    // shown gives row -1, which is passed on without a check here.
    void selectFiles(const QStringList &names)
    {
        QList<int> rows;
        for (const QString &name : names)
            rows.append(m_harness->rowOf(name));
        m_harness->select(rows);
    }
    // The freedesktop.org trash of the user: "files" below it holds what was thrown away, "info" a
    // .trashinfo record for each. Tests that look here need a platform with that layout.
    QString trashFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    }

    // Members are destroyed in reverse order, so even without cleanup() the lists and the harness
    // go before the directories they were working in.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_sources;
    std::unique_ptr<Harness> m_harness;
    std::unique_ptr<ReadingListModel> m_lists;
    // Last seed used by dropped(). init() sets it to 10, above the 1 to 6 given to the library's
    // own files.
    int m_seed = 0;
};

// A: a1, a2, a3 (series "Saga"); B: b1, b2 (b1 of "Saga" too); r1 at the root.
void TestComicFiles::init()
{
    using namespace LibraryFixtures;
    m_dir = std::make_unique<QTemporaryDir>();
    m_sources = std::make_unique<QTemporaryDir>();
    int seed = 0;
    for (const char *file : { "A/a1.cbz", "A/a2.cbz", "A/a3.cbz", "B/b1.cbz", "B/b2.cbz", "r1.cbz" })
        QVERIFY(writeCbz(root() + QLatin1Char('/') + QLatin1String(file), 1, ++seed));
    // The files have to be on disk first, since the library is made from what the folder holds.
    QVERIFY(MaintenanceFixtures::createLibrary(root()));
    // The series is stored in comic_info, hence the way through comicInfoId. Only b2 and r1 are
    // left out, so a search for series:saga has a1 among its results. The update comes before the
    // harness is made, so its models cannot have loaded the old values.
    MaintenanceFixtures::sql(root(),
                             QStringLiteral("UPDATE comic_info SET series = 'Saga' WHERE id IN (SELECT "
                                            "comicInfoId FROM comic WHERE fileName IN ('a1.cbz', 'a2.cbz', "
                                            "'a3.cbz', 'b1.cbz'))"));
    m_harness = std::make_unique<Harness>(root());
    m_lists = std::make_unique<ReadingListModel>();
    // The loop above used seeds 1 to 6; the first file from dropped() gets 11.
    m_seed = 10;
}

// Runs after a failed test as well. Answers still waiting for a dialog are dropped first, so that
// they cannot act in the next test. Then the users go before what they use: the models and the
// harness, and after them the two directories.
void TestComicFiles::cleanup()
{
    ModalAnswer::clear();
    m_lists.reset();
    m_harness.reset();
    m_sources.reset();
    m_dir.reset();
}

// --- Copying and moving -----------------------------------------------------

void TestComicFiles::dropOnTheView_data()
{
    QTest::addColumn<QString>("folder"); // empty: the library root is shown
    QTest::addColumn<bool>("move");
    QTest::newRow("copy to the root") << QString() << false;
    QTest::newRow("move to the root") << QString() << true;
    QTest::newRow("copy to a folder") << QStringLiteral("A") << false;
}

void TestComicFiles::dropOnTheView()
{
    QFETCH(QString, folder);
    QFETCH(bool, move);
    Harness &h = *m_harness;
    // With no folder named, currentFolder stays as the harness set it up, which stands for the
    // library root.
    if (!folder.isEmpty())
        h.currentFolder = h.folders().getIndexFromFolderId(folderId(folder));
    const QString one = dropped(QStringLiteral("n1.cbz"));
    const QString two = dropped(QStringLiteral("n2.cbz"));
    QSignalSpy imports(h.coordinator(), &ComicManagementCoordinator::importRequested);
    if (move)
        h.coordinator()->moveAndImportComicsToCurrentFolder(
                { { one, QStringLiteral("/") }, { two, QStringLiteral("/sub") } });
    else
        h.coordinator()->copyAndImportComicsToCurrentFolder(
                { { one, QStringLiteral("/") }, { two, QStringLiteral("/sub") } });
    // Looked for straight after the call, before any event loop has run. A report from the worker
    // cannot have closed the dialog yet, however quick the copy was, so this does not depend on
    // timing.
    auto *dialog = h.window()->findChild<QProgressDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->labelText(), move ? QStringLiteral("Moving comics...") : QStringLiteral("Copying comics..."));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->maximum(), 2);
    // wait() counts only what is emitted while it runs. That is enough here, because the event
    // loop has not turned since the call.
    QVERIFY(imports.wait(30000));
    QCOMPARE(imports.size(), 1);
    // The root is reported as 0, any other folder by its id in the database.
    QCOMPARE(imports.first().first().toULongLong(), folder.isEmpty() ? 0ULL : folderId(folder));
    // The second half of each pair is the path below the target: "/" puts n1.cbz straight into it,
    // "/sub" puts n2.cbz one level down. With folder A that gives A/n1.cbz and A/sub/n2.cbz. No
    // folder "sub" exists beforehand, so it has to be made on the way.
    const QString destination = folder.isEmpty() ? root() : root() + QLatin1Char('/') + folder;
    QVERIFY(QFile::exists(destination + QStringLiteral("/n1.cbz")));
    QVERIFY(QFile::exists(destination + QStringLiteral("/sub/n2.cbz")));
    // A move takes the source away once it has arrived, a copy leaves it.
    QCOMPARE(QFile::exists(one), !move);
    // The dialog goes with the worker.
    QTRY_VERIFY_WITH_TIMEOUT(!h.window()->findChild<QProgressDialog *>(), 30000);
}

void TestComicFiles::dropOnTheTree()
{
    Harness &h = *m_harness;
    const QString one = dropped(QStringLiteral("n1.cbz"));
    QSignalSpy imports(h.coordinator(), &ComicManagementCoordinator::importRequested);
    // An item that maps to no folder: nothing at all.
    h.coordinator()->copyAndImportComicsToFolder({ { one, QStringLiteral("/") } }, QModelIndex());
    // The call must return before it sets up anything, so there is no dialog even for a moment.
    QVERIFY(!h.window()->findChild<QProgressDialog *>());
    // Folder B, as the tree shows it.
    const QModelIndex b
            = h.folderProxy().mapFromSource(h.folders().getIndexFromFolderId(folderId(QStringLiteral("B"))));
    // The index handed over belongs to the proxy model that the tree shows, whereas currentFolder
    // in the other tests is an index of the source model. The two must not be mixed: an index
    // means something only to the model that made it.
    QVERIFY(b.isValid());
    h.coordinator()->copyAndImportComicsToFolder({ { one, QStringLiteral("/") } }, b);
    QVERIFY(imports.wait(30000));
    // The spy has been listening since before the drop on the invalid index, so an import asked
    // for by that call would be counted here too.
    QCOMPARE(imports.size(), 1);
    QCOMPARE(imports.first().first().toULongLong(), folderId(QStringLiteral("B")));
    QVERIFY(QFile::exists(root() + QStringLiteral("/B/n1.cbz")));
}

// The order between test and worker is fixed by a pipe. The worker copies n1.cbz and blocks on
// n2.cbz; the test sees the progress reach 1, clicks Cancel, and only then feeds the pipe. The
// worker goes on, finds the cancel and stops before n3.cbz. The import is still asked for, because
// n1.cbz is in the folder by then.
void TestComicFiles::cancelledAfterTheFirstFile()
{
    Harness &h = *m_harness;
    h.currentFolder = h.folders().getIndexFromFolderId(folderId(QStringLiteral("A")));
    const QString first = dropped(QStringLiteral("n1.cbz"));
    // The second file is a pipe: its copy waits until the test writes to it,
    // so the cancel lands while the worker is at the second of three.
    const QString pipe = m_sources->filePath(QStringLiteral("n2.cbz"));
    // Opening a pipe for reading blocks until someone opens it for writing. Mode 0600 lets the
    // current user do both. mkfifo() is POSIX, so this test needs such a platform.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString third = dropped(QStringLiteral("n3.cbz"));
    QSignalSpy imports(h.coordinator(), &ComicManagementCoordinator::importRequested);
    h.coordinator()->copyAndImportComicsToCurrentFolder(
            { { first, QStringLiteral("/") }, { pipe, QStringLiteral("/") }, { third, QStringLiteral("/") } });
    // The dialog is deleted while the test still holds it. A QPointer turns null at that moment,
    // which the last check relies on; a plain pointer would dangle.
    QPointer<QProgressDialog> dialog = h.window()->findChild<QProgressDialog *>();
    QVERIFY(dialog);
    // A value of 1 says that n1.cbz is done. A click before that could stop the worker with
    // nothing copied, and the check for A/n1.cbz would fail.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->value(), 1, 30000);
    QPushButton *cancel = dialog->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // Must come before the pipe is written. The other way round, the worker could finish the
    // second file and start on the third before it heard of the cancel.
    cancel->click();
    {
        // Opening blocks in turn until the worker has the pipe open for reading. The inner block
        // matters: closing the writer at its end gives the worker the end of the file, and while
        // the writer stayed open the copy would wait for more.
        QFile writer(pipe);
        QVERIFY(writer.open(QIODevice::WriteOnly));
        writer.write("end");
    }
    QVERIFY(imports.wait(30000));
    QCOMPARE(imports.first().first().toULongLong(), folderId(QStringLiteral("A")));
    // What arrived before the cancel is kept. Nothing is checked for n2.cbz, whose copy was under
    // way when the cancel came.
    QVERIFY(QFile::exists(root() + QStringLiteral("/A/n1.cbz")));
    QVERIFY(!QFile::exists(root() + QStringLiteral("/A/n3.cbz")));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
}

// Four sources in a row: one that arrives, one whose name is taken, one that does not exist, and
// one more that arrives. The last shows that the two failures before it do not end the run.
void TestComicFiles::moveKeepsWhatDidNotArrive()
{
    Harness &h = *m_harness;
    h.currentFolder = h.folders().getIndexFromFolderId(folderId(QStringLiteral("B")));
    const QString one = dropped(QStringLiteral("n1.cbz"));
    // b1.cbz is in B already: that one cannot arrive, and its source stays.
    const QString taken = dropped(QStringLiteral("b1.cbz"));
    const QString missing = m_sources->filePath(QStringLiteral("gone.cbz"));
    const QString three = dropped(QStringLiteral("n3.cbz"));
    // Read before the move, for the comparison at the end. The file names alone would not show
    // that the dropped b1.cbz, written with seed 12, had replaced the stored one, written with
    // seed 4.
    const QByteArray storedB1 = [this] {
        QFile file(root() + QStringLiteral("/B/b1.cbz"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QSignalSpy imports(h.coordinator(), &ComicManagementCoordinator::importRequested);
    h.coordinator()->moveAndImportComicsToCurrentFolder({ { one, QStringLiteral("/") },
                                                          { taken, QStringLiteral("/") },
                                                          { missing, QStringLiteral("/") },
                                                          { three, QStringLiteral("/") } });
    QVERIFY(imports.wait(30000));
    // n1.cbz and n3.cbz have left the source folder and gone.cbz was never in it, so the file that
    // was refused is the only one left.
    QCOMPARE(filesIn(m_sources->path()), QStringList { QStringLiteral("b1.cbz") });
    QCOMPARE(filesIn(root() + QStringLiteral("/B")),
             (QStringList { QStringLiteral("b1.cbz"), QStringLiteral("b2.cbz"), QStringLiteral("n1.cbz"),
                            QStringLiteral("n3.cbz") }));
    QFile b1(root() + QStringLiteral("/B/b1.cbz"));
    QVERIFY(b1.open(QIODevice::ReadOnly));
    QCOMPARE(b1.readAll(), storedB1);
}

// --- Deleting ------------------------------------------------------------------

void TestComicFiles::deleteBySideBar_data()
{
    // Picks the branch in deleteBySideBar(). An empty value runs the last branch, with a folder
    // shown and no list selected.
    QTest::addColumn<QString>("sideBar");
    QTest::addColumn<QString>("title"); // empty: no question at all
    QTest::addColumn<QString>("text");
    // True if the comic is deleted from disk and from the library, false if it leaves at most the
    // list shown.
    QTest::addColumn<bool>("fileGoes");
    const QString generic = QStringLiteral("Comics will only be deleted from the current label/list. Are you sure?");
    const QString fromDisk = QStringLiteral("All the selected comics will be deleted from your disk. Are you sure?");
    QTest::newRow("a label") << QStringLiteral("label") << QStringLiteral("Remove comics") << generic << false;
    QTest::newRow("a reading list") << QStringLiteral("reading list") << QStringLiteral("Remove comics") << generic
                                    << false;
    QTest::newRow("Reading") << QStringLiteral("reading") << QStringLiteral("Remove comics")
                             << QStringLiteral("Remove the comics from Reading? Their reading progress will be reset.")
                             << false;
    QTest::newRow("Favorites") << QStringLiteral("favorites") << QStringLiteral("Remove comics")
                               << QStringLiteral("The comics will be removed from Favorites. Are you sure?") << false;
    // A smart list is a stored search and has no entries to remove a comic from, so the deletion
    // goes to the disk, with the same question as when no list is selected.
    QTest::newRow("a smart list") << QStringLiteral("smart list") << QStringLiteral("Delete comics") << fromDisk
                                  << true;
    QTest::newRow("no side-bar selection") << QString() << QStringLiteral("Delete comics") << fromDisk << true;
    // The empty title makes the test expect no box and no change at all.
    QTest::newRow("a list folder") << QStringLiteral("list folder") << QString() << QString() << false;
}

void TestComicFiles::deleteBySideBar()
{
    QFETCH(QString, sideBar);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, fileGoes);
    Harness &h = *m_harness;
    const quint64 a1 = comicId(QStringLiteral("a1.cbz"));
    quint64 label = 0;
    quint64 readingList = 0;
    quint64 smartList = 0;
    {
        // The same for every data row: a1.cbz is put into the label, the reading list and
        // Favorites, and marked as opened so that Reading shows it. The smart list finds it by the
        // series set in init(). Whichever list is shown, a1.cbz is there to be selected.
        QSqlDatabase db = DataBaseManagement::loadDatabase(h.dataFolder());
        const QString name = db.connectionName();
        bool found = false;
        const ComicDB comic = DBHelper::loadComic(a1, db, found);
        label = DBHelper::insertLabel(QStringLiteral("L"), Tessary::red, db);
        DBHelper::addEntries(labelEntryTable, label, { ComicId(a1) }, db);
        readingList = DBHelper::insertReadingList(QStringLiteral("R"), std::nullopt, 0, db);
        DBHelper::addEntries(readingListEntryTable, readingList, { ComicId(a1) }, db);
        DBHelper::insertComicsInFavorites({ comic }, db);
        // If no smart list was made the id is 0, listRow() finds nothing, and the check of
        // currentList stops that data row.
        smartList = DBHelper::insertSmartList(QStringLiteral("Saga"), QStringLiteral("series:saga"), db).value_or(0);
        DBHelper::insertListFolder(ListFolderKind::ReadingList, std::nullopt, QStringLiteral("Shelf"), db);
        QSqlQuery(db).exec(QStringLiteral("UPDATE comic_info SET hasBeenOpened = 1, currentPage = 1 WHERE id = "
                                          "(SELECT comicInfoId FROM comic WHERE id = %1)")
                                   .arg(a1));
        // A connection may be removed only when no QSqlDatabase or query uses it any more. Hence
        // the name was kept, db is emptied first, and the query above was a temporary.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // Comes after the block above, as the side bar has to load the lists made there.
    m_lists->setupReadingListsData(h.dataFolder());
    // Each branch sets two things: what the comic model shows, and which side-bar row is current.
    // For the lists they must belong together, as the deletion depends on the current row and
    // works on the rows shown.
    if (sideBar == QLatin1String("label")) {
        h.showLabel(label);
        h.currentList = listRow(ReadingListModel::LabelType, label);
    } else if (sideBar == QLatin1String("reading list")) {
        h.showReadingList(readingList);
        h.currentList = listRow(ReadingListModel::ReadingListType, readingList);
    } else if (sideBar == QLatin1String("reading")) {
        h.comics().setupReadingModelData(h.dataFolder());
        h.currentList = listRow(ReadingListModel::SpecialListType, ReadingListModel::Reading);
    } else if (sideBar == QLatin1String("favorites")) {
        h.showFavorites();
        h.currentList = listRow(ReadingListModel::SpecialListType, ReadingListModel::Favorites);
    } else if (sideBar == QLatin1String("smart list")) {
        h.comics().setupSmartListModelData(smartList, h.dataFolder());
        h.currentList = listRow(ReadingListModel::SmartListType, smartList);
    } else {
        h.showFolder(folderId(QStringLiteral("A")));
        if (sideBar == QLatin1String("list folder")) {
            // The id of "Shelf" was not kept, so its row is found by type among the top rows. The
            // loop ends at the first match.
            for (int row = 0; row < m_lists->rowCount() && !h.currentList.isValid(); ++row) {
                const QModelIndex index = m_lists->index(row, 0);
                if (index.data(ReadingListModel::TypeListsRole).toInt() == ReadingListModel::ReadingListFolderType)
                    h.currentList = index;
            }
        }
    }
    // Without this, a list that was not found would run unnoticed as the case with no side-bar
    // selection.
    if (!sideBar.isEmpty())
        QVERIFY(h.currentList.isValid());
    selectFiles({ QStringLiteral("a1.cbz") });
    QVERIFY(h.selection.first().isValid());
    const int rowsBefore = h.comics().rowCount();

    ModalAnswer::Scope answers;
    ModalAnswer::Message question;
    // Armed before the call, because the question is asked and answered while
    // deleteSelectedComics() is still running. That is why asked->seen can be read as soon as it
    // returns.
    const auto asked = answers.answerMessage(QStringLiteral("Yes"), &question);
    QSignalSpy finished(h.coordinator(), &ComicManagementCoordinator::comicDeletionFinished);
    h.coordinator()->deleteSelectedComics();
    if (title.isEmpty()) {
        QVERIFY(!asked->seen);
        QCOMPARE(h.comics().rowCount(), rowsBefore);
        QVERIFY(QFile::exists(root() + QStringLiteral("/A/a1.cbz")));
        return;
    }
    QVERIFY(asked->seen);
    QCOMPARE(question.title, title);
    QCOMPARE(question.text, text);
    QCOMPARE(question.icon, QMessageBox::Question);
    // Only files are deleted by a worker, whose end has to be awaited. Removing comics from a list
    // is complete when the call returns, so the row count below needs no wait in that case.
    if (fileGoes) {
        QVERIFY(finished.wait(30000));
        // Whoever heard the deletion end may destroy the coordinator at once.
        for (const QThread *thread : h.coordinator()->findChildren<QThread *>())
            QVERIFY(thread->isFinished());
    }
    QCOMPARE(h.comics().rowCount(), rowsBefore - 1);
    // Taking a comic out of a list leaves both its file and its row in the library; deleting it
    // from disk takes both.
    QCOMPARE(QFile::exists(root() + QStringLiteral("/A/a1.cbz")), !fileGoes);
    QCOMPARE(storedComics().contains(QStringLiteral("a1.cbz")), !fileGoes);
}

void TestComicFiles::comicsAndPlaceholdersOfAFolder()
{
    Harness &h = *m_harness;
    const quint64 a = folderId(QStringLiteral("A"));
    // A placeholder has a title but no file. It shows up in folder A only through its link in
    // folder_placeholder, and both rows must be there before showFolder() loads the folder.
    MaintenanceFixtures::sql(root(), QStringLiteral("INSERT INTO placeholder (title, number) VALUES ('Missing', '9')"));
    MaintenanceFixtures::sql(root(),
                             QStringLiteral("INSERT INTO folder_placeholder (folder_id, placeholder_id) "
                                            "SELECT %1, id FROM placeholder WHERE title = 'Missing'")
                                     .arg(a));
    h.showFolder(a);
    selectFiles({ QStringLiteral("a2.cbz"), QStringLiteral("Missing") });
    ModalAnswer::Scope answers;
    ModalAnswer::Message question;
    answers.answerMessage(QStringLiteral("Yes"), &question);
    QSignalSpy finished(h.coordinator(), &ComicManagementCoordinator::comicDeletionFinished);
    h.coordinator()->deleteSelectedComics();
    QCOMPARE(question.title, QStringLiteral("Delete comics"));
    QCOMPARE(question.text,
             QStringLiteral("The selected comics will be deleted from your disk, and the selected "
                            "missing comics will be removed from this folder. Are you sure?"));
    // The placeholder has gone before the file.
    QCOMPARE(h.rowOf(QStringLiteral("Missing")), -1);
    // The report on the file needs the event loop, which has not run since the question was
    // answered, so the comic is still listed.
    QVERIFY(h.rowOf(QStringLiteral("a2.cbz")) >= 0);
    QVERIFY(finished.wait(30000));
    QCOMPARE(h.rowOf(QStringLiteral("a2.cbz")), -1);
    QVERIFY(!storedComics().contains(QStringLiteral("a2.cbz")));
    // The link has gone from the database too, not just the row from the model.
    QCOMPARE(MaintenanceFixtures::sql(root(), QStringLiteral("SELECT count(*) FROM folder_placeholder")),
             QStringList { QStringLiteral("0") });
    // In the trash, with what tells where it came from.
    QVERIFY(QFile::exists(trashFolder() + QStringLiteral("/files/a2.cbz")));
    // The record percent-encodes special characters while encodeName() does not, so the comparison
    // below holds only as long as the temporary path is made of plain characters.
    QFile info(trashFolder() + QStringLiteral("/info/a2.cbz.trashinfo"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    QVERIFY(info.readAll().contains("Path=" + QFile::encodeName(root() + QStringLiteral("/A/a2.cbz"))));
}

// Of three selected files the middle one cannot be deleted. The other two must still go, the
// failure must be told in one box, and the end of the deletion must be announced before that box
// opens.
void TestComicFiles::filesThatCannotGo()
{
    Harness &h = *m_harness;
    h.showFolder(folderId(QStringLiteral("A")));
    // a2's file is gone already: neither the trash nor a delete can take it.
    QVERIFY(QFile::remove(root() + QStringLiteral("/A/a2.cbz")));
    selectFiles({ QStringLiteral("a1.cbz"), QStringLiteral("a2.cbz"), QStringLiteral("a3.cbz") });
    QList<int> removedRows;
    // Notes the rows in the order in which the model gives them up. Within one span the last row
    // is noted first, so removing rows 0 to 2 at once would read 2, 1, 0, just like three single
    // removals from the end.
    connect(&h.comics(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [&removedRows](const QModelIndex &, int first, int last) {
                for (int row = last; row >= first; --row)
                    removedRows.append(row);
            });
    QSignalSpy finished(h.coordinator(), &ComicManagementCoordinator::comicDeletionFinished);
    ModalAnswer::Scope answers;
    answers.answerMessage(QStringLiteral("Yes"));
    ModalAnswer::Message failure;
    // Stays -1 if the error box does not open. A 1 means that comicDeletionFinished was emitted
    // before the box, a 0 that listeners would have had to wait until the user closed it.
    int finishedBeforeTheBox = -1;
    const auto failed = answers.when<QMessageBox>([&](QMessageBox *box, ModalAnswer::Seen &seen) {
        finishedBeforeTheBox = int(finished.size());
        ModalAnswer::Detail::readMessageBox(box, seen);
        failure = seen;
        box->accept();
    });
    h.coordinator()->deleteSelectedComics();
    // This box comes up from the event loop, after the call has returned, so it is polled for,
    // unlike the question.
    QTRY_VERIFY_WITH_TIMEOUT(failed->seen, 30000);
    QCOMPARE(finishedBeforeTheBox, 1);
    QCOMPARE(failure.title, QStringLiteral("Unable to delete"));
    QCOMPARE(failure.icon, QMessageBox::Critical);
    QVERIFY(failure.text.startsWith(QStringLiteral("There was an issue trying to delete the selected comics.")));
    QCOMPARE(finished.size(), 1);
    // The highest row first.
    QCOMPARE(removedRows, (QList<int> { 2, 0 }));
    // a1, a2 and a3 were rows 0, 1 and 2. Removing 2 and then 0 leaves a2 as row 0. Removing 0
    // first would have moved a3 up to row 1, and the noted row 2 would no longer have been there.
    QCOMPARE(h.comics().rowCount(), 1);
    QCOMPARE(h.rowOf(QStringLiteral("a2.cbz")), 0);
    // A comic whose file could not be deleted stays in the library, even though here the file is
    // missing.
    QVERIFY(storedComics().contains(QStringLiteral("a2.cbz")));
    QVERIFY(!storedComics().contains(QStringLiteral("a1.cbz")));
    QVERIFY(!storedComics().contains(QStringLiteral("a3.cbz")));
}

void TestComicFiles::folderSwitchedWhileFilesGo()
{
    Harness &h = *m_harness;
    h.showFolder(folderId(QStringLiteral("A")));
    selectFiles({ QStringLiteral("a1.cbz"), QStringLiteral("a2.cbz") });
    ModalAnswer::Scope answers;
    answers.answerMessage(QStringLiteral("Yes"));
    QSignalSpy finished(h.coordinator(), &ComicManagementCoordinator::comicDeletionFinished);
    h.coordinator()->deleteSelectedComics();
    // The worker's reports wait for the event loop: the user is in folder B
    // before the first arrives, whose rows 0 and 1 are b1 and b2.
    h.showFolder(folderId(QStringLiteral("B")));
    QVERIFY(finished.wait(30000));
    // Both rows of folder B are still there, so the reports about rows 0 and 1 of folder A were
    // not applied to the model that now shows B.
    QCOMPARE(h.comics().rowCount(), 2);
    // The library did lose a1 and a2, although the view had moved on: only the change to the model
    // is left out after a switch, not the one to the database.
    QCOMPARE(storedComics(),
             (QStringList { QStringLiteral("a3.cbz"), QStringLiteral("b1.cbz"), QStringLiteral("b2.cbz"),
                            QStringLiteral("r1.cbz") }));
    QVERIFY(!QFile::exists(root() + QStringLiteral("/A/a1.cbz")));
    QVERIFY(QFile::exists(root() + QStringLiteral("/B/b1.cbz")));
}

void TestComicFiles::deletionAcrossFolders()
{
    Harness &h = *m_harness;
    // numChildren is a count stored with the folder and not worked out on reading, so a deletion
    // has to bring it up to date for each folder it touched.
    const auto children = [this](const char *folder) {
        return MaintenanceFixtures::sql(
                       root(),
                       QStringLiteral("SELECT numChildren FROM folder WHERE name = '%1'").arg(QLatin1String(folder)))
                .value(0)
                .toInt();
    };
    QCOMPARE(children("A"), 3);
    QCOMPARE(children("B"), 2);
    // A search that found comics of both folders.
    auto *found = new QList<ComicItem>(ComicModel::loadFolderItems(folderId(QStringLiteral("A")), h.dataFolder())
                                       + ComicModel::loadFolderItems(folderId(QStringLiteral("B")), h.dataFolder()));
    // The model now shows five rows, three of A and two of B. No single folder stands behind them,
    // so the folders to update must come from the comics themselves.
    h.comics().setModelData(found, h.dataFolder());
    selectFiles({ QStringLiteral("a1.cbz"), QStringLiteral("b2.cbz") });
    ModalAnswer::Scope answers;
    answers.answerMessage(QStringLiteral("Yes"));
    QSignalSpy finished(h.coordinator(), &ComicManagementCoordinator::comicDeletionFinished);
    h.coordinator()->deleteSelectedComics();
    QVERIFY(finished.wait(30000));
    // Polled, so that the test does not depend on the counts being written before the signal is
    // emitted. One comic went from each folder: B falls from 2 to 1 and A from 3 to 2, and the
    // view from five rows to three.
    QTRY_COMPARE_WITH_TIMEOUT(children("B"), 1, 30000);
    QCOMPARE(children("A"), 2);
    QCOMPARE(h.comics().rowCount(), 3);
}

// The generated file included below is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestComicFiles)
#include "tst_comicfiles.moc"
