/*
 * Drives a LibraryManagementCoordinator against real folders, archives and databases in a
 * temporary folder, then checks its signals, its message boxes, the registered names and the files
 * left behind. init() gives each case a fresh folder, library list and coordinator, and cleanup()
 * stops the coordinator before taking these away. Work that runs in the background is awaited with
 * a QSignalSpy made before the call and a QTRY macro with a long timeout. Message boxes are
 * answered by ModalAnswer, which has to be armed before the step that opens the box. The
 * coordinator learns the current library by calling back for m_current, so a case picks a library
 * by setting that string.
 */
#include "coordinatorfixtures.h"

#include "library/librarylistsource.h"
#include "library/packagemanager.h"
#include "library_dialogs/addlibrarydialog.h"
#include "library_dialogs/createlibrarydialog.h"
#include "library_dialogs/exportlibrarydialog.h"
#include "library_dialogs/importlibrarydialog.h"
#include "library_management/librarymanagementcoordinator.h"
#include "models/folderitem.h"
#include "models/foldermodel.h"

#include "library/xmlinfolibraryscanner.h"
#include "lifecycle/librarymaintenancelock.h"
#include "support/lockfixtures.h"
#include "support/modalanswer.h"
#include <QAbstractListModel>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <memory>

using namespace CoordinatorFixtures;

namespace {

// Folder indexes as the folder model makes them: the item behind each is a
// FolderItem, and the id is under FolderModel::IdRole.
class FolderIndexes : public QAbstractListModel
{
public:
    // Each item sits behind its own unique_ptr, so the address that at() hands out stays the same
    // when the vector grows with later calls.
    void add(quint64 id, const QString &path)
    {
        Folder folder;
        folder.id = id;
        folder.path = path;
        m_items.push_back(std::make_unique<FolderItem>(folder));
    }
    // The item goes in as the index's internal pointer, which the index() of QAbstractListModel
    // would leave null. The model keeps ownership, so it has to outlive the indexes made here, and
    // a row out of range throws from vector::at().
    QModelIndex at(int row) const { return createIndex(row, 0, m_items.at(size_t(row)).get()); }
    int rowCount(const QModelIndex &) const override { return int(m_items.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Any other role gives an invalid QVariant, so a reader of these indexes gets nothing but
        // the id by role; the path is reachable through the item pointer.
        if (role == FolderModel::IdRole)
            return QVariant::fromValue<qulonglong>(m_items.at(size_t(index.row()))->folder.id);
        return {};
    }

private:
    std::vector<std::unique_ptr<FolderItem>> m_items;
};

} // namespace

// Creating, adding, removing, renaming and packaging libraries through the
// coordinator with the real workers, a settings file and data folder of the
// test's own.
class TestLibraryOperations : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first case, so the hook-up for database access is shared
    // by the whole run and not repeated in init().
    void initTestCase() { installLibraryListForDatabaseAccess(); }
    void init();
    void cleanup();
    void createRegistersAndLoads();
    void createRefusesAFolderInTheList();
    void createKeepsWhatAnotherProgramAdded();
    // Qt Test runs a slot ending in _data first and then the slot of the same name once for each
    // row, with init() and cleanup() around each row.
    void addExisting_data();
    void addExisting();
    void tooManyLibrariesWarning_data();
    void tooManyLibrariesWarning();
    void remove_data();
    void remove();
    void removeWithoutAPathDeletesNothing();
    void rename_data();
    void rename();
    void coversPackageRoundTrip();
    void hostilePackageIsRefused();
    void rejectedImportCleansUp_data();
    void rejectedImportCleansUp();
    void updateMeetingTheLockTwiceIsAnError();
    void updateOfADamagedDatabaseAsksForRecovery();
    void xmlRescanMeetingTheLockStartsAgain();
    void folderUpdateWithoutAFolderIsTheRoot();
    void libraryInformation();
    void xmlRescanOfAFolder_data();
    void xmlRescanOfAFolder();

private:
    // Only joins the name to the temporary folder. Nothing is created, so the cases call mkpath()
    // where the folder has to exist.
    QString folder(const QString &name) const { return m_dir->filePath(name); }
    // Registers the library at path as "Comics" and makes it the current one.
    bool useAsCurrent(const QString &path)
    {
        if (!registerLibrary(QStringLiteral("Comics"), path))
            return false;
        // registerLibrary() is not given m_libraries, so the object the coordinator shares is
        // loaded again to see the new entry.
        m_libraries->load();
        m_current = QStringLiteral("Comics");
        return true;
    }
    void makeCoordinator();
    // Holds the next unpack on its thread after its first entry: `reached`
    // is released there, and the unpack goes on once `go` is released.
    struct UnpackHold
    {
        QSemaphore reached;
        QSemaphore go;
        // Set by the first entry, so later entries of the same unpack run through without waiting.
        std::atomic_bool held { false };
    };
    void holdUnpackAtFirstEntry()
    {
        // Both this object and the hook own the hold, so the semaphores stay valid for a thread
        // waiting in the hook even if the case has returned early.
        m_unpackHold = std::make_shared<UnpackHold>();
        CoverPackage::setEntryUnpackedHookForTesting([hold = m_unpackHold] {
            // exchange() returns the old value, so the first call sees false and blocks here,
            // while the second and later calls see true and pass. The wait is on the unpacking
            // thread, which leaves the test thread free to act in between.
            if (!hold->held.exchange(true)) {
                hold->reached.release();
                hold->go.acquire();
            }
        });
    }

    // Null unless the case called holdUnpackAtFirstEntry(); cleanup() goes by this to decide
    // whether there may be a thread to let go.
    std::shared_ptr<UnpackHold> m_unpackHold;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TessaryLibraries> m_libraries;
    std::unique_ptr<QSettings> m_settings;
    // The dialogs are children of m_window and are deleted with it, so these pointers are good
    // only until cleanup() resets the window. makeCoordinator() sets them anew for each case.
    CreateLibraryDialog *m_createDialog = nullptr;
    AddLibraryDialog *m_addDialog = nullptr;
    ExportLibraryDialog *m_exportDialog = nullptr;
    ImportLibraryDialog *m_importDialog = nullptr;
    LibraryManagementCoordinator *m_coordinator = nullptr;
    // Read through a callback whenever the coordinator asks, so a case can change it without
    // building a new coordinator. Empty means no library is current.
    QString m_current;
};

void TestLibraryOperations::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The path of this file does not depend on m_dir, so entries from an earlier case could still
    // be in it. It has to go before makeCoordinator() loads the list.
    QFile::remove(TessaryLibraries::settingsFilePath());
    // One test object serves all the cases, so a name left from the last one would otherwise carry
    // over.
    m_current.clear();
    makeCoordinator();
}

// The window comes first because the dialogs need it as parent. The coordinator gets plain
// pointers to the settings and the list, so both must live until it has been stopped and is gone.
void TestLibraryOperations::makeCoordinator()
{
    m_window = std::make_unique<QWidget>();
    m_libraries = std::make_unique<TessaryLibraries>();
    m_libraries->load();
    m_settings = std::make_unique<QSettings>(folder(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_createDialog = new CreateLibraryDialog(m_window.get());
    m_addDialog = new AddLibraryDialog(m_window.get());
    m_exportDialog = new ExportLibraryDialog(m_window.get());
    m_importDialog = new ImportLibraryDialog(m_window.get());
    // The first callback gives the name of the current library. The second gives an invalid index,
    // which stands for no folder being selected.
    m_coordinator = new LibraryManagementCoordinator(
            m_settings.get(), m_libraries.get(), m_window.get(), m_createDialog, m_addDialog, m_exportDialog,
            m_importDialog, [this] { return m_current; }, [] { return QModelIndex(); }, QStringLiteral("Library info"));
}

// Qt Test also runs this after a case that failed halfway, so it can't assume that a worker is
// done. The order matters: a held unpack is let go first, or stop() would wait for it without end,
// and the list, settings and folder go last because the coordinator works on them.
void TestLibraryOperations::cleanup()
{
    ModalAnswer::clear();
    // A failed case may have left an unpack held; its thread is joined below.
    if (m_unpackHold)
        m_unpackHold->go.release();
    if (m_coordinator)
        m_coordinator->stop();
    m_window.reset();
    // The pointer is cleared only after the window is gone and is not deleted here.
    m_coordinator = nullptr;
    // The hook is set through a static function and would outlive the case, holding up an unpack
    // in a later one. It is taken out after stop(), when no unpack of this coordinator is running.
    CoverPackage::setEntryUnpackedHookForTesting({});
    m_unpackHold.reset();
    m_libraries.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestLibraryOperations::createRegistersAndLoads()
{
    // The folder holds archives but no data folder yet, so creation has to build the database from
    // nothing.
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(QDir().mkpath(comics));
    for (int i = 1; i <= 3; ++i)
        QVERIFY(LibraryFixtures::writeCbz(comics + QStringLiteral("/c%1.cbz").arg(i), 2, i));
    QSignalSpy added(m_coordinator, &LibraryManagementCoordinator::libraryAdded);
    QSignalSpy started(m_coordinator, &LibraryManagementCoordinator::creationStarted);
    m_coordinator->createLibrary(comics, libraryDataFolderPath(comics), QStringLiteral("Mine"));
    // The creation runs in the background; libraryAdded is taken as its end, after which the list
    // and the database can be read.
    QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, 60000);
    QCOMPARE(started.size(), 1);
    QCOMPARE(added.at(0), QVariantList({ QStringLiteral("Mine"), comics }));
    QCOMPARE(registeredNames(), QStringList { QStringLiteral("Mine") });
    QCOMPARE(m_libraries->getPath(QStringLiteral("Mine")), comics);
    // Counts the rows in the database itself, which shows that the three archives written above
    // were scanned and not just that the folder was registered.
    QCOMPARE(MaintenanceFixtures::sql(comics, QStringLiteral("select count(*) from comic")),
             QStringList { QStringLiteral("3") });
}

void TestLibraryOperations::createRefusesAFolderInTheList()
{
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(buildSmallLibrary(comics));
    QVERIFY(registerLibrary(QStringLiteral("First"), comics));
    QSignalSpy started(m_coordinator, &LibraryManagementCoordinator::creationStarted);
    const auto refusal = ModalAnswer::answerMessage(QStringLiteral("OK"));
    // The trailing slash makes the text differ from the registered path though the folder is the
    // same, so a plain comparison of strings would let it through. The message shows the path as
    // it was given, slash included.
    m_coordinator->createLibrary(comics + QStringLiteral("/"), libraryDataFolderPath(comics), QStringLiteral("Second"));
    QVERIFY(refusal->seen);
    QCOMPARE(refusal->text,
             QStringLiteral("The folder %1 is already in the list as the library \"First\".")
                     .arg(comics + QStringLiteral("/")));
    // The refusal comes before creationStarted, and the first entry keeps its name: "Second" never
    // gets into the list.
    QCOMPARE(started.size(), 0);
    QCOMPARE(registeredNames(), QStringList { QStringLiteral("First") });
}

void TestLibraryOperations::createKeepsWhatAnotherProgramAdded()
{
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(QDir().mkpath(comics));
    QVERIFY(LibraryFixtures::writeCbz(comics + QStringLiteral("/a.cbz"), 2, 1));
    const QString other = folder(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(libraryDataFolderPath(other)));
    QSignalSpy added(m_coordinator, &LibraryManagementCoordinator::libraryAdded);
    // At this point m_libraries was loaded from an empty list. If the end of the creation wrote
    // that copy back with "Mine" added, the entry registered below would be lost.
    m_coordinator->createLibrary(comics, libraryDataFolderPath(comics), QStringLiteral("Mine"));
    // The server registers a library while the creation runs.
    QVERIFY(registerLibrary(QStringLiteral("Server's"), other));
    QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, 60000);
    // The order shows how the list was built: "Server's" was there first and "Mine" was appended
    // to it when the creation ended.
    QCOMPARE(registeredNames(), (QStringList { QStringLiteral("Server's"), QStringLiteral("Mine") }));
}

// The columns are the folder to turn into a library, the folder typed into the dialog and the
// folder that should end up in the list. An empty first column means no data folder is made, and
// an empty last one means the warning is expected.
void TestLibraryOperations::addExisting_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("registered");
    QTest::newRow("library folder") << "lib"
                                    << "lib"
                                    << "lib";
    // The user may pick the data folder itself; the library is then its parent, so
    // "lib/.tessarylibrary" is registered as "lib".
    QTest::newRow("its data folder") << "lib"
                                     << "lib/.tessarylibrary"
                                     << "lib";
    // The name ".tessarylibrary-old" begins like a data folder but is not one. Cutting the path at
    // the first match of that beginning would register "d", where the whole path is right.
    QTest::newRow("below a .tessarylibrary-old folder") << "d/.tessarylibrary-old/x"
                                                        << "d/.tessarylibrary-old/x"
                                                        << "d/.tessarylibrary-old/x";
    QTest::newRow("no library") << ""
                                << "empty"
                                << "";
}

void TestLibraryOperations::addExisting()
{
    QFETCH(QString, library);
    QFETCH(QString, chosen);
    QFETCH(QString, registered);
    if (!library.isEmpty())
        QVERIFY(QDir().mkpath(libraryDataFolderPath(folder(library))));
    // mkpath() also succeeds for a folder that is already there, so rows where the chosen folder
    // is the library need no special case.
    QVERIFY(QDir().mkpath(folder(chosen)));
    QSignalSpy added(m_coordinator, &LibraryManagementCoordinator::libraryAdded);
    // Armed for the good rows too, so an unexpected box is answered and recorded instead of
    // blocking the run.
    const auto warning = ModalAnswer::answerMessage(QStringLiteral("OK"));
    m_addDialog->nameEdit()->setText(QStringLiteral("Found"));
    m_addDialog->pathEdit()->setText(folder(chosen));
    // Goes through the dialog's own button and not a coordinator method, so the link between the
    // dialog and the coordinator is tested as well. The outcome is checked at once, without
    // waiting.
    m_addDialog->acceptButton()->click();
    if (registered.isEmpty()) {
        QVERIFY(warning->seen);
        QCOMPARE(warning->title, QStringLiteral("Library not found"));
        QCOMPARE(added.size(), 0);
        QVERIFY(registeredNames().isEmpty());
    } else {
        QVERIFY(!warning->seen);
        QCOMPARE(added.size(), 1);
        QCOMPARE(m_libraries->getPath(QStringLiteral("Found")), folder(registered));
        QCOMPARE(registeredNames(), QStringList { QStringLiteral("Found") });
    }
}

// The two rows sit on either side of the limit: nine libraries in the list give no warning, ten
// do. The library about to be created is not counted.
void TestLibraryOperations::tooManyLibrariesWarning_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("warned");
    QTest::newRow("nine") << 9 << false;
    QTest::newRow("ten") << 10 << true;
}

void TestLibraryOperations::tooManyLibrariesWarning()
{
    QFETCH(int, count);
    QFETCH(bool, warned);
    for (int i = 0; i < count; ++i) {
        QVERIFY(QDir().mkpath(libraryDataFolderPath(folder(QStringLiteral("l%1").arg(i)))));
        // Added straight to the object the coordinator shares, so no load() is needed before the
        // count is taken.
        m_libraries->addLibrary(QStringLiteral("L%1").arg(i), folder(QStringLiteral("l%1").arg(i)));
    }
    const auto warning = ModalAnswer::answerMessage(QStringLiteral("OK"));
    m_coordinator->showCreateLibraryDialog();
    QCOMPARE(warning->seen, warned);
    if (warned)
        QCOMPARE(warning->title, QStringLiteral("You are adding too many libraries."));
    // The warning does not stop the user: the dialog opens in both rows and knows all the
    // libraries of the list.
    QTRY_VERIFY(m_createDialog->isVisible());
    QCOMPARE(m_createDialog->knownLibraries().getNames().size(), count);
    m_createDialog->close();
}

// The first column is the text of the button to press. Removing from the list and deleting the
// data are separate outcomes, so "Yes" takes the entry away but leaves the database.
void TestLibraryOperations::remove_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("dataKept");
    QTest::newRow("Yes") << "Yes" << true << true;
    QTest::newRow("remove and delete") << "Remove and delete metadata and backups" << true << false;
    QTest::newRow("No") << "No" << false << true;
}

void TestLibraryOperations::remove()
{
    QFETCH(QString, answer);
    QFETCH(bool, removed);
    QFETCH(bool, dataKept);
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(buildSmallLibrary(comics));
    QVERIFY(useAsCurrent(comics));
    QSignalSpy removedSpy(m_coordinator, &LibraryManagementCoordinator::libraryRemoved);
    const auto question = ModalAnswer::answerMessage(answer);
    m_coordinator->askToRemoveCurrentLibrary();
    QVERIFY(question->seen);
    QCOMPARE(question->text, QStringLiteral("Do you want to remove the library 'Comics'?"));
    QVERIFY(question->windowModal);
    // "No" must send no signal at all, as a listener would otherwise drop a library that is still
    // in the list.
    QCOMPARE(removedSpy.size(), removed ? 1 : 0);
    if (removed)
        QCOMPARE(removedSpy.at(0), QVariantList({ QStringLiteral("Comics"), true }));
    QCOMPARE(registeredNames().isEmpty(), removed);
    QCOMPARE(QFileInfo::exists(libraryDbFilePath(comics)), dataKept);
    // Holds in all three rows: even the answer that deletes metadata and backups leaves the comics
    // themselves alone.
    QVERIFY(QFileInfo::exists(comics + QStringLiteral("/one.cbz")));
}

void TestLibraryOperations::removeWithoutAPathDeletesNothing()
{
    // A data folder in the working folder, which an empty path would name.
    const QString work = folder(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(libraryDataFolderPath(work)));
    // The content is not a real database; the case looks only at whether the file survives.
    QVERIFY(LibraryFixtures::writeFile(libraryDbFilePath(work), "keep"));
    const QString before = QDir::currentPath();
    // The working folder belongs to the whole process. Nothing between here and the reset can
    // return early, so later cases and the removal of the temporary folder find the old one
    // restored.
    QVERIFY(QDir::setCurrent(work));
    // An empty name and a name that is not in the list are two ways to end up without a path.
    for (const QString &name : { QString(), QStringLiteral("Unknown") }) {
        m_current = name;
        m_coordinator->deleteCurrentLibrary(true);
    }
    QDir::setCurrent(before);
    QVERIFY(QFileInfo::exists(libraryDbFilePath(work)));
}

// The library being renamed is "A", with "B" beside it. A new name takes over the old one's place,
// so "C" gives C, B and not B, C.
void TestLibraryOperations::rename_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("afterwards");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same name") << "A" << QStringList { "A", "B" } << false;
    QTest::newRow("taken name") << "B" << QStringList { "A", "B" } << true;
    QTest::newRow("new name") << "C" << QStringList { "C", "B" } << false;
}

void TestLibraryOperations::rename()
{
    QFETCH(QString, newName);
    QFETCH(QStringList, afterwards);
    QFETCH(bool, refused);
    for (const QString &name : { QStringLiteral("A"), QStringLiteral("B") }) {
        QVERIFY(QDir().mkpath(libraryDataFolderPath(folder(name))));
        QVERIFY(registerLibrary(name, folder(name)));
    }
    m_libraries->load();
    m_current = QStringLiteral("A");
    QSignalSpy renamed(m_coordinator, &LibraryManagementCoordinator::libraryRenamed);
    const auto box = ModalAnswer::answerMessage(QStringLiteral("OK"));
    m_coordinator->renameCurrentLibrary(newName);
    QCOMPARE(box->seen, refused);
    if (refused) {
        QCOMPARE(box->title, QStringLiteral("Library name already exists"));
        QCOMPARE(renamed.size(), 0);
    } else {
        // The signal is also sent when the name stays the same, with "A" as both the old and the
        // new name.
        QCOMPARE(renamed.at(0), QVariantList({ QStringLiteral("A"), newName }));
    }
    QCOMPARE(registeredNames(), afterwards);
}

void TestLibraryOperations::coversPackageRoundTrip()
{
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(buildSmallLibrary(comics));
    QVERIFY(useAsCurrent(comics));
    const QString out = folder(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));

    QSignalSpy exported(m_coordinator->packages(), &PackageManager::exported);
    m_coordinator->exportCurrentLibrary(out);
    QTRY_COMPARE_WITH_TIMEOUT(exported.size(), 1, 60000);
    // The package is named after the library, not after its folder "comics".
    const QString package = out + QStringLiteral("/Comics.clc");
    QProcess tar;
    // The system's tar reads the package, so the check of its layout does not lean on the
    // program's own unpacking code.
    tar.start(QStringLiteral("tar"), { QStringLiteral("tf"), package });
    QVERIFY(tar.waitForFinished());
    const QStringList entries
            = QString::fromUtf8(tar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(entries.contains(QStringLiteral(".tessarylibrary/library.tdb")), qPrintable(entries.join(' ')));
    QVERIFY(entries.contains(QStringLiteral(".tessarylibrary/covers/")));
    // Everything has to sit under the data folder, and no comic archive may be in the package: it
    // carries the catalog and the covers only.
    for (const QString &entry : entries)
        QVERIFY2(entry.startsWith(QStringLiteral(".tessarylibrary/")) && !entry.endsWith(QStringLiteral(".cbz")),
                 qPrintable(entry));

    const QString destination = folder(QStringLiteral("catalogs"));
    QVERIFY(QDir().mkpath(destination));
    QSignalSpy added(m_coordinator, &LibraryManagementCoordinator::libraryAdded);
    m_coordinator->importLibraryPackage(package, destination, QStringLiteral("Copy"));
    QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, 60000);
    // The import makes a folder with the new library's name inside the destination, so the data
    // folder ends up in "catalogs/Copy".
    const QString copy = destination + QStringLiteral("/Copy");
    QCOMPARE(registeredNames(), (QStringList { QStringLiteral("Comics"), QStringLiteral("Copy") }));
    QSignalSpy ready(m_coordinator, &LibraryManagementCoordinator::libraryReady);
    // Loads by name, so m_current can stay at "Comics". libraryReady arrives during the call,
    // which is why it is compared without waiting.
    m_coordinator->loadLibrary(QStringLiteral("Copy"));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0), QVariantList({ libraryDataFolderPath(copy), true }));
}

void TestLibraryOperations::hostilePackageIsRefused()
{
    const QString package = folder(QStringLiteral("evil.clc"));
    QProcess python;
    // Python's tarfile stores the names as given, so the package can hold an entry that climbs out
    // of its folder. An ordinary entry comes first, so the bad one is not at the start.
    python.start(QStringLiteral("python3"),
                 { QStringLiteral("-c"),
                   QStringLiteral("import tarfile, io, sys\n"
                                  "t = tarfile.open(sys.argv[1], 'w')\n"
                                  "for name in ('.tessarylibrary/library.tdb', '../x'):\n"
                                  "    data = b'x'\n"
                                  "    info = tarfile.TarInfo(name); info.size = len(data)\n"
                                  "    t.addfile(info, io.BytesIO(data))\n"
                                  "t.close()\n"),
                   package });
    QVERIFY(python.waitForFinished());
    if (python.exitCode() != 0)
        QSKIP("python3 could not write the package");
    const QString destination = folder(QStringLiteral("catalogs"));
    QVERIFY(QDir().mkpath(destination));
    QSignalSpy failed(m_coordinator, &LibraryManagementCoordinator::packageFailed);
    QSignalSpy added(m_coordinator, &LibraryManagementCoordinator::libraryAdded);
    m_coordinator->importLibraryPackage(package, destination, QStringLiteral("Evil"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 60000);
    QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    QCOMPARE(added.size(), 0);
    QVERIFY(registeredNames().isEmpty());
    // These are the two places "../x" could land: "catalogs/x" when unpacking inside
    // "catalogs/Evil", and "x" in the temporary folder when unpacking straight into "catalogs".
    QVERIFY(!QFileInfo::exists(destination + QStringLiteral("/x")));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("x"))));
}

// Cleaning up means two different things: a target folder made by the import has to vanish, while
// one that was there before has to stay with its own files.
void TestLibraryOperations::rejectedImportCleansUp_data()
{
    QTest::addColumn<bool>("existed");
    QTest::newRow("destination made by the import") << false;
    QTest::newRow("destination there before") << true;
}

void TestLibraryOperations::rejectedImportCleansUp()
{
    QFETCH(bool, existed);
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(buildSmallLibrary(comics));
    QVERIFY(useAsCurrent(comics));
    const QString out = folder(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    QSignalSpy exported(m_coordinator->packages(), &PackageManager::exported);
    m_coordinator->exportCurrentLibrary(out);
    QTRY_COMPARE_WITH_TIMEOUT(exported.size(), 1, 120000);

    const QString destination = folder(QStringLiteral("catalogs"));
    const QString target = destination + QStringLiteral("/Copy");
    QVERIFY(QDir().mkpath(existed ? target : destination));
    if (existed)
        QVERIFY(LibraryFixtures::writeFile(target + QStringLiteral("/mine.txt"), "mine"));
    // The unpack is held after its first entry, so the reject always comes
    // while something of the package is already on disk.
    holdUnpackAtFirstEntry();
    QSignalSpy added(m_coordinator, &LibraryManagementCoordinator::libraryAdded);
    // The dialog is open as it would be for a user, so that the reject() further down acts on a
    // dialog in use.
    m_importDialog->open(*m_libraries);
    m_coordinator->importLibraryPackage(out + QStringLiteral("/Comics.clc"), destination, QStringLiteral("Copy"));
    // Blocks the test thread without running its events, which works because the unpack reaches
    // the hook on a thread of its own.
    QVERIFY(m_unpackHold->reached.tryAcquire(1, 60000));
    // Proves that there is something to clean up. The name starts with a dot, so it is listed only
    // with QDir::Hidden.
    QVERIFY(!QDir(target).entryList({ QStringLiteral(".clc-unpack-*") }, QDir::Dirs | QDir::Hidden).isEmpty());
    // The reject has to come before the release; the other way round the unpack could finish and
    // the library be added before the import is called off.
    m_importDialog->reject();
    m_unpackHold->go.release();
    if (existed) {
        // The exact match matters: with hidden entries listed too, a leftover unpack folder beside
        // "mine.txt" would fail it.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                                         == QStringList { QStringLiteral("mine.txt") },
                                 60000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(target), 60000);
    }
    if (existed)
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/mine.txt")));
    QCOMPARE(added.size(), 0);
    QCOMPARE(registeredNames(), QStringList { QStringLiteral("Comics") });
}

void TestLibraryOperations::updateMeetingTheLockTwiceIsAnError()
{
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(buildSmallLibrary(comics));
    QVERIFY(useAsCurrent(comics));
    // Held by shared pointers because the handlers below keep their own copies, which stay valid
    // if a failed check leaves this function early.
    auto holder = std::make_shared<LockFixtures::LockHolder>();
    QVERIFY(holder->start(comics));
    // The holder leaves at the prompt; another takes the lock as the update
    // starts again, so the restart meets it held once more.
    auto second = std::make_shared<std::unique_ptr<LibraryMaintenanceLock>>();
    auto updates = std::make_shared<int>(0);
    connect(m_coordinator, &LibraryManagementCoordinator::updateStarted, m_coordinator, [updates, second, comics] {
        // The first start makes the count 1 and takes nothing, as the holder already has the lock.
        // The retry makes it 2, and the lock is taken here before the update gets to it.
        if (++*updates == 2) {
            *second = std::make_unique<LibraryMaintenanceLock>(comics);
            (*second)->tryLock(false);
        }
    });
    const auto prompt = ModalAnswer::when<QMessageBox>(std::function<void(QMessageBox *, ModalAnswer::Seen &)>(
            [holder](QMessageBox *box, ModalAnswer::Seen &seen) {
                seen.text = box->text();
                // Let go before Retry is pressed, so that the lock met by the second start is the
                // one taken in the handler above and not this one.
                holder->release();
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == QLatin1String("Retry"))
                        button->click();
                }
            }));
    // Meant for the box after the prompt: the first meeting with the lock offers a retry, the
    // second ends in a plain error.
    const auto error = ModalAnswer::answerMessage(QStringLiteral("OK"));
    QSignalSpy aborted(m_coordinator, &LibraryManagementCoordinator::operationAborted);
    m_coordinator->updateCurrentLibrary();
    QTRY_VERIFY_WITH_TIMEOUT(error->seen, 60000);
    QVERIFY(prompt->text.startsWith(QStringLiteral("This library is busy.")));
    QCOMPARE(*updates, 2);
    QCOMPARE(error->title, QStringLiteral("Error updating the library"));
    QVERIFY(error->text.startsWith(QStringLiteral("Another maintenance operation is using this library")));
    // The retried first attempt does not count as aborted; one signal comes for the operation as a
    // whole.
    QTRY_COMPARE(aborted.size(), 1);
}

void TestLibraryOperations::updateOfADamagedDatabaseAsksForRecovery()
{
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(buildSmallLibrary(comics));
    // Done before the library becomes current, so the update is the step that meets the damage.
    QVERIFY(LifecycleFixtures::damageHashIndex(libraryDbFilePath(comics)));
    QVERIFY(useAsCurrent(comics));
    QSignalSpy only(m_coordinator, &LibraryManagementCoordinator::libraryManagementOnlyRequested);
    QSignalSpy recovery(m_coordinator, &LibraryManagementCoordinator::databaseRecoveryRequested);
    // Armed only to show that no box comes: the damage is reported through the signals, and asking
    // the user is left to whoever listens to them.
    const auto box = ModalAnswer::answerMessage();
    m_coordinator->updateCurrentLibrary();
    QTRY_COMPARE_WITH_TIMEOUT(recovery.size(), 1, 60000);
    QCOMPARE(recovery.at(0).at(0).toString(), QStringLiteral("Comics"));
    QCOMPARE(only.size(), 1);
    QVERIFY(ModalAnswer::noneCame(box));
}

void TestLibraryOperations::xmlRescanMeetingTheLockStartsAgain()
{
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(buildSmallLibrary(comics));
    QVERIFY(useAsCurrent(comics));
    auto holder = std::make_shared<LockFixtures::LockHolder>();
    QVERIFY(holder->start(comics));
    // One list takes signals and prompt together, since separate spies would give the counts but
    // not the order between them.
    auto order = std::make_shared<QStringList>();
    connect(m_coordinator, &LibraryManagementCoordinator::xmlScanStarted, m_coordinator,
            [order] { order->append(QStringLiteral("started")); });
    connect(m_coordinator, &LibraryManagementCoordinator::xmlScanFinished, m_coordinator,
            [order] { order->append(QStringLiteral("finished")); });
    const auto prompt = ModalAnswer::when<QMessageBox>(std::function<void(QMessageBox *, ModalAnswer::Seen &)>(
            [holder, order](QMessageBox *box, ModalAnswer::Seen &seen) {
                order->append(QStringLiteral("prompt"));
                seen.text = box->text();
                holder->release();
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == QLatin1String("Retry"))
                        button->click();
                }
            }));
    m_coordinator->rescanCurrentLibraryForXMLInfo();
    QTRY_COMPARE_WITH_TIMEOUT(order->size(), 5, 60000);
    // The first scan is reported as finished before the question comes, so a listener never sees
    // two scans open at once. Retry then gives a full second pair.
    QCOMPARE(*order, (QStringList { "started", "finished", "prompt", "started", "finished" }));
    QCOMPARE(prompt->title, QStringLiteral("XML information rescan"));
    // Read after the second scan, so the error from meeting the lock must not linger once a scan
    // has gone through.
    QVERIFY(m_coordinator->xmlScanner()->error().isEmpty());
}

void TestLibraryOperations::folderUpdateWithoutAFolderIsTheRoot()
{
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(buildSmallLibrary(comics));
    QVERIFY(useAsCurrent(comics));
    // Written after the library was built with three comics, so only a scan of the root can bring
    // the count to four.
    QVERIFY(LibraryFixtures::writeCbz(comics + QStringLiteral("/four.cbz"), 2, 4));
    QSignalSpy finished(m_coordinator, &LibraryManagementCoordinator::folderUpdateFinished);
    m_coordinator->updateFolder(QModelIndex());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    // With an invalid index there is no folder id to report, and the signal carries 0.
    QCOMPARE(finished.at(0).at(0).toULongLong(), 0ULL);
    QCOMPARE(MaintenanceFixtures::sql(comics, QStringLiteral("select count(*) from comic")),
             QStringList { QStringLiteral("4") });
}

void TestLibraryOperations::libraryInformation()
{
    const QString comics = folder(QStringLiteral("comics"));
    QVERIFY(buildSmallLibrary(comics));
    QVERIFY(useAsCurrent(comics));
    // The read mark is in comic_info, which a comic points to by comicInfoId. An UPDATE returns no
    // rows, so an empty result is what is expected here.
    QVERIFY(MaintenanceFixtures::sql(comics,
                                     QStringLiteral("UPDATE comic_info SET read = 1 WHERE id IN (SELECT "
                                                    "comicInfoId FROM comic WHERE fileName = 'two.cbz')"))
                    .isEmpty());
    const auto box = ModalAnswer::answerMessage(QStringLiteral("Close"));
    m_coordinator->showCurrentLibraryInfo();
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Library info"));
    QCOMPARE(box->defaultButton, QStringLiteral("Close"));
    // One of three comics is marked, giving 3 and 1. The folder line is checked for its heading
    // only, and the path is escaped because the text is HTML.
    for (const QString &heading :
         { QStringLiteral("<b>Library path</b>:<br/>") + comics.toHtmlEscaped(),
           QStringLiteral("<b>Number of comics</b>:<br/>3"), QStringLiteral("<b>Number of read comics</b>:<br/>1"),
           QStringLiteral("<b>Number of folders</b>:<br/>") })
        QVERIFY2(box->text.contains(heading), qPrintable(box->text));
}

// A scan goes down into subfolders but not up: the root covers all three comics, while "/a/b"
// leaves out "/a/mid.cbz". The lists are in sorted order, to match the sorted result.
void TestLibraryOperations::xmlRescanOfAFolder_data()
{
    QTest::addColumn<QString>("folderPath");
    QTest::addColumn<QStringList>("scanned");
    QTest::newRow("the root") << "/" << QStringList { "/a/b/deep.cbz", "/a/mid.cbz", "/top.cbz" };
    QTest::newRow("two levels down") << "/a/b" << QStringList { "/a/b/deep.cbz" };
}

void TestLibraryOperations::xmlRescanOfAFolder()
{
    QFETCH(QString, folderPath);
    QFETCH(QStringList, scanned);
    const QString comics = folder(QStringLiteral("comics"));
    using LibraryFixtures::writeCbz;
    QVERIFY(QDir().mkpath(comics + QStringLiteral("/a/b")));
    QVERIFY(writeCbz(comics + QStringLiteral("/top.cbz"), 2, 1));
    QVERIFY(writeCbz(comics + QStringLiteral("/a/mid.cbz"), 2, 2));
    QVERIFY(writeCbz(comics + QStringLiteral("/a/b/deep.cbz"), 2, 3));
    QVERIFY(MaintenanceFixtures::createLibrary(comics));
    QVERIFY(useAsCurrent(comics));

    FolderIndexes folders;
    // The index has to carry the id from the database as well as the path: 1 for the root and 3
    // for "/a/b", which lies below "/a".
    folders.add(folderPath == QLatin1String("/") ? 1 : 3, folderPath);
    QStringList seen;
    connect(m_coordinator, &LibraryManagementCoordinator::xmlComicScanned, this,
            [&seen](const QString &relativePath) { seen.append(relativePath); });
    QSignalSpy finished(m_coordinator, &LibraryManagementCoordinator::xmlScanFinished);
    m_coordinator->rescanFolderForXMLInfo(folders.at(0));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    // Sorted because the case does not depend on the order in which the comics are scanned.
    seen.sort();
    QCOMPARE(seen, scanned);
}

int main(int argc, char **argv)
{
    // The same program can be started as the holder of a lock, and then has to do that and exit
    // before a QApplication is made or a case is run. A negative result means an ordinary test
    // run; zero or more is the exit code.
    if (const int held = LockFixtures::runLockHolderIfAsked(argc, argv); held >= 0)
        return held;
    QApplication app(argc, argv);
    TestLibraryOperations test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_libraryoperations.moc"
