/*
 * Plants or holds lock files in a throwaway library, then checks what LibraryMaintenanceLock
 * reports and what stays on disk. Two files in the library's data folder matter: maintenance.lock,
 * and repair.lock, which must also be free before tryLock succeeds. The tests play the rival owner
 * in several ways: a second object, a child process, a QLockFile, a raw flock, or owner text
 * written by hand for a host that cannot be checked. The same binary also serves as the child
 * process, so main looks for that role before it starts the test run. init() builds a new library
 * before a test, so no lock state carries over from one to the next.
 */
#include "lifecycle/librarymaintenancelock.h"
#include "permissionoverride.h"
#include "support/lockfixtures.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QLockFile>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using LockFixtures::otherHostLock;

// The checks in here return from this helper, not from the test that called it: after a failed
// write the test is marked as failed but still runs on. Truncating replaces the old text
// completely, so a shorter owner leaves no tail of a longer one.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that is missing or cannot be opened reads as empty, the same as a file with no bytes.
// Compare the result with non-empty text when the test must also prove that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLibraryMaintenanceLock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void heldByThisProcess();
    void heldByAnotherProcess();
    void otherHostLockRecoveredOnRequest();
    void recoveryRefusedWhenOwnerChanged();
    void recoveryTokenIdentifiesTheLockShown();
    void repairLockHeldReleasesMaintenanceLock();
    void folderAtLockPath();
    void missingDataFolder();
    void permissionDenied();
    void ownerlessLockNobodyHoldsIsStale_data();
    void ownerlessLockNobodyHoldsIsStale();
    void ownerlessLockSomeoneHoldsStays();
    void qtLockFileStillExcludes();
    void lockFileIsNeverSeenEmpty();

private:
    // Worked out from m_library at the time of the call, so the path helpers can be used only
    // after init() has filled the pointer.
    QString dataFolder() const { return libraryDataFolderPath(m_library->path()); }
    QString maintenancePath() const { return dataFolder() + QStringLiteral("/maintenance.lock"); }
    QString repairPath() const { return dataFolder() + QStringLiteral("/repair.lock"); }

    // Assigning a new folder in init() destroys the previous one, which deletes its files,
    // including lock files a failed test left behind.
    std::unique_ptr<QTemporaryDir> m_library;
};

void TestLibraryMaintenanceLock::init()
{
    m_library = std::make_unique<QTemporaryDir>();
    QVERIFY(m_library->isValid());
    // The lock does not create this folder itself, as missingDataFolder() shows, so without this
    // step tryLock would fail for the wrong reason.
    QVERIFY(QDir().mkpath(dataFolder()));
}

void TestLibraryMaintenanceLock::heldByThisProcess()
{
    // Kept behind a pointer so that reset() can release the lock in the middle of the test while
    // the second object lives on.
    auto first = std::make_unique<LibraryMaintenanceLock>(m_library->path());
    QVERIFY(first->tryLock(false));
    QCOMPARE(first->error(), 0);
    QVERIFY(first->errorString().isEmpty());
    QVERIFY(first->recoveryToken().isEmpty());
    QVERIFY(QFile::exists(maintenancePath()));
    QVERIFY(QFile::exists(repairPath()));

    LibraryMaintenanceLock second(m_library->path());
    // Exclusion works between objects, not just between processes: the owner's PID is our own, yet
    // the second object is refused.
    QVERIFY(!second.tryLock(false));
    QCOMPARE(second.error(), 1);
    QVERIFY(second.ownerActive());
    QCOMPARE(second.lockFilePath(), maintenancePath());
    // The description uses the bare file name of the program, without its folder, giving text of
    // the form "program (PID 1234) on myhost".
    const QString owner = QStringLiteral("%1 (PID %2) on %3")
                              .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                   QString::number(QCoreApplication::applicationPid()), QSysInfo::machineHostName());
    QCOMPARE(second.ownerDescription(), owner);
    QCOMPARE(second.errorString(), QStringLiteral("Another maintenance operation is using this library (%1): %2")
                                       .arg(maintenancePath(), owner));

    // Asking for recovery never removes a lock that a live owner holds.
    QVERIFY(!second.tryLock(true));
    QVERIFY(second.ownerActive());
    QVERIFY(QFile::exists(maintenancePath()));

    // Destroying the owner releases the lock and deletes its file. The second object was refused
    // twice before, yet it can be used again for the attempt that now succeeds.
    first.reset();
    QVERIFY(!QFile::exists(maintenancePath()));
    QVERIFY(second.tryLock(false));
}

void TestLibraryMaintenanceLock::heldByAnotherProcess()
{
    QProcess holder;
    // Starts this same program in its lock holder role, which main() recognises by the first
    // argument.
    holder.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--hold-lock"), m_library->path() });
    QVERIFY(holder.waitForStarted());
    // The child prints "locked" once it has the lock. Without waiting for that line, for up to ten
    // seconds, this process could take the lock first and the refusals below would fail.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

    LibraryMaintenanceLock lock(m_library->path());
    QVERIFY(!lock.tryLock(false));
    QCOMPARE(lock.error(), 1);
    QVERIFY(lock.ownerActive());
    QVERIFY(lock.ownerDescription().contains(QStringLiteral("(PID %1)").arg(holder.processId())));
    QVERIFY(lock.errorString().startsWith(QStringLiteral("Another maintenance operation is using this library")));
    QVERIFY(!lock.tryLock(true));
    QVERIFY(QFile::exists(maintenancePath()));

    // A crashed owner on this host: QLockFile sees the dead process and takes
    // the lock over by itself.
    holder.kill();
    // Waiting also collects the dead child. Until that happens its PID still exists on Unix, and
    // the lock could go on looking as if a live process owned it.
    QVERIFY(holder.waitForFinished());
    // A killed process gets no chance to clean up, so the file is still there and the next attempt
    // really meets an abandoned lock.
    QVERIFY(QFile::exists(maintenancePath()));
    QVERIFY(lock.tryLock(false));
    QCOMPARE(lock.error(), 0);
}

void TestLibraryMaintenanceLock::otherHostLockRecoveredOnRequest()
{
    // The text names PID 4242 on another host. Whether that process lives cannot be found out from
    // here, so the lock counts neither as active nor as free to take over unasked.
    writeFile(maintenancePath(), otherHostLock);

    LibraryMaintenanceLock lock(m_library->path());
    QVERIFY(!lock.tryLock(false));
    QCOMPARE(lock.error(), 1);
    QVERIFY(!lock.ownerActive());
    QCOMPARE(lock.ownerDescription(), QStringLiteral("TessaryLibraryServer (PID 4242) on other-host.invalid"));
    QCOMPARE(lock.errorString(),
             QStringLiteral("The library has a maintenance lock whose owner could not be verified (%1): "
                            "TessaryLibraryServer (PID 4242) on other-host.invalid")
                 .arg(maintenancePath()));
    // Without recovery the stale file stays.
    QCOMPARE(readFile(maintenancePath()), otherHostLock);
    // A refused attempt must not leave a repair lock behind either, or it would block whoever
    // comes next.
    QVERIFY(!QFile::exists(repairPath()));

    // This has to be the object that was refused just before: recovery applies to the owner that
    // object last saw, as recoveryRefusedWhenOwnerChanged() shows.
    QVERIFY(lock.tryLock(true));
    QCOMPARE(lock.error(), 0);
    QVERIFY(lock.lockFilePath().isEmpty());
    QVERIFY(lock.errorString().isEmpty());
    QVERIFY(lock.recoveryToken().isEmpty());
    // The first line of the file is the owner's PID. Including the line end makes the match exact:
    // without it, PID 42 would also match a file that starts with 4242.
    QVERIFY(readFile(maintenancePath()).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    QVERIFY(QFile::exists(repairPath()));
}

void TestLibraryMaintenanceLock::recoveryRefusedWhenOwnerChanged()
{
    writeFile(maintenancePath(), otherHostLock);
    LibraryMaintenanceLock lock(m_library->path());
    QVERIFY(!lock.tryLock(false));

    const QByteArray newOwner = "777\nTessaryLibrary\nthird-host.invalid\n";
    // Another owner replaces the lock between the refusal and the request to recover, as can
    // happen while a user is still reading the first message.
    writeFile(maintenancePath(), newOwner);
    // The object compares the file with the owner it reported earlier. PID 4242 was reported and
    // PID 777 is found, so the request is refused and the new lock is left alone.
    QVERIFY(!lock.tryLock(true));
    QCOMPARE(lock.errorString(), QStringLiteral("The library lock owner changed. Retry the operation and review the "
                                                "new owner before recovering it."));
    QCOMPARE(readFile(maintenancePath()), newOwner);
    // The refusal also updates the remembered owner. That is why the same request succeeds on the
    // next call, now that 777 is the owner on record.
    QCOMPARE(lock.ownerDescription(), QStringLiteral("TessaryLibrary (PID 777) on third-host.invalid"));

    // Shown the new owner, the user may recover it.
    QVERIFY(lock.tryLock(true));
}

void TestLibraryMaintenanceLock::recoveryTokenIdentifiesTheLockShown()
{
    writeFile(maintenancePath(), otherHostLock);

    LibraryMaintenanceLock first(m_library->path());
    QVERIFY(!first.tryLock(false));
    const QString token = first.recoveryToken();
    // Callers may rely on this form: 64 characters with no upper case letters, so tokens can be
    // compared as plain strings.
    QCOMPARE(token.size(), 64);
    QCOMPARE(token, token.toLower());

    // A fresh object on the unchanged stale lock computes the same token, which
    // is what lets a remote client ask to recover the very lock it was shown.
    LibraryMaintenanceLock second(m_library->path());
    QVERIFY(!second.tryLock(false));
    QCOMPARE(second.recoveryToken(), token);

    // The owner differs from the earlier one by a single digit of the PID, 4243 instead of 4242,
    // and that must be enough to change the token. The token is renewed by the tryLock call, not
    // by the change on disk.
    writeFile(maintenancePath(), "4243\nTessaryLibraryServer\nother-host.invalid\n");
    QVERIFY(!second.tryLock(false));
    QVERIFY(second.recoveryToken() != token);
}

void TestLibraryMaintenanceLock::repairLockHeldReleasesMaintenanceLock()
{
    // Here the maintenance lock is free and only the second lock is taken, by an owner that cannot
    // be verified.
    writeFile(repairPath(), otherHostLock);

    LibraryMaintenanceLock lock(m_library->path());
    QVERIFY(!lock.tryLock(false));
    QCOMPARE(lock.error(), 1);
    QCOMPARE(lock.lockFilePath(), repairPath());
    QVERIFY(lock.errorString().contains(repairPath()));
    // Failing on the repair lock must undo the first half: had the maintenance lock been kept, a
    // refused caller would block others while holding nothing useful.
    QVERIFY(!QFile::exists(maintenancePath()));

    // The maintenance lock is free for anyone else meanwhile.
    {
        LibraryMaintenanceLock other(m_library->path());
        QVERIFY(!other.tryLock(false));
        // Being stopped at the repair lock proves that this object got past the maintenance lock.
        // A leftover first lock would have been reported with the other path.
        QCOMPARE(other.lockFilePath(), repairPath());
    }
    // A recovery request covers the repair lock as well, under the same rule that its owner was
    // reported to this object first.
    QVERIFY(lock.tryLock(true));
}

void TestLibraryMaintenanceLock::folderAtLockPath()
{
    // Creates a directory with the name of the lock file. It has its own error value, 3, because
    // waiting or recovering cannot help.
    QVERIFY(QDir().mkpath(maintenancePath()));
    LibraryMaintenanceLock lock(m_library->path());
    QVERIFY(!lock.tryLock(false));
    QCOMPARE(lock.error(), 3);
    QCOMPARE(lock.errorString(), QStringLiteral("A folder is occupying the maintenance lock file path: %1. Rename or "
                                                "move that folder before retrying.")
                                     .arg(maintenancePath()));
    // There is no owner to confirm, so no token is offered. A recovery request is refused too and
    // must not delete the folder, which may hold somebody's files.
    QVERIFY(lock.recoveryToken().isEmpty());
    QVERIFY(!lock.tryLock(true));
    QVERIFY(QFileInfo(maintenancePath()).isDir());
}

void TestLibraryMaintenanceLock::missingDataFolder()
{
    // Takes away what init() made. The attempt must report the missing folder and not quietly
    // create it, which would make a lost library look like an empty one.
    QVERIFY(QDir(dataFolder()).removeRecursively());
    LibraryMaintenanceLock lock(m_library->path());
    QVERIFY(!lock.tryLock(false));
    QCOMPARE(lock.errorString(), QStringLiteral("The library data folder is missing: %1. Restore the folder or "
                                                "recreate the library before updating it.")
                                     .arg(QFileInfo(dataFolder()).absoluteFilePath()));
    QVERIFY(lock.recoveryToken().isEmpty());
    QVERIFY(!QFileInfo::exists(dataFolder()));
}

void TestLibraryMaintenanceLock::permissionDenied()
{
    QFile::Permissions before = QFile::permissions(dataFolder());
    // Without write permission on the folder no file can be created in it, though the folder can
    // still be listed and entered.
    QVERIFY(QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::ExeOwner));
    LibraryMaintenanceLock lock(m_library->path());
    bool locked = true;
    bool bound = false;
    {
        // Root ignores permission bits, so the override is dropped for the length of this block.
        // Otherwise a run as root could get the lock and fail for a reason that has nothing to do
        // with the code under test.
        const TestSupport::WithoutPermissionOverride asAnyUser;
        bound = asAnyUser.active();
        locked = lock.tryLock(false);
    }
    // Permissions are restored before the first check. A failing check returns at once, and a
    // folder still read-only could not be emptied when the temporary library is removed.
    QFile::setPermissions(dataFolder(), before);
    QVERIFY2(bound, "could not drop the permission override of root");
    QVERIFY(!locked);
    QCOMPARE(lock.error(), 2);
    QCOMPARE(lock.errorString(), QStringLiteral("Unable to create the library lock file: %1. Check write permissions "
                                                "for the library data folder.")
                                     .arg(maintenancePath()));
    QVERIFY(lock.recoveryToken().isEmpty());
}

void TestLibraryMaintenanceLock::ownerlessLockNobodyHoldsIsStale_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    // What a writer killed at the wrong moment leaves behind.
    QTest::newRow("empty maintenance lock") << "maintenance.lock" << QByteArray();
    QTest::newRow("empty repair lock") << "repair.lock" << QByteArray();
    // The text starts with a line end, so the line meant for the PID is empty although a program
    // and a host follow.
    QTest::newRow("no process id") << "maintenance.lock" << QByteArray("\nTessaryLibraryServer\nhost\n");
    QTest::newRow("process id zero") << "maintenance.lock" << QByteArray("0\nTessaryLibraryServer\nhost\n");
    // The length is given because the first byte is zero. Without it the array would end there and
    // this row would repeat the empty file.
    QTest::newRow("binary bytes") << "maintenance.lock" << QByteArray("\x00\xff\x12\x7f", 4);
    QTest::newRow("cut in the process id") << "repair.lock" << QByteArray("12a");
}

// A lock file nobody holds and that names no owner is the trace of a writer
// that died: every attempt takes it over by itself, no recovery asked.
void TestLibraryMaintenanceLock::ownerlessLockNobodyHoldsIsStale()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    writeFile(dataFolder() + QLatin1Char('/') + file, content);
    LibraryMaintenanceLock lock(m_library->path());
    QVERIFY2(lock.tryLock(false), qPrintable(lock.errorString()));
    QCOMPARE(lock.error(), 0);
    // The lock object is still alive here, so for the empty rows this shows that the file now
    // carries an owner's text.
    QVERIFY(!readFile(dataFolder() + QLatin1Char('/') + file).isEmpty());
}

void TestLibraryMaintenanceLock::ownerlessLockSomeoneHoldsStays()
{
    writeFile(maintenancePath(), QByteArray());
    // A live writer holds its file locked from before it writes its text.
    const int fd = ::open(QFile::encodeName(maintenancePath()).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    // flock works per open file, so this descriptor conflicts with one opened elsewhere in the
    // same process, and the test can play the live writer without a child. LOCK_NB makes a
    // conflict fail instead of hanging the test.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    LibraryMaintenanceLock lock(m_library->path());
    // Both results are stored first so that the descriptor is closed before a failed check can
    // return.
    const bool locked = lock.tryLock(false);
    const bool lockedOnRequest = lock.tryLock(true);
    ::close(fd);
    QVERIFY(!locked);
    QVERIFY(!lockedOnRequest);
    QCOMPARE(lock.error(), 1);
    QVERIFY(lock.ownerActive());
    QVERIFY(QFile::exists(maintenancePath()));
    // Closing the descriptor dropped the flock. The same empty file is now one that nobody holds,
    // so it is taken over without a recovery request.
    QVERIFY(lock.tryLock(false));
}

// Other builds and programs may still take the lock through QLockFile: the
// two keep excluding each other, whichever comes first.
void TestLibraryMaintenanceLock::qtLockFileStillExcludes()
{
    {
        // First direction: Qt's lock comes first. The block ends its life, which removes the file,
        // so the second direction starts with a free lock.
        QLockFile qt(maintenancePath());
        QVERIFY(qt.tryLock(0));
        LibraryMaintenanceLock lock(m_library->path());
        QVERIFY(!lock.tryLock(false));
        QCOMPARE(lock.error(), 1);
        QVERIFY(lock.ownerActive());
        QCOMPARE(lock.ownerDescription(), QStringLiteral("%1 (PID %2) on %3")
                                                  .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                                       QString::number(QCoreApplication::applicationPid()),
                                                       QSysInfo::machineHostName()));
    }
    LibraryMaintenanceLock lock(m_library->path());
    QVERIFY(lock.tryLock(false));
    QLockFile qt(maintenancePath());
    // Zero turns off Qt's rule that a lock grows stale with age, so the refusal rests on the owner
    // being alive.
    qt.setStaleLockTime(0);
    QVERIFY(!qt.tryLock(0));
    QCOMPARE(qt.error(), QLockFile::LockFailedError);
    qint64 pid = 0;
    QString host;
    QString application;
    // Qt parses the file by itself here, so the text must keep the layout QLockFile expects, or
    // the two would stop recognising each other's owners.
    QVERIFY(qt.getLockInfo(&pid, &host, &application));
    QCOMPARE(pid, QCoreApplication::applicationPid());
    QCOMPARE(host, QSysInfo::machineHostName());
}

// The owner text is in the file before the file has its name: someone
// looking at the lock file at any moment finds it absent or with its owner.
void TestLibraryMaintenanceLock::lockFileIsNeverSeenEmpty()
{
    const QByteArray path = QFile::encodeName(maintenancePath());
    // Shared between the watcher thread and the test loop, hence atomic. The watcher refers to
    // these by reference, so it must be joined before they go out of scope.
    std::atomic_bool done { false };
    std::atomic_int seen { 0 };
    std::atomic_int empty { 0 };
    std::thread watcher([&] {
        char byte = 0;
        while (!done.load()) {
            const int fd = ::open(path.constData(), O_RDONLY);
            if (fd < 0)
                continue;
            ++seen;
            // Reading zero bytes at the start means that the file had a name but no content yet,
            // the very moment that must not exist.
            if (::read(fd, &byte, 1) == 0)
                ++empty;
            ::close(fd);
        }
    });
    // Failures are counted and checked later: a check inside the loop could return while the
    // thread still runs, and destroying a thread that was not joined ends the program.
    int failures = 0;
    // Up to 3000 rounds of taking and releasing give the watcher many chances to hit the gap. One
    // empty sighting settles the matter, so the loop stops there.
    for (int i = 0; i < 3000 && empty.load() == 0; ++i) {
        LibraryMaintenanceLock lock(m_library->path());
        if (!lock.tryLock(false))
            ++failures;
    }
    // Must come before join(), since the watcher loops until it sees this flag.
    done = true;
    watcher.join();
    QCOMPARE(failures, 0);
    // Guards against an empty success: if the watcher never managed to open the file, finding no
    // empty one would prove nothing.
    QVERIFY(seen.load() > 0);
    QCOMPARE(empty.load(), 0);
}

// "--hold-lock <library>" makes this binary the other process that holds a
// library's lock until its standard input closes or it is killed.
int main(int argc, char **argv)
{
    // Comes before the test framework sees the arguments, which would reject the option as
    // unknown. Zero or more is the holder's exit code; a negative value means the role was not
    // asked for and the tests run.
    if (const int held = LockFixtures::runLockHolderIfAsked(argc, argv); held >= 0)
        return held;
    QCoreApplication app(argc, argv);
    TestLibraryMaintenanceLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_librarymaintenancelock.moc"
