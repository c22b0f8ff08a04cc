/*
 * Organizes, renames and undoes on a real library in a temporary folder, and checks that the
 * files, the database rows and the run record agree afterwards. Each test gets a new library with
 * a.cbz and b.cbz in "/in" and c.cbz in "/in/deep". One group of tests plans the moves and runs a
 * MoveWorker directly, with a callback that updates the database, and some of them then undo the
 * run from its record. The other group goes through OrganizeFilesCoordinator, with a callback in
 * place of the user at the dialog.
 */
#include "../library/maintenancefixtures.h"
#include "../support/modalanswer.h"
#include "db/dbhelper.h"
#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"
#include "lifecycle/librarymaintenancelock.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "organize_files/filemoves.h"
#include "organize_files/moveworker.h"
#include "organize_files/namingpattern.h"
#include "organize_files/organizefilescoordinator.h"
#include "organize_files/organizefilesdialog.h"
#include "organize_files/planner.h"
#include "organize_files/runrecord.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace OrganizeFiles;
using namespace LibraryFixtures;
using namespace MaintenanceFixtures;

namespace {

QStringList recordTypes(const QString &path)
{
    QStringList types;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { "<none>" };
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            types.append(QJsonDocument::fromJson(line).object().value("type").toString());
    }
    return types;
}

// The paths are sorted because QDirIterator promises no order, and tests compare the whole list.
// The library's own data below .tessarylibrary is left out.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root).relativeFilePath(it.next());
        if (!path.startsWith(".tessarylibrary"))
            files.append(path);
    }
    files.sort();
    return files;
}

} // namespace

class TestOrganizeDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installLibraryListForDatabaseAccess(); }
    void init();
    void organizeKeepsTheDatabaseInStep();
    void undoWithoutItsRecord();
    void lockedDatabase();
    void tamperedRecords();
    void failingFolderStepRollsBack();
    void coordinatorFolders();
    void coordinatorSelections();
    void coordinatorBusyLock();
    void coordinatorRunReloadsOnce();
    // Runs after each test, also after a failed one, so that an answer still waiting for a message
    // box does not carry over.
    void cleanup() { ModalAnswer::clear(); }

private:
    QString lib() const { return m_root; }
    QStringList sqlRows(const QString &statement) const { return sql(m_root, statement); }
    // Joins the columns of each row into one text, so that a whole table can be kept and compared
    // with a later state. The id is included, so a row that was deleted and added again under
    // another id shows as a difference.
    QStringList comicRows() const
    {
        return sqlRows("SELECT id || '|' || parentId || '|' || fileName || '|' || path FROM comic ORDER BY id");
    }
    QStringList folderRows() const
    {
        return sqlRows("SELECT id || '|' || parentId || '|' || name || '|' || path FROM folder ORDER BY id");
    }
    QList<ComicDB> libraryComics() const;
    // Plans the library's comics by the pattern and runs the moves with the
    // database update; the worker's record path.
    QString runOrganize(const QString &pattern, MoveWorker **keep = nullptr,
                        const std::function<void()> &beforeRun = {});
    std::unique_ptr<OrganizeFilesCoordinator> coordinator(ComicModel *comics, FolderModel *folders,
                                                          QModelIndexList selected, QModelIndex current);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    int m_libraryId = -1;
    // A member rather than a local, because the pointer that runOrganize() hands out through keep
    // must outlive that call. The next run replaces the worker and leaves older pointers dangling.
    std::unique_ptr<MoveWorker> m_worker;
};

void TestOrganizeDatabase::init()
{
    // Replacing the old QTemporaryDir deletes the previous test's folder with everything in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = QDir::cleanPath(m_dir->filePath("lib"));
    QVERIFY(writeCbz(m_root + "/in/a.cbz", 1, 1, QSize(60, 90), comicInfoXml("Year One", "1", "Batman")));
    QVERIFY(writeCbz(m_root + "/in/b.cbz", 1, 2, QSize(60, 90), comicInfoXml("Two", "2", "Batman")));
    QVERIFY(writeCbz(m_root + "/in/deep/c.cbz", 1, 3, QSize(60, 90), comicInfoXml("Dawn", "1", "Saga")));
    QVERIFY(createLibrary(m_root));
    // The metadata as an editor or a scraper would have stored it.
    for (const char *update :
         { "UPDATE comic_info SET series = 'Batman', number = 1, title = 'Year One', publisher = 'DC' "
           "WHERE id = (SELECT comicInfoId FROM comic WHERE fileName = 'a.cbz')",
           "UPDATE comic_info SET series = 'Batman', number = 2, title = 'Two', publisher = 'DC' "
           "WHERE id = (SELECT comicInfoId FROM comic WHERE fileName = 'b.cbz')",
           "UPDATE comic_info SET series = 'Saga', number = 1, title = 'Dawn' "
           "WHERE id = (SELECT comicInfoId FROM comic WHERE fileName = 'c.cbz')" })
        QCOMPARE(sqlRows(QString::fromLatin1(update)), QStringList());
    TessaryLibraries libraries;
    libraries.load();
    libraries.addLibrary(QUuid::createUuid().toString(), m_root);
    QVERIFY(libraries.save());
    libraries.load();
    m_libraryId = -1;
    // The id is found by its path: ids are tried from 0 upwards until one belongs to this root. If
    // none does, -1 remains and the check below fails.
    for (int id = 0; id < 1000 && m_libraryId < 0; ++id) {
        if (libraries.getPath(id) == m_root)
            m_libraryId = id;
    }
    QVERIFY(m_libraryId >= 0);
}

QList<ComicDB> TestOrganizeDatabase::libraryComics() const
{
    QList<ComicDB> comics;
    // Folder 1 is the library's root, so the walk covers all comics. They arrive in batches and
    // are sorted by id to give the tests a fixed order.
    DBHelper::forEachComicsOfFolderTree(m_libraryId, 1, [&comics](const QList<ComicDB> &some) { comics.append(some); });
    std::sort(comics.begin(), comics.end(), [](const ComicDB &a, const ComicDB &b) { return a.id < b.id; });
    return comics;
}

QString TestOrganizeDatabase::runOrganize(const QString &pattern, MoveWorker **keep,
                                          const std::function<void()> &beforeRun)
{
    const QList<ComicEntry> entries = OrganizeFilesCoordinator::comicEntries(libraryComics(), m_root);
    Planner planner(entries, m_root, OrganizeMode);
    QList<FileMove> moves;
    // The planner's targets are relative to the root, while a FileMove takes full paths. Entries
    // that stay where they are do not become moves.
    for (const PlannedMove &move : planner.build(pattern, {})) {
        if (move.moves())
            moves.append({ move.comicId, move.sourcePath, m_root + "/" + move.targetPath });
    }
    // The callback keeps its own copy of the root and so does not depend on this object.
    const QString root = m_root;
    m_worker = std::make_unique<MoveWorker>(
            m_root, m_root, moves, true,
            [root](const QList<FileMove> &moved, const QStringList &removed, const QString &record, QString *error) {
                // Receives the files that were moved and the folders that were removed, so the
                // rows follow what happened on disk and not the plan. A false result shows up in
                // the worker's libraryUpdated() and libraryError().
                return OrganizeFilesCoordinator::applyMovesToDatabase(moved, removed, root, record, {}, {}, error);
            });
    // Runs after the comics have been read and planned but before any file moves. lockedDatabase()
    // needs this moment, because a lock taken earlier would already stop the reading.
    if (beforeRun)
        beforeRun();
    // Called directly and not through a thread, so the whole run is over when it returns.
    m_worker->process();
    if (keep)
        *keep = m_worker.get();
    return m_worker->recordPath();
}

void TestOrganizeDatabase::organizeKeepsTheDatabaseInStep()
{
    const QStringList comicsBefore = comicRows();
    const QStringList foldersBefore = folderRows();
    QCOMPARE(comicsBefore.size(), 3);

    MoveWorker *worker = nullptr;
    const QString record = runOrganize(defaultPattern(true), &worker);
    QVERIFY2(worker->libraryUpdated(), qPrintable(worker->libraryError()));
    // c.cbz was given no publisher in init(), so its folder gets the fallback name.
    QCOMPARE(filesBelow(m_root),
             QStringList({ "DC/Batman/Batman #001 - Year One.cbz", "DC/Batman/Batman #002 - Two.cbz",
                           "Unknown Publisher/Saga/Saga #001 - Dawn.cbz" }));
    // Paths in the database start with a slash that stands for the library's root; filesBelow()
    // gives them without it.
    QCOMPARE(sqlRows("SELECT path FROM comic ORDER BY id"),
             QStringList({ "/DC/Batman/Batman #001 - Year One.cbz", "/DC/Batman/Batman #002 - Two.cbz",
                           "/Unknown Publisher/Saga/Saga #001 - Dawn.cbz" }));
    QCOMPARE(sqlRows("SELECT fileName FROM comic WHERE path LIKE '/DC/%' ORDER BY id"),
             QStringList({ "Batman #001 - Year One.cbz", "Batman #002 - Two.cbz" }));
    // New folder rows hang from their parents, with the parent's kind and an added time.
    QCOMPARE(sqlRows("SELECT f.path || '<' || p.path FROM folder f JOIN folder p ON f.parentId = p.id WHERE f.id <> 1 "
                     "ORDER BY f.path"),
             QStringList({ "/DC</", "/DC/Batman</DC", "/Unknown Publisher</",
                           "/Unknown Publisher/Saga</Unknown Publisher" }));
    // IS NOT also works on NULL: two NULL types count as equal, whereas "<>" would give NULL and
    // let a real difference between NULL and a value pass.
    QCOMPARE(sqlRows("SELECT COUNT(*) FROM folder f JOIN folder p ON f.parentId = p.id WHERE f.id <> 1 AND "
                     "(f.type IS NOT p.type OR f.added IS NULL OR f.added = 0)"),
             QStringList { "0" });
    QCOMPARE(sqlRows("SELECT c.parentId = f.id FROM comic c JOIN folder f ON f.path = '/DC/Batman' ORDER BY c.id LIMIT "
                     "1"),
             QStringList { "1" });
    // "/in" and "/in/deep" emptied: their rows are gone and recorded.
    QCOMPARE(sqlRows("SELECT COUNT(*) FROM folder WHERE path LIKE '/in%'"), QStringList { "0" });
    const QStringList types = recordTypes(record);
    // "/in/deep" and "/in" each leave two lines, one for the directory on disk and one for the
    // database row. The four created rows are "/DC", "/DC/Batman", "/Unknown Publisher" and
    // "/Unknown Publisher/Saga". A run whose database step fails has one footer, so the second one
    // marks that step as done.
    QCOMPARE(types.count("removedDir"), 2);
    QCOMPARE(types.count("removedFolder"), 2);
    QCOMPARE(types.count("createdFolder"), 4);
    QCOMPARE(types.count("footer"), 2);
    QCOMPARE(types.last(), QStringLiteral("footer"));

    // A library update afterwards finds nothing to add or remove.
    const QStringList comicsAfter = comicRows();
    const QStringList foldersAfter = folderRows();
    {
        LibraryCreator creator(nullptr);
        creator.updateLibrary(m_root, libraryDataFolderPath(m_root));
        // The update works in a thread of its own, and wait() makes sure that it has ended before
        // the rows are compared.
        creator.start();
        creator.wait();
    }
    QCOMPARE(comicRows(), comicsAfter);
    QCOMPARE(folderRows(), foldersAfter);

    // Undo puts every row back as it was, and the record goes.
    QList<FileFailure> failures;
    QString error;
    QVERIFY2(OrganizeFilesCoordinator::undoLastRun(m_root, record, &failures, &error, {}, {}), qPrintable(error));
    QVERIFY(failures.isEmpty());
    QCOMPARE(comicRows(), comicsBefore);
    // "/in" and "/in/deep" had been deleted from the table, so this holds only if they come back
    // under their old ids, with the comics' parentId matching them.
    QCOMPARE(folderRows(), foldersBefore);
    QCOMPARE(filesBelow(m_root), QStringList({ "in/a.cbz", "in/b.cbz", "in/deep/c.cbz" }));
    // The record is used up by a complete undo, which is why the second attempt below has nothing
    // to read and fails.
    QVERIFY(!QFile::exists(record));
    // A second undo cannot happen.
    QVERIFY(!OrganizeFilesCoordinator::undoLastRun(m_root, record, &failures, &error, {}, {}));
}

void TestOrganizeDatabase::undoWithoutItsRecord()
{
    const QString record = runOrganize("{series}/{number}");
    const QStringList files = filesBelow(m_root);
    // Without the record the old places are unknown, so the undo has to refuse and leave every
    // file where the run put it.
    QVERIFY(QFile::remove(record));
    QList<FileFailure> failures;
    QString error;
    QVERIFY(!OrganizeFilesCoordinator::undoLastRun(m_root, record, &failures, &error, {}, {}));
    QCOMPARE(error, QStringLiteral("the record of the last organize run could not be read"));
    QCOMPARE(filesBelow(m_root), files);
}

void TestOrganizeDatabase::lockedDatabase()
{
    const QStringList comicsBefore = comicRows();
    // Another connection holds an exclusive lock past the busy time-out.
    const QString name = "outside";
    {
        QSqlDatabase outside = QSqlDatabase::addDatabase("QSQLITE", name);
        outside.setDatabaseName(libraryDbFilePath(m_root));
        QVERIFY(outside.open());
        QSqlQuery lock(outside);
        bool locked = false;

        // The lock is taken once the comics are read and planned.
        MoveWorker *worker = nullptr;
        const QString record
                = runOrganize("{series}/{number}", &worker, [&] { locked = lock.exec("BEGIN EXCLUSIVE"); });
        QVERIFY(locked);
        QVERIFY2(!worker->libraryUpdated(), qPrintable(QString::number(worker->moved().size())));
        QVERIFY(!worker->libraryError().isEmpty());
        // The files are not moved back when the database step fails. They keep their new names,
        // and the record stays as the way back.
        QCOMPARE(filesBelow(m_root), QStringList({ "Batman/1.cbz", "Batman/2.cbz", "Saga/1.cbz" }));
        // No folder row was written or deleted, so the record must not list any, or an undo would
        // try to reverse changes that never happened.
        QVERIFY(!recordTypes(record).contains("createdFolder"));
        QVERIFY(!recordTypes(record).contains("removedFolder"));
        QVERIFY(lock.exec("ROLLBACK"));
        lock.finish();
        outside.close();

        QCOMPARE(comicRows(), comicsBefore);
        // The undo still works: the files go back and the rows stay right.
        QList<FileFailure> failures;
        QString error;
        QVERIFY2(OrganizeFilesCoordinator::undoLastRun(m_root, record, &failures, &error, {}, {}), qPrintable(error));
        QCOMPARE(filesBelow(m_root), QStringList({ "in/a.cbz", "in/b.cbz", "in/deep/c.cbz" }));
        // The rows never left their old paths, so moving the files back is enough to bring both
        // sides together again.
        QCOMPARE(comicRows(), comicsBefore);
    }
    // Qt requires that no QSqlDatabase or QSqlQuery of a connection is still alive when it is
    // removed, which is why both live in the inner block.
    QSqlDatabase::removeDatabase(name);
}

void TestOrganizeDatabase::tamperedRecords()
{
    QVERIFY(writeFile(m_dir->filePath("outside.cbz"), "outside"));
    const QString folder = organizeFolderPath(m_root);
    QVERIFY(QDir().mkpath(folder));
    // A ".." path: nothing outside the library moves.
    const QString escape = folder + "/1.jsonl";
    // The move line claims that a file beside the library came from "/in/a.cbz", so undoing it
    // would carry that file across the library's border. The last line names the folder above the
    // root as one that the run created.
    QVERIFY(writeFile(escape,
                      "{\"base\":\"/\",\"startedAt\":1,\"type\":\"header\",\"version\":1}\n"
                      "{\"comicId\":1,\"from\":\"/in/a.cbz\",\"to\":\"/../outside.cbz\",\"type\":\"move\"}\n"
                      "{\"path\":\"/../\",\"type\":\"createdDir\"}\n"));
    QList<FileFailure> failures;
    QString error;
    QVERIFY(!OrganizeFilesCoordinator::undoLastRun(m_root, escape, &failures, &error, {}, {}));
    // Only the move counts as a file that could not go back; the folder line adds no failure of
    // its own.
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).reason, QStringLiteral("the record names a place outside the library"));
    QCOMPARE(error, QStringLiteral("1 file(s) could not be moved back"));
    QVERIFY(QFile::exists(m_dir->filePath("outside.cbz")));
    QVERIFY(QFile::exists(m_root + "/in/a.cbz"));
    // An undo that fails keeps its record, unlike a complete one.
    QVERIFY(QFile::exists(escape));

    // A crafted folder row: no SQL taken from the file runs.
    const QString crafted = folder + "/2.jsonl";
    // The last key of the row holds SQL text where a column name belongs. The row is refused as a
    // whole: id 90 is not inserted even though its other keys are ordinary columns, and the comic
    // table keeps its three rows.
    QVERIFY(writeFile(crafted,
                      "{\"base\":\"/\",\"startedAt\":1,\"type\":\"header\",\"version\":1}\n"
                      "{\"row\":{\"id\":90,\"name\":\"x\",\"parentId\":1,\"path\":\"/x\","
                      "\"path) VALUES (1); DROP TABLE comic; --\":1},\"type\":\"removedFolder\"}\n"));
    failures.clear();
    QVERIFY(!OrganizeFilesCoordinator::undoLastRun(m_root, crafted, &failures, &error, {}, {}));
    QCOMPARE(error, QStringLiteral("a folder entry could not be restored"));
    QCOMPARE(sqlRows("SELECT COUNT(*) FROM comic"), QStringList { "3" });
    QCOMPARE(sqlRows("SELECT COUNT(*) FROM folder WHERE id = 90"), QStringList { "0" });
}

void TestOrganizeDatabase::failingFolderStepRollsBack()
{
    const QStringList comicsBefore = comicRows();
    // The trigger makes every delete from the folder table fail. The run empties "/in" and
    // "/in/deep", so removing their rows is certain to hit it.
    QCOMPARE(sqlRows("CREATE TRIGGER keep_folders BEFORE DELETE ON folder BEGIN SELECT RAISE(ABORT, 'kept'); END"),
             QStringList());
    MoveWorker *worker = nullptr;
    const QString record = runOrganize("{series}/{number}", &worker);
    QVERIFY(!worker->libraryUpdated());
    QCOMPARE(worker->libraryError(), QStringLiteral("a folder entry could not be updated"));
    QCOMPARE(comicRows(), comicsBefore);
    // The new folder rows must vanish together with the changed comic paths: the database either
    // takes the whole step or none of it.
    QCOMPARE(sqlRows("SELECT COUNT(*) FROM folder WHERE path IN ('/Batman', '/Saga')"), QStringList { "0" });
    QCOMPARE(recordTypes(record).count("footer"), 1);
}

// Builds a coordinator without windows, whose selection, current folder and library come from
// callbacks with fixed answers. The callbacks hold plain QModelIndex copies, which go stale when
// their model is reset, so a test that fills its model again has to pass the index itself.
std::unique_ptr<OrganizeFilesCoordinator> TestOrganizeDatabase::coordinator(ComicModel *comics, FolderModel *folders,
                                                                            QModelIndexList selected,
                                                                            QModelIndex current)
{
    const int libraryId = m_libraryId;
    const QString root = m_root;
    auto made = std::make_unique<OrganizeFilesCoordinator>(
            nullptr, nullptr, comics, folders, [selected] { return selected; }, [current] { return current; },
            [libraryId, root] {
                return OrganizeFilesCoordinator::LibraryContext { libraryId, root };
            });
    return made;
}

void TestOrganizeDatabase::coordinatorFolders()
{
    FolderModel folders;
    folders.setupModelData(libraryDataFolderPath(m_root));
    QModelIndex in;
    // Only the top level is searched, which is enough because "/in" lies directly below the root.
    for (int row = 0; row < folders.rowCount(); ++row) {
        if (folders.getFolder(folders.index(row, 0)).path == "/in")
            in = folders.index(row, 0);
    }
    QVERIFY(in.isValid());
    auto organizer = coordinator(nullptr, &folders, {}, in);
    QList<Request> requests;
    // Takes the place of showing the dialog: the request is kept for checking, nothing waits for a
    // user and no file moves.
    organizer->setRunDialog([&requests](OrganizeFilesDialog &, const Request &request) { requests.append(request); });
    QSignalSpy changed(organizer.get(), &OrganizeFilesCoordinator::libraryContentChanged);

    // "/in/deep" holds its comic below a folder with comics of its own; the
    // comics of "/in" come first, then its subfolders' to any depth.
    organizer->organizeCurrentFolder();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).mode, OrganizeMode);
    QCOMPARE(requests.at(0).folderPath, m_root + "/in");
    QStringList paths;
    for (const ComicEntry &entry : requests.at(0).comics)
        paths.append(QDir(m_root).relativeFilePath(entry.path));
    QCOMPARE(paths, QStringList({ "in/a.cbz", "in/b.cbz", "in/deep/c.cbz" }));
    QCOMPARE(requests.at(0).comics.at(0).series, QStringLiteral("Batman"));
    QCOMPARE(requests.at(0).comics.at(0).publisher, QStringLiteral("DC"));
    // Opening the dialog without running anything must not announce a change.
    QCOMPARE(changed.size(), 0);

    // A folder whose comics all lie in subfolders.
    QVERIFY(QFile::rename(m_root + "/in/a.cbz", m_root + "/in/deep/a.cbz"));
    QVERIFY(QFile::rename(m_root + "/in/b.cbz", m_root + "/in/deep/b.cbz"));
    // The rows follow the two files just renamed by hand, "/in/a.cbz" becoming "/in/deep/a.cbz".
    // c.cbz is kept out by the WHERE, since replace() would turn its path into
    // "/in/deep/deep/c.cbz".
    QCOMPARE(sqlRows("UPDATE comic SET parentId = (SELECT id FROM folder WHERE path = '/in/deep'), path = "
                     "replace(path, '/in/', '/in/deep/') WHERE path IN ('/in/a.cbz', '/in/b.cbz')"),
             QStringList());
    organizer->renameFolder(in);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).mode, RenameMode);
    QCOMPARE(requests.at(1).comics.size(), 3);

    // An invalid index does nothing.
    organizer->organizeFolderInMode(OrganizeMode, QModelIndex());
    QCOMPARE(requests.size(), 2);

    // An empty folder says so and opens nothing.
    QVERIFY(QDir().mkpath(m_root + "/empty"));
    QCOMPARE(sqlRows("INSERT INTO folder (parentId, name, path) VALUES (1, 'empty', '/empty')"), QStringList());
    // The new row was added by plain SQL, so the model has to be filled again before it can show
    // the folder. The index held in "in" is not used after this.
    folders.setupModelData(libraryDataFolderPath(m_root));
    QModelIndex empty;
    for (int row = 0; row < folders.rowCount(); ++row) {
        if (folders.getFolder(folders.index(row, 0)).path == "/empty")
            empty = folders.index(row, 0);
    }
    QVERIFY(empty.isValid());
    // Set up before the call, because the message box blocks organizeFolder() until something
    // answers it.
    const auto box = ModalAnswer::answerMessage();
    organizer->organizeFolder(empty);
    QCOMPARE(requests.size(), 2);
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Organize files"));
    QCOMPARE(box->text, QStringLiteral("This folder does not contain any comics."));
}

void TestOrganizeDatabase::coordinatorSelections()
{
    // A placeholder shown in the folder beside the comics.
    QCOMPARE(sqlRows("INSERT INTO placeholder (series, title) VALUES ('Ghost', 'Missing')"), QStringList());
    QCOMPARE(sqlRows("INSERT INTO folder_placeholder (folder_id, placeholder_id) SELECT f.id, p.id FROM folder f, "
                     "placeholder p WHERE f.path = '/in'"),
             QStringList());
    const quint64 inId = sqlRows("SELECT id FROM folder WHERE path = '/in'").value(0).toULongLong();
    ComicModel comics;
    comics.setupFolderModelData(inId, libraryDataFolderPath(m_root));
    // The rows may arrive after the call returns, so the test waits for three: the two comics
    // directly in "/in" and the placeholder. c.cbz lies in the subfolder and is not among them.
    QTRY_VERIFY_WITH_TIMEOUT(comics.rowCount() >= 3, 20000);
    QModelIndexList placeholders;
    QModelIndexList real;
    for (int row = 0; row < comics.rowCount(); ++row) {
        const QModelIndex index = comics.index(row, 0);
        // Tells the two kinds apart by what the model allows: a placeholder has no file, so
        // ManageFiles drops its index and the list comes back empty.
        if (comics.indexesSupportingAction({ index }, ComicModel::ManageFiles).isEmpty())
            placeholders.append(index);
        else
            real.append(index);
    }
    QCOMPARE(placeholders.size(), 1);
    QCOMPARE(real.size(), 2);

    QList<Request> requests;
    {
        // Only placeholders selected: nothing happens.
        auto organizer = coordinator(&comics, nullptr, placeholders, {});
        organizer->setRunDialog(
                [&requests](OrganizeFilesDialog &, const Request &request) { requests.append(request); });
        organizer->organizeSelectedComics();
        QCOMPARE(requests.size(), 0);
    }
    {
        // Selected comics without a current folder: an empty folder path.
        auto organizer = coordinator(&comics, nullptr, real + placeholders, {});
        organizer->setRunDialog(
                [&requests](OrganizeFilesDialog &, const Request &request) { requests.append(request); });
        organizer->renameSelectedComics();
        QCOMPARE(requests.size(), 1);
        // Three rows were selected, but the placeholder is filtered out and only the two comics
        // with files remain.
        QCOMPARE(requests.at(0).comics.size(), 2);
        QVERIFY(requests.at(0).folderPath.isEmpty());
        QCOMPARE(requests.at(0).libraryPath, m_root);
    }
}

void TestOrganizeDatabase::coordinatorBusyLock()
{
    // Held in an optional so that reset() can release the lock in the middle of the test.
    auto held = std::make_optional<LibraryMaintenanceLock>(m_root);
    QVERIFY(held->tryLock(false));
    FolderModel folders;
    folders.setupModelData(libraryDataFolderPath(m_root));
    auto organizer = coordinator(nullptr, &folders, {}, folders.index(0, 0));
    bool opened = false;
    organizer->setRunDialog([&opened](OrganizeFilesDialog &, const Request &) { opened = true; });
    // The maintenance prompt says the library is busy; Cancel.
    const auto box = ModalAnswer::pressKeyOnMessage(Qt::Key_Escape);
    organizer->organizeCurrentFolder();
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Organize files"));
    // Leaving the prompt with Escape must end the action before any dialog is made.
    QVERIFY(!opened);

    // Once free, the lock is held while the dialog is open and released after.
    held.reset();
    bool heldDuring = false;
    organizer->setRunDialog([this, &opened, &heldDuring](OrganizeFilesDialog &, const Request &) {
        opened = true;
        // A second lock object on the same library is refused while the coordinator holds its own,
        // even within one process, so a failed tryLock() here is the proof.
        LibraryMaintenanceLock probe(m_root);
        heldDuring = !probe.tryLock(false);
    });
    organizer->organizeCurrentFolder();
    QVERIFY(opened);
    QVERIFY(heldDuring);
    LibraryMaintenanceLock after(m_root);
    QVERIFY(after.tryLock(false));
}

void TestOrganizeDatabase::coordinatorRunReloadsOnce()
{
    FolderModel folders;
    folders.setupModelData(libraryDataFolderPath(m_root));
    QModelIndex in;
    for (int row = 0; row < folders.rowCount(); ++row) {
        if (folders.getFolder(folders.index(row, 0)).path == "/in")
            in = folders.index(row, 0);
    }
    auto organizer = coordinator(nullptr, &folders, {}, in);
    QSignalSpy changed(organizer.get(), &OrganizeFilesCoordinator::libraryContentChanged);
    // Starts at -1 so that an early return from the callback, after one of its waits runs out,
    // fails the comparison with 0 instead of passing unnoticed.
    int changedWhileOpen = -1;
    organizer->setRunDialog([&](OrganizeFilesDialog &dialog, const Request &) {
        // Plays the user with the real dialog. It is shown without blocking, and qWaitFor() keeps
        // events running, so that the plan can finish and enable the start button and the moves
        // can then come to their end.
        dialog.show();
        auto *start = dialog.findChild<QPushButton *>("startButton");
        if (!QTest::qWaitFor([start] { return start->isEnabled(); }, 20000))
            return;
        start->click();
        if (!QTest::qWaitFor([&dialog] { return !dialog.isMoving(); }, 20000))
            return;
        changedWhileOpen = int(changed.size());
        dialog.findChild<QPushButton *>("finishButton")->click();
    });
    organizer->renameFolder(in);
    QCOMPARE(changedWhileOpen, 0);
    // The signal comes once, after the dialog is done and not while it is open, so whoever listens
    // reloads the library a single time for the whole run.
    QCOMPARE(changed.size(), 1);
    // The database followed the renames.
    QCOMPARE(sqlRows("SELECT path FROM comic ORDER BY id"),
             QStringList({ "/in/Batman #001 - Year One.cbz", "/in/Batman #002 - Two.cbz",
                           "/in/deep/Saga #001 - Dawn.cbz" }));
}

// These tests show dialogs and message boxes, so they need the full QApplication that this macro
// sets up and not the variant without a GUI.
QTEST_MAIN(TestOrganizeDatabase)
#include "tst_organizedatabase.moc"
