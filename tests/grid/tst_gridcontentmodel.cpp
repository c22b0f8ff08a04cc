/*
 * Checks how GridContentModel joins the rows of a folder model and a comic model into one flat
 * list, with spacers between them on request, and how a set of list cards replaces both.
 * GridFixture fills a library, loads the two models from it and hands them to a grid with show().
 * The tests then change the settings or the sources and compare rows, role data and signals with
 * tables. Layouts are written as one letter a row, signals as the text lines of ModelSignalLog,
 * whose take() also empties the log.
 */
#include "library_models/folderlibrary.h"
#include "library_models/modelsignallog.h"

#include "grid/gridcontentmodel.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

// A folder "P" below the root with sub-folders "A" … and comics "c1.cbz" …,
// beside a second top-level folder "Q"; the models load it.
struct GridFixture
{
    // Folders and comics go into the library before the two models are set up, because the models
    // read their rows during setup. A comic added later shows up only after ComicModel::reload(),
    // as in forwardedSignals().
    GridFixture(int folders, int comics)
    {
        parentId = library.addFolder(1, QStringLiteral("P"));
        library.addFolder(1, QStringLiteral("Q"));
        // Ids are stored in the order of the names, so subFolderIds.at(row) is the id of folder
        // row "row" as long as the names stay single letters from A on.
        for (int i = 0; i < folders; ++i)
            subFolderIds << library.addFolder(parentId, QString(QChar(u'A' + i)));
        for (int i = 1; i <= comics; ++i)
            comicIds << library.addComic(parentId, QStringLiteral("c%1.cbz").arg(i), i);
        folderModel.setupModelData(library.dataFolder());
        comicModel.setupFolderModelData(parentId, library.dataFolder());
    }
    // Looked up anew on each call, because a plain QModelIndex must not be kept across changes to
    // the model. Once P has been deleted the result is invalid, which folderSources() relies on.
    QModelIndex parentIndex() const { return folderModel.getIndexFromFolderId(parentId); }
    // The grid gets pointers to the fixture's own models, so a later change made through them
    // reaches it by their signals. Mixing, new row and column count stay as the grid has them.
    void show(GridContentModel &grid)
    {
        grid.setComicModel(&comicModel);
        grid.setFolderSource(&folderModel, parentIndex());
    }
    // One letter a row: F folder, S spacer, C comic, L list card.
    static QString layout(const GridContentModel &grid)
    {
        QString letters;
        // The item kind is used as a position in "FCSL", so the kinds must keep the values 0 for a
        // folder, 1 for a comic, 2 for a spacer and 3 for a list card. Other values would change
        // the letters of the layouts compared below.
        for (int row = 0; row < grid.rowCount(); ++row)
            letters += QStringLiteral("FCSL").at(grid.index(row).data(GridContentModel::ItemKindRole).toInt());
        return letters;
    }

    // Declared first, so it is built before the models that load from it and destroyed after them.
    FolderLibrary library;
    quint64 parentId = 0;
    QList<quint64> subFolderIds;
    QList<quint64> comicIds;
    FolderModel folderModel;
    ComicModel comicModel;
};

// The cover is derived from the id and the icon from the kind, so a mix-up of the two URLs shows
// in a comparison. A kind outside the named ones, such as the 7 in listCards(), gets listType 5
// just as ListCard::Folder does.
ListCard card(int kind, qulonglong id, const QString &name)
{
    ListCard card;
    card.kind = kind;
    card.listType = kind == ListCard::SmartList ? 4 : kind == ListCard::ReadingList ? 2 : 5;
    card.id = id;
    card.name = name;
    card.coverUrl = QUrl(QStringLiteral("file:///covers/%1.jpg").arg(id));
    card.iconUrl = QUrl(QStringLiteral("file:///icons/%1.svg").arg(kind));
    return card;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each table row.
class TestGridContentModel : public QObject
{
    Q_OBJECT

private slots:
    void rowLayout_data();
    void rowLayout();
    void folderSources_data();
    void folderSources();
    void rowsReadTheirSources_data();
    void rowsReadTheirSources();
    void listCards();
    void forwardedSignals_data();
    void forwardedSignals();
    void columnCountResetsOnlyWhenSpacersChange();
    void comicCoverUrlForHash();
};

// Spacers fill up the last row of folders, so that the first comic starts in column 0. With 5
// folders in 4 columns one folder is left in the second row, and 4 - 1 = 3 spacers follow. Four
// folders in 4 columns, or a single column, leave no gap. Without folders or without comics there
// is nothing to separate, so no spacer is expected either.
void TestGridContentModel::rowLayout_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("comics");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("mix");
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("layout");

    QTest::newRow("5 folders, 3 comics, 4 columns, new row") << 5 << 3 << 4 << true << true << "FFFFFSSSCCC";
    QTest::newRow("4 folders fill the row") << 4 << 3 << 4 << true << true << "FFFFCCC";
    QTest::newRow("one column") << 5 << 3 << 1 << true << true << "FFFFFCCC";
    QTest::newRow("no comics") << 5 << 0 << 4 << true << true << "FFFFF";
    QTest::newRow("no folders") << 0 << 3 << 4 << true << true << "CCC";
    QTest::newRow("not on a new row") << 5 << 3 << 4 << true << false << "FFFFFCCC";
    // With mixing off the comics win: folders are left out as soon as there is a comic and appear
    // only when there is none.
    QTest::newRow("mixing off with comics") << 5 << 3 << 4 << false << true << "CCC";
    QTest::newRow("mixing off without comics") << 5 << 0 << 4 << false << false << "FFFFF";
}

// The expected data of each row is derived from the layout string, so a new table row needs no
// further numbers. For "FFFFFSSSCCC" f is 5 and s is 3, which makes view row 9 a comic with source
// index 9 - 5 - 3 = 1.
void TestGridContentModel::rowLayout()
{
    QFETCH(int, folders);
    QFETCH(int, comics);
    QFETCH(int, columns);
    QFETCH(bool, mix);
    QFETCH(bool, newRow);
    QFETCH(QString, layout);
    GridFixture fixture(folders, comics);
    GridContentModel grid;
    // Attached before the sources are set, so the row changes made by show() and by the three
    // setters are checked for consistency as well.
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture.show(grid);
    // The settings come after show(), so the rows have to follow a change made on a grid that is
    // already filled.
    grid.setMixFoldersAndComics(mix);
    grid.setStartComicsOnNewRow(newRow);
    grid.setColumnCount(columns);

    QCOMPARE(GridFixture::layout(grid), layout);
    const int f = int(layout.count(QLatin1Char('F')));
    const int s = int(layout.count(QLatin1Char('S')));
    QCOMPARE(grid.folderRowCount(), f);
    QCOMPARE(grid.spacerRowCount(), s);
    QCOMPARE(grid.viewRowForComicRow(-1), -1);
    // This holds without comics too: for 5 folders and no comic the answer is 5, one past the last
    // row. The result alone is therefore no proof that the row exists.
    QCOMPARE(grid.viewRowForComicRow(0), f + s);
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QModelIndex index = grid.index(row);
        const QChar kind = layout.at(row);
        QCOMPARE(grid.isSpacerRow(row), kind == QLatin1Char('S'));
        QCOMPARE(grid.folderSourceIndex(row).isValid(), kind == QLatin1Char('F'));
        const int expectedSource = kind == QLatin1Char('F') ? row : kind == QLatin1Char('S') ? -1 : row - f - s;
        QCOMPARE(index.data(GridContentModel::SourceIndexRole).toInt(), expectedSource);
        if (kind == QLatin1Char('F'))
            QCOMPARE(grid.folderAt(row).id, fixture.subFolderIds.at(row));
        if (kind == QLatin1Char('C'))
            QCOMPARE(index.data(GridContentModel::IdRole).toULongLong(), fixture.comicIds.at(row - f - s));
        if (kind == QLatin1Char('S'))
            QVERIFY(!index.data(GridContentModel::TitleRole).isValid());
    }
    // One past the last row gives an invalid index without data, and folderAt() answers there with
    // a default Folder.
    QVERIFY(!grid.index(grid.rowCount()).data(GridContentModel::ItemKindRole).isValid());
    QCOMPARE(grid.folderAt(grid.rowCount()), Folder());
}

// "root" and "none" both pass an invalid parent index, but it means the top level only together
// with a folder model. That is why isRootFolder() is true for the first and false for the second.
void TestGridContentModel::folderSources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("root");

    QTest::newRow("library root") << "root" << QStringList { "P", "Q" } << true;
    QTest::newRow("a folder") << "P" << QStringList { "A", "B" } << false;
    QTest::newRow("no folder model") << "none" << QStringList {} << false;
    // Its persistent index went with it; the top-level rows are not its rows.
    QTest::newRow("a folder deleted while shown") << "deleted" << QStringList {} << false;
}

void TestGridContentModel::folderSources()
{
    QFETCH(QString, source);
    QFETCH(QStringList, titles);
    QFETCH(bool, root);
    GridFixture fixture(2, 0);
    GridContentModel grid;
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid.setComicModel(&fixture.comicModel);
    const QModelIndex a = fixture.folderModel.getIndexFromFolderId(fixture.subFolderIds.at(0));
    if (source == QLatin1String("root"))
        grid.setFolderSource(&fixture.folderModel, QModelIndex());
    else if (source == QLatin1String("P"))
        grid.setFolderSource(&fixture.folderModel, fixture.parentIndex());
    else if (source == QLatin1String("none"))
        grid.setFolderSource(nullptr, QModelIndex());
    else
        grid.setFolderSource(&fixture.folderModel, a);
    // A starts without children, so "inner" is the one row the grid can lose. Deleting P takes A
    // along, and the grid has to answer with a single reset. Its parent index is invalid from then
    // on, just like the index of the top level, so the grid must tell the two cases apart by other
    // means.
    if (source == QLatin1String("deleted")) {
        QCOMPARE(grid.rowCount(), 0);
        fixture.folderModel.addFolder(QStringLiteral("inner"), a);
        QCOMPARE(grid.rowCount(), 1);
        ModelSignalLog log(&grid);
        fixture.folderModel.deleteFolder(fixture.parentIndex());
        QVERIFY(!fixture.parentIndex().isValid());
        QCOMPARE(log.take(), QStringList { "reset" });
    }

    QStringList shown;
    for (int row = 0; row < grid.rowCount(); ++row)
        shown << grid.index(row).data(GridContentModel::TitleRole).toString();
    QCOMPARE(shown, titles);
    QCOMPARE(grid.isRootFolder(), root);
    // Top-level changes reach the grid only when it shows the top level.
    ModelSignalLog log(&grid);
    // At the root the grid holds P and Q, so R arrives as row 2. After the deletion R is still
    // added beside Q in the folder model, but nothing may be logged.
    fixture.folderModel.addFolder(QStringLiteral("R"), QModelIndex());
    QCOMPARE(log.take(), root ? QStringList { "insert top 2-2" } : QStringList {});
}

// Pins the number and name of roles 259 to 282 and the source role each one reads; -1 means that
// this kind of row has no value for it. These 24 roles plus item_kind and source_index make up the
// 26 names the test counts.
void TestGridContentModel::rowsReadTheirSources_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("folderRole");
    QTest::addColumn<int>("comicRole");

    const int none = -1;
    QTest::newRow("number") << 259 << QByteArray("number") << none << int(ComicModel::NumberRole);
    // A folder has a single name, so title, file_name and readable_title all read NameRole for it,
    // while a comic has a role of its own for each.
    QTest::newRow("title") << 260 << QByteArray("title") << int(FolderModel::NameRole) << int(ComicModel::TitleRole);
    QTest::newRow("file_name") << 261 << QByteArray("file_name") << int(FolderModel::NameRole)
                               << int(ComicModel::FileNameRole);
    QTest::newRow("num_pages") << 262 << QByteArray("num_pages") << none << int(ComicModel::NumPagesRole);
    QTest::newRow("id") << 263 << QByteArray("id") << int(FolderModel::IdRole) << int(ComicModel::IdRole);
    QTest::newRow("read_column") << 264 << QByteArray("read_column") << none << int(ComicModel::ReadColumnRole);
    QTest::newRow("current_page") << 265 << QByteArray("current_page") << none << int(ComicModel::CurrentPageRole);
    QTest::newRow("rating") << 266 << QByteArray("rating") << none << int(ComicModel::RatingRole);
    QTest::newRow("has_been_opened") << 267 << QByteArray("has_been_opened") << none
                                     << int(ComicModel::HasBeenOpenedRole);
    QTest::newRow("cover_path") << 268 << QByteArray("cover_path") << int(FolderModel::CoverPathRole)
                                << int(ComicModel::CoverPathRole);
    QTest::newRow("added_date") << 269 << QByteArray("added_date") << int(FolderModel::AddedRole)
                                << int(ComicModel::AddedRole);
    QTest::newRow("type") << 270 << QByteArray("type") << int(FolderModel::TypeRole) << int(ComicModel::TypeRole);
    QTest::newRow("show_recent") << 271 << QByteArray("show_recent") << int(FolderModel::ShowRecentRole)
                                 << int(ComicModel::ShowRecentRole);
    QTest::newRow("recent_range") << 272 << QByteArray("recent_range") << int(FolderModel::RecentRangeRole)
                                  << int(ComicModel::RecentRangeRole);
    QTest::newRow("updated") << 273 << QByteArray("updated") << int(FolderModel::UpdatedRole) << none;
    QTest::newRow("is_finished") << 274 << QByteArray("is_finished") << int(FolderModel::FinishedRole) << none;
    QTest::newRow("readable_title") << 275 << QByteArray("readable_title") << int(FolderModel::NameRole)
                                    << int(ComicModel::ReadableTitleRole);
    QTest::newRow("kind") << 276 << QByteArray("kind") << none << int(ComicModel::KindRole);
    QTest::newRow("available") << 277 << QByteArray("available") << none << int(ComicModel::AvailableRole);
    QTest::newRow("last_known_name") << 278 << QByteArray("last_known_name") << none
                                     << int(ComicModel::LastKnownNameRole);
    QTest::newRow("list_item_id") << 279 << QByteArray("list_item_id") << none << int(ComicModel::ListItemIdRole);
    QTest::newRow("list_id") << 280 << QByteArray("list_id") << none << int(ComicModel::ListIdRole);
    // card_kind and icon_path belong to list cards, so neither a folder row nor a comic row may
    // give a value.
    QTest::newRow("card_kind") << 281 << QByteArray("card_kind") << none << none;
    QTest::newRow("icon_path") << 282 << QByteArray("icon_path") << none << none;
}

void TestGridContentModel::rowsReadTheirSources()
{
    QFETCH(int, role);
    QFETCH(QByteArray, name);
    QFETCH(int, folderRole);
    QFETCH(int, comicRole);
    GridFixture fixture(2, 2);
    fixture.folderModel.setShowRecent(true);
    GridContentModel grid;
    fixture.show(grid);
    QCOMPARE(grid.roleNames().size(), 26);
    QCOMPARE(grid.roleNames().value(role), name);
    QCOMPARE(grid.roleNames().value(GridContentModel::ItemKindRole), QByteArray("item_kind"));
    QCOMPARE(grid.roleNames().value(GridContentModel::SourceIndexRole), QByteArray("source_index"));

    // The expected value is asked from the source index itself, so the grid has to pass on an
    // equal QVariant whatever the source holds.
    for (int folderRow = 0; folderRow < 2; ++folderRow) {
        const QVariant value = grid.index(folderRow).data(role);
        const QModelIndex source = fixture.folderModel.index(folderRow, 0, fixture.parentIndex());
        if (folderRole < 0)
            QVERIFY(!value.isValid());
        else
            QCOMPARE(value, source.data(folderRole));
    }
    // Comics start at view row 2, behind the two folders. This relies on a new grid mixing both
    // kinds and adding no spacers by itself.
    for (int comicRow = 0; comicRow < 2; ++comicRow) {
        const QVariant value = grid.index(2 + comicRow).data(role);
        const QModelIndex source = fixture.comicModel.index(comicRow, 0);
        if (comicRole < 0)
            QVERIFY(!value.isValid());
        else
            QCOMPARE(value, source.data(comicRole));
    }
    QVERIFY(!grid.index(0).data(Qt::DisplayRole).isValid());
    // 283 is one past the last role. Qt::DisplayRole gives nothing either, so a view has to ask
    // for the named roles.
    QVERIFY(!grid.index(0).data(283).isValid());
}

// Cards replace the other rows altogether: four cards give "LLLL" although two folders and two
// comics are loaded, and the folder calls answer as if there were no folders.
void TestGridContentModel::listCards()
{
    GridFixture fixture(2, 2);
    GridContentModel grid;
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture.show(grid);
    // The last card has kind 7, which matches none of the named kinds: it still gets a row, but no
    // card_kind. The ids run from 7 to 10, so row 2 must give 7 + 2 = 9.
    grid.setListCards({ card(ListCard::Folder, 7, QStringLiteral("Old")), card(ListCard::ReadingList, 8, "Saga"),
                        card(ListCard::SmartList, 9, QStringLiteral("Unread")), card(7, 10, QStringLiteral("Odd")) });
    QVERIFY(grid.isListCardMode());
    QCOMPARE(GridFixture::layout(grid), QStringLiteral("LLLL"));
    QCOMPARE(grid.folderRowCount(), 0);
    QVERIFY(!grid.isSpacerRow(0));
    QVERIFY(!grid.folderSourceIndex(0).isValid());

    const QStringList kinds { "folder", "readingList", "smartList" };
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = grid.index(row);
        QCOMPARE(index.data(GridContentModel::SourceIndexRole).toInt(), row);
        QCOMPARE(index.data(GridContentModel::IdRole).toULongLong(), qulonglong(7 + row));
        // The id has to be stored as an unsigned 64-bit value, not merely be convertible to one.
        QCOMPARE(index.data(GridContentModel::IdRole).typeId(), QMetaType::ULongLong);
        for (int role : { GridContentModel::TitleRole, GridContentModel::FileNameRole,
                          GridContentModel::ReadableTitleRole })
            QCOMPARE(index.data(role).toString(), grid.listCardAt(row).name);
        QCOMPARE(index.data(GridContentModel::CoverPathRole).toUrl(), grid.listCardAt(row).coverUrl);
        QCOMPARE(index.data(GridContentModel::IconPathRole).toUrl(), grid.listCardAt(row).iconUrl);
        QVERIFY(!index.data(GridContentModel::ReadColumnRole).isValid());
        if (row < 3)
            QCOMPARE(index.data(GridContentModel::CardKindRole).toString(), kinds.at(row));
        else
            QVERIFY(!index.data(GridContentModel::CardKindRole).isValid());
    }
    // A row on either side of the range gives a default card, with id 0 and no name.
    QCOMPARE(grid.listCardAt(4).id, 0u);
    QCOMPARE(grid.listCardAt(-1).name, QString());

    // The same comic model leaves the cards as well.
    grid.setComicModel(&fixture.comicModel);
    QVERIFY(!grid.isListCardMode());
    // Only the comics come back. The folder source did not outlast the cards, so a caller who
    // wants the folders has to set it again.
    QCOMPARE(GridFixture::layout(grid), QStringLiteral("CC"));
    QCOMPARE(grid.listCardAt(0).id, 0u);
}

namespace {

// The one change a table row makes to the sources, applied to a folder P that holds A to E and
// c1.cbz to c3.cbz.
enum class Change {
    ComicAdded, // "c0.cbz", the first row of the comics
    ComicRemoved, // the second comic
    SubFolderAdded, // "AA", the second folder row
    FolderRenamed, // "A" to "Z": to the end of the folders
    FolderDataChanged, // the first folder marked finished
    ComicDataChanged, // the second comic marked read
};

} // namespace

// The macro has to stand outside any namespace, which is why the unnamed one is closed above it.
Q_DECLARE_METATYPE(Change)

void TestGridContentModel::forwardedSignals_data()
{
    // The expected strings give the first and last row for an insert or a removal. For a data
    // change they give the two corner cells and the roles in brackets, where [] names no role,
    // which in Qt means that any of them may have changed.
    QTest::addColumn<bool>("mix");
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<bool>("cards");
    QTest::addColumn<Change>("change");
    // For a comic added while mixed, c0.cbz becomes comic row 0 and so view row 5 + 0. The comics
    // then take up rows 5 to 8, and that whole range reports a new source index.
    QTest::addColumn<QStringList>("expected");

    // Five folders and three comics, 4 columns.
    QTest::newRow("comic inserted while mixed")
            << true << false << false << Change::ComicAdded
            << QStringList { "insert top 5-5", "changed top 5,0-8,0 [258]" };
    // A reset is expected although 5 folders in 4 columns need 3 spacers both before and after:
    // with comics on a new row the grid does not pass on a single inserted comic row.
    QTest::newRow("comic inserted, comics on a new row") << true << true << false << Change::ComicAdded
                                                         << QStringList { "reset" };
    QTest::newRow("comic inserted, mixing off") << false << false << false << Change::ComicAdded
                                                << QStringList { "reset" };
    // c2.cbz is comic row 1, so view row 5 + 1 = 6 goes. c3.cbz takes its place with source index
    // 1 instead of 2, hence the change for row 6.
    QTest::newRow("comic removed while mixed")
            << true << false << false << Change::ComicRemoved
            << QStringList { "remove top 6-6", "changed top 6,0-6,0 [258]" };
    // AA sorts between A and B, hence row 1. The comics move down one view row but keep their
    // comic rows, so no change is reported for them.
    QTest::newRow("sub-folder inserted while mixed")
            << true << false << false << Change::SubFolderAdded << QStringList { "insert top 1-1" };
    QTest::newRow("sub-folder inserted, comics on a new row")
            << true << true << false << Change::SubFolderAdded << QStringList { "reset" };
    QTest::newRow("sub-folder inserted, mixing off, comics shown")
            << false << false << false << Change::SubFolderAdded << QStringList {};
    // The target 5 is counted before the row leaves its old place, as in
    // QAbstractItemModel::beginMoveRows(). The folder therefore lands on row 4, behind E, and its
    // data change is reported there.
    QTest::newRow("folder renamed while mixed")
            << true << false << false << Change::FolderRenamed
            << QStringList { "move top 0-0 to top 5", "changed top 4,0-4,0 []" };
    QTest::newRow("folder renamed, comics on a new row")
            << true << true << false << Change::FolderRenamed << QStringList { "reset", "changed top 4,0-4,0 []" };
    QTest::newRow("folder data") << true << true << false << Change::FolderDataChanged
                                 << QStringList { "changed top 0,0-0,0 []" };
    // Five folders and three spacers come first, so comic row 1 is view row 5 + 3 + 1 = 9.
    QTest::newRow("comic data after spacers") << true << true << false << Change::ComicDataChanged
                                              << QStringList { "changed top 9,0-9,0 []" };
    QTest::newRow("list cards: comic inserted") << true << false << true << Change::ComicAdded << QStringList {};
    QTest::newRow("list cards: sub-folder inserted")
            << true << false << true << Change::SubFolderAdded << QStringList {};
    QTest::newRow("list cards: comic data") << true << false << true << Change::ComicDataChanged << QStringList {};
}

// Checks a change twice: by the signals sent, and by comparing the rows with those of a second
// grid built from the same sources. Correct signals over stale rows would still fail.
void TestGridContentModel::forwardedSignals()
{
    QFETCH(bool, mix);
    QFETCH(bool, newRow);
    QFETCH(bool, cards);
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    GridFixture fixture(5, 3);
    GridContentModel grid;
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture.show(grid);
    grid.setMixFoldersAndComics(mix);
    grid.setStartComicsOnNewRow(newRow);
    grid.setColumnCount(4);
    // The card has to come after show(), because setting a comic model ends the card mode.
    if (cards)
        grid.setListCards({ card(ListCard::ReadingList, 3, QStringLiteral("L")) });
    const int rowsBefore = grid.rowCount();
    // The scene has read the cards before the change.
    QVERIFY(!GridFixture::layout(grid).isEmpty());
    ModelSignalLog log(&grid);

    switch (change) {
    case Change::ComicAdded:
        // The new database row reaches the grid only through reload(). The 99 differs from the 1
        // to 3 of the fixture's comics and does not put the comic last: the table expects it in
        // front.
        fixture.library.addComic(fixture.parentId, QStringLiteral("c0.cbz"), 99);
        fixture.comicModel.reload();
        break;
    case Change::ComicRemoved:
        QVERIFY(fixture.library.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(fixture.comicIds.at(1))));
        fixture.comicModel.reload();
        break;
    case Change::SubFolderAdded:
        QVERIFY(fixture.folderModel.addFolder(QStringLiteral("AA"), fixture.parentIndex()).isValid());
        break;
    case Change::FolderRenamed: {
        const QModelIndex a = fixture.folderModel.getIndexFromFolderId(fixture.subFolderIds.at(0));
        QVERIFY(fixture.folderModel.renameFolder(a, QStringLiteral("Z"), nullptr));
        break;
    }
    case Change::FolderDataChanged:
        fixture.folderModel.updateFolderFinishedStatus(
                { fixture.folderModel.getIndexFromFolderId(fixture.subFolderIds.at(0)) }, true);
        break;
    case Change::ComicDataChanged:
        fixture.comicModel.setComicsRead({ fixture.comicModel.index(1, 0) }, Tessary::Read);
        break;
    }

    QCOMPARE(log.take(), expected);
    // The sources did change, but the card must remain the only row. A fresh grid would show
    // folders and comics, so the comparison below does not apply.
    if (cards) {
        QCOMPARE(grid.rowCount(), rowsBefore);
        return;
    }
    // Whatever was sent, the rows are those of the sources now.
    GridContentModel fresh;
    fixture.show(fresh);
    fresh.setMixFoldersAndComics(mix);
    fresh.setStartComicsOnNewRow(newRow);
    fresh.setColumnCount(4);
    QCOMPARE(grid.rowCount(), fresh.rowCount());
    for (int row = 0; row < grid.rowCount(); ++row) {
        // The read column is there to catch a stale comic after ComicDataChanged; folder rows give
        // no value for it in either grid.
        for (int role : { GridContentModel::ItemKindRole, GridContentModel::SourceIndexRole, GridContentModel::TitleRole,
                          GridContentModel::ReadColumnRole })
            QCOMPARE(grid.index(row).data(role), fresh.index(row).data(role));
    }
}

// What matters is the number of spacers, not of columns. With 5 folders, 5 columns need none, 4
// need three, 8 need three and 6 need one, so only the steps to 4 and to 6 may reset the grid.
void TestGridContentModel::columnCountResetsOnlyWhenSpacersChange()
{
    GridFixture fixture(5, 3);
    GridContentModel grid;
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture.show(grid);
    grid.setStartComicsOnNewRow(true);
    ModelSignalLog log(&grid);
    grid.setColumnCount(5); // 5 folders fill the row: still no spacer
    QCOMPARE(log.take(), QStringList {});
    grid.setColumnCount(4);
    QCOMPARE(log.take(), QStringList { "reset" });
    QCOMPARE(grid.spacerRowCount(), 3);
    grid.setColumnCount(8); // 3 spacers again
    QCOMPARE(log.take(), QStringList {});
    // The new column count has to be kept even though no signal was sent for it.
    QCOMPARE(grid.columnCount(), 8);
    grid.setColumnCount(6);
    QCOMPARE(log.take(), QStringList { "reset" });
    QCOMPARE(grid.spacerRowCount(), 1);
    // Both settings already have these values, and setting them again must send nothing.
    grid.setStartComicsOnNewRow(true);
    grid.setMixFoldersAndComics(true);
    QCOMPARE(log.take(), QStringList {});
}

// Without a comic model the answer is an empty QUrl. With one, the hash "abc" becomes the file
// covers/abc.jpg below the data folder the comic model was loaded from, given as a local file URL.
void TestGridContentModel::comicCoverUrlForHash()
{
    GridContentModel grid;
    QCOMPARE(grid.comicCoverUrlForHash(QStringLiteral("abc")), QUrl());
    GridFixture fixture(0, 1);
    grid.setComicModel(&fixture.comicModel);
    QCOMPARE(grid.comicCoverUrlForHash(QStringLiteral("abc")),
             QUrl::fromLocalFile(fixture.library.dataFolder() + QStringLiteral("/covers/abc.jpg")));
}

// The test class with its Q_OBJECT macro is defined in a .cpp file, so the generated .moc file has
// to be included below it.
QTEST_MAIN(TestGridContentModel)
#include "tst_gridcontentmodel.moc"
