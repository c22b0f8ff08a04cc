/*
 * Drives the repair coordinator from start to result and checks what the user would see: signals,
 * message boxes and restored covers. Every test gets a new library in a temporary folder, a new
 * coordinator and a window. Answers to the modal boxes are set up before repairCurrentLibrary() is
 * called, because the run goes on after that call returns and its boxes appear while the test
 * waits. The QTRY macros do that waiting and keep the event loop turning, so signals and boxes can
 * arrive.
 */
#include "coordinatorfixtures.h"

#include "library/comicinforepairer.h"
#include "library_management/libraryrepaircoordinator.h"
#include "support/lockfixtures.h"
#include "support/modalanswer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace CoordinatorFixtures;

// The covers and comic information repair through the coordinator, with the
// real repairer on a small library whose covers and page counts the test
// takes away.
class TestLibraryRepairCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void summaryOfARun();
    void actionWhileRunningDoesNothing();
    void unknownLibraryEmitsNothing();
    void stoppedRunShowsNoSummary();
    void heldLockIsPromptedAndRestarted();
    void heldLockRefusedAgainAtThePrompt();
    void failureWithAValidDatabase();
    void failureWithADamagedDatabase();

private:
    QString library() const { return m_dir->filePath(QStringLiteral("comics")); }
    QString coverOf(const QString &file) const
    {
        // The hash is read from the library's database on each call, so the comic needs its row
        // there, while neither the cover nor the comic file has to exist.
        return coverPathForComicHash(libraryDataFolderPath(library()),
                                     MaintenanceFixtures::field(library(), QStringLiteral("hash"), file));
    }
    // Six comics: three whose covers are gone, one that is no archive any
    // more, two whose files are gone.
    void makeWork();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TessaryLibraries> m_libraries;
    // Never deleted here; cleanup() clears it once the window is gone.
    LibraryRepairCoordinator *m_coordinator = nullptr;
    // The coordinator reads this through the lambda given in init(), so a test switches the
    // current library just by assigning it.
    QString m_current = QStringLiteral("Comics");
    const QString m_title = QStringLiteral("Repair covers and comic info");
};

void TestLibraryRepairCoordinator::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(buildSmallLibrary(library()));
    m_current = QStringLiteral("Comics");
    m_libraries = std::make_unique<TessaryLibraries>();
    m_libraries->addLibrary(m_current, library());
    m_window = std::make_unique<QWidget>();
    m_coordinator
            = new LibraryRepairCoordinator(nullptr, m_libraries.get(), m_window.get(), [this] { return m_current; });
}

void TestLibraryRepairCoordinator::cleanup()
{
    ModalAnswer::clear();
    // Still null if init() left at its QVERIFY, before the coordinator was made.
    if (m_coordinator)
        m_coordinator->stop();
    // The libraries go after the window and the temporary folder goes last, so nothing loses the
    // files or the list it was given while it may still use them.
    m_window.reset();
    m_coordinator = nullptr;
    m_libraries.reset();
    m_dir.reset();
}

void TestLibraryRepairCoordinator::makeWork()
{
    using namespace LibraryFixtures;
    for (int i = 4; i <= 6; ++i)
        QVERIFY(writeCbz(library() + QStringLiteral("/extra%1.cbz").arg(i), 2, 10 + i));
    // Creating the library again takes in the three new archives; coverOf() below needs their
    // hashes from the database.
    QVERIFY(MaintenanceFixtures::createLibrary(library()));
    for (const char *file : { "one.cbz", "two.cbz", "three.cbz", "extra4.cbz", "extra5.cbz", "extra6.cbz" })
        QVERIFY(QFile::remove(coverOf(QString::fromLatin1(file))));
    QVERIFY(MaintenanceFixtures::sql(library(), QStringLiteral("UPDATE comic_info SET numPages = NULL")).isEmpty());
    // The file stays in place but holds 500 letters, so it is found and then cannot be opened as
    // an archive: it counts as failed, not as missing.
    QVERIFY(writeFile(library() + QStringLiteral("/extra4.cbz"), QByteArray(500, 'x')));
    QVERIFY(QFile::remove(library() + QStringLiteral("/extra5.cbz")));
    QVERIFY(QFile::remove(library() + QStringLiteral("/extra6.cbz")));
}

void TestLibraryRepairCoordinator::summaryOfARun()
{
    makeWork();
    QSignalSpy started(m_coordinator, &LibraryRepairCoordinator::repairStarted);
    QSignalSpy finished(m_coordinator, &LibraryRepairCoordinator::repairFinished);
    QSignalSpy processed(m_coordinator, &LibraryRepairCoordinator::comicProcessed);
    const auto summary = ModalAnswer::answerMessage(QStringLiteral("OK"));
    m_coordinator->repairCurrentLibrary(m_title);

    QTRY_VERIFY_WITH_TIMEOUT(summary->seen, 60000);
    QCOMPARE(started.size(), 1);
    QCOMPARE(finished.size(), 1);
    // Three repaired and one failed make the four; the lower bound leaves open whether the two
    // missing files are reported as well.
    QVERIFY(processed.size() >= 4);
    QCOMPARE(summary->title, m_title);
    QCOMPARE(summary->icon, QMessageBox::Information);
    // Follows from makeWork(): one, two and three are repaired, extra4 is unreadable, extra5 and
    // extra6 are gone. Only the failed comic is listed in the details.
    QCOMPARE(summary->text, QStringLiteral("Repaired: 3\nFailed: 1\nMissing files: 2"));
    QCOMPARE(summary->detailedText, QStringLiteral("/extra4.cbz"));
    QVERIFY(QFileInfo::exists(coverOf("two.cbz")));
}

void TestLibraryRepairCoordinator::actionWhileRunningDoesNothing()
{
    makeWork();
    QSignalSpy started(m_coordinator, &LibraryRepairCoordinator::repairStarted);
    const auto summary = ModalAnswer::answerMessage(QStringLiteral("OK"));
    m_coordinator->repairCurrentLibrary(m_title);
    // Makes sure the second call really meets a running repair; otherwise the test would prove
    // nothing.
    QVERIFY(m_coordinator->repairer()->isRunning());
    // Both the library name and the title change, so a second call that took effect would show up
    // in the summary's title or in the count of starts.
    m_current = QStringLiteral("Another");
    m_coordinator->repairCurrentLibrary(QStringLiteral("Another title"));
    QCOMPARE(started.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(summary->seen, 60000);
    QCOMPARE(summary->title, m_title);
    // Counted again after the end, since a start that was merely put off would only show now.
    QCOMPARE(started.size(), 1);
}

void TestLibraryRepairCoordinator::unknownLibraryEmitsNothing()
{
    m_current = QStringLiteral("Not in the list");
    QSignalSpy started(m_coordinator, &LibraryRepairCoordinator::repairStarted);
    m_coordinator->repairCurrentLibrary(m_title);
    // No waiting is needed: a start would already be visible when the call returns, as the running
    // check in the test above relies on.
    QVERIFY(!m_coordinator->repairer()->isRunning());
    QCOMPARE(started.size(), 0);
}

void TestLibraryRepairCoordinator::stoppedRunShowsNoSummary()
{
    makeWork();
    QSignalSpy finished(m_coordinator, &LibraryRepairCoordinator::repairFinished);
    // Set up with no button to press: this answer only records whether a box came at all.
    const auto box = ModalAnswer::answerMessage();
    m_coordinator->repairCurrentLibrary(m_title);
    m_coordinator->stop();
    // Read straight after stop(), so the stopped mark has to be set by the time that call returns.
    // The finished signal is still expected, exactly once.
    QVERIFY(m_coordinator->repairer()->stats().stopped);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QVERIFY(ModalAnswer::noneCame(box));
}

void TestLibraryRepairCoordinator::heldLockIsPromptedAndRestarted()
{
    QVERIFY(QFile::remove(coverOf("one.cbz")));
    // Shared with the lambda below, which keeps the holder alive for as long as the answer may be
    // called.
    auto holder = std::make_shared<LockFixtures::LockHolder>();
    QVERIFY(holder->start(library()));
    QSignalSpy started(m_coordinator, &LibraryRepairCoordinator::repairStarted);
    const auto prompt = ModalAnswer::when<QMessageBox>(std::function<void(QMessageBox *, ModalAnswer::Seen &)>(
            [holder](QMessageBox *box, ModalAnswer::Seen &seen) {
                seen.text = box->text();
                seen.title = box->windowTitle();
                // The lock has to be free before Retry is clicked, or the new attempt would be
                // refused like the first.
                holder->release();
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == QLatin1String("Retry"))
                        button->click();
                }
            }));
    const auto summary = ModalAnswer::answerMessage(QStringLiteral("OK"));
    m_coordinator->repairCurrentLibrary(m_title);

    QTRY_VERIFY_WITH_TIMEOUT(summary->seen, 60000);
    QVERIFY(prompt->text.startsWith(QStringLiteral("This library is busy.")));
    QCOMPARE(prompt->title, m_title);
    // One start was refused by the lock and one followed the retry. Only the cover of one.cbz was
    // removed, hence a single repair in the summary.
    QCOMPARE(started.size(), 2);
    QCOMPARE(summary->text, QStringLiteral("Repaired: 1\nFailed: 0\nMissing files: 0"));
}

void TestLibraryRepairCoordinator::heldLockRefusedAgainAtThePrompt()
{
    LockFixtures::LockHolder holder;
    // Held until the end of the test, so the retry is refused too.
    QVERIFY(holder.start(library()));
    QSignalSpy started(m_coordinator, &LibraryRepairCoordinator::repairStarted);
    QSignalSpy finished(m_coordinator, &LibraryRepairCoordinator::repairFinished);
    // The answers are meant for the boxes in this order: the prompt, then the failure, then a
    // third box that must not come.
    ModalAnswer::answerMessage(QStringLiteral("Retry"));
    const auto failure = ModalAnswer::answerMessage(QStringLiteral("OK"));
    const auto more = ModalAnswer::answerMessage();
    m_coordinator->repairCurrentLibrary(m_title);

    QTRY_VERIFY_WITH_TIMEOUT(failure->seen, 60000);
    QCOMPARE(failure->icon, QMessageBox::Critical);
    QVERIFY2(failure->text.startsWith(QStringLiteral("Another maintenance operation is using this library")),
             qPrintable(failure->text));
    QVERIFY(ModalAnswer::noneCame(more));
    // A retry that still finds the lock held does not count as a start, unlike the successful
    // retry in the test above, which gives two.
    QCOMPARE(started.size(), 1);
    QCOMPARE(finished.size(), 1);
}

void TestLibraryRepairCoordinator::failureWithAValidDatabase()
{
    QVERIFY(QFile::remove(coverOf("one.cbz")));
    // A file where the backups folder goes: the backup before the repair fails.
    QVERIFY(LibraryFixtures::writeFile(libraryDataFolderPath(library()) + QStringLiteral("/backups"), "x"));
    QSignalSpy recovery(m_coordinator, &LibraryRepairCoordinator::databaseRecoveryRequested);
    const auto failure = ModalAnswer::answerMessage(QStringLiteral("OK"));
    const auto more = ModalAnswer::answerMessage();
    m_coordinator->repairCurrentLibrary(m_title);

    QTRY_VERIFY_WITH_TIMEOUT(failure->seen, 60000);
    QCOMPARE(failure->icon, QMessageBox::Critical);
    QCOMPARE(failure->title, m_title);
    QVERIFY2(failure->text.startsWith(QStringLiteral("Unable to back up library database")), qPrintable(failure->text));
    QVERIFY(ModalAnswer::noneCame(more));
    // The database itself is sound, so the error box is all the user gets and no recovery is
    // offered.
    QCOMPARE(recovery.size(), 0);
}

void TestLibraryRepairCoordinator::failureWithADamagedDatabase()
{
    QVERIFY(LifecycleFixtures::damageHashIndex(libraryDbFilePath(library())));
    QSignalSpy recovery(m_coordinator, &LibraryRepairCoordinator::databaseRecoveryRequested);
    QSignalSpy finished(m_coordinator, &LibraryRepairCoordinator::repairFinished);
    const auto box = ModalAnswer::answerMessage();
    m_coordinator->repairCurrentLibrary(m_title);

    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    // Waited for separately, as the request may arrive after the finished signal. It carries the
    // library's name and takes the place of an error box.
    QTRY_COMPARE_WITH_TIMEOUT(recovery.size(), 1, 10000);
    QCOMPARE(recovery.at(0).at(0).toString(), m_current);
    QVERIFY(ModalAnswer::noneCame(box));
}

int main(int argc, char **argv)
{
    // The lock holder may be this same program, run with special arguments. A result of 0 or more
    // is then its exit code; a negative one means an ordinary test run. The check comes before
    // QApplication so that such a process needs no user interface.
    if (const int held = LockFixtures::runLockHolderIfAsked(argc, argv); held >= 0)
        return held;
    QApplication app(argc, argv);
    TestLibraryRepairCoordinator test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_libraryrepaircoordinator.moc"
