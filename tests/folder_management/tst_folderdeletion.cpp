/*
 * Drives folder deletion through a coordinator and checks four places after each attempt: the
 * dialogs shown, the disk, the library database and the folder model. Each test builds its own
 * fixture, picks a folder, scripts the dialog answers and then calls deleteCurrentFolder. The
 * answers have to be queued before that call, because the dialogs come up while it runs. Refusals
 * and a "No" are settled when the call returns, so those tests check at once. An accepted deletion
 * goes on in a worker thread, so those tests wait for folderDeletionFinished before they look at
 * the result.
 */
#include "folderlibraryfixture.h"

#include "permissionoverride.h"
#include "support/modalanswer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

namespace {

// Gives the content of a directory as sorted names, so listings from before and after a call can
// be compared directly. Hidden entries are included, which makes a change to a dot-named folder
// such as .tessarylibrary show up. A directory that doesn't exist gives an empty list rather than
// an error.
QStringList entries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString trashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

} // namespace

class TestFolderDeletion : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, even a failed one, so one
    // case's scripted answers don't carry over to the next.
    void cleanup() { ModalAnswer::clear(); }

    void refusedPaths_data();
    void refusedPaths();
    void answeredNo();
    void withoutASelectedFolder();
    void deletedToTheTrash_data();
    void deletedToTheTrash();
    void aRowMovedDuringTheDeletion();
    void directoryThatCannotGo();
};

void TestFolderDeletion::refusedPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("the root's own path") << "/";
    QTest::newRow("an empty path") << "";
    // Names an existing folder and then steps back out of it: "/Alpha/.." resolves to the library
    // root, although the text differs from "/". Comparing the raw strings would miss it.
    QTest::newRow("the root by another name") << "/Alpha/..";
    QTest::newRow("outside the root") << "/../Outside";
    QTest::newRow("beside the root") << "/../LibraryOther";
    QTest::newRow("the data folder") << "/.tessarylibrary";
}

void TestFolderDeletion::refusedPaths()
{
    QFETCH(QString, path);
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    QVERIFY(LibraryFixtures::writeFile(fixture.dir.path() + QStringLiteral("/Outside/kept.txt"), "kept"));
    QVERIFY(LibraryFixtures::writeFile(fixture.dir.path() + QStringLiteral("/LibraryOther/kept.txt"), "kept"));
    // The odd path is written straight into the table, under the root row with id 1, so that
    // deletion meets a stored path that adding a folder by name wouldn't produce.
    QVERIFY(fixture.sql(QStringLiteral("INSERT INTO folder (parentId, name, path) VALUES (1, 'Odd', '%1')").arg(path))
                    .isEmpty());
    // The row just inserted has the highest id. The model has to reload before the lookup, since
    // the insert went past it and it has no index for the new row yet.
    const qulonglong id = fixture.sql(QStringLiteral("SELECT max(id) FROM folder")).value(0).toULongLong();
    fixture.model.reload();
    fixture.selected = fixture.model.getIndexFromFolderId(id);
    QVERIFY(fixture.selected.isValid());
    // Taken after Outside and LibraryOther were written, so both are part of the listing that must
    // be unchanged at the end.
    const QStringList besideBefore = entries(fixture.dir.path());
    const QStringList libraryBefore = entries(fixture.library);

    QSignalSpy aboutToBeDeleted(fixture.coordinator.get(), &FolderManagementCoordinator::folderAboutToBeDeleted);
    QSignalSpy finished(fixture.coordinator.get(), &FolderManagementCoordinator::folderDeletionFinished);
    ModalAnswer::Scope answers;
    // Yes to everything means that a confirmation, if one were asked, would be accepted and the
    // deletion would go ahead. The single message expected below therefore shows that the path is
    // refused before the question is put.
    answers.answerEveryMessage(QMessageBox::Yes);
    fixture.coordinator->deleteCurrentFolder();

    QCOMPARE(answers.messages().size(), 1);
    QCOMPARE(answers.messages().at(0).title, QStringLiteral("Error in path"));
    QCOMPARE(answers.messages().at(0).text, QStringLiteral("There was an error accessing the folder's path"));
    QCOMPARE(answers.messages().at(0).icon, QMessageBox::Critical);
    QCOMPARE(aboutToBeDeleted.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(entries(fixture.dir.path()), besideBefore);
    QCOMPARE(entries(fixture.library), libraryBefore);
    QCOMPARE(entries(fixture.dir.path() + QStringLiteral("/Outside")), QStringList({ "kept.txt" }));
    // A refused folder also keeps its row in the model; only the user is told.
    QVERIFY(fixture.model.getIndexFromFolderId(id).isValid());
}

void TestFolderDeletion::answeredNo()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    fixture.choose(QStringLiteral("/Beta/Inner"));

    QSignalSpy aboutToBeDeleted(fixture.coordinator.get(), &FolderManagementCoordinator::folderAboutToBeDeleted);
    QSignalSpy finished(fixture.coordinator.get(), &FolderManagementCoordinator::folderDeletionFinished);
    ModalAnswer::Scope answers;
    ModalAnswer::Message question;
    // Answers one message with its "No" button and keeps a copy of what it showed, so the wording
    // and buttons can be checked after the call.
    answers.answerMessage(QStringLiteral("No"), &question);
    fixture.coordinator->deleteCurrentFolder();

    QCOMPARE(question.title, QStringLiteral("Delete folder"));
    QCOMPARE(question.text,
             QStringLiteral("The selected folder and all its contents will be deleted from your disk. "
                            "Are you sure?\n\nFolder : ")
                     + fixture.directory(QStringLiteral("/Beta/Inner")));
    QCOMPARE(question.buttons.size(), 2);
    QVERIFY(question.buttons.contains(QStringLiteral("Yes")));
    QVERIFY(question.buttons.contains(QStringLiteral("No")));
    // Declining must stop before the first signal, so listeners don't prepare for a deletion that
    // won't happen.
    QCOMPARE(aboutToBeDeleted.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(entries(fixture.directory(QStringLiteral("/Beta/Inner"))), QStringList({ "two.cbz" }));
    QVERIFY(fixture.folder(QStringLiteral("/Beta/Inner")).isValid());
}

void TestFolderDeletion::withoutASelectedFolder()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    // Sets the folder being viewed but selects no row. Deletion acts on the selection alone, so
    // Alpha must survive even with Yes queued for each message.
    fixture.current = fixture.folder(QStringLiteral("/Alpha"));
    ModalAnswer::Scope answers;
    answers.answerEveryMessage(QMessageBox::Yes);
    fixture.coordinator->deleteCurrentFolder();
    QCOMPARE(answers.messages().size(), 1);
    QCOMPARE(answers.messages().at(0).title, QStringLiteral("No folder selected"));
    QCOMPARE(answers.messages().at(0).text, QStringLiteral("Please select a folder first"));
    QVERIFY(QFileInfo(fixture.directory(QStringLiteral("/Alpha"))).isDir());
}

void TestFolderDeletion::deletedToTheTrash_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("parent");
    QTest::newRow("below a folder") << "/Beta/Inner"
                                    << "/Beta";
    // A top-level folder has the root as parent, written as an empty path, for which the fixture's
    // lookup gives an invalid index.
    QTest::newRow("at the top") << "/Alpha"
                                << "";
}

void TestFolderDeletion::deletedToTheTrash()
{
    QFETCH(QString, folder);
    QFETCH(QString, parent);
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    fixture.choose(folder);
    const qulonglong id = fixture.idOf(folder);
    const QString directory = fixture.directory(folder);
    const QString name = QFileInfo(directory).fileName();
    // Persistent, because removing the child row changes the model, and a plain QModelIndex isn't
    // meant to be kept across such a change.
    const QPersistentModelIndex parentIndex = fixture.folder(parent);

    QStringList order;
    QModelIndex parentGiven;
    bool directoryThereAtTheSignal = false;
    // The three connections write into one list, which records the order across two objects: the
    // announcement from the coordinator, the row removal from the model, then the end. For
    // "/Alpha" the expected parent is invalid, just like the initial parentGiven, so there the
    // list is what proves that the signal came.
    connect(fixture.coordinator.get(), &FolderManagementCoordinator::folderAboutToBeDeleted, this,
            [&](const QModelIndex &index) {
                order << QStringLiteral("about to be deleted");
                parentGiven = index;
                directoryThereAtTheSignal = QFileInfo::exists(directory);
            });
    connect(&fixture.model, &QAbstractItemModel::rowsRemoved, this, [&] { order << QStringLiteral("row gone"); });
    QSignalSpy finished(fixture.coordinator.get(), &FolderManagementCoordinator::folderDeletionFinished);
    connect(fixture.coordinator.get(), &FolderManagementCoordinator::folderDeletionFinished, this,
            [&] { order << QStringLiteral("finished"); });
    ModalAnswer::Scope answers;
    answers.answerMessage(QStringLiteral("Yes"));
    fixture.coordinator->deleteCurrentFolder();

    // The call returns before the work is done. This runs the event loop until the report arrives,
    // for at most 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QCOMPARE(order, QStringList({ "about to be deleted", "row gone", "finished" }));
    QVERIFY(directoryThereAtTheSignal);
    QCOMPARE(parentGiven, QModelIndex(parentIndex));
    QVERIFY(!QFileInfo::exists(directory));
    QVERIFY(!fixture.folder(folder).isValid());
    QCOMPARE(fixture.sql(QStringLiteral("SELECT count(*) FROM folder WHERE id = %1").arg(id)), QStringList({ "0" }));
    // Comics stored under the folder have to leave the database with it, or they would point to a
    // parent that no longer exists.
    QCOMPARE(fixture.sql(QStringLiteral("SELECT count(*) FROM comic WHERE parentId = %1").arg(id)),
             QStringList({ "0" }));
    QVERIFY(QFileInfo(fixture.directory(QStringLiteral("/Beta"))).isDir());

    // In the trash with its record of where it came from.
    QVERIFY(QFileInfo(trashFolder() + QStringLiteral("/files/") + name).isDir());
    // The desktop trash layout keeps the item under files and a record of the same name plus
    // ".trashinfo" under info, for example Inner and Inner.trashinfo.
    QFile info(trashFolder() + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    const QByteArray record = info.readAll();
    QVERIFY2(record.contains("[Trash Info]"), record.constData());
    QVERIFY2(record.contains("Path="), record.constData());
}

// The worker reports the index it was given; a change of the tree before
// the report arrives must not make the model drop another row.
void TestFolderDeletion::aRowMovedDuringTheDeletion()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    // Checks the model's consistency on each change and reports a violation as a failure of this
    // test.
    QAbstractItemModelTester tester(&fixture.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture.choose(QStringLiteral("/Beta"));
    QSignalSpy finished(fixture.coordinator.get(), &FolderManagementCoordinator::folderDeletionFinished);
    ModalAnswer::Scope answers;
    answers.answerMessage(QStringLiteral("Yes"));
    fixture.coordinator->deleteCurrentFolder();
    // Before any event is handled: Beta moves from row 1 to row 2.
    QVERIFY(QDir().mkpath(fixture.directory(QStringLiteral("/Aaa"))));
    // The rows were Alpha 0 and Beta 1. Aaa sorts first, giving Aaa 0, Alpha 1 and Beta 2. The
    // worker's report is still waiting for the event loop, so a remembered row number 1 would now
    // remove Alpha.
    QVERIFY(fixture.model.addFolder(QStringLiteral("Aaa"), QModelIndex()).isValid());

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QStringList names;
    for (int row = 0; row < fixture.model.rowCount(); ++row)
        names << fixture.model.index(row, 0).data(FolderModel::NameRole).toString();
    QCOMPARE(names, QStringList({ "Aaa", "Alpha" }));
    QVERIFY(!QFileInfo::exists(fixture.directory(QStringLiteral("/Beta"))));
    // The condition id > 1 leaves out the root's own row.
    QCOMPARE(fixture.sql(QStringLiteral("SELECT name FROM folder WHERE id > 1 ORDER BY name")),
             QStringList({ "Aaa", "Alpha" }));
}

void TestFolderDeletion::directoryThatCannotGo()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    fixture.choose(QStringLiteral("/Beta/Inner"));
    const QString beta = fixture.directory(QStringLiteral("/Beta"));
    const QString inner = fixture.directory(QStringLiteral("/Beta/Inner"));
    // The worker thread starts from this one and inherits its capabilities.
    TestSupport::WithoutPermissionOverride withoutOverride;
    // Root may write despite the permission bits, so unless that privilege is dropped the deletion
    // would succeed and the test would prove nothing.
    if (::geteuid() == 0 && !withoutOverride.active())
        QSKIP("root's permission override cannot be dropped here");
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    // Without write permission on Inner its file can't be removed, and without it on Beta the
    // entry Inner can't be removed or moved away.
    QVERIFY(QFile::setPermissions(inner, readOnly));
    QVERIFY(QFile::setPermissions(beta, readOnly));

    QSignalSpy finished(fixture.coordinator.get(), &FolderManagementCoordinator::folderDeletionFinished);
    ModalAnswer::Scope answers;
    // The first answer confirms the question; the second covers the error message that follows.
    // Hence two messages are expected, with the error at index 1.
    answers.answerMessage(QStringLiteral("Yes"));
    answers.answerEveryMessage();
    fixture.coordinator->deleteCurrentFolder();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QTRY_COMPARE(answers.messages().size(), 2);
    const QFile::Permissions writable = readOnly | QFile::WriteOwner;
    // Write permission comes back before the comparisons, because a failing one leaves the
    // function at once and the temporary tree would stay undeletable.
    QFile::setPermissions(beta, writable);
    QFile::setPermissions(inner, writable);

    QCOMPARE(answers.messages().at(1).title, QStringLiteral("Unable to delete"));
    QCOMPARE(answers.messages().at(1).text,
             QStringLiteral("There was an issue trying to delete the selected folders. Please check for write "
                            "permissions and be sure that no applications are using these folders or any of the "
                            "contained files."));
    QCOMPARE(entries(inner), QStringList({ "two.cbz" }));
    QVERIFY(fixture.folder(QStringLiteral("/Beta/Inner")).isValid());
    QCOMPARE(fixture.sql(QStringLiteral("SELECT count(*) FROM folder WHERE path = '/Beta/Inner'")),
             QStringList({ "1" }));
}

QTEST_MAIN(TestFolderDeletion)
#include "tst_folderdeletion.moc"
