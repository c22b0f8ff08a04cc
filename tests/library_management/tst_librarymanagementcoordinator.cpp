/*
 * Loads small libraries in various states through LibraryManagementCoordinator and compares the
 * boxes and the exact order of signals with what each state should give. init registers a library
 * in the settings file and builds a coordinator that reads it; prepare() then brings the files
 * into the wanted state before loadLibrary is called. SignalLog writes the signals of interest
 * into one list, so their order across different signals can be checked. Further tests cover
 * changes made while a question is open, the rule for read-only folders, and upgrades that meet a
 * held maintenance lock.
 */
#include "coordinatorfixtures.h"

#include "library_management/librarymanagementcoordinator.h"
#include "lifecycle/librarymaintenancelock.h"
#include "support/lockfixtures.h"
#include "support/modalanswer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <memory>

#include <sys/stat.h>

using namespace CoordinatorFixtures;

namespace {

// The state prepare() gives the library on disk before it is loaded. loading() switches on it a
// second time to choose the checks that fit.
enum class Fixture {
    Current,
    Newer,
    OlderValid,
    OlderDamaged,
    DataFolderMissing,
    Unreadable,
    DatabaseMissing,
    RestoreInterrupted
};

} // namespace

// Lets the enum travel through QTest::addColumn and QFETCH, which keep their values as meta types.
// The macro has to stand at global scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(Fixture)

// Loading a library through the coordinator, with the real lifecycle
// functions on a small library the test makes.
class TestLibraryManagementCoordinator : public QObject
{
    Q_OBJECT

public slots:
    // Has to be a slot with this name, because QDesktopServices finds it by the string given in
    // initTestCase.
    void openedUrl(const QUrl &url) { m_openedUrls.append(url); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void loading_data();
    void loading();
    void emptyListOnlyAsksForLibraries();
    void removalKeepsWhatTheServerAdded();
    void removalKeepsADataFolderThatCameBack();
    void readOnly_data();
    void readOnly();
    void upgradeRetriedAfterTheHolderLeft();
    void upgradeStillHeldIsAnOpeningError();
    void recoverAccessLoadsAgain();

private:
    QString library() const { return m_dir->filePath(QStringLiteral("comics")); }
    // Builds the window, the list, the settings and the coordinator anew. The library must be in
    // the settings file before this, as the list is read from there once.
    void makeCoordinator();
    void watchAll();
    // Assumes the intact library made by init and changes it in place; call it once, before
    // loading.
    void prepare(Fixture fixture);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TessaryLibraries> m_libraries;
    std::unique_ptr<QSettings> m_settings;
    LibraryManagementCoordinator *m_coordinator = nullptr;
    std::unique_ptr<SignalLog> m_log;
    // The addresses the coordinator wanted to open in the browser, emptied by init for each test.
    QList<QUrl> m_openedUrls;
    const QString m_name = QStringLiteral("Comics");
};

void TestLibraryManagementCoordinator::initTestCase()
{
    // Sends https addresses to openedUrl, so the test can check them and no browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openedUrl");
}

void TestLibraryManagementCoordinator::cleanupTestCase()
{
    // The handler must not stay registered once this object is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestLibraryManagementCoordinator::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // This file is not in m_dir and would outlast a test, so libraries registered by an earlier
    // one are cleared before the new one is added.
    QFile::remove(TessaryLibraries::settingsFilePath());
    QVERIFY(buildSmallLibrary(library()));
    // Must come before makeCoordinator(), whose load() reads the registered names from the
    // settings file.
    QVERIFY(registerLibrary(m_name, library()));
    m_openedUrls.clear();
    makeCoordinator();
}

void TestLibraryManagementCoordinator::makeCoordinator()
{
    m_window = std::make_unique<QWidget>();
    m_libraries = std::make_unique<TessaryLibraries>();
    m_libraries->load();
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // The four null pointers and the invalid index are enough here: what the tests check shows in
    // signals, boxes and files. The settings, the list and the callback on this object must
    // outlive the coordinator.
    m_coordinator = new LibraryManagementCoordinator(
            m_settings.get(), m_libraries.get(), m_window.get(), nullptr, nullptr, nullptr, nullptr,
            [this] { return m_name; }, [] { return QModelIndex(); }, QStringLiteral("Library info"));
    // Done right after construction, before any load. Qt calls the slots of a signal in the order
    // they were connected, so what the coordinator connected while it was built runs before the
    // log.
    watchAll();
}

void TestLibraryManagementCoordinator::watchAll()
{
    m_log = std::make_unique<SignalLog>();
    using C = LibraryManagementCoordinator;
    // The names given here are the ones the expected lists use; some, such as managementOnly and
    // operationUiReset, are shorter than the signal.
    m_log->watch(m_coordinator, &C::loadStarted, QStringLiteral("loadStarted"));
    m_log->watch(m_coordinator, &C::noLibrariesRequested, QStringLiteral("noLibrariesRequested"));
    m_log->watch(m_coordinator, &C::libraryReady, QStringLiteral("libraryReady"));
    m_log->watch(m_coordinator, &C::libraryManagementOnlyRequested, QStringLiteral("managementOnly"));
    m_log->watch(m_coordinator, &C::databaseRecoveryRequested, QStringLiteral("databaseRecoveryRequested"));
    m_log->watch(m_coordinator, &C::upgradeStarted, QStringLiteral("upgradeStarted"));
    m_log->watch(m_coordinator, &C::upgradeFailed, QStringLiteral("upgradeFailed"));
    m_log->watch(m_coordinator, &C::libraryReloadRequested, QStringLiteral("libraryReloadRequested"));
    m_log->watch(m_coordinator, &C::libraryRecreationRequested, QStringLiteral("libraryRecreationRequested"));
    m_log->watch(m_coordinator, &C::openingError, QStringLiteral("openingError"));
    m_log->watch(m_coordinator, &C::operationUiResetRequested, QStringLiteral("operationUiReset"));
    m_log->watch(m_coordinator, &C::libraryRemoved, QStringLiteral("libraryRemoved"));
}

void TestLibraryManagementCoordinator::cleanup()
{
    // Unused answers must not reach a box of the next test.
    ModalAnswer::clear();
    m_log.reset();
    m_window.reset(); // and the coordinator with it
    m_coordinator = nullptr;
    // Only now, as the coordinator held bare pointers to the list and the settings.
    m_libraries.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestLibraryManagementCoordinator::prepare(Fixture fixture)
{
    const QString data = libraryDataFolderPath(library());
    const QString database = libraryDbFilePath(library());
    switch (fixture) {
    case Fixture::Current:
        break;
    case Fixture::Newer:
        // Far above the 10.5.0 that the small library has, so the load takes the database for one
        // made by a newer program.
        QVERIFY(setVersion(library(), QStringLiteral("99.0.0")));
        break;
    case Fixture::OlderValid:
        QVERIFY(makeOldDatabase(library()));
        break;
    case Fixture::OlderDamaged:
        QVERIFY(makeOldDatabase(library()));
        QVERIFY(LifecycleFixtures::damageHashIndex(database));
        // Makes sure that the damage is one the validity check notices; otherwise this would only
        // repeat OlderValid.
        QVERIFY(!DatabaseLifecycle::isLibraryDatabaseValid(library()));
        break;
    case Fixture::DataFolderMissing:
        // Removes the database together with its folder, while DatabaseMissing below removes the
        // file and keeps the folder. The two lead to different questions.
        QVERIFY(QDir(data).removeRecursively());
        break;
    case Fixture::Unreadable:
        QVERIFY(makeTextDatabase(library()));
        break;
    case Fixture::DatabaseMissing:
        QVERIFY(QFile::remove(database));
        break;
    case Fixture::RestoreInterrupted: {
        // A restore cut short after the previous database (one comic fewer
        // than the staged backup) was moved aside: the live file is gone, so
        // only a recovery that runs before the version check finds one.
        const QString staged = database + QStringLiteral(".staged");
        // Copied before the delete below, so the staged backup has 3 comics and the previous
        // database 2. The count after loading then tells which of them became the live file.
        QVERIFY(QFile::copy(database, staged));
        QVERIFY(LifecycleFixtures::FixtureConnection(database)
                        .exec({ QStringLiteral("DELETE FROM comic WHERE fileName = 'one.cbz'") })
                        .isEmpty());
        // The marker and the move follow the steps of a restore: first "prepared", then the live
        // files go to .rollback, then "original-moved". Stopping here leaves a staged copy, a
        // rollback copy and a marker, but no live database.
        QVERIFY(DatabaseLifecycle::writeRestoreMarker(database + QStringLiteral(".restore"), true,
                                                      QStringLiteral("prepared")));
        QVERIFY(DatabaseLifecycle::moveDatabaseFiles(database, database + QStringLiteral(".rollback")));
        QVERIFY(DatabaseLifecycle::writeRestoreMarker(database + QStringLiteral(".restore"), true,
                                                      QStringLiteral("original-moved")));
        break;
    }
    }
}

void TestLibraryManagementCoordinator::loading_data()
{
    // An empty boxTitle means that no box may come, and the answer is then unused. signalOrder is
    // the full list, so a signal too many fails as well as one missing.
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QStringList>("signalOrder");

    const QString ready = QStringLiteral("libraryReady");
    const QString start = QStringLiteral("loadStarted");
    const QString only = QStringLiteral("managementOnly");
    QTest::newRow("current") << Fixture::Current << QString() << QString() << QStringList { start, ready };
    // Whether or not the user goes to the download page, a database that is too new is not opened
    // and ends in management only.
    QTest::newRow("newer, No") << Fixture::Newer << QStringLiteral("No") << QStringLiteral("Download new version")
                               << QStringList { start, only };
    QTest::newRow("newer, Yes") << Fixture::Newer << QStringLiteral("Yes") << QStringLiteral("Download new version")
                                << QStringList { start, only };
    // The upgrade is followed by a second load: after operationUiReset comes another loadStarted,
    // and only this one reaches libraryReady.
    QTest::newRow("older valid, Yes")
            << Fixture::OlderValid << QStringLiteral("Yes")
            << QStringLiteral("Update needed")
            // The coordinator's own reload runs before the log hears the request.
            << QStringList { start, QStringLiteral("upgradeStarted"),        QStringLiteral("operationUiReset"), start,
                             ready, QStringLiteral("libraryReloadRequested") };
    QTest::newRow("older valid, No") << Fixture::OlderValid << QStringLiteral("No") << QStringLiteral("Update needed")
                                     << QStringList { start, only };
    // No update is offered for a damaged old database. It is passed on for recovery by a signal,
    // without a box from this coordinator.
    QTest::newRow("older damaged") << Fixture::OlderDamaged << QString() << QString()
                                   << QStringList { start, only, QStringLiteral("databaseRecoveryRequested") };
    // Yes takes the library out of the list, No keeps it there although it cannot be opened.
    QTest::newRow("data folder missing, Yes")
            << Fixture::DataFolderMissing << QStringLiteral("Yes") << QStringLiteral("Library not available")
            << QStringList { start, only, QStringLiteral("libraryRemoved") };
    QTest::newRow("data folder missing, No") << Fixture::DataFolderMissing << QStringLiteral("No")
                                             << QStringLiteral("Library not available") << QStringList { start, only };
    QTest::newRow("unreadable") << Fixture::Unreadable << QStringLiteral("OK")
                                << QStringLiteral("Error opening the library")
                                << QStringList { start, only, QStringLiteral("openingError") };
    // The data folder is still there, so the offer is to create the library again and not to
    // remove it.
    QTest::newRow("database missing, Yes")
            << Fixture::DatabaseMissing << QStringLiteral("Yes") << QStringLiteral("Old library")
            << QStringList { start, only, QStringLiteral("libraryRecreationRequested") };
    // Looks like a normal load from outside: the recovery comes before the version check and asks
    // nothing.
    QTest::newRow("restore interrupted") << Fixture::RestoreInterrupted << QString() << QString()
                                         << QStringList { start, ready };
}

void TestLibraryManagementCoordinator::loading()
{
    QFETCH(Fixture, fixture);
    QFETCH(QString, answer);
    QFETCH(QString, boxTitle);
    QFETCH(QStringList, signalOrder);

    // Before the load, but after init has built the coordinator: the files change under a library
    // that is already registered.
    prepare(fixture);
    QSignalSpy ready(m_coordinator, &LibraryManagementCoordinator::libraryReady);
    QSignalSpy recreation(m_coordinator, &LibraryManagementCoordinator::libraryRecreationRequested);
    QSignalSpy recovery(m_coordinator, &LibraryManagementCoordinator::databaseRecoveryRequested);
    // Without a title the answer stands for a box that must not come, and the check on box->seen
    // below expects it unused.
    const auto box = boxTitle.isEmpty() ? ModalAnswer::answerMessage() : ModalAnswer::answerMessage(answer);
    m_coordinator->loadLibrary(m_name);

    // Waits because an upgrade runs as a task and its signals arrive later; the other rows may
    // match at once.
    QTRY_COMPARE_WITH_TIMEOUT(m_log->names(), signalOrder, 20000);
    QCOMPARE(box->seen, !boxTitle.isEmpty());
    if (!boxTitle.isEmpty()) {
        QCOMPARE(box->title, boxTitle);
        QCOMPARE(box->pressed, answer);
    }

    switch (fixture) {
    case Fixture::Current:
        // The first argument is the library's data folder, not the folder with the comics.
        QCOMPARE(ready.at(0).at(0).toString(), libraryDataFolderPath(library()));
        QCOMPARE(ready.at(0).at(1).toBool(), false);
        QVERIFY(QFileInfo(libraryCoversFolderPath(library()) + QStringLiteral("/folders")).isDir());
        break;
    case Fixture::Newer:
        // The page is opened only after Yes; after No the list of addresses must stay empty.
        QCOMPARE(m_openedUrls,
                 answer == QLatin1String("Yes")
                         ? QList<QUrl> { QUrl(LibraryManagementCoordinator::downloadPageAddress()) }
                         : QList<QUrl>());
        break;
    case Fixture::OlderValid:
        if (answer == QLatin1String("Yes")) {
            QCOMPARE(version(library()), QStringLiteral("10.5.0"));
            const QStringList backups = QDir(libraryDataFolderPath(library()) + QStringLiteral("/backups"))
                                                .entryList({ QStringLiteral("*.tdb") }, QDir::Files);
            // The upgrade makes exactly one backup before it changes the database, so the old
            // state can be brought back.
            QCOMPARE(backups.size(), 1);
        } else {
            // Declining must leave the database at its old version.
            QCOMPARE(version(library()), QStringLiteral("9.16.0"));
        }
        break;
    case Fixture::OlderDamaged:
        QCOMPARE(recovery.at(0).at(0).toString(), m_name);
        break;
    case Fixture::DataFolderMissing:
        // The settings file and the list in memory are checked apart, since removing the name from
        // just one of them would let them disagree.
        QCOMPARE(registeredNames().contains(m_name), answer == QLatin1String("No"));
        QCOMPARE(m_libraries->contains(m_name), answer == QLatin1String("No"));
        break;
    case Fixture::Unreadable:
        QVERIFY2(box->text.contains(QStringLiteral("file is not a database")), qPrintable(box->text));
        break;
    case Fixture::DatabaseMissing:
        // Carries both the name and the library folder, which are what the receiver needs to
        // create the library again.
        QCOMPARE(recreation.at(0), QVariantList({ m_name, library() }));
        break;
    case Fixture::RestoreInterrupted:
        // The marker must be gone, or the next load would find an unfinished restore again.
        QVERIFY(!QFileInfo::exists(libraryDbFilePath(library()) + QStringLiteral(".restore")));
        // Two comics mean that the previous database was moved back from .rollback; the staged
        // backup would have given 3.
        QCOMPARE(MaintenanceFixtures::sql(library(), QStringLiteral("SELECT COUNT(*) FROM comic")),
                 QStringList { QStringLiteral("2") });
        break;
    }
}

void TestLibraryManagementCoordinator::emptyListOnlyAsksForLibraries()
{
    // Both the file and the list in memory are emptied, as the list was loaded in init and would
    // still know the library.
    QVERIFY(QFile::remove(TessaryLibraries::settingsFilePath()));
    m_libraries->remove(m_name);
    // With nothing registered the load does not even start: loadStarted must not be sent, only the
    // request for libraries.
    m_coordinator->loadLibrary(QString());
    QCOMPARE(m_log->names(), QStringList { QStringLiteral("noLibrariesRequested") });
}

void TestLibraryManagementCoordinator::removalKeepsWhatTheServerAdded()
{
    // Without its data folder the library is reported as not available, and that question is the
    // one that offers removal.
    prepare(Fixture::DataFolderMissing);
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(libraryDataFolderPath(other)));
    const QString otherName = QStringLiteral("Server's");
    // Only the settings file learns of the second library; m_libraries was loaded before and does
    // not know it when Yes is clicked.
    const auto box = ModalAnswer::when<QMessageBox>([other, otherName](QMessageBox *question) {
        // The server registers a library while the question is open.
        registerLibrary(otherName, other);
        question->button(QMessageBox::Yes)->click();
    });
    m_coordinator->loadLibrary(m_name);
    QVERIFY(box->seen);
    // Writing back the list as it was in memory would lose the second library. Removal has to take
    // one name out of the current file, and the list in memory has to pick up the new one as well.
    QCOMPARE(registeredNames(), QStringList { otherName });
    QCOMPARE(m_libraries->getNames(), QStringList { otherName });
}

void TestLibraryManagementCoordinator::removalKeepsADataFolderThatCameBack()
{
    const QString hidden = m_dir->filePath(QStringLiteral("unmounted"));
    // Renamed instead of deleted, so the handler can put the same folder back with its database in
    // it.
    QVERIFY(QDir().rename(libraryDataFolderPath(library()), hidden));
    const QString data = libraryDataFolderPath(library());
    const auto box = ModalAnswer::when<QMessageBox>([hidden, data](QMessageBox *question) {
        // The drive is mounted again while the question is open.
        QDir().rename(hidden, data);
        question->button(QMessageBox::Yes)->click();
    });
    m_coordinator->loadLibrary(m_name);
    QVERIFY(box->seen);
    // The user's Yes still holds, so the library leaves the list, but removal must not delete
    // files: the folder that came back keeps its database and version.
    QVERIFY(!registeredNames().contains(m_name));
    QVERIFY(QFileInfo::exists(libraryDbFilePath(library())));
    QCOMPARE(version(library()), QStringLiteral("10.5.0"));
}

void TestLibraryManagementCoordinator::readOnly_data()
{
    // Each entry is "kind:name" and describes one thing to put beside the data folder. Regular
    // files, hidden ones too, and subfolders make the library not read-only; links and pipes do
    // not count.
    QTest::addColumn<QStringList>("beside");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("only the data folder") << QStringList() << true;
    QTest::newRow("a hidden file") << QStringList { QStringLiteral("file:.hidden") } << false;
    QTest::newRow("a symbolic link") << QStringList { QStringLiteral("link:elsewhere") } << true;
    QTest::newRow("a subfolder") << QStringList { QStringLiteral("folder:sub") } << false;
    QTest::newRow("a named pipe") << QStringList { QStringLiteral("pipe:fifo") } << true;
    // More links than one read of the listing holds: the count goes on
    // past them, and finds a file wherever it stands among them.
    QTest::newRow("many links") << QStringList { QStringLiteral("links:300") } << true;
    QTest::newRow("many links and a file")
            << QStringList { QStringLiteral("links:300"), QStringLiteral("file:comic.cbz") } << false;
}

void TestLibraryManagementCoordinator::readOnly()
{
    QFETCH(QStringList, beside);
    QFETCH(bool, readOnly);

    const QString folder = m_dir->filePath(QStringLiteral("package"));
    // Only the data folder is made, since the rule looks at what lies beside it and no database is
    // opened.
    QVERIFY(QDir().mkpath(libraryDataFolderPath(folder)));
    for (const QString &entry : std::as_const(beside)) {
        // Splits at the first colon: "file:comic.cbz" gives the kind "file" and the name
        // "comic.cbz". For "links:300" the name is the number of links to make.
        const QString kind = entry.section(QLatin1Char(':'), 0, 0);
        const QString name = entry.section(QLatin1Char(':'), 1);
        const QString path = folder + QLatin1Char('/') + name;
        if (kind == QLatin1String("file")) {
            QVERIFY(LibraryFixtures::writeFile(path, "x"));
        } else if (kind == QLatin1String("link")) {
            // The target exists and is a folder, so a check that follows links would take it for a
            // subfolder and give the wrong answer.
            QVERIFY(QFile::link(library(), path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("pipe")) {
            // A pipe has to be made with the system call; mkfifo returns 0 on success and wants
            // the path in the encoding of the file system.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("links")) {
            // Long names make the listing larger, so 300 entries do not fit into one read of the
            // folder.
            for (int i = 0; i < name.toInt(); ++i)
                QVERIFY(QFile::link(library(), folder + QStringLiteral("/a-rather-long-link-name-%1").arg(i)));
        }
    }
    QCOMPARE(LibraryManagementCoordinator::isReadOnlyLibraryFolder(folder), readOnly);
}

void TestLibraryManagementCoordinator::upgradeRetriedAfterTheHolderLeft()
{
    QVERIFY(makeOldDatabase(library()));
    auto holder = std::make_shared<LockFixtures::LockHolder>();
    QVERIFY(holder->start(library()));
    const auto update = ModalAnswer::answerMessage(QStringLiteral("Yes"));
    // The explicit std::function type picks the form of handler that also gets Seen, so the text
    // can be kept for the check at the end.
    const auto prompt = ModalAnswer::when<QMessageBox>(std::function<void(QMessageBox *, ModalAnswer::Seen &)>(
            [holder](QMessageBox *box, ModalAnswer::Seen &seen) {
                // The text is read while the box is open; after the click the box may be gone.
                seen.text = box->text();
                // The lock must be free before Retry is clicked, or the second attempt would be
                // refused like the first.
                holder->release();
                // Retry is looked up by its label, which is also how the other tests name the
                // button.
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == QLatin1String("Retry"))
                        button->click();
                }
            }));
    m_coordinator->loadLibrary(m_name);

    const QString start = QStringLiteral("loadStarted");
    const QString upgrade = QStringLiteral("upgradeStarted");
    const QString reset = QStringLiteral("operationUiReset");
    // The first upgradeStarted and reset belong to the attempt that met the lock, the second pair
    // to the one after Retry. Then comes the reload of the upgraded library, and the log hears the
    // request for it last.
    QTRY_COMPARE_WITH_TIMEOUT(
            m_log->names(),
            (QStringList { start, upgrade, reset, upgrade, reset, start, QStringLiteral("libraryReady"),
                           QStringLiteral("libraryReloadRequested") }),
            20000);
    QVERIFY(update->seen);
    QVERIFY(prompt->text.startsWith(QStringLiteral("This library is busy.")));
    QCOMPARE(version(library()), QStringLiteral("10.5.0"));
}

void TestLibraryManagementCoordinator::upgradeStillHeldIsAnOpeningError()
{
    QVERIFY(makeOldDatabase(library()));
    auto holder = std::make_shared<LockFixtures::LockHolder>();
    QVERIFY(holder->start(library()));
    // The holder leaves at the prompt; another takes the lock as the second
    // task starts, so the retry meets it held again.
    auto second = std::make_shared<std::unique_ptr<LibraryMaintenanceLock>>();
    int upgrades = 0;
    // Counts the attempts: the first must meet the holder and lead to the prompt, so the second
    // lock is taken only when the next one starts. The prompt has released the holder by then,
    // which is why tryLock has to succeed.
    connect(m_coordinator, &LibraryManagementCoordinator::upgradeStarted, this, [&upgrades, second, this] {
        if (++upgrades == 2) {
            *second = std::make_unique<LibraryMaintenanceLock>(library());
            QVERIFY((*second)->tryLock(false));
        }
    });
    ModalAnswer::answerMessage(QStringLiteral("Yes"));
    ModalAnswer::when<QMessageBox>([holder](QMessageBox *box) {
        holder->release();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QLatin1String("Retry"))
                button->click();
        }
    });
    QSignalSpy error(m_coordinator, &LibraryManagementCoordinator::openingError);
    // Queued after the update question and the lock prompt, so it answers the third box, the one
    // with the error.
    const auto errorBox = ModalAnswer::answerMessage(QStringLiteral("OK"));
    m_coordinator->loadLibrary(m_name);

    // A lock that is still held after the retry does not lead to another prompt but ends the load
    // with an error.
    QTRY_COMPARE_WITH_TIMEOUT(error.size(), 1, 20000);
    QVERIFY2(error.at(0).at(0).toString().startsWith(QStringLiteral("Another maintenance operation is using this "
                                                                    "library")),
             qPrintable(error.at(0).at(0).toString()));
    QTRY_VERIFY_WITH_TIMEOUT(errorBox->seen, 30000);
    QCOMPARE(errorBox->title, QStringLiteral("Error opening the library"));
    // Management only comes last here, while a database that cannot be read gives it before
    // openingError.
    QCOMPARE(m_log->names().last(), QStringLiteral("managementOnly"));
    QCOMPARE(m_log->names().count(QStringLiteral("upgradeStarted")), 2);
    // Neither attempt may have touched the database, so it still has the old version and can be
    // upgraded later.
    QCOMPARE(version(library()), QStringLiteral("9.16.0"));
}

void TestLibraryManagementCoordinator::recoverAccessLoadsAgain()
{
    const auto box = ModalAnswer::answerMessage();
    m_coordinator->recoverCurrentLibraryAccess();
    // Compared without waiting: access is free and the database current, so the whole load happens
    // inside the call and asks nothing.
    QCOMPARE(m_log->names(), (QStringList { QStringLiteral("loadStarted"), QStringLiteral("libraryReady") }));
    QVERIFY(!box->seen);
}

int main(int argc, char **argv)
{
    // Has to come first: a process started to hold the lock must do just that and return its code,
    // without running the tests. A negative value means it was not asked to.
    if (const int held = LockFixtures::runLockHolderIfAsked(argc, argv); held >= 0)
        return held;
    QApplication app(argc, argv);
    TestLibraryManagementCoordinator test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_librarymanagementcoordinator.moc"
