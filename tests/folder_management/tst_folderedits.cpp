/*
 * Drives adding, renaming, opening and marking folders through the coordinator, then compares the
 * dialogs, the disk, the database and the folder model with what is expected. Each test builds a
 * fresh fixture, sets the selected or merely current folder, queues dialog answers and only then
 * makes the call, since the dialogs run inside it. Results are checked as soon as the call
 * returns, with no waiting. Most cases come from data tables, where empty strings stand for the
 * root or for "no message expected". Opening a folder is observed through a URL handler that
 * records the request in place of a file manager.
 */
#include "folderlibraryfixture.h"

#include "permissionoverride.h"
#include "support/modalanswer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

namespace {

// Records the URLs QDesktopServices is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name, given as the string "open" to setUrlHandler, so it
    // must stay a slot taking a single QUrl, and renaming it means changing those strings too.
    void open(const QUrl &url) { urls.append(url); }
};

// Sorted names with hidden entries included, so that listings can be compared as they are and
// dot-named folders count. A missing directory gives an empty list.
QStringList entries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestFolderEdits : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and data row, failed ones included, so that answers left
    // unused don't reach the next case.
    void cleanup() { ModalAnswer::clear(); }

    void addFolder_data();
    void addFolder();
    void addRefusesNames_data();
    void addRefusesNames();
    void addWithoutALibrary();
    void addingALibraryFolderAgainAddsNoRow();

    void renameRefused_data();
    void renameRefused();
    void renameOnDiskAndInTheLibrary_data();
    void renameOnDiskAndInTheLibrary();
    void renameWithoutAFolder();
    void failedDatabaseRenameIsUndoneOnDisk();
    void failedDiskRename();

    void openFolder_data();
    void openFolder();

    void marksAndType_data();
    void marksAndType();
};

void TestFolderEdits::addFolder_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("directoryExists");
    QTest::addColumn<QString>("path");
    QTest::newRow("new at the root") << ""
                                     << "New" << false << "/New";
    QTest::newRow("below a folder") << "/Beta"
                                    << "Sub" << false << "/Beta/Sub";
    // The directory is already on disk but has no row in the library. Adding it must create the
    // row and leave its content alone.
    QTest::newRow("existing directory adopted") << ""
                                                << "Existing" << true << "/Existing";
    // The data folder's name is reserved only directly under the root. Below another folder it is
    // an ordinary name; addRefusesNames_data holds the refused counterpart.
    QTest::newRow("data folder name below a folder") << "/Alpha"
                                                     << ".tessarylibrary" << false << "/Alpha/.tessarylibrary";
}

void TestFolderEdits::addFolder()
{
    QFETCH(QString, parent);
    QFETCH(QString, name);
    QFETCH(bool, directoryExists);
    QFETCH(QString, path);
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    fixture.choose(parent);
    const QString directory = fixture.directory(path);
    // The file inside marks the directory as the one made here: if it were replaced by a new one,
    // kept.txt would be gone from the final listing.
    if (directoryExists)
        QVERIFY(LibraryFixtures::writeFile(directory + QStringLiteral("/kept.txt"), "kept"));

    QStringList order;
    // Both handlers append to one list, so the comparison below checks that creation is announced
    // before navigation is requested, and that each happens exactly once.
    connect(fixture.coordinator.get(), &FolderManagementCoordinator::folderCreationStarted, this,
            [&order] { order << QStringLiteral("started"); });
    QModelIndex navigated;
    connect(fixture.coordinator.get(), &FolderManagementCoordinator::folderNavigationRequested, this,
            [&](const QModelIndex &index) {
                order << QStringLiteral("navigation");
                navigated = index;
            });
    ModalAnswer::Scope answers;
    // Filled in when the input dialog appears, so its title and labels can be read only after the
    // call.
    const ModalAnswer::SeenPtr input = answers.fillInput(name);
    // A message box that isn't expected gets answered and recorded instead of blocking the run,
    // and the check for an empty list then reports it.
    answers.answerEveryMessage();
    fixture.coordinator->addFolderToCurrentFolder();

    QCOMPARE(input->title, QStringLiteral("Add new folder"));
    QCOMPARE(input->label, QStringLiteral("Folder name:"));
    QCOMPARE(input->fieldName, QStringLiteral("Folder name"));
    QCOMPARE(order, QStringList({ "started", "navigation" }));
    QVERIFY(answers.messages().isEmpty());
    QVERIFY(QFileInfo(directory).isDir());
    // The index handed out for navigation must be the new folder's own place in the model, not its
    // parent or an outdated position.
    QCOMPARE(navigated, fixture.folder(path));
    QCOMPARE(navigated.data(FolderModel::NameRole).toString(), name);
    QCOMPARE(fixture.sql(QStringLiteral("SELECT count(*) FROM folder WHERE path = '%1'").arg(path)),
             QStringList({ "1" }));
    if (directoryExists)
        QCOMPARE(entries(directory), QStringList({ "kept.txt" }));
}

void TestFolderEdits::addRefusesNames_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accept");
    QTest::newRow("colon") << ""
                           << "a:b" << true;
    QTest::newRow("other forbidden") << "/Alpha"
                                     << "a*b" << true;
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("dot") << ""
                         << "." << true;
    QTest::newRow("dot dot") << ""
                             << ".." << true;
    // From /Beta/Inner, ".." leads to /Beta, which is still inside the library. A check that the
    // result stays under the root would accept it, so the name itself has to be refused.
    QTest::newRow("dot dot below a folder") << "/Beta/Inner"
                                            << ".." << true;
    QTest::newRow("data folder at the root") << ""
                                             << ".tessarylibrary" << true;
    // "Fine" is a valid name, so here only the cancelled dialog can be the reason that nothing is
    // added.
    QTest::newRow("cancelled") << ""
                               << "Fine" << false;
}

void TestFolderEdits::addRefusesNames()
{
    QFETCH(QString, parent);
    QFETCH(QString, name);
    QFETCH(bool, accept);
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    fixture.choose(parent);
    // Three snapshots, of database rows, disk entries and rows shown, because a refused name must
    // leave no trace in any of them.
    const QStringList rowsBefore = fixture.sql(QStringLiteral("SELECT path FROM folder ORDER BY id"));
    const QStringList onDiskBefore = entries(fixture.directory(parent));
    const int rowsShownBefore = fixture.model.rowCount(fixture.folder(parent));

    QSignalSpy navigation(fixture.coordinator.get(), &FolderManagementCoordinator::folderNavigationRequested);
    ModalAnswer::Scope answers;
    answers.fillInput(name, accept);
    answers.answerEveryMessage();
    fixture.coordinator->addFolderToCurrentFolder();

    // The queued input was used, so the dialog did appear and the name was refused after it. The
    // refusal is silent: no message follows.
    QVERIFY(answers.allGiven());
    QVERIFY(answers.messages().isEmpty());
    QCOMPARE(navigation.count(), 0);
    QCOMPARE(fixture.sql(QStringLiteral("SELECT path FROM folder ORDER BY id")), rowsBefore);
    QCOMPARE(fixture.model.rowCount(fixture.folder(parent)), rowsShownBefore);
    QCOMPARE(entries(fixture.directory(parent)), onDiskBefore);
}

void TestFolderEdits::addWithoutALibrary()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    // An empty library path stands for no open library. Joined with a folder name it would give a
    // path at the root of the file system, which is what the last check looks for.
    fixture.libraryPath.clear();
    QSignalSpy navigation(fixture.coordinator.get(), &FolderManagementCoordinator::folderNavigationRequested);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    ModalAnswer::Scope answers;
    answers.fillInput(QStringLiteral("tessary-should-not-exist"));
    fixture.coordinator->addFolderToCurrentFolder();
    fixture.coordinator->openCurrentFolder();
    // Removed before the checks, because a failing check returns early and the handler would stay
    // registered while the local catcher is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // No dialog was shown, no directory made, nothing opened.
    QCOMPARE(answers.pending(), 1);
    QCOMPARE(navigation.count(), 0);
    QVERIFY(catcher.urls.isEmpty());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tessary-should-not-exist")));
}

void TestFolderEdits::addingALibraryFolderAgainAddsNoRow()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    QSignalSpy navigation(fixture.coordinator.get(), &FolderManagementCoordinator::folderNavigationRequested);
    ModalAnswer::Scope answers;
    // The fixture already has Alpha both on disk and in the database. Adding it again counts as
    // success: the user is taken to the existing folder, and neither a second row nor an error
    // appears.
    answers.fillInput(QStringLiteral("Alpha"));
    fixture.coordinator->addFolderToCurrentFolder();

    QCOMPARE(navigation.count(), 1);
    // The spy stores signal arguments as QVariant, so the index has to be extracted with its type
    // before it can be compared.
    QCOMPARE(navigation.at(0).at(0).value<QModelIndex>(), fixture.folder(QStringLiteral("/Alpha")));
    QCOMPARE(fixture.sql(QStringLiteral("SELECT count(*) FROM folder WHERE path = '/Alpha'")), QStringList({ "1" }));
    QCOMPARE(entries(fixture.directory(QStringLiteral("/Alpha"))), QStringList({ "one.cbz" }));
}

void TestFolderEdits::renameRefused_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("otherDirectory");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString invalid = QStringLiteral("The folder name is empty or contains characters that are not supported.");
    // Empty title and text mean that no message is expected: keeping the name is treated as
    // nothing to do, not as an error.
    QTest::newRow("the same name") << "Alpha"
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("dot") << "."
                         << ""
                         << "Invalid folder name" << invalid;
    QTest::newRow("dot dot") << ".."
                             << ""
                             << "Invalid folder name" << invalid;
    QTest::newRow("empty") << ""
                           << ""
                           << "Invalid folder name" << invalid;
    QTest::newRow("forbidden") << "a|b"
                               << ""
                               << "Invalid folder name" << invalid;
    // Beta comes with the fixture, so this row needs no extra directory.
    QTest::newRow("a sibling's name") << "Beta"
                                      << ""
                                      << "Unable to rename folder"
                                      << "A file or folder named 'Beta' already exists.";
    QTest::newRow("a file's name") << "notes"
                                   << "/notes"
                                   << "Unable to rename folder"
                                   << "A file or folder named 'notes' already exists.";
    // Another directory, though its name differs from the folder's only in
    // case: on this file system they are two folders.
    QTest::newRow("case only, beside that name") << "ALPHA"
                                                 << "/ALPHA"
                                                 << "Unable to rename folder"
                                                 << "A file or folder named 'ALPHA' already exists.";
}

void TestFolderEdits::renameRefused()
{
    QFETCH(QString, newName);
    QFETCH(QString, otherDirectory);
    QFETCH(QString, title);
    QFETCH(QString, text);
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    // "/notes" becomes a plain file, since a file blocks the name as much as a folder does; the
    // other non-empty value becomes a directory. Neither gets a database row, so the refusal has
    // to come from looking at the disk.
    if (otherDirectory == QLatin1String("/notes"))
        QVERIFY(LibraryFixtures::writeFile(fixture.directory(otherDirectory), "a file"));
    else if (!otherDirectory.isEmpty())
        QVERIFY(QDir().mkpath(fixture.directory(otherDirectory)));
    fixture.choose(QStringLiteral("/Alpha"));
    const qulonglong id = fixture.idOf(QStringLiteral("/Alpha"));

    QSignalSpy renamed(fixture.coordinator.get(), &FolderManagementCoordinator::folderRenamed);
    ModalAnswer::Scope answers;
    const ModalAnswer::SeenPtr input = answers.fillInput(newName);
    answers.answerEveryMessage();
    fixture.coordinator->renameCurrentFolder();

    QCOMPARE(input->title, QStringLiteral("Rename folder"));
    QCOMPARE(input->fieldName, QStringLiteral("Folder name"));
    // The dialog starts with the present name filled in, so the user edits it rather than typing
    // it anew.
    QCOMPARE(input->inputText, QStringLiteral("Alpha"));
    QCOMPARE(renamed.count(), 0);
    if (title.isEmpty()) {
        QVERIFY(answers.messages().isEmpty());
    } else {
        QCOMPARE(answers.messages().size(), 1);
        QCOMPARE(answers.messages().at(0).title, title);
        QCOMPARE(answers.messages().at(0).text, text);
        QCOMPARE(answers.messages().at(0).icon, QMessageBox::Warning);
    }
    QCOMPARE(entries(fixture.directory(QStringLiteral("/Alpha"))), QStringList({ "one.cbz" }));
    // Joins two columns into one value, "Alpha /Alpha", so a change to either the name or the path
    // is caught by a single comparison.
    QCOMPARE(fixture.column(QStringLiteral("name || ' ' || path"), id), QStringLiteral("Alpha /Alpha"));
    QCOMPARE(fixture.folder(QStringLiteral("/Alpha")).data(FolderModel::NameRole).toString(), QStringLiteral("Alpha"));
}

void TestFolderEdits::renameOnDiskAndInTheLibrary_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("fromTheMenu");
    QTest::newRow("a new name") << "/Alpha"
                                << "Gamma" << false;
    // The counterpart of the refused "ALPHA" row: here no other folder has that name, so a change
    // of case alone must go through.
    QTest::newRow("case only") << "/Alpha"
                               << "ALPHA" << false;
    QTest::newRow("with a folder below") << "/Beta"
                                         << "Zeta" << false;
    QTest::newRow("from the context menu") << "/Beta/Inner"
                                           << "Outer" << true;
}

void TestFolderEdits::renameOnDiskAndInTheLibrary()
{
    QFETCH(QString, folder);
    QFETCH(QString, newName);
    QFETCH(bool, fromTheMenu);
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    const qulonglong id = fixture.idOf(folder);
    // For "/Alpha" the parent is "/", so joining gives "//Gamma" and cleanPath turns it into
    // "/Gamma". For "/Beta/Inner" the result is "/Beta/Outer".
    const QString newPath = QDir::cleanPath(QFileInfo(folder).path() + QLatin1Char('/') + newName);
    const QStringList content = entries(fixture.directory(folder));

    QSignalSpy renamed(fixture.coordinator.get(), &FolderManagementCoordinator::folderRenamed);
    ModalAnswer::Scope answers;
    answers.fillInput(newName);
    answers.answerEveryMessage();
    if (fromTheMenu) {
        // The menu route selects nothing. It looks the folder up by id and library path and passes
        // the index on, so the rename has to work without a selection.
        fixture.coordinator->renameFolder(fixture.coordinator->folderIndexInCurrentLibrary(id, fixture.library),
                                          fixture.library);
    } else {
        fixture.choose(folder);
        fixture.coordinator->renameCurrentFolder();
    }

    QVERIFY(answers.messages().isEmpty());
    QCOMPARE(renamed.count(), 1);
    // Searches the parent's listing for the exact old name instead of asking whether the old path
    // exists. The comparison is case-sensitive, so it also fits the rename from Alpha to ALPHA.
    QVERIFY(!entries(fixture.directory(QFileInfo(folder).path())).contains(QFileInfo(folder).fileName()));
    QCOMPARE(entries(fixture.directory(newPath)), content);
    QCOMPARE(fixture.column(QStringLiteral("name || ' ' || path"), id), newName + QLatin1Char(' ') + newPath);
    // Stored paths are complete, so renaming a folder has to rewrite those below it as well:
    // /Beta/Inner becomes /Zeta/Inner while its own name stays Inner.
    if (folder == QLatin1String("/Beta"))
        QCOMPARE(fixture.sql(QStringLiteral("SELECT path FROM folder WHERE name = 'Inner'")),
                 QStringList({ "/Zeta/Inner" }));
}

void TestFolderEdits::renameWithoutAFolder()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    fixture.current = fixture.folder(QStringLiteral("/Alpha")); // current, not selected
    ModalAnswer::Scope answers;
    answers.answerEveryMessage();
    fixture.coordinator->renameCurrentFolder();
    // An invalid index counts as no folder, even though the library path given with it is right.
    fixture.coordinator->renameFolder(QModelIndex(), fixture.library);
    // A folder of another library is none of this one's.
    fixture.coordinator->renameFolder(fixture.folder(QStringLiteral("/Alpha")),
                                      fixture.dir.path() + QStringLiteral("/Other"));
    fixture.choose(QStringLiteral("/Alpha"));
    // The selection still points into the fixture's model, but the open library is now another
    // one, so the selected folder must not be renamed.
    fixture.libraryPath = fixture.dir.path() + QStringLiteral("/Other");
    fixture.coordinator->renameCurrentFolder();

    // One message for each refused call: nothing selected, an invalid index, a folder passed with
    // another library's path, and a selection left over after the library changed.
    QCOMPARE(answers.messages().size(), 4);
    for (const ModalAnswer::Message &message : answers.messages()) {
        QCOMPARE(message.title, QStringLiteral("No folder selected"));
        QCOMPARE(message.text, QStringLiteral("Please select a folder first"));
        QCOMPARE(message.icon, QMessageBox::Information);
    }
    QVERIFY(answers.allGiven());
}

void TestFolderEdits::failedDatabaseRenameIsUndoneOnDisk()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    fixture.choose(QStringLiteral("/Alpha"));
    // From here on the database rejects changes to folder rows, while the disk still accepts the
    // rename. That is what forces the step back: Alpha becomes Gamma on disk, the update fails,
    // and Gamma has to become Alpha again.
    QVERIFY(fixture.failFolderUpdates());

    QSignalSpy renamed(fixture.coordinator.get(), &FolderManagementCoordinator::folderRenamed);
    ModalAnswer::Scope answers;
    answers.fillInput(QStringLiteral("Gamma"));
    answers.answerEveryMessage();
    fixture.coordinator->renameCurrentFolder();

    QCOMPARE(renamed.count(), 0);
    QCOMPARE(answers.messages().size(), 1);
    const ModalAnswer::Message message = answers.messages().at(0);
    QCOMPARE(message.title, QStringLiteral("Unable to rename folder"));
    QCOMPARE(message.icon, QMessageBox::Critical);
    QVERIFY2(message.text.startsWith(QStringLiteral("The library database could not be updated. The folder rename on "
                                                    "disk was reverted.\n\n")),
             qPrintable(message.text));
    // The database's own error text follows the fixed sentence, so the user sees the cause as well
    // as the outcome.
    QVERIFY2(message.text.contains(QStringLiteral("forced folder failure")), qPrintable(message.text));
    QCOMPARE(entries(fixture.directory(QStringLiteral("/Alpha"))), QStringList({ "one.cbz" }));
    QVERIFY(!QFileInfo::exists(fixture.directory(QStringLiteral("/Gamma"))));
    // The model has to agree with the restored disk and still show the old name.
    QCOMPARE(fixture.folder(QStringLiteral("/Alpha")).data(FolderModel::NameRole).toString(), QStringLiteral("Alpha"));
}

void TestFolderEdits::failedDiskRename()
{
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    fixture.choose(QStringLiteral("/Beta/Inner"));
    const QString parent = fixture.directory(QStringLiteral("/Beta"));
    TestSupport::WithoutPermissionOverride withoutOverride;
    // Renaming an entry needs write permission on the directory that holds it, so the parent is
    // made read-only here and not Inner itself. The override is dropped first, because root would
    // otherwise be let through.
    QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));

    ModalAnswer::Scope answers;
    answers.fillInput(QStringLiteral("Renamed"));
    answers.answerEveryMessage();
    fixture.coordinator->renameCurrentFolder();
    // Restored before the checks, since a failing check returns early and would leave a directory
    // that can't be cleaned up.
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(answers.messages().size(), 1);
    QCOMPARE(answers.messages().at(0).title, QStringLiteral("Unable to rename folder"));
    QCOMPARE(answers.messages().at(0).text,
             QStringLiteral("The folder could not be renamed on disk. Please check the folder name and write "
                            "permissions.\n\nFolder: ")
                     + fixture.directory(QStringLiteral("/Beta/Inner")));
    QCOMPARE(entries(parent), QStringList({ "Inner" }));
    // The database must be untouched when the disk step fails, so the stored path is still the old
    // one.
    QCOMPARE(fixture.sql(QStringLiteral("SELECT path FROM folder WHERE name = 'Inner'")),
             QStringList({ "/Beta/Inner" }));
}

void TestFolderEdits::openFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("no current folder: the library") << "";
    QTest::newRow("a folder") << "/Beta/Inner";
    // "#" and "%" are URL syntax, not part of a pasted path.
    QTest::newRow("URL characters in the name") << "/Issue #1 %20";
}

void TestFolderEdits::openFolder()
{
    QFETCH(QString, folder);
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    // The fixture has no such folder, so it is made on disk and in the model first. addFolder
    // takes a name, not a path, so mid(1) drops the slash: "/Issue #1 %20" becomes "Issue #1 %20".
    if (folder.startsWith(QLatin1String("/Issue"))) {
        QVERIFY(QDir().mkpath(fixture.directory(folder)));
        QVERIFY(fixture.model.addFolder(folder.mid(1), QModelIndex()).isValid());
    }
    fixture.current = fixture.folder(folder);
    // Makes sure the setup is what the row intends: an invalid current index for the empty path, a
    // valid one for the others.
    QCOMPARE(fixture.current.isValid(), !folder.isEmpty());

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    fixture.coordinator->openCurrentFolder();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(catcher.urls.size(), 1);
    QVERIFY(catcher.urls.at(0).isLocalFile());
    // Converting the URL back to a path shows whether it was built from a local path. Parsed as
    // URL text, "#1 %20" would be cut off as a fragment and the folder would not be found.
    // cleanPath removes a trailing slash, should the empty folder name leave one.
    QCOMPARE(catcher.urls.at(0).toLocalFile(), QDir::cleanPath(fixture.directory(folder)));
}

void TestFolderEdits::marksAndType_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sameLibrary");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("uncompleted") << "uncompleted" << true << "completed"
                                 << "1"
                                 << "0";
    QTest::newRow("read") << "read" << true << "finished"
                          << "0"
                          << "1";
    QTest::newRow("yonkoma") << "yonkoma" << true << "type"
                             << "0"
                             << "4";
    // In the rows for another library, before and after are equal: the change must be ignored.
    QTest::newRow("uncompleted, another library") << "uncompleted" << false << "completed"
                                                  << "1"
                                                  << "1";
    QTest::newRow("read, another library") << "read" << false << "finished"
                                           << "0"
                                           << "0";
    QTest::newRow("manga, another library") << "manga" << false << "type"
                                            << "0"
                                            << "0";
}

void TestFolderEdits::marksAndType()
{
    QFETCH(QString, change);
    QFETCH(bool, sameLibrary);
    QFETCH(QString, column);
    QFETCH(QString, before);
    QFETCH(QString, after);
    FolderLibraryFixture fixture;
    QVERIFY(fixture.built);
    const qulonglong beta = fixture.idOf(QStringLiteral("/Beta"));
    const qulonglong inner = fixture.idOf(QStringLiteral("/Beta/Inner"));
    // Confirms the starting value, so that a match at the end means the call changed it, or left
    // it alone where the two values are equal.
    QCOMPARE(fixture.column(column, beta), before);
    // The folder the view shows, not a selected row: the marks need none.
    fixture.current = fixture.folder(QStringLiteral("/Beta"));
    // Only the path changes; the current index still belongs to the fixture's model. The
    // coordinator has to notice that the two don't match.
    if (!sameLibrary)
        fixture.libraryPath = fixture.dir.path() + QStringLiteral("/Other");

    if (change == QLatin1String("uncompleted"))
        fixture.coordinator->setCurrentFolderCompleted(false);
    else if (change == QLatin1String("read"))
        fixture.coordinator->setCurrentFolderRead(true);
    else if (change == QLatin1String("yonkoma"))
        fixture.coordinator->setCurrentFolderType(Tessary::FileType::Yonkoma);
    else
        fixture.coordinator->setFolderType(beta, fixture.libraryPath, Tessary::FileType::Manga);

    QCOMPARE(fixture.column(column, beta), after);
    if (column == QLatin1String("type")) {
        // The tree below takes the type, down to its comics.
        QCOMPARE(fixture.column(column, inner), after);
        // A comic's type is stored in comic_info, not in comic, so the file name has to be
        // followed through the join. two.cbz lies in Inner, two levels below the root, which shows
        // that the type reaches the comics of nested folders.
        QCOMPARE(fixture.sql(QStringLiteral("SELECT ci.type FROM comic c JOIN comic_info ci ON ci.id = c.comicInfoId "
                                            "WHERE c.fileName = 'two.cbz'")),
                 QStringList({ after }));
        // Alpha lies beside Beta, not below it, so its type stays 0 even when Beta's tree changes
        // to 4.
        QCOMPARE(fixture.column(column, fixture.idOf(QStringLiteral("/Alpha"))), QStringLiteral("0"));
    }
}

QTEST_MAIN(TestFolderEdits)
#include "tst_folderedits.moc"
