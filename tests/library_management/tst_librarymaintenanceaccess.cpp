/*
 * Checks how acquireWithPrompt and checkLibraryMaintenanceAccess deal with a maintenance lock that
 * is free, held by a live process, left by another host or blocked by a folder. A test sets up the
 * lock path, queues the answers for the boxes it expects, and then tries to take the lock. The
 * outcome is read from the return value, from what the answers recorded, and from whether a second
 * lock object can still get the lock.
 */
#include "library_management/librarymaintenanceaccess.h"
#include "lifecycle/librarymaintenancelock.h"
#include "support/lockfixtures.h"
#include "support/modalanswer.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

// The prompt shown when an operation meets a library's maintenance lock.
class TestLibraryMaintenanceAccess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void freeLockAsksNothing();
    void liveHolderIsBusyAndEnterCancels();
    void otherHostLockIsRecovered();
    void heldAgainAfterRetryIsOneCriticalBox();
    void folderAtLockPath();
    void checkReleasesTheLock();

private:
    QString library() const { return m_dir->filePath(QStringLiteral("library")); }
    // Must be the path LibraryMaintenanceLock itself uses, as two tests put something there before
    // the lock is tried.
    QString maintenanceLock() const { return libraryDataFolderPath(library()) + QStringLiteral("/maintenance.lock"); }
    // An answer that fails the test when a box comes where none should.
    static ModalAnswer::SeenPtr noBox() { return ModalAnswer::answerMessage(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    const QString m_title = QStringLiteral("Library maintenance");
};

void TestLibraryMaintenanceAccess::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Only the data folder is made, because the lock file lies in it; these tests need no
    // database.
    QVERIFY(QDir().mkpath(libraryDataFolderPath(library())));
    m_window = std::make_unique<QWidget>();
}

void TestLibraryMaintenanceAccess::cleanup()
{
    ModalAnswer::clear();
    m_window.reset();
    m_dir.reset();
}

void TestLibraryMaintenanceAccess::freeLockAsksNothing()
{
    const auto box = noBox();
    LibraryMaintenanceLock lock(library());
    QVERIFY(acquireWithPrompt(lock, library(), m_window.get(), m_title));
    QVERIFY(!box->seen);
    // Held by the object: nobody else gets it.
    LibraryMaintenanceLock other(library());
    // Also shows that the lock holds between two objects of one process, not just between
    // processes.
    QVERIFY(!other.tryLock(false));
}

void TestLibraryMaintenanceAccess::liveHolderIsBusyAndEnterCancels()
{
    LockFixtures::LockHolder holder;
    QVERIFY(holder.start(library()));
    // Enter presses the default button, so this checks what happens when the user confirms without
    // reading: the operation is given up.
    const auto box = ModalAnswer::pressKeyOnMessage(Qt::Key_Return);

    LibraryMaintenanceLock lock(library());
    QVERIFY(!acquireWithPrompt(lock, library(), m_window.get(), m_title));
    QVERIFY(box->seen);
    QCOMPARE(box->title, m_title);
    QCOMPARE(box->icon, QMessageBox::Warning);
    QVERIFY(box->text.startsWith(QStringLiteral("This library is busy.")));
    QVERIFY(box->buttons.contains(QStringLiteral("Retry")));
    QCOMPARE(box->defaultButton, QStringLiteral("Cancel"));
    QCOMPARE(box->pressed, QStringLiteral("Cancel"));
    // The process id lets the user find out which program holds the lock.
    QVERIFY2(box->detailedText.contains(QStringLiteral("(PID %1)").arg(holder.processId())),
             qPrintable(box->detailedText));
}

void TestLibraryMaintenanceAccess::otherHostLockIsRecovered()
{
    // The lock names a different host, so the prompt offers recovery instead of calling the
    // library busy.
    QVERIFY(LockFixtures::writeOtherHostLock(maintenanceLock()));
    const auto box = ModalAnswer::answerMessage(QStringLiteral("Recover and retry"));

    LibraryMaintenanceLock lock(library());
    QVERIFY(acquireWithPrompt(lock, library(), m_window.get(), m_title));
    QVERIFY(box->text.startsWith(QStringLiteral("An earlier maintenance operation may not have released")));
    QCOMPARE(box->defaultButton, QStringLiteral("Cancel"));
    QVERIFY(box->detailedText.contains(QStringLiteral("other-host.invalid")));
    QFile file(maintenanceLock());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file now begins with this process's id, so the lock was really taken over. The line
    // break matters: without it, id 123 would also match a file that begins with 1234.
    QVERIFY(file.readAll().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

void TestLibraryMaintenanceAccess::heldAgainAfterRetryIsOneCriticalBox()
{
    LockFixtures::LockHolder holder;
    QVERIFY(holder.start(library()));
    // The holder stays alive throughout, so the retry must fail. That failure is told in one
    // critical box, not in a second prompt with another Retry, which could go on without end.
    const auto prompt = ModalAnswer::answerMessage(QStringLiteral("Retry"));
    const auto failure = ModalAnswer::answerMessage(QStringLiteral("OK"));
    const auto third = noBox();

    LibraryMaintenanceLock lock(library());
    QVERIFY(!acquireWithPrompt(lock, library(), m_window.get(), m_title));
    QCOMPARE(prompt->pressed, QStringLiteral("Retry"));
    QCOMPARE(failure->icon, QMessageBox::Critical);
    QCOMPARE(failure->title, m_title);
    QVERIFY2(failure->text.startsWith(QStringLiteral("Another maintenance operation is using this library")),
             qPrintable(failure->text));
    QVERIFY(ModalAnswer::noneCame(third));
}

void TestLibraryMaintenanceAccess::folderAtLockPath()
{
    // Makes a folder with the name of the lock file, so the file cannot be created. Retrying would
    // not help, hence an error and no prompt.
    QVERIFY(QDir().mkpath(maintenanceLock()));
    const auto box = ModalAnswer::answerMessage(QStringLiteral("OK"));
    LibraryMaintenanceLock lock(library());
    QVERIFY(!acquireWithPrompt(lock, library(), m_window.get(), m_title));
    QCOMPARE(box->icon, QMessageBox::Critical);
    QVERIFY2(box->text.startsWith(QStringLiteral("A folder is occupying the maintenance lock file path")),
             qPrintable(box->text));
}

void TestLibraryMaintenanceAccess::checkReleasesTheLock()
{
    const auto box = noBox();
    QVERIFY(checkLibraryMaintenanceAccess(m_window.get(), library(), m_title));
    QVERIFY(!box->seen);
    // The check only asks whether access is possible. Were it to keep the lock, the operation that
    // follows it could not take it.
    LibraryMaintenanceLock fresh(library());
    QVERIFY(fresh.tryLock(false));
}

int main(int argc, char **argv)
{
    // Lets a copy of this program started as lock holder do that job and leave with its exit code;
    // a negative value means to run the tests.
    if (const int held = LockFixtures::runLockHolderIfAsked(argc, argv); held >= 0)
        return held;
    QApplication app(argc, argv);
    TestLibraryMaintenanceAccess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_librarymaintenanceaccess.moc"
