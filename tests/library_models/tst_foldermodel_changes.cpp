/*
 * Runs changes through FolderModel against a temporary-style library and compares three views of
 * the result: the signals the model emitted, the data it then returns, and the rows in the
 * database. A test first writes folders and comics with FolderLibrary, then builds a LoadedModel,
 * makes a change and takes the signal log as text. Rows added to the library after loading stay
 * unknown to the model until a reload, so the order of these steps matters. Folder id 1 is the
 * root: it has no visible row and corresponds to the invalid QModelIndex, which the expected
 * signals call "top". Taking the log also empties it, so each later check covers only what
 * happened since the previous one.
 */
#include "folderlibrary.h"
#include "foldertreedump.h"
#include "logcapture.h"
#include "modelsignallog.h"

#include "db/databasebusytimeout.h"
#include "models/foldermodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// Bundles a model with its two observers. Members are destroyed in reverse order, so the log and
// the tester go before the model they point to; keep the model declared first.
struct LoadedModel
{
    // The tester is attached while the model is still empty, so it checks the initial load as well
    // as the later changes. In QtTest mode a broken model rule is reported as a failure of the
    // running test.
    explicit LoadedModel(const FolderLibrary &library)
        : tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        model.setupModelData(library.dataFolder());
        // Created only after the load, so the signals of the initial setup never reach the
        // expected lists.
        log = std::make_unique<ModelSignalLog>(&model);
    }
    // Looks the index up afresh on each call. Tests use it after moves and reloads, where a plain
    // QModelIndex taken earlier could be stale.
    QModelIndex at(quint64 folderId) const { return model.getIndexFromFolderId(folderId); }

    FolderModel model;
    QAbstractItemModelTester tester;
    std::unique_ptr<ModelSignalLog> log;
};

// Creates a small file whose existence is all that counts; the content is not a real image.
// QVERIFY returns only from this helper, so a failed open marks the test as failed but the caller
// carries on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("jpg");
}

} // namespace

// Qt Test runs the private slots one after another. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. Each test function builds its own library
// and model, so none depends on what another left behind; the busy time-out set in initTestCase is
// the only setting they share.
class TestFolderModelChanges : public QObject
{
    Q_OBJECT

private slots:
    // The blocked writes fail the same way after 50 ms as after the
    // programs' two seconds; waiting those out row by row only costs time.
    void initTestCase() { DatabaseBusyTimeout::setForTesting(50); }
    void renameMovesToItsNamePosition_data();
    void renameMovesToItsNamePosition();
    void renameRewritesPathsBelow();
    void renameOfAStalePathChangesNothing();
    void addFolderAtItsNamePosition();
    void addFolderBelowAFolder();
    void typeOfFoldersAndTheirComics();
    void typeOfTheWholeLibrary();
    void marksOverOneRange_data();
    void marksOverOneRange();
    void customCoverRevisions();
    void deleteCleansUpPlaceholders();
    void deleteRecomputesTheParent();
    void childrenInformation();
    void failedWriteLeavesTheTree_data();
    void failedWriteLeavesTheTree();
};

// Signal texts give the parent, then rows or "row,column" corners, then the changed roles in
// brackets; empty brackets are Qt's way of saying that any role may have changed.
void TestFolderModelChanges::renameMovesToItsNamePosition_data()
{
    QTest::addColumn<bool>("topLevel");
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("signalsExpected");
    QTest::addColumn<QStringList>("namesAfter");
    // The target of a move counts rows before the moved one is taken out, as beginMoveRows
    // requires. With a at row 0 and m at row 1, going behind m is target 2, although the row ends
    // up at 1, where the change is then reported.
    QTest::newRow("a to z") << false << "a" << "z"
                            << QStringList({ "move P 0-0 to P 2", "changed P 1,0-1,1 []" }) << QStringList({ "m", "z" });
    // Moving up needs no such offset: row 1 goes to target 0 and ends at row 0.
    QTest::newRow("m to 0") << false << "m" << "0"
                            << QStringList({ "move P 1-1 to P 0", "changed P 0,0-0,1 []" }) << QStringList({ "0", "a" });
    // "b" still sorts before "m", so no move may be announced. Qt rejects a move of a row onto its
    // own place.
    QTest::newRow("row kept") << false << "a" << "b" << QStringList({ "changed P 0,0-0,1 []" })
                              << QStringList({ "b", "m" });
    // Names are ordered without regard to case. A plain character comparison would put "M" before
    // "a" and cause a move here.
    QTest::newRow("case only") << false << "m" << "M" << QStringList({ "changed P 1,0-1,1 []" })
                               << QStringList({ "a", "M" });
    // Top-level rows have one column: the change ends there.
    QTest::newRow("top level") << true << "a" << "z"
                               << QStringList({ "move top 0-0 to top 2", "changed top 1,0-1,0 []" })
                               << QStringList({ "m", "z" });
}

// Renames one of two siblings, either below P or at the top level, and checks signals, row order,
// database and index lookup for the same rename.
void TestFolderModelChanges::renameMovesToItsNamePosition()
{
    QFETCH(bool, topLevel);
    QFETCH(QString, renamed);
    QFETCH(QString, newName);
    QFETCH(QStringList, signalsExpected);
    QFETCH(QStringList, namesAfter);
    FolderLibrary library;
    // The top-level rows of the table use the root, id 1, as parent; paths then start directly
    // with "/" and the name, without "/P" in front.
    const quint64 parent = topLevel ? 1 : library.addFolder(1, QStringLiteral("P"));
    const QString parentPath = topLevel ? QString() : QStringLiteral("/P");
    const quint64 a = library.addFolder(parent, QStringLiteral("a"));
    const quint64 m = library.addFolder(parent, QStringLiteral("m"));
    const quint64 id = renamed == QLatin1String("a") ? a : m;
    // Loaded once the folders exist, since the model reads the library at this point.
    LoadedModel loaded(library);
    const QModelIndex parentIndex = topLevel ? QModelIndex() : loaded.at(parent);

    QString error;
    QVERIFY(loaded.model.renameFolder(loaded.at(id), newName, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(loaded.log->take(), signalsExpected);
    QStringList names;
    for (int row = 0; row < loaded.model.rowCount(parentIndex); ++row)
        names << loaded.model.index(row, 0, parentIndex).data().toString();
    QCOMPARE(names, namesAfter);
    // Name and path are read as one string so that both must have been written: "a to z" below P
    // gives "z /P/z", and at the top level "z /z".
    QCOMPARE(library.scalar(QStringLiteral("SELECT name || ' ' || path FROM folder WHERE id = %1").arg(id)).toString(),
             newName + QLatin1Char(' ') + parentPath + QLatin1Char('/') + newName);
    // Finding the folder by its id must still work after its row has moved, and its cached path
    // must match the stored one.
    QCOMPARE(loaded.at(id).data(Qt::DisplayRole).toString(), newName);
    QCOMPARE(loaded.model.getFolder(loaded.at(id)).path, parentPath + QLatin1Char('/') + newName);
}

// A rename changes the path of the folder itself, of each folder below it and of the comics in
// them, in the database as well as in the loaded tree.
void TestFolderModelChanges::renameRewritesPathsBelow()
{
    FolderLibrary library;
    const quint64 a = library.addFolder(1, QStringLiteral("a"));
    const quint64 s = library.addFolder(a, QStringLiteral("s"));
    const quint64 t = library.addFolder(s, QStringLiteral("t"));
    library.addComic(s, QStringLiteral("x.cbz"), 1);
    // Shares the prefix "/a" but is not below "/a/".
    const quint64 ab = library.addFolder(1, QStringLiteral("ab"));
    library.addComic(ab, QStringLiteral("y.cbz"), 2);
    LoadedModel loaded(library);
    // A persistent index follows its item through row moves but is invalidated by a model reset.
    // It therefore shows that the rename, which also moves a behind ab, is done in place and not
    // by reloading.
    const QPersistentModelIndex deep = loaded.at(t);

    QVERIFY(loaded.model.renameFolder(loaded.at(a), QStringLiteral("z"), nullptr));
    // The root row is left out. In id order the rest are a, s, t and ab; a rewrite matching only
    // "/a" would also have turned "/ab" into "/zb".
    QCOMPARE(library.column(QStringLiteral("SELECT path FROM folder WHERE id <> 1 ORDER BY id")),
             QStringList({ "/z", "/z/s", "/z/s/t", "/ab" }));
    QCOMPARE(library.column(QStringLiteral("SELECT path FROM comic ORDER BY id")),
             QStringList({ "/z/s/x.cbz", "/ab/y.cbz" }));
    QVERIFY(deep.isValid());
    QCOMPARE(loaded.model.getFolder(deep).path, QStringLiteral("/z/s/t"));
    QCOMPARE(loaded.model.getFolder(loaded.at(s)).path, QStringLiteral("/z/s"));
    QCOMPARE(loaded.model.getFolder(loaded.at(ab)).path, QStringLiteral("/ab"));

    // The tree is what the database now holds.
    FolderModel fresh;
    fresh.setupModelData(library.dataFolder());
    // Comparing with a newly loaded model catches differences between the updated tree and the
    // stored rows that the single checks above do not look at.
    QCOMPARE(dumpFolderTree(loaded.model), dumpFolderTree(fresh));
    // The invalid index stands for the root, which cannot be renamed. Passing nullptr for the
    // error text is allowed.
    QVERIFY(!loaded.model.renameFolder(QModelIndex(), QStringLiteral("q"), nullptr));
}

// A rename must fail as a whole when the stored path no longer agrees with the one the model
// loaded.
void TestFolderModelChanges::renameOfAStalePathChangesNothing()
{
    FolderLibrary library;
    const quint64 a = library.addFolder(1, QStringLiteral("a"));
    library.addFolder(1, QStringLiteral("m"));
    LoadedModel loaded(library);
    // Changes the row behind the model's back: the model still holds "/a" while the database has
    // "/moved". The id still exists, so finding the row by id alone would not reveal the mismatch.
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET path = '/moved' WHERE id = %1").arg(a)));

    QString error;
    QVERIFY(!loaded.model.renameFolder(loaded.at(a), QStringLiteral("z"), &error));
    QCOMPARE(error, QStringLiteral("The folder entry could not be found in the library database."));
    // The refusal has to come before any signal or change to the tree, so the log is empty and a
    // keeps its name and row 0.
    QVERIFY(loaded.log->take().isEmpty());
    QCOMPARE(loaded.at(a).data().toString(), QStringLiteral("a"));
    QCOMPARE(loaded.at(a).row(), 0);
    QCOMPARE(library.scalar(QStringLiteral("SELECT name FROM folder WHERE id = %1").arg(a)).toString(),
             QStringLiteral("a"));
}

// A new folder is inserted in name order, takes its type from the parent and is written to the
// database with the same values the model reports.
void TestFolderModelChanges::addFolderAtItsNamePosition()
{
    FolderLibrary library;
    library.addFolder(1, QStringLiteral("a"));
    library.addFolder(1, QStringLiteral("c"));
    // Set before loading so that the model's root already carries type 4 when the new folder
    // copies it.
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET type = 4 WHERE id = 1")));
    LoadedModel loaded(library);

    const QModelIndex added = loaded.model.addFolder(QStringLiteral("b"), QModelIndex());
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 1-1" }));
    // The returned index must be that of the inserted row, here row 1 between a and c.
    QCOMPARE(added, loaded.model.index(1, 0));
    QCOMPARE(added.data().toString(), QStringLiteral("b"));
    const Folder folder = loaded.model.getFolder(added);
    QVERIFY(folder.id > 0);
    QCOMPARE(folder.path, QStringLiteral("/b"));
    QCOMPARE(folder.parentId, quint64(1));
    QCOMPARE(int(folder.type), 4);
    // A new folder starts unfinished but completed.
    QVERIFY(!folder.finished);
    QVERIFY(folder.completed);
    QCOMPARE(library.scalar(QStringLiteral("SELECT path || ' ' || parentId || ' ' || type FROM folder WHERE id = %1")
                                    .arg(folder.id))
                     .toString(),
             QStringLiteral("/b 1 4"));
    QVERIFY(library.scalar(QStringLiteral("SELECT added FROM folder WHERE id = %1").arg(folder.id)).toLongLong() > 0);
    // The lookup map by id must learn about the new item too, because finding an index from a
    // folder id has to work without a reload.
    QCOMPARE(loaded.model.folderItemsById().value(folder.id)->folder.id, folder.id);
    QVERIFY(mapMatchesTree(loaded.model));

    // An equal name goes after the one already there.
    const QModelIndex upper = loaded.model.addFolder(QStringLiteral("B"), QModelIndex());
    // Case is ignored in the comparison, so "B" equals "b" and lands behind it but before c: a, b,
    // B, c.
    QCOMPARE(upper.row(), 2);
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 2-2" }));
}

// The same insertion one level down: path and type come from the folder a and not from the root.
void TestFolderModelChanges::addFolderBelowAFolder()
{
    FolderLibrary library;
    const quint64 a = library.addFolder(1, QStringLiteral("a"));
    library.addFolder(a, QStringLiteral("x"));
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET type = 2 WHERE id = %1").arg(a)));
    LoadedModel loaded(library);

    const QModelIndex parent = loaded.at(a);
    const QModelIndex added = loaded.model.addFolder(QStringLiteral("w"), parent);
    // "w" sorts before the existing "x", so it takes row 0 and pushes x to row 1.
    QCOMPARE(loaded.log->take(), QStringList({ "insert a 0-0" }));
    QCOMPARE(added, loaded.model.index(0, 0, parent));
    QCOMPARE(loaded.model.getFolder(added).path, QStringLiteral("/a/w"));
    QCOMPARE(int(loaded.model.getFolder(added).type), 2);
    // The parent's stored child count is brought up to date as part of adding: x and w make 2.
    QCOMPARE(library.scalar(QStringLiteral("SELECT numChildren FROM folder WHERE id = %1").arg(a)).toInt(), 2);
}

// Setting a type reaches down through all subfolders and the comics in them, but never up to the
// parent or across to siblings.
void TestFolderModelChanges::typeOfFoldersAndTheirComics()
{
    FolderLibrary library;
    const quint64 a = library.addFolder(1, QStringLiteral("a"));
    const quint64 b = library.addFolder(a, QStringLiteral("b"));
    const quint64 c = library.addFolder(b, QStringLiteral("c"));
    const quint64 d = library.addFolder(1, QStringLiteral("d"));
    library.addComic(b, QStringLiteral("1.cbz"), 1);
    library.addComic(c, QStringLiteral("2.cbz"), 2);
    library.addComic(d, QStringLiteral("3.cbz"), 3);
    LoadedModel loaded(library);

    loaded.model.updateFolderType({ loaded.at(a) }, Tessary::FileType::Manga);
    // Only the folder passed in is announced. Its descendants b and c change as well, without a
    // signal of their own.
    QCOMPARE(loaded.log->take(), QStringList({ "changed top 0,0-0,0 []" }));
    // In id order these are a, b, c and d: the first three take the new type, stored as 1, while d
    // keeps 0.
    QCOMPARE(library.column(QStringLiteral("SELECT type FROM folder WHERE id IN (%1, %2, %3, %4) ORDER BY id")
                                    .arg(a)
                                    .arg(b)
                                    .arg(c)
                                    .arg(d)),
             QStringList({ "1", "1", "1", "0" }));
    QCOMPARE(library.column(QStringLiteral("SELECT ci.type FROM comic c JOIN comic_info ci ON ci.id = c.comicInfoId "
                                           "ORDER BY c.id")),
             QStringList({ "1", "1", "0" }));
    for (const quint64 id : { a, b, c })
        QCOMPARE(loaded.at(id).data(FolderModel::TypeRole), QVariant(qint64(1)));
    QCOMPARE(loaded.at(d).data(FolderModel::TypeRole), QVariant(qint64(0)));

    // Below the top level the change covers the ten columns.
    loaded.model.updateFolderType({ loaded.at(b) }, Tessary::FileType::Yonkoma);
    QCOMPARE(loaded.log->take(), QStringList({ "changed a 0,0-0,9 []" }));
    // c follows its parent b to type 4, while a above them keeps the 1 from the first change.
    QCOMPARE(loaded.at(c).data(FolderModel::TypeRole), QVariant(qint64(4)));
    QCOMPARE(loaded.at(a).data(FolderModel::TypeRole), QVariant(qint64(1)));

    // An empty list must be accepted and do nothing, since there is no first or last row to build
    // a range from.
    loaded.model.updateFolderType({}, Tessary::FileType::Yonkoma);
    QVERIFY(loaded.log->take().isEmpty());
}

// Changes the type of the whole library at once, including the root folder and a comic lying
// directly in it.
void TestFolderModelChanges::typeOfTheWholeLibrary()
{
    FolderLibrary library;
    const quint64 a = library.addFolder(1, QStringLiteral("a"));
    const quint64 b = library.addFolder(a, QStringLiteral("b"));
    library.addComic(b, QStringLiteral("1.cbz"), 1);
    library.addComic(1, QStringLiteral("2.cbz"), 2);
    LoadedModel loaded(library);

    loaded.model.updateTreeType(Tessary::FileType::WebComic);
    // No signal is emitted for this change even though the types in the tree are updated, so a
    // view has to be refreshed by other means.
    QVERIFY(loaded.log->take().isEmpty());
    // DISTINCT yields a single value only if no row was missed, the root's included.
    QCOMPARE(library.column(QStringLiteral("SELECT DISTINCT type FROM folder")), QStringList({ "3" }));
    QCOMPARE(library.column(QStringLiteral("SELECT DISTINCT type FROM comic_info")), QStringList({ "3" }));
    QCOMPARE(loaded.at(b).data(FolderModel::TypeRole), QVariant(qint64(3)));
    // The root has no valid index to ask for its type, so it is read from the item map.
    QCOMPARE(loaded.model.folderItemsById().value(1)->folder.type, Tessary::FileType::WebComic);
}

// The two flags are checked at both levels, because nested rows report ten columns, 0 to 9, while
// top-level rows report only column 0.
void TestFolderModelChanges::marksOverOneRange_data()
{
    QTest::addColumn<bool>("topLevel");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("value");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("signalExpected");
    QTest::newRow("finished") << false << true << true << "finished" << int(FolderModel::FinishedRole)
                              << "changed P 0,0-2,9 []";
    QTest::newRow("not completed") << false << false << false << "completed" << int(FolderModel::CompletedRole)
                                   << "changed P 0,0-2,9 []";
    QTest::newRow("finished, top level") << true << true << true << "finished" << int(FolderModel::FinishedRole)
                                         << "changed top 0,0-2,0 []";
    QTest::newRow("completed, top level") << true << false << true << "completed" << int(FolderModel::CompletedRole)
                                          << "changed top 0,0-2,0 []";
}

// Marks three neighbouring folders out of four and expects one signal spanning rows 0 to 2 instead
// of one per folder. The fourth, d, shows that the change stops at the list.
void TestFolderModelChanges::marksOverOneRange()
{
    QFETCH(bool, topLevel);
    QFETCH(bool, finished);
    QFETCH(bool, value);
    QFETCH(QString, column);
    QFETCH(int, role);
    QFETCH(QString, signalExpected);
    FolderLibrary library;
    const quint64 parent = topLevel ? 1 : library.addFolder(1, QStringLiteral("P"));
    QList<quint64> ids;
    for (const char *name : { "a", "b", "c", "d" })
        ids << library.addFolder(parent, QString::fromLatin1(name));
    // Completed starts true, so setting it true must still be written and shown.
    if (!finished && value)
        QVERIFY(library.exec(QStringLiteral("UPDATE folder SET completed = 0 WHERE id <> 1")));
    LoadedModel loaded(library);
    const QModelIndex parentIndex = topLevel ? QModelIndex() : loaded.at(parent);

    const QModelIndexList list { loaded.at(ids[0]), loaded.at(ids[1]), loaded.at(ids[2]) };
    if (finished)
        loaded.model.updateFolderFinishedStatus(list, value);
    else
        loaded.model.updateFolderCompletedStatus(list, value);
    QCOMPARE(loaded.log->take(), QStringList({ signalExpected }));
    const QString stored = value ? QStringLiteral("1") : QStringLiteral("0");
    // The unmarked folder must hold the opposite value, otherwise the test could not tell a folder
    // that was left alone from one that was changed.
    const QString other = value ? QStringLiteral("0") : QStringLiteral("1");
    QCOMPARE(library.column(QStringLiteral("SELECT %1 FROM folder WHERE parentId = %2 AND id <> 1 ORDER BY id")
                                    .arg(column)
                                    .arg(parent)),
             QStringList({ stored, stored, stored, other }));
    for (int row = 0; row < 3; ++row)
        QCOMPARE(loaded.model.index(row, 0, parentIndex).data(role), QVariant(qint64(value ? 1 : 0)));
    QCOMPARE(loaded.model.index(3, 0, parentIndex).data(role), QVariant(qint64(value ? 0 : 1)));

    // Both calls must cope with an empty list and stay silent.
    loaded.model.updateFolderFinishedStatus({}, true);
    loaded.model.updateFolderCompletedStatus({}, true);
    QVERIFY(loaded.log->take().isEmpty());
}

// The cover URL carries a revision number in its query that rises with each custom cover set for
// that folder.
void TestFolderModelChanges::customCoverRevisions()
{
    FolderLibrary library;
    const quint64 a = library.addFolder(1, QStringLiteral("a"));
    const quint64 b = library.addFolder(1, QStringLiteral("b"));
    LoadedModel loaded(library);
    const QString image = QStringLiteral("/folders/%1.jpg").arg(a);
    // The stored image path is relative to the library's covers folder; the model is expected to
    // turn it into a full file URL.
    const QUrl file = QUrl::fromLocalFile(library.dataFolder() + QStringLiteral("/covers/folders/%1.jpg").arg(a));

    QVERIFY(loaded.model.updateFolderCustomImage(loaded.at(a), image));
    QCOMPARE(loaded.log->take(), QStringList({ "changed top 0,0-0,0 [260]" }));
    QCOMPARE(library.scalar(QStringLiteral("SELECT customImage FROM folder WHERE id = %1").arg(a)).toString(), image);
    QUrl url = loaded.at(a).data(FolderModel::CoverPathRole).toUrl();
    QCOMPARE(url.adjusted(QUrl::RemoveQuery), file);
    QCOMPARE(url.query(), QStringLiteral("revision=1"));

    // Setting the very same path again still raises the revision, from 1 to 2. The file name does
    // not change, so only the query lets a user of the URL notice the new picture.
    QVERIFY(loaded.model.updateFolderCustomImage(loaded.at(a), image));
    url = loaded.at(a).data(FolderModel::CoverPathRole).toUrl();
    QCOMPARE(url.query(), QStringLiteral("revision=2"));
    // Revisions are kept per folder: b was never given a cover and gets a plain URL.
    QVERIFY(!loaded.model.getCoverUrlPathForFolderId(b).hasQuery());
}

// Deleting a folder takes its subfolders and comics with it, as well as the placeholders that are
// then used nowhere else, along with their cover files.
void TestFolderModelChanges::deleteCleansUpPlaceholders()
{
    FolderLibrary library;
    const quint64 a = library.addFolder(1, QStringLiteral("a"));
    const quint64 a1 = library.addFolder(a, QStringLiteral("a1"));
    const quint64 b = library.addFolder(1, QStringLiteral("b"));
    library.addComic(a1, QStringLiteral("1.cbz"), 1);
    library.addComic(b, QStringLiteral("2.cbz"), 2);
    Placeholder only;
    only.title = QStringLiteral("only in the folder");
    only.coverKey = QStringLiteral("k1");
    // A failed insert becomes 0, which the check on p1 and p2 below turns into a test failure.
    const quint64 p1 = DBHelper::insertPlaceholder(only, library.db()).value_or(0);
    Placeholder kept;
    kept.title = QStringLiteral("also in a label");
    kept.coverKey = QStringLiteral("k2");
    const quint64 p2 = DBHelper::insertPlaceholder(kept, library.db()).value_or(0);
    QVERIFY(p1 > 0 && p2 > 0);
    QVERIFY(DBHelper::placePlaceholderInFolder(p1, a1, library.db()));
    QVERIFY(DBHelper::placePlaceholderInFolder(p2, a1, library.db()));
    const quint64 label = DBHelper::insertLabel(QStringLiteral("L"), Tessary::red, library.db());
    // This label entry is what keeps p2 alive: after the delete it is still referenced here,
    // whereas p1 was placed only in a1.
    QVERIFY(library.exec(QStringLiteral("INSERT INTO label_entry (label_id, ordering, placeholder_id) VALUES (%1, 0, %2)")
                                 .arg(label)
                                 .arg(p2)));
    const QString covers = library.dataFolder() + QStringLiteral("/covers/placeholders");
    QVERIFY(QDir().mkpath(covers));
    touch(covers + QStringLiteral("/k1.jpg"));
    touch(covers + QStringLiteral("/k2.jpg"));
    LoadedModel loaded(library);

    loaded.model.deleteFolder(loaded.at(a));
    // A single removal of the top row covers the whole subtree; a1 gets no signal of its own.
    QCOMPARE(loaded.log->take(), QStringList({ "remove top 0-0" }));
    QCOMPARE(library.column(QStringLiteral("SELECT name FROM folder WHERE id <> 1")), QStringList({ "b" }));
    QCOMPARE(library.column(QStringLiteral("SELECT fileName FROM comic")), QStringList({ "2.cbz" }));
    QCOMPARE(library.column(QStringLiteral("SELECT id FROM placeholder")), QStringList({ QString::number(p2) }));
    // Cover files follow their placeholders: k1 goes with p1, and k2 stays with p2.
    QVERIFY(!QFile::exists(covers + QStringLiteral("/k1.jpg")));
    QVERIFY(QFile::exists(covers + QStringLiteral("/k2.jpg")));
    QCOMPARE(loaded.model.rowCount(), 1);
    QVERIFY(!loaded.model.folderItemsById().contains(a));
    // The nested folder must leave the map as well, or it would keep an entry for an item no
    // longer in the tree.
    QVERIFY(!loaded.model.folderItemsById().contains(a1));
    QVERIFY(mapMatchesTree(loaded.model));
}

// Removing a folder deep in the tree must refresh the counts and cover hashes of its ancestors,
// not just those of its direct parent.
void TestFolderModelChanges::deleteRecomputesTheParent()
{
    FolderLibrary library;
    const quint64 top = library.addFolder(1, QStringLiteral("top"));
    const quint64 mid = library.addFolder(top, QStringLiteral("mid"));
    const quint64 first = library.addFolder(mid, QStringLiteral("first"));
    library.addFolder(mid, QStringLiteral("second"));
    library.addComic(first, QStringLiteral("1.cbz"), 1);
    // Fills in counts and hashes from the rows just written, so that the hash of the comic in
    // first has travelled up through mid to top before anything is deleted.
    DBHelper::updateChildrenInfo(library.db());
    QCOMPARE(library.scalar(QStringLiteral("SELECT firstChildHash FROM folder WHERE id = %1").arg(top)).toString(),
             FolderLibrary::hashFor(1));
    LoadedModel loaded(library);

    loaded.model.deleteFolder(loaded.at(first));
    QCOMPARE(loaded.log->take(), QStringList({ "remove mid 0-0" }));
    // mid held first and second, so one child remains.
    QCOMPARE(library.scalar(QStringLiteral("SELECT numChildren FROM folder WHERE id = %1").arg(mid)).toInt(), 1);
    // The top-level ancestor no longer shows the deleted comic's cover.
    QCOMPARE(library.scalar(QStringLiteral("SELECT firstChildHash FROM folder WHERE id = %1").arg(top)).toString(),
             QString());
    QVERIFY(mapMatchesTree(loaded.model));
}

// Recomputing the children information starts at one folder and works up through its ancestors,
// but writes only to the database.
void TestFolderModelChanges::childrenInformation()
{
    FolderLibrary library;
    const quint64 top = library.addFolder(1, QStringLiteral("top"));
    const quint64 mid = library.addFolder(top, QStringLiteral("mid"));
    const quint64 deep = library.addFolder(mid, QStringLiteral("deep"));
    LoadedModel loaded(library);
    // Added after loading on purpose, so the tree still counts no children for deep while the
    // database already has the comic.
    library.addComic(deep, QStringLiteral("1.cbz"), 7);

    loaded.model.updateFolderChildrenInfo(deep);
    QVERIFY(loaded.log->take().isEmpty());
    // Each level has exactly one child (mid, deep and the comic), and all three take the hash of
    // that comic, the only one below them.
    QCOMPARE(library.column(QStringLiteral("SELECT numChildren || ' ' || firstChildHash FROM folder WHERE id IN "
                                           "(%1, %2, %3) ORDER BY id")
                                    .arg(top)
                                    .arg(mid)
                                    .arg(deep)),
             QStringList({ "1 " + FolderLibrary::hashFor(7), "1 " + FolderLibrary::hashFor(7),
                           "1 " + FolderLibrary::hashFor(7) }));
    // The tree shows it after the next reload.
    QCOMPARE(loaded.at(deep).data(FolderModel::NumChildrenRole), QVariant(qint64(0)));
    loaded.model.reload();
    QCOMPARE(loaded.at(deep).data(FolderModel::NumChildrenRole), QVariant(qint64(1)));
}

// Pairs each kind of change with the text its failure leaves in the log. Rename has none, as it
// reports through its error argument instead; the empty entry selects that check at the end of the
// test.
void TestFolderModelChanges::failedWriteLeavesTheTree_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("logged");
    const QString rolledBack = QStringLiteral("nothing was changed");
    QTest::newRow("finished") << "finished" << rolledBack;
    QTest::newRow("completed") << "completed" << rolledBack;
    QTest::newRow("type") << "type" << rolledBack;
    QTest::newRow("library type") << "library type" << rolledBack;
    QTest::newRow("custom cover") << "custom cover" << rolledBack;
    QTest::newRow("delete") << "delete" << rolledBack;
    QTest::newRow("add") << "add" << "Unable to insert a folder:";
    QTest::newRow("rename") << "rename" << QString();
}

// If the database refuses a write, the tree, the signals and the stored rows must all stay as they
// were, whichever change was tried.
void TestFolderModelChanges::failedWriteLeavesTheTree()
{
    QFETCH(QString, change);
    QFETCH(QString, logged);
    FolderLibrary library;
    const quint64 a = library.addFolder(1, QStringLiteral("a"));
    library.addFolder(a, QStringLiteral("a1"));
    library.addFolder(1, QStringLiteral("b"));
    LoadedModel loaded(library);
    const QStringList treeBefore = dumpFolderTree(loaded.model);
    const QUrl coverBefore = loaded.at(a).data(FolderModel::CoverPathRole).toUrl();
    // COALESCE is needed because joining text with NULL in SQL gives NULL, which would blank out
    // the whole line of a folder that has no custom image.
    const QString databaseBefore =
            library.column(QStringLiteral("SELECT id || name || finished || completed || type || "
                                          "COALESCE(customImage, '') FROM folder ORDER BY id"))
                    .join(QLatin1Char(';'));

    // Another program's write transaction holds the database past the busy time-out.
    QVERIFY(library.exec(QStringLiteral("BEGIN IMMEDIATE")));
    // Started after loading, so only messages from the blocked change are searched.
    LogCapture capture;
    // The same folder is the target of most changes; for "add" it serves as the parent.
    const QModelIndex index = loaded.at(a);
    if (change == QLatin1String("finished"))
        loaded.model.updateFolderFinishedStatus({ index }, true);
    else if (change == QLatin1String("completed"))
        loaded.model.updateFolderCompletedStatus({ index }, false);
    else if (change == QLatin1String("type"))
        loaded.model.updateFolderType({ index }, Tessary::FileType::Manga);
    else if (change == QLatin1String("library type"))
        loaded.model.updateTreeType(Tessary::FileType::Manga);
    else if (change == QLatin1String("custom cover"))
        QVERIFY(!loaded.model.updateFolderCustomImage(index, QStringLiteral("/folders/%1.jpg").arg(a)));
    else if (change == QLatin1String("delete"))
        loaded.model.deleteFolder(index);
    else if (change == QLatin1String("add"))
        QVERIFY(!loaded.model.addFolder(QStringLiteral("new"), index).isValid());
    QString error;
    if (change == QLatin1String("rename"))
        QVERIFY(!loaded.model.renameFolder(index, QStringLiteral("z"), &error));
    // Releases the lock before the comparisons. The transaction wrote nothing itself, so rolling
    // it back cannot hide a change made by the model.
    QVERIFY(library.exec(QStringLiteral("ROLLBACK")));

    QVERIFY(loaded.log->take().isEmpty());
    QCOMPARE(dumpFolderTree(loaded.model), treeBefore);
    // The revision in the cover URL must not rise when storing the custom cover failed.
    QCOMPARE(loaded.at(a).data(FolderModel::CoverPathRole).toUrl(), coverBefore);
    QVERIFY(mapMatchesTree(loaded.model));
    QCOMPARE(library.column(QStringLiteral("SELECT id || name || finished || completed || type || "
                                           "COALESCE(customImage, '') FROM folder ORDER BY id"))
                     .join(QLatin1Char(';')),
             databaseBefore);
    if (logged.isEmpty())
        QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
    else
        QVERIFY(!capture.linesContaining(logged).isEmpty());
}

// Generates the main function that runs the slots above. The moc include is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestFolderModelChanges)
#include "tst_foldermodel_changes.moc"
