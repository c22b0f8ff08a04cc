/*
 * Edits the folder table behind a loaded model with plain SQL, reloads the model and checks that
 * the reload merges the differences into the existing tree instead of rebuilding it. The
 * data-driven test compares the exact list of model signals, then the whole tree with one loaded
 * afresh, then what a tree view still has expanded. The other two tests hold persistent indexes
 * across reloads and check which rows they end up on. Each test builds its own library and model,
 * so no edit reaches another case. The order matters: load, start the signal log or take the
 * indexes, edit, reload, compare.
 */
#include "folderlibrary.h"
#include "foldertreedump.h"
#include "modelsignallog.h"

#include "models/foldermodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTreeView>
#include <QtTest>

// The library every reload case starts from:
//   A (a1, a3), C (c1), E
class ReloadLibrary : public FolderLibrary
{
public:
    // Parent id 1 is the root folder, which has no row of its own, so A, C and E become top rows
    // 0, 1 and 2. The gaps in the names (no a2, B or D) leave room for cases that put a folder
    // between siblings.
    ReloadLibrary()
    {
        a = addFolder(1, QStringLiteral("A"));
        a1 = addFolder(a, QStringLiteral("a1"));
        a3 = addFolder(a, QStringLiteral("a3"));
        c = addFolder(1, QStringLiteral("C"));
        c1 = addFolder(c, QStringLiteral("c1"));
        e = addFolder(1, QStringLiteral("E"));
    }
    // Statements name the folders as "{a}", "{c1}" and so on.
    QString resolve(QString statement) const
    {
        // The braces are part of each key, so "{a}" cannot match inside "{a1}", and the ids put in
        // are digits, so one replacement cannot create a key for the next.
        const QList<std::pair<QString, quint64>> names {
            { "{a1}", a1 }, { "{a3}", a3 }, { "{c1}", c1 }, { "{a}", a }, { "{c}", c }, { "{e}", e },
        };
        for (const auto &[name, id] : names)
            statement.replace(name, QString::number(id));
        return statement;
    }

    quint64 a = 0, a1 = 0, a3 = 0, c = 0, c1 = 0, e = 0;
};

class TestFolderModelReload : public QObject
{
    Q_OBJECT

private slots:
    void mergesEdits_data();
    void mergesEdits();
    void keepsPersistentIndexesOfUnchangedFolders();
    void renamedFolderKeepsItsIndexes();
};

// Each row gives the statements to run, the signals one reload must emit, in order, and the top
// folders still expanded. A move's destination is counted before the move, as in Qt. In the case
// that ends with F, the rows A C E become D A C E by the insert at 0, D C E A by the move from 1
// to 4 and D E A by the removal at 1; the change at 2 then renames A to F.
void TestFolderModelReload::mergesEdits_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("signalsExpected");
    QTest::addColumn<QStringList>("expandedAfter");

    QTest::newRow("nothing changed") << QStringList() << QStringList() << QStringList({ "A", "C" });
    QTest::newRow("added between siblings")
            << QStringList({ "INSERT INTO folder (parentId, name, path) VALUES ({a}, 'a2', '/A/a2')" })
            << QStringList({ "insert A 1-1" }) << QStringList({ "A", "C" });
    // The fixed id 100 lets the second statement name the new folder as its parent. B arrives with
    // b1 already below it, so a single insert covers both.
    QTest::newRow("added with a subfolder")
            << QStringList({ "INSERT INTO folder (id, parentId, name, path) VALUES (100, 1, 'B', '/B')",
                             "INSERT INTO folder (parentId, name, path) VALUES (100, 'b1', '/B/b1')" })
            << QStringList({ "insert top 1-1" }) << QStringList({ "A", "C" });
    QTest::newRow("removed") << QStringList({ "DELETE FROM folder WHERE id = {a3}" }) << QStringList({ "remove A 1-1" })
                             << QStringList({ "A", "C" });
    // c1 goes with its parent's row and gets no removal of its own.
    QTest::newRow("removed with its subfolder") << QStringList({ "DELETE FROM folder WHERE id = {c}" })
                                                << QStringList({ "remove top 1-1" }) << QStringList({ "A" });
    // "a0" still sorts before "a3", so row 0 stays where it is and only its data changes. The
    // empty brackets are the role list; in Qt an empty list means that any role may differ.
    QTest::newRow("renamed in place") << QStringList(
            { "UPDATE folder SET name = 'a0', path = '/A/a0' WHERE id = {a1}" })
                                      << QStringList({ "changed A 0,0-0,0 []" }) << QStringList({ "A", "C" });
    // A name that sorts elsewhere moves its row, subtree and expansion along.
    QTest::newRow("renamed past its siblings") << QStringList(
            { "UPDATE folder SET name = 'Z', path = '/Z' WHERE id = {a}",
              "UPDATE folder SET path = '/Z/a1' WHERE id = {a1}", "UPDATE folder SET path = '/Z/a3' WHERE id = {a3}" })
                                               << QStringList({ "move top 0-0 to top 3", "changed top 2,0-2,0 []",
                                                                "changed Z 0,0-0,0 []", "changed Z 1,0-1,0 []" })
                                               << QStringList({ "C", "Z" });
    // E becomes B, yet the row that moves is C: taking it from 1 to the end gives A E C, and then
    // row 1 is updated to B.
    QTest::newRow("renamed before its siblings")
            << QStringList({ "UPDATE folder SET name = 'B', path = '/B' WHERE id = {e}" })
            << QStringList({ "move top 1-1 to top 3", "changed top 1,0-1,0 []" }) << QStringList({ "A", "C" });
    // Destination 2 is the end of A's two rows before the move. Afterwards the folder stands at
    // row 1, where its change is reported.
    QTest::newRow("renamed one place on")
            << QStringList({ "UPDATE folder SET name = 'a4', path = '/A/a4' WHERE id = {a1}" })
            << QStringList({ "move A 0-0 to A 2", "changed A 1,0-1,0 []" }) << QStringList({ "A", "C" });
    // From A C E the first move gives C E A and the second E C A; then rows 0 and 2 take their new
    // names. Expansion follows the folder, not the name: the one now called E was opened as A.
    QTest::newRow("names swapped") << QStringList({ "UPDATE folder SET name = 'E', path = '/E' WHERE id = {a}",
                                                    "UPDATE folder SET name = 'A', path = '/A' WHERE id = {e}" })
                                   << QStringList({ "move top 0-0 to top 3", "move top 0-0 to top 2",
                                                    "changed top 0,0-0,0 []", "changed top 2,0-2,0 []" })
                                   << QStringList({ "C", "E" });
    // A rename, a removal and a new folder in one parent at once.
    QTest::newRow("renamed among removed and added")
            << QStringList({ "UPDATE folder SET name = 'F', path = '/F' WHERE id = {a}",
                             "DELETE FROM folder WHERE id = {c}",
                             "INSERT INTO folder (parentId, name, path) VALUES (1, 'D', '/D')" })
            << QStringList({ "insert top 0-0", "move top 1-1 to top 4", "remove top 1-1", "changed top 2,0-2,0 []" })
            << QStringList({ "F" });
    QTest::newRow("one field changed") << QStringList({ "UPDATE folder SET finished = 1 WHERE id = {c1}" })
                                       << QStringList({ "changed C 0,0-0,0 []" }) << QStringList({ "A", "C" });
    // A change of parent is reported as a removal and an insertion, not as a move. In C the folder
    // sorts before c1, hence row 0.
    QTest::newRow("moved to another parent")
            << QStringList({ "UPDATE folder SET parentId = {c}, path = '/C/a3' WHERE id = {a3}" })
            << QStringList({ "remove A 1-1", "insert C 0-0" }) << QStringList({ "A", "C" });
    // The vanished one of two equal names goes alone; its sibling stays.
    QTest::newRow("equal names, first removed")
            << QStringList({ "INSERT INTO folder (id, parentId, name, path) VALUES (101, 1, 'e', '/e')", "RELOAD",
                             "DELETE FROM folder WHERE id = {e}" })
            << QStringList({ "remove top 2-2" }) << QStringList({ "A", "C" });
    // D goes in at row 2, between C and E, so the change to E is reported at row 3, its place
    // after the insert.
    QTest::newRow("several at once") << QStringList({ "DELETE FROM folder WHERE id = {a1}",
                                                      "INSERT INTO folder (parentId, name, path) VALUES (1, 'D', '/D')",
                                                      "UPDATE folder SET numChildren = 7 WHERE id = {e}" })
                                     << QStringList({ "remove A 0-0", "insert top 2-2", "changed top 3,0-3,0 []" })
                                     << QStringList({ "A", "C" });
}

void TestFolderModelReload::mergesEdits()
{
    QFETCH(QStringList, edits);
    QFETCH(QStringList, signalsExpected);
    QFETCH(QStringList, expandedAfter);

    ReloadLibrary library;
    FolderModel model;
    // Attached before the load, so the tester checks the model from its first signal on and a
    // fault fails the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setupModelData(library.dataFolder());
    QTreeView view;
    view.setModel(&model);
    view.expand(model.getIndexFromFolderId(library.a));
    view.expand(model.getIndexFromFolderId(library.c));

    // Started after the load, so the reset of the set-up is not in the compared list.
    ModelSignalLog log(&model);
    for (const QString &edit : std::as_const(edits)) {
        // A reload in the middle sets up the tree the last edits start from.
        if (edit == QLatin1String("RELOAD")) {
            model.reload();
            // take() also empties the log, which drops the signals of this preparing reload.
            log.take();
            continue;
        }
        QVERIFY(library.exec(library.resolve(edit)));
    }

    model.reload();
    QCOMPARE(log.take(), signalsExpected);

    // The merged tree is the one a fresh load shows, and its map is sound.
    FolderModel fresh;
    fresh.setupModelData(library.dataFolder());
    QCOMPARE(dumpFolderTree(model), dumpFolderTree(fresh));
    QVERIFY(mapMatchesTree(model));

    QStringList expanded;
    // Only A and C were expanded, so asking the top rows is enough.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (view.isExpanded(index))
            expanded << index.data().toString();
    }
    QCOMPARE(expanded, expandedAfter);

    // A second reload finds nothing more to do.
    model.reload();
    QVERIFY(log.take().isEmpty());
}

void TestFolderModelReload::keepsPersistentIndexesOfUnchangedFolders()
{
    ReloadLibrary library;
    FolderModel model;
    model.setupModelData(library.dataFolder());
    // The model's own row signals carry persistent indexes along. A reset in place of a merge
    // would invalidate all three.
    const QPersistentModelIndex e = model.getIndexFromFolderId(library.e);
    const QPersistentModelIndex c1 = model.getIndexFromFolderId(library.c1);
    const QPersistentModelIndex a3 = model.getIndexFromFolderId(library.a3);
    QCOMPARE(e.row(), 2);

    QVERIFY(library.exec(QStringLiteral("INSERT INTO folder (parentId, name, path) VALUES (1, 'B', '/B')")));
    QVERIFY(library.exec(
            QStringLiteral("INSERT INTO folder (parentId, name, path) VALUES (%1, 'c0', '/C/c0')").arg(library.c)));
    QVERIFY(library.exec(QStringLiteral("DELETE FROM folder WHERE id = %1").arg(library.a3)));
    model.reload();

    QVERIFY(e.isValid());
    // B went in before C, so the top rows are now A, B, C, E.
    QCOMPARE(e.row(), 3);
    QCOMPARE(e.data().toString(), QStringLiteral("E"));
    QVERIFY(c1.isValid());
    // "c0" sorts before "c1" and pushes it from row 0 to row 1.
    QCOMPARE(c1.row(), 1);
    QCOMPARE(c1.data(FolderModel::IdRole).toULongLong(), library.c1);
    QVERIFY(!a3.isValid());
}

// Renamed past its siblings and back, as an organizer run and its undo do.
void TestFolderModelReload::renamedFolderKeepsItsIndexes()
{
    ReloadLibrary library;
    FolderModel model;
    model.setupModelData(library.dataFolder());
    const QPersistentModelIndex a = model.getIndexFromFolderId(library.a);
    const QPersistentModelIndex a3 = model.getIndexFromFolderId(library.a3);

    // As Z the folder sorts after C and E and lands on row 2; as A it returns to row 0.
    const QList<std::pair<QString, int>> steps { { QStringLiteral("Z"), 2 }, { QStringLiteral("A"), 0 } };
    for (const auto &[name, row] : steps) {
        QVERIFY(library.exec(
                library.resolve(QStringLiteral("UPDATE folder SET name = '%1', path = '/%1' WHERE id = {a}"))
                        .arg(name)));
        QVERIFY(library.exec(
                library.resolve(QStringLiteral("UPDATE folder SET path = '/%1/a3' WHERE id = {a3}")).arg(name)));
        model.reload();
        QVERIFY(a.isValid());
        QCOMPARE(a.row(), row);
        QCOMPARE(a.data().toString(), name);
        QVERIFY(a3.isValid());
        // The index of a3 must still hang below the moved one, which shows that the subtree
        // travelled with its row instead of being built again.
        QCOMPARE(a3.parent(), QModelIndex(a));
        QCOMPARE(a3.data(FolderModel::IdRole).toULongLong(), library.a3);
        QVERIFY(mapMatchesTree(model));
    }
}

QTEST_MAIN(TestFolderModelReload)
#include "tst_foldermodel_reload.moc"
