/*
 * Checks how DBHelper loads folders, comics and placeholders, and how its read-state, type and
 * insert calls change the rows that later loads see. Each test builds its own Library, works on it
 * through DBHelper, and then looks at the returned objects or at single values fetched with raw
 * SQL. The ordering tests are driven by data rows and send the same rows through more than one
 * loader, since these must agree. One test compares the folder loader cell by cell with the
 * ordinary Qt query path. The last one gives the folders a parent loop to show that walking the
 * tree still ends.
 */
#include "tst_dbhelper_fixture.h"

#include "db/dbhelper_p.h"
#include "db/metadatacolumns.h"

#include <QTest>

using DBHelperTest::Library;

// Slots ending in _data supply rows for the test of the same name, which runs once for each row. A
// test may rely on ids and counts because its Library holds only what that test adds, besides the
// root folder with id 1.
class TestDBHelperLoads : public QObject
{
    Q_OBJECT

private slots:
    void childFoldersNeverIncludeTheRoot();
    void childFolderOrder_data();
    void childFolderOrder();
    void comicIssueOrder_data();
    void comicIssueOrder();
    void folderItemsReadAsTheDriverReadsThem();
    void singleLoads();
    void comicsByIdsKeepTheAskedOrder();
    void comicByHashReusesTheStoredInformation();
    void markingUnreadResetsProgress();
    void folderTypeOfASubtree();
    void folderTypeSurvivesALoopingTree();
};

void TestDBHelperLoads::childFoldersNeverIncludeTheRoot()
{
    Library library;
    library.addFolder(1, QStringLiteral("A"));
    // Only A was added below the root, so a size of 1 means that the root is not listed as its own
    // child. The sorted loader is a separate function and has to keep the same rule.
    const QList<Folder> children = DBHelper::getFoldersFromParent(1, library.db(), false);
    QCOMPARE(children.size(), 1);
    QCOMPARE(children.first().name, QStringLiteral("A"));
    const auto sorted = DBHelper::getFoldersFromParentSorted(1, library.db());
    QVERIFY(sorted);
    QCOMPARE(sorted->size(), 1);
}

// As plain text, "Vol 10" would precede "Vol 2" and all capitals would precede small letters. The
// mixed row needs both rules at once: X9 before x10 ignores case and compares 9 with 10 as
// numbers.
void TestDBHelperLoads::childFolderOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("numbers") << QStringList{"Vol 2", "Vol 10", "Vol 1"} << QStringList{"Vol 1", "Vol 2", "Vol 10"};
    QTest::newRow("case ignored") << QStringList{"beta", "Alpha", "gamma"} << QStringList{"Alpha", "beta", "gamma"};
    QTest::newRow("mixed") << QStringList{"x10", "X9", "a"} << QStringList{"a", "X9", "x10"};
}

// Stores the names in the given order under a fresh parent and reads them back in three ways. Both
// sorted routes must agree, and with the flag false the folders must come back as they were
// stored.
void TestDBHelperLoads::childFolderOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    Library library;
    const quint64 parent = library.addFolder(1, QStringLiteral("P"));
    for (const QString &name : names)
        QVERIFY(library.addFolder(parent, name) != 0);

    auto namesOf = [](const QList<Folder> &folders) {
        QStringList result;
        for (const Folder &f : folders)
            result.append(f.name);
        return result;
    };
    QCOMPARE(namesOf(DBHelper::getFoldersFromParent(parent, library.db(), true)), expected);
    QCOMPARE(namesOf(DBHelper::getFoldersFromParentSorted(parent, library.db()).value()), expected);
    QCOMPARE(namesOf(DBHelper::getFoldersFromParent(parent, library.db(), false)), names);
}

void TestDBHelperLoads::comicIssueOrder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("numbers"); // "-" for none
    QTest::addColumn<QStringList>("expected");
    // The lists are matched by index: a.cbz has number 10, b.cbz has none and c.cbz has 2. The
    // expected order is therefore c, a, b, with the numberless file last despite its name.
    QTest::newRow("numbers before none") << QStringList{"a.cbz", "b.cbz", "c.cbz"} << QStringList{"10", "-", "2"}
                                         << QStringList{"c.cbz", "a.cbz", "b.cbz"};
    QTest::newRow("no numbers: file names") << QStringList{"x10.cbz", "x9.cbz"} << QStringList{"-", "-"}
                                            << QStringList{"x9.cbz", "x10.cbz"};
    // By value 1 < 1.5 < 12. Reading only the whole part would make 1 and 1.5 tie and leave a
    // before b.
    QTest::newRow("decimal numbers") << QStringList{"a", "b", "c"} << QStringList{"1.5", "1", "12"}
                                     << QStringList{"b", "a", "c"};
    // Stored out of order in several cycles (1 <- 6 <- 11 <- ..., 2 <- ...)
    // and in place (the first): each row must land where its number says.
    QStringList shuffledFiles;
    QStringList shuffledNumbers;
    QStringList ascendingFiles;
    for (int i = 0; i < 12; ++i) {
        // 5 and 12 share no factor, so the twelve steps produce each number from 1 to 12 once: 1,
        // 6, 11, 4, 9 and so on. Changing either constant must keep this, or names would repeat.
        const int number = (i * 5) % 12 + 1;
        shuffledFiles.append(QStringLiteral("n%1.cbz").arg(number));
        shuffledNumbers.append(QString::number(number));
        ascendingFiles.append(QStringLiteral("n%1.cbz").arg(i + 1));
    }
    QTest::newRow("shuffled numbers") << shuffledFiles << shuffledNumbers << ascendingFiles;
    // Enough of them that a sort which is not stable would shuffle them.
    QStringList tiedFiles;
    QStringList tiedNumbers;
    for (int i = 0; i < 60; ++i) {
        // 37 and 60 share no factor, so the 60 names are all different, starting t0, t37, t14.
        // They are clearly not in name order, so using the file name to break ties between equal
        // numbers would fail this row.
        tiedFiles.append(QStringLiteral("t%1.cbz").arg((i * 37) % 60));
        tiedNumbers.append(QStringLiteral("1"));
    }
    QTest::newRow("one number shared: the order they were stored in") << tiedFiles << tiedNumbers << tiedFiles;
}

// Stores the files with their numbers, then checks the order through both the plain comic list and
// the mixed item list of the folder.
void TestDBHelperLoads::comicIssueOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, expected);
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    for (int i = 0; i < files.size(); ++i) {
        // "-" becomes an invalid QVariant, so the comic is stored without a number instead of with
        // the text "-". The counter i + 1 gives each comic a different hash, and with it
        // information of its own.
        const QVariant number = numbers.at(i) == QLatin1String("-") ? QVariant() : QVariant(numbers.at(i));
        QVERIFY(library.addComic(folder, files.at(i), i + 1, number) != 0);
    }
    QStringList order;
    for (const ComicDB &comic : DBHelper::getComicsFromParent(folder, library.db()))
        order.append(comic.name);
    QCOMPARE(order, expected);
    // The same rule orders the folder's comic items.
    QStringList itemOrder;
    for (const ComicItem &item : DBHelper::getFolderItems(folder, library.db()))
        itemOrder.append(item.fileName());
    QCOMPARE(itemOrder, expected);
}

// The folder's comics are read past the Qt driver; every cell must still come
// out as the driver gives it, type included: NULLs as null text, integers,
// reals, blobs and text beyond ASCII.
void TestDBHelperLoads::folderItemsReadAsTheDriverReadsThem()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    const quint64 plain = library.addComic(folder, QStringLiteral("plain.cbz"), 1);
    QVERIFY(plain != 0);
    // State cells stored as other types than the integers they usually are:
    // each must convert as the driver's value converts, not as SQLite would.
    QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET rating = 3.6, currentPage = 2.7, bookmark1 = NULL, "
                                        "bookmark2 = '7 pages', read = 'true', edited = 'no', gamma = '12' "
                                        "WHERE id = %1")
                                 .arg(library.comicInfoIdOf(plain))));
    // This comic covers the other cell types: text beyond ASCII, a real, a blob, integers and an
    // explicit NULL. It also has a number, which the plain comic lacks, and that fixes the order
    // of the two.
    const quint64 varied = library.addComic(folder, QStringLiteral("varied.cbz"), 2, QStringLiteral("7"));
    QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET title = 'Ça va — 日本', coverSizeRatio = 0.65, "
                                        "imageFiltersJson = x'00ff10', rating = 4, volume = 12, writer = NULL "
                                        "WHERE id = %1")
                                 .arg(library.comicInfoIdOf(varied))));

    // The reference result: the same columns read through QSqlQuery and readComicItems. Descending
    // file name puts varied.cbz before plain.cbz, the order getFolderItems reaches by number, so
    // the two lists can be compared index by index.
    QSqlQuery query(library.db());
    query.setForwardOnly(true);
    QVERIFY(query.prepare(QStringLiteral("SELECT ") + DBHelperPrivate::comicSelectList()
                          + QStringLiteral(" FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) "
                                           "WHERE c.parentId = :parentId ORDER BY c.fileName DESC")));
    query.bindValue(QStringLiteral(":parentId"), qint64(folder));
    QVERIFY(query.exec());
    const QList<ComicItem> expected = DBHelper::readComicItems(query);
    const QList<ComicItem> items = DBHelper::getFolderItems(folder, library.db());
    QCOMPARE(items.size(), 2);
    QCOMPARE(expected.size(), 2);
    for (int i = 0; i < items.size(); ++i) {
        QVERIFY(items.at(i) == expected.at(i));
        QVERIFY(items.at(i).comicRecord());
        const ComicDB &gotComic = *items.at(i).comicRecord();
        const ComicDB &wantComic = *expected.at(i).comicRecord();
        // These repeat parts of the whole-item comparison above because QCOMPARE prints both
        // values on failure, while QVERIFY only says that the items differ.
        QCOMPARE(gotComic.parentId, wantComic.parentId);
        QCOMPARE(gotComic.comicInfoId, wantComic.comicInfoId);
        QCOMPARE(gotComic.name, wantComic.name);
        QCOMPARE(gotComic.path, wantComic.path);
        const ComicInfo &got = gotComic.info;
        const ComicInfo &want = wantComic.info;
        // Every member, the state included.
        QVERIFY(got == want);
        QCOMPARE(got.rating, want.rating);
        QCOMPARE(got.currentPage, want.currentPage);
        QCOMPARE(got.bookmark1, want.bookmark1);
        QCOMPARE(got.bookmark2, want.bookmark2);
        QCOMPARE(got.read, want.read);
        QCOMPARE(got.edited, want.edited);
        QCOMPARE(got.gamma, want.gamma);
        // Type and null state are checked separately because two QVariants can compare equal
        // across numeric types, such as an integer and a double of the same value.
        const QList<std::pair<QVariant, QVariant>> cells = {
            { got.coverPage, want.coverPage }, { got.numPages, want.numPages },
            { got.coverSizeRatio, want.coverSizeRatio }, { got.imageFiltersJson, want.imageFiltersJson },
            { got.added, want.added }, { got.lastTimeOpened, want.lastTimeOpened },
        };
        for (const auto &[gotCell, wantCell] : cells) {
            QCOMPARE(gotCell.typeId(), wantCell.typeId());
            QCOMPARE(gotCell.isNull(), wantCell.isNull());
        }
        // Going through the column table means that a metadata column added to it is checked here
        // without touching this test.
        for (const MetadataColumn &column : metadataColumnTable()) {
            QCOMPARE(got.field(column.field).typeId(), want.field(column.field).typeId());
            QCOMPARE(got.field(column.field).isNull(), want.field(column.field).isNull());
            QCOMPARE(got.field(column.field), want.field(column.field));
        }
    }
    // Numbered before numberless: the varied comic comes first.
    const ComicInfo &variedInfo = items.at(0).comicRecord()->info;
    QCOMPARE(variedInfo.title.toString(), QStringLiteral("Ça va — 日本"));
    // The length must be given: the data starts with a zero byte, and QByteArray would otherwise
    // stop there and be empty.
    QCOMPARE(variedInfo.imageFiltersJson.toByteArray(), QByteArray("\x00\xff\x10", 3));
    QCOMPARE(variedInfo.coverSizeRatio.typeId(), QMetaType::Double);
}

// Covers each single-record loader with a hit, a miss or both. Most report a miss with an empty
// optional; loadComic instead returns an object and sets a flag.
void TestDBHelperLoads::singleLoads()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Case"));
    const quint64 comicId = library.addComic(folder, QStringLiteral("one.cbz"), 1);

    QVERIFY(DBHelper::loadFolder(folder, library.db()));
    QVERIFY(!DBHelper::loadFolder(999, library.db()));
    QVERIFY(DBHelper::loadFolderByName(QStringLiteral("Case"), 1, library.db()));
    // Lookup by name is case-sensitive, although sorting folders ignores case.
    QVERIFY(!DBHelper::loadFolderByName(QStringLiteral("case"), 1, library.db()));

    bool found = false;
    ComicDB comic = DBHelper::loadComic(comicId, library.db(), found);
    QVERIFY(found);
    QCOMPARE(comic.name, QStringLiteral("one.cbz"));
    QCOMPARE(comic.parentId, folder);
    QCOMPARE(comic.info.hash, DBHelperTest::hashFor(1));
    QCOMPARE(comic.comicInfoId, comic.info.id);

    // On a miss the returned comic still carries the requested id, with the other fields unset. A
    // non-zero id is therefore no proof that the comic exists; callers have to check found.
    comic = DBHelper::loadComic(4242, library.db(), found);
    QVERIFY(!found);
    QCOMPARE(comic.id, quint64(4242));
    QVERIFY(comic.name.isEmpty());

    QVERIFY(DBHelper::loadComicInfo(library.comicInfoIdOf(comicId), library.db()));
    QVERIFY(!DBHelper::loadComicInfoByHash(QStringLiteral("nope"), library.db()));
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("Missing"));
    QCOMPARE(DBHelper::loadPlaceholder(placeholder, library.db())->title.toString(), QStringLiteral("Missing"));
    QVERIFY(!DBHelper::loadPlaceholder(placeholder + 1, library.db()));
}

void TestDBHelperLoads::comicsByIdsKeepTheAskedOrder()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    library.addComic(folder, QStringLiteral("a"), 1);
    const quint64 seven = library.addComic(folder, QStringLiteral("b"), 2);
    // The result has one element per requested id, in the same positions. A repeated id is
    // returned twice, and the unknown 3000 keeps its place as a comic with just its id, so callers
    // can match the result to the request by index.
    const QList<ComicDB> comics = DBHelper::getComicsByIds({seven, 3000, seven}, library.db());
    QCOMPARE(comics.size(), 3);
    QCOMPARE(comics.at(0).name, QStringLiteral("b"));
    QCOMPARE(comics.at(1).id, quint64(3000));
    QVERIFY(comics.at(1).name.isEmpty());
    QCOMPARE(comics.at(2).name, QStringLiteral("b"));
    QVERIFY(DBHelper::getComicsByIds({}, library.db()).isEmpty());
}

void TestDBHelperLoads::comicByHashReusesTheStoredInformation()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    const quint64 first = library.addComic(folder, QStringLiteral("a.cbz"), 1);
    // Marking the first comic read leaves a trace in its information row, which shows below that
    // the copy picked up this row and not a new one.
    QVERIFY(DBHelper::setComicRead(first, true, library.db()));
    const QVariant added = library.scalar(QStringLiteral("SELECT added FROM comic_info"));

    // A second copy of the same file shares the information row.
    ComicDB copy = DBHelper::loadComicByHash(QStringLiteral("copy.cbz"), QStringLiteral("/copy.cbz"),
                                             DBHelperTest::hashFor(1), library.db());
    QCOMPARE(copy.info.id, library.comicInfoIdOf(first));
    QVERIFY(copy.info.read);
    // loadComicByHash is not given a folder, so the parent has to be set before the comic is
    // inserted.
    copy.parentId = folder;
    // The copy's information is already stored, so insert adds only a comic row. This changed
    // title must not reach the shared row: the title stays NULL and the added time stays as it
    // was.
    copy.info.title = QStringLiteral("ignored");
    QVERIFY(DBHelper::insert(copy, library.db(), true) != 0);
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic_info")).toInt(), 1);
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic")).toInt(), 2);
    QCOMPARE(library.scalar(QStringLiteral("SELECT added FROM comic_info")), added);
    QVERIFY(library.scalar(QStringLiteral("SELECT title FROM comic_info")).isNull());

    const ComicDB fresh = DBHelper::loadComicByHash(QStringLiteral("n.cbz"), QStringLiteral("/n.cbz"),
                                                    DBHelperTest::hashFor(9), library.db());
    // An unknown hash gives information with id 0, meaning that it is not stored yet, already
    // filled with the hash and with cover page 1.
    QCOMPARE(fresh.info.id, quint64(0));
    QCOMPARE(fresh.info.hash, DBHelperTest::hashFor(9));
    QCOMPARE(fresh.info.coverPage.toInt(), 1);
}

void TestDBHelperLoads::markingUnreadResetsProgress()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    const quint64 comicId = library.addComic(folder, QStringLiteral("a.cbz"), 1);
    // No WHERE is needed, as this library holds one comic. Every progress field gets a value
    // different from its reset value, so that each check below can fail.
    QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET currentPage = 30, hasBeenOpened = 1, lastTimeOpened = 5, "
                                        "read = 1")));
    QVERIFY(DBHelper::setComicRead(comicId, false, library.db()));
    bool found = false;
    const ComicDB comic = DBHelper::loadComic(comicId, library.db(), found);
    // Progress goes back to page 1, not 0, and the time of last opening becomes NULL rather than
    // zero.
    QCOMPARE(comic.info.currentPage, 1);
    QVERIFY(!comic.info.read);
    QVERIFY(!comic.info.hasBeenOpened);
    QVERIFY(comic.info.lastTimeOpened.isNull());
    // An id naming no comic is no failure.
    QVERIFY(DBHelper::setComicRead(9999, true, library.db()));
    QVERIFY(DBHelper::setComicType(comicId, Tessary::FileType::Manga, library.db()));
    QCOMPARE(library.scalar(QStringLiteral("SELECT type FROM comic_info")).toInt(), 1);
    QVERIFY(DBHelper::setFolderFinished(folder, true, library.db()));
    // Finished and completed are separate flags. Setting one true and the other false would reveal
    // a setter that writes to the wrong column.
    QVERIFY(DBHelper::setFolderCompleted(folder, false, library.db()));
    const Folder loaded = DBHelper::loadFolder(folder, library.db()).value();
    QVERIFY(loaded.finished);
    QVERIFY(!loaded.completed);
}

// The tree is A > B > C with comics in A and C, and Other stands beside A. B holds no comic, so
// the change must pass through a folder without comics to reach C.
void TestDBHelperLoads::folderTypeOfASubtree()
{
    Library library;
    const quint64 a = library.addFolder(1, QStringLiteral("A"));
    const quint64 b = library.addFolder(a, QStringLiteral("B"));
    const quint64 c = library.addFolder(b, QStringLiteral("C"));
    const quint64 other = library.addFolder(1, QStringLiteral("Other"));
    library.addComic(a, QStringLiteral("a"), 1);
    library.addComic(c, QStringLiteral("c"), 2);
    library.addComic(other, QStringLiteral("o"), 3);

    QVERIFY(DBHelper::updateFolderTypeRecursively(a, library.db(), Tessary::FileType::WebComic));
    // WebComic is stored as 3. The three folders A, B and C match and so do two of the three
    // comics; Other and its comic keep their type.
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM folder WHERE type = 3")).toInt(), 3);
    QCOMPARE(library.scalar(QStringLiteral("SELECT type FROM folder WHERE id = %1").arg(other)).toInt(), 0);
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic_info WHERE type = 3")).toInt(), 2);
    // The change goes down from A and never up, so the root keeps type 0.
    QCOMPARE(library.scalar(QStringLiteral("SELECT type FROM folder WHERE id = 1")).toInt(), 0);
    Q_UNUSED(c);
}

void TestDBHelperLoads::folderTypeSurvivesALoopingTree()
{
    Library library;
    const quint64 a = library.addFolder(1, QStringLiteral("A"));
    const quint64 b = library.addFolder(a, QStringLiteral("B"));
    // A damaged database: A and B are each other's parent.
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET parentId = %1 WHERE id = %2").arg(b).arg(a)));
    QVERIFY(DBHelper::updateFolderTypeRecursively(a, library.db(), Tessary::FileType::Manga));
    // Both folders in the loop get the type, stored as 1 for Manga, and the root stays out of the
    // count.
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM folder WHERE type = 1")).toInt(), 2);

    // Inserting a comic below the loop touches both folders and ends.
    ComicDB comic = DBHelper::loadComicByHash(QStringLiteral("x"), QStringLiteral("/x"), DBHelperTest::hashFor(5),
                                              library.db());
    comic.parentId = b;
    // Insert marks the parent folders as updated, going from B to A, whose parent is B again. It
    // has to stop there, which leaves two marked folders, the root not among them.
    QVERIFY(DBHelper::insert(comic, library.db(), false) != 0);
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM folder WHERE updated IS NOT NULL")).toInt(), 2);
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDBHelperLoads)
#include "tst_dbhelper_loads.moc"
