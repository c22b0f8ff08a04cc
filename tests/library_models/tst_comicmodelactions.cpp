// Which comic operations each row of the comic model supports: the table of
// actions over every item case, in folders, lists, Favorites, Reading and a
// search result, with and without placeholder covers.

#include "comicchangesfixture.h"
#include "comicmodeltestsupport.h"

#include <QTest>

using namespace ComicChangesTest;
using namespace ComicModelTest;

namespace {

// Columns of the expected strings: Comic, ComicInList, DeletedComicInList,
// PlaceholderInList with and without a cover key, PlaceholderInFolder with
// and without one. Y supported, N not.
const QStringList caseNames{"comic", "comic in list", "deleted comic", "list placeholder with cover",
                            "list placeholder", "folder placeholder with cover", "folder placeholder"};

// The order is that of caseNames and of the letters in the expected strings, so the row number of
// an item serves as the column number in the table. A new case has to be added at the same
// position in all three.
QList<ComicItem> everyCase()
{
    return {ComicItemCase::Comic{comic(1, QStringLiteral("a.cbz"), ComicModelTest::info(11))},
            ComicItemCase::ComicInList{comic(2, QStringLiteral("b.cbz"), ComicModelTest::info(12)), entry(21)},
            ComicItemCase::DeletedComicInList{ComicModelTest::info(13), entry(22)},
            ComicItemCase::PlaceholderInList{placeholder(31, QStringLiteral("P"), QStringLiteral("k31")), entry(23)},
            ComicItemCase::PlaceholderInList{placeholder(32, QStringLiteral("Q")), entry(24)},
            ComicItemCase::PlaceholderInFolder{placeholder(33, QStringLiteral("R"), QStringLiteral("k33")), 3},
            ComicItemCase::PlaceholderInFolder{placeholder(34, QStringLiteral("S")), 3}};
}

} // namespace

// One library serves the whole class: the tests only ask what is supported and change nothing
// stored, so it is built once and dropped once.
class TestComicModelActions : public QObject, private ComicModelTest::FixtureLibrary<Fixture>
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void supportTable_data();
    void supportTable();
    void unusedNumbersAndInvalidIndexes();
    void indexesSupportingActionKeepsOrder();
};

void TestComicModelActions::initTestCase()
{
    buildLibrary(buildFixture);
}

void TestComicModelActions::cleanupTestCase()
{
    dropLibrary();
}

// Letter number n of a string is the answer for caseNames[n]. For example YYYYNYN for saving
// covers has N at 4 and 6, the two placeholders without a cover key.
void TestComicModelActions::supportTable_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("expected");

    QTest::newRow("2 manage files") << int(ComicModel::ManageFiles) << "YYNNNNN";
    QTest::newRow("3 save covers") << int(ComicModel::SaveCovers) << "YYYYNYN";
    QTest::newRow("4 reading state") << int(ComicModel::ReadingState) << "YYYNNNN";
    QTest::newRow("5 set type") << int(ComicModel::SetType) << "YYYNNNN";
    QTest::newRow("6 edit properties") << int(ComicModel::EditProperties) << "YYYYYYY";
    QTest::newRow("7 delete metadata") << int(ComicModel::DeleteMetadata) << "YYYNNNN";
    QTest::newRow("8 download tags") << int(ComicModel::DownloadTags) << "YYYYYYY";
    QTest::newRow("9 assign numbers") << int(ComicModel::AssignNumbers) << "YYYYYYY";
    QTest::newRow("10 custom cover") << int(ComicModel::CustomCover) << "YYYYYYY";
    QTest::newRow("11 add to favourites") << int(ComicModel::AddToFavorites) << "YYNNNNN";
    QTest::newRow("12 add to a list") << int(ComicModel::AddToList) << "YYYYYYY";
    // The four list cases at 1 to 4 can be removed from their list. A plain comic cannot, except
    // in the lists that supportTable marks as special.
    QTest::newRow("13 remove from the list") << int(ComicModel::RemoveFromList) << "NYYYYNN";
    QTest::newRow("14 remove from the folder") << int(ComicModel::RemoveFromFolder) << "NNNNNYY";
}

void TestComicModelActions::supportTable()
{
    QFETCH(int, action);
    QFETCH(QString, expected);
    // Favorites and Reading show plain comics, whose letter for removing from the list is N, yet
    // there the removal is supported. That one action is overridden and the others follow the
    // table.
    const auto expectedFor = [&](int caseColumn, bool inSpecialList) {
        return (inSpecialList && action == ComicModel::RemoveFromList) || expected.at(caseColumn) == QLatin1Char('Y');
    };
    const QString path = m_library->dataFolder();

    // A search result (mode 6) holding every case.
    ComicModel model;
    // Asking in column 3 shows that the answer belongs to the row and not to the first column.
    showItems(model, everyCase(), path);
    for (int row = 0; row < model.rowCount(); ++row)
        QVERIFY2(model.supportsAction(model.index(row, 3), action) == expectedFor(row, false),
                 qPrintable(caseNames.at(row)));

    // Mode 0: c1, c3, one, "Five" (cover), "Bare".
    model.setupFolderModelData(m_fixture.folder, path);
    // Maps each row to its letter in the table: three comics to 0, the placeholder with a cover to
    // 5, the one without to 6. The fixture's row order and this list must change together.
    const QList<int> folderCases{0, 0, 0, 5, 6};
    for (int row = 0; row < model.rowCount(); ++row)
        QVERIFY2(model.supportsAction(model.index(row, 0), action) == expectedFor(folderCases.at(row), false),
                 qPrintable(QStringLiteral("folder row %1").arg(row)));

    // Mode 5: c1, d.cbz (deleted), "Five" (cover), c1, "Nine" (cover), c3 of the child list.
    model.setupReadingListModelData(m_fixture.readingList, path);
    // The comic listed twice gives 1 at rows 0 and 3, and the entry of the child list at row 5 is
    // treated like the others.
    const QList<int> listCases{1, 2, 3, 1, 3, 1};
    for (int row = 0; row < model.rowCount(); ++row)
        QVERIFY2(model.supportsAction(model.index(row, 0), action) == expectedFor(listCases.at(row), false),
                 qPrintable(QStringLiteral("list row %1").arg(row)));

    // Modes 1 and 2: comics, each removable from the list shown.
    model.setupFavoritesModelData(path);
    // Without this check an empty list would pass, since the loop below would have nothing to
    // compare.
    QCOMPARE(model.rowCount(), 2);
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.supportsAction(model.index(row, 0), action), expectedFor(0, true));
    model.setupReadingModelData(path);
    QCOMPARE(model.rowCount(), 2);
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.supportsAction(model.index(row, 0), action), expectedFor(0, true));
}

// Both models hold the same items, so the foreign index is in range here as well and only the
// model it belongs to gives it away.
void TestComicModelActions::unusedNumbersAndInvalidIndexes()
{
    ComicModel model;
    showItems(model, everyCase());
    ComicModel other;
    showItems(other, everyCase());
    for (int action : {0, 1, 15, -1}) {
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(!model.supportsAction(model.index(row, 0), action));
    }
    for (int action = ComicModel::ManageFiles; action <= ComicModel::RemoveFromFolder; ++action) {
        QVERIFY(!model.supportsAction(QModelIndex(), action));
        // Row 5 is a folder placeholder with a cover, which supports editing properties, for
        // instance, so the refusal comes from the index and not from the item.
        QVERIFY(!model.supportsAction(other.index(5, 0), action));
    }
}

// The selection is given as rows 3, 2, 6, 0, so a result sorted by row would be noticed.
void TestComicModelActions::indexesSupportingActionKeepsOrder()
{
    ComicModel model;
    showItems(model, everyCase());
    const QModelIndexList selection{model.index(3, 0), model.index(2, 0), model.index(6, 0), model.index(0, 0)};
    // Reading state is YYYNNNN: rows 3 and 6 drop out, and 2 stays ahead of 0 as in the selection.
    QCOMPARE(model.indexesSupportingAction(selection, ComicModel::ReadingState),
             (QModelIndexList{model.index(2, 0), model.index(0, 0)}));
    QCOMPARE(model.indexesSupportingAction(selection, ComicModel::SaveCovers),
             (QModelIndexList{model.index(3, 0), model.index(2, 0), model.index(0, 0)}));
    QCOMPARE(model.indexesSupportingAction({}, ComicModel::AddToList), QModelIndexList{});
}

QTEST_MAIN(TestComicModelActions)
#include "tst_comicmodelactions.moc"
