// The comic model's drags and in-list drops: the payloads it writes, the rows,
// permutation, selection and stored order after a reorder, and the drops it
// refuses, hostile payloads included.

#include "comicchangesfixture.h"
#include "comicmodeltestsupport.h"
#include "modelsignallog.h"

#include "gui/widgets/comicmimedata.h"
#include "models/comicitemaccessors.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace ComicChangesTest;

namespace {

// The kinds of list a ComicModel can show, used as a test data column. Queue, Favorites and Label
// must accept a reorder; the other five must refuse one.
enum class Source { Queue, Favorites, Label, Folder, Reading, ReadingListWithChild, SmartList, SearchResult };

// The ids that setUp() needs to load any Source. init() fills them again for every test run, so
// they belong only to the library of that run.
struct Sources
{
    Fixture f;
    quint64 queue = 0; // reading list "Q": c1, c3, one, "Five", c1 again
    quint64 smartList = 0;
};

// Loads the model from the chosen source. Each case returns the call's void result, which ends the
// case without a break, and there is no default, so a compiler can warn when a new Source has no
// case.
void setUp(ComicModel &model, Source source, const Sources &s, const QString &path)
{
    switch (source) {
    case Source::Queue:
        return model.setupReadingListModelData(s.queue, path);
    case Source::Favorites:
        return model.setupFavoritesModelData(path);
    case Source::Label:
        return model.setupLabelModelData(s.f.label, path);
    case Source::Folder:
        return model.setupFolderModelData(s.f.folder, path);
    case Source::Reading:
        return model.setupReadingModelData(path);
    case Source::ReadingListWithChild:
        return model.setupReadingListModelData(s.f.readingList, path);
    case Source::SmartList:
        return model.setupSmartListModelData(s.smartList, path);
    // No set-up call takes a search here, so a second model loads the folder and its items are
    // shown as the result. The braces give that local model its own scope inside the switch.
    case Source::SearchResult: {
        ComicModel loaded;
        loaded.setupFolderModelData(s.f.folder, path);
        return ComicModelTest::showItems(model, loaded.items(), path);
    }
    }
}

// The drag of the rows in the order given, each row once per column as a
// table view drags it.
QMimeData *dragOf(const ComicModel &model, const QList<int> &rows)
{
    QModelIndexList indexes;
    for (int row : rows) {
        // Three indexes per row mean that mimeData() must reduce the columns to one payload entry
        // per row; payloads() would see repeated ids otherwise.
        for (int column = 0; column < 3; ++column)
            indexes.append(model.index(row, column));
    }
    // The caller takes ownership of the returned data; the tests put it in a QScopedPointer.
    return model.mimeData(indexes);
}

// A payload with hand-made row bytes. The ids format is set as well because it is the only type
// the model advertises, so the payload gets past canDropMimeData() and the row bytes themselves
// are put to the test. The caller owns the result.
QMimeData *payload(const QByteArray &rowBytes)
{
    auto *data = new QMimeData;
    data->setData(comicIdsMimeType, QByteArray::fromHex("00000000"));
    data->setData(comicRowsMimeType, rowBytes);
    return data;
}

// The entry ids or, in Favorites, the comic ids of the rows, in row order.
QList<quint64> rowIdsOf(const ComicModel &model)
{
    QList<quint64> ids;
    for (const ComicItem &item : model.items()) {
        // The entry id comes first because a reading list may hold a comic twice: in "Q" rows 0
        // and 4 are both c1, and comic ids alone could not show that they had changed places. A
        // row without an entry must have a comic record, as in Favorites.
        if (const ListEntry *entry = listEntryOf(item))
            ids.append(entry->id.id);
        else
            ids.append(item.comicRecord()->id);
    }
    return ids;
}

} // namespace

// QTest::addColumn and QFETCH carry the value through Qt's meta-type system, which needs this
// declaration, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Source)

class TestComicModelDrops : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and around each row of its _data
    // table, so a reorder stored by one row is not seen by the next.
    void init();
    void cleanup();
    void payloads();
    void reorders_data();
    void reorders();
    void everyDragAgreesWithItsPermutation();
    void refusedSources_data();
    void refusedSources();
    void refusedDrops_data();
    void refusedDrops();
    void hostileIdPayloads_data();
    void hostileIdPayloads();
    void failedWriteReloads();

private:
    // The stored order of the shown list, read with SQL.
    QList<quint64> storedOrder(const ComicModel &model);

    // Replaced by init() and destroyed by cleanup(). Its database is open only between reopen()
    // and release(), so code that wants SQL outside init() goes through storedOrder().
    std::unique_ptr<Library> m_library;
    Sources m_sources;
};

void TestComicModelDrops::init()
{
    m_library = std::make_unique<Library>();
    m_sources.f = buildFixture(*m_library);
    QSqlDatabase &db = m_library->db();
    m_sources.queue = m_library->addReadingList(QStringLiteral("Q"));
    // The list mixes comics, a placeholder and a repeated comic, so the reorder tests cover all
    // three. The order given here is the row order 0 to 4 that the tables in reorders_data() count
    // on.
    DBHelper::addEntries(readingListEntryTable, m_sources.queue,
                         {ComicId(m_sources.f.c1), ComicId(m_sources.f.c3), ComicId(m_sources.f.one),
                          PlaceholderId(m_sources.f.five), ComicId(m_sources.f.c1)},
                         db);
    bool found = false;
    // Counts towards the three favourites that the "favourites" row of reorders_data() needs,
    // since it drags row 2 to the top.
    DBHelper::insertComicsInFavorites({DBHelper::loadComic(m_sources.f.one, db, found)}, db);
    m_sources.smartList = DBHelper::insertSmartList(QStringLiteral("Saga"), QStringLiteral("series:saga"), db).value_or(0);
    // The models are given the data folder's path and not this connection, so the set-up
    // connection is let go before a test begins.
    m_library->release();
}

void TestComicModelDrops::cleanup()
{
    m_library.reset();
}

QList<quint64> TestComicModelDrops::storedOrder(const ComicModel &model)
{
    // Reads the database afresh and not through the model, so the result shows what was really
    // written. Favorites yields comic ids and the other lists entry ids, the same choice as in
    // rowIdsOf(), which makes the two lists comparable.
    m_library->reopen();
    QList<quint64> ids;
    if (model.mode() == ComicModel::Favorites) {
        // The query is local to this branch so that it is gone before release() below.
        QSqlQuery query(m_library->db());
        query.exec(QStringLiteral("SELECT comic_id FROM comic_default_reading_list WHERE default_reading_list_id = 1 "
                                  "ORDER BY ordering"));
        while (query.next())
            ids.append(query.value(0).toULongLong());
    } else {
        const EntryTable &table = model.mode() == ComicModel::Label ? labelEntryTable : readingListEntryTable;
        for (const ListItemId &entry : m_library->entriesOf(table, model.sourceId()))
            ids.append(entry.id);
    }
    m_library->release();
    return ids;
}

void TestComicModelDrops::payloads()
{
    ComicModel model;
    model.setupReadingListModelData(m_sources.f.readingList, m_library->dataFolder());
    QCOMPARE(model.mimeTypes(), QStringList{comicIdsMimeType});

    // A placeholder and a comic out of a reading list.
    QScopedPointer<QMimeData> drag(dragOf(model, {2, 0}));
    // Row 2 is a placeholder and has no comic id, so the ids format carries c1 alone, while the
    // rows format names both rows in the order they were dragged.
    QCOMPARE(mimeDataToComicIds(drag.get()), QList<quint64>{m_sources.f.c1});
    QCOMPARE(mimeDataToComicRows(drag.get()),
             (QList<ComicRowId>{comicRowIdOf(model.items().at(2)), comicRowIdOf(model.items().at(0))}));
    // The ids as the readers expect them: a 32-bit count, then each id.
    QCOMPARE(drag->data(comicIdsMimeType), QByteArray::fromHex("00000001") + QByteArray::fromHex(
                     QByteArray::number(m_sources.f.c1, 16).rightJustified(16, '0')));

    // In a folder: the comic by its id, the placeholder by its own.
    model.setupFolderModelData(m_sources.f.folder, m_library->dataFolder());
    // Row 3 is the placeholder "Five". It drops out of the ids but keeps its place between c1 and
    // c3 in the rows. The reset also deletes the previous payload.
    drag.reset(dragOf(model, {0, 3, 1}));
    QCOMPARE(mimeDataToComicIds(drag.get()), (QList<quint64>{m_sources.f.c1, m_sources.f.c3}));
    QCOMPARE(mimeDataToComicRows(drag.get()),
             (QList<ComicRowId>{ComicId(m_sources.f.c1), PlaceholderId(m_sources.f.five), ComicId(m_sources.f.c3)}));
}

void TestComicModelDrops::reorders_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QList<int>>("dragged");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("permutation");
    QTest::addColumn<int>("selected");

    // The permutation lists, for each new row, the old row now there. Dragging 1 and 3 onto 2 puts
    // them before old row 2, giving 0, 1, 3, 2, 4; the first dragged row lands at 1, which is the
    // row to select.
    QTest::newRow("1 and 3 onto 2") << Source::Queue << QList<int>{1, 3} << 2 << QList<int>{0, 1, 3, 2, 4} << 1;
    QTest::newRow("4 onto 0") << Source::Queue << QList<int>{4} << 0 << QList<int>{4, 0, 1, 2, 3} << 0;
    // Row -1 is what Qt passes for a drop on no particular row, and it means the end of the list.
    // A row beyond the last one, such as 99 below, must act the same way.
    QTest::newRow("0 to the end") << Source::Queue << QList<int>{0} << -1 << QList<int>{1, 2, 3, 4, 0} << 4;
    QTest::newRow("past the end") << Source::Queue << QList<int>{1} << 99 << QList<int>{0, 2, 3, 4, 1} << 4;
    // Grid and table drags list the rows in selection order.
    QTest::newRow("3 and 1 onto 2") << Source::Queue << QList<int>{3, 1} << 2 << QList<int>{0, 1, 3, 2, 4} << 1;
    // The payload names 4 before 0, yet the rows keep their list order when they land: 1, 0, 4, 2,
    // 3. Old row 1 stays ahead of the target, so the selection is 1.
    QTest::newRow("4 and 0 onto 2") << Source::Queue << QList<int>{4, 0} << 2 << QList<int>{1, 0, 4, 2, 3} << 1;
    QTest::newRow("3, 0 and 4 onto 1") << Source::Queue << QList<int>{3, 0, 4} << 1 << QList<int>{0, 3, 4, 1, 2} << 0;
    QTest::newRow("favourites") << Source::Favorites << QList<int>{2} << 0 << QList<int>{2, 0, 1} << 0;
    QTest::newRow("label") << Source::Label << QList<int>{0} << -1 << QList<int>{1, 0} << 1;
}

void TestComicModelDrops::reorders()
{
    QFETCH(Source, source);
    QFETCH(QList<int>, dragged);
    QFETCH(int, row);
    QFETCH(QList<int>, permutation);
    QFETCH(int, selected);

    ComicModel model;
    setUp(model, source, m_sources, m_library->dataFolder());
    QVERIFY(model.isReorderable());
    const QList<ComicItem> before = model.items();
    // Checks the model's signals and indexes during the drop and the later reload, and fails the
    // test on a breach. The tester and the spies are made after loading, so the spies count only
    // what the drop emits.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resorted(&model, &ComicModel::resortedIndexes);
    QSignalSpy selection(&model, &ComicModel::newSelectedIndex);
    QScopedPointer<QMimeData> drag(dragOf(model, dragged));

    QVERIFY(model.canDropMimeData(drag.get(), Qt::MoveAction, row, 0, QModelIndex()));
    QVERIFY(model.dropMimeData(drag.get(), Qt::MoveAction, row, 0, QModelIndex()));

    QList<ComicItem> expected;
    // Builds the expected rows from the list as it was before the drop, so the shown items and the
    // emitted permutation are each held against the table.
    for (int old : permutation)
        expected.append(before.at(old));
    QVERIFY(model.items() == expected);
    QCOMPARE(resorted.size(), 1);
    QCOMPARE(resorted.at(0).at(0).value<QList<int>>(), permutation);
    QCOMPARE(selection.size(), 1);
    QCOMPARE(selection.at(0).at(0).value<QModelIndex>(), model.index(selected, 0));
    QCOMPARE(storedOrder(model), rowIdsOf(model));
    // What a reload reads is what is shown.
    const QList<quint64> shownOrder = rowIdsOf(model);
    model.reload();
    QCOMPARE(rowIdsOf(model), shownOrder);
}

// Tries each non-empty set of dragged rows on each target. It checks that signal, shown rows and
// stored order agree with one another, not that the permutation is the right one; the fixed cases
// in reorders_data() do that.
void TestComicModelDrops::everyDragAgreesWithItsPermutation()
{
    ComicModel model;
    model.setupReadingListModelData(m_sources.queue, m_library->dataFolder());
    const int count = model.rowCount();
    QCOMPARE(count, 5);
    int drops = 0;
    // Each bit of set stands for a row: set 6 is rows 1 and 2, dragged as 2, 1. Target 5 is the
    // end of the list.
    for (int set = 1; set < (1 << count); ++set) {
        for (int target = 0; target <= count; ++target) {
            // A drop onto one of the dragged rows is refused, which refusedDrops() covers.
            if (target < count && (set & (1 << target)))
                continue;
            // init() ran only once for all these drops, so every round starts from the order the
            // last one stored. The list is loaded again and before is taken anew each time.
            model.setupReadingListModelData(m_sources.queue, m_library->dataFolder());
            const QList<ComicItem> before = model.items();
            QList<int> dragged;
            for (int row = count - 1; row >= 0; --row) {
                if (set & (1 << row))
                    dragged.append(row); // descending: the worst payload order
            }
            QSignalSpy resorted(&model, &ComicModel::resortedIndexes);
            QScopedPointer<QMimeData> drag(dragOf(model, dragged));
            const QString what = QStringLiteral("set %1 onto %2").arg(set).arg(target);
            QVERIFY2(model.dropMimeData(drag.get(), Qt::MoveAction, target, 0, QModelIndex()), qPrintable(what));
            // Relies on the signal coming for every accepted drop, even one that changes nothing,
            // such as row 0 onto row 1.
            const QList<int> permutation = resorted.at(0).at(0).value<QList<int>>();
            QList<ComicItem> expected;
            for (int old : permutation)
                expected.append(before.at(old));
            QVERIFY2(model.items() == expected, qPrintable(what));
            QVERIFY2(storedOrder(model) == rowIdsOf(model), qPrintable(what));
            ++drops;
        }
    }
    // Guards against loops that skip too much. The end takes 31 sets and each of the five rows
    // takes the 15 sets without it, so 31 + 75 = 106 drops are made.
    QVERIFY(drops > 100);
}

void TestComicModelDrops::refusedSources_data()
{
    QTest::addColumn<Source>("source");
    QTest::newRow("folder") << Source::Folder;
    QTest::newRow("Reading") << Source::Reading;
    QTest::newRow("reading list with a child list") << Source::ReadingListWithChild;
    QTest::newRow("smart list") << Source::SmartList;
    QTest::newRow("search result") << Source::SearchResult;
}

void TestComicModelDrops::refusedSources()
{
    QFETCH(Source, source);
    ComicModel model;
    setUp(model, source, m_sources, m_library->dataFolder());
    // With at least two rows, moving the last one to the top would be a real change, so the
    // refusal cannot pass for a move without effect.
    QVERIFY(model.rowCount() > 1);
    const QList<ComicItem> before = model.items();
    ModelSignalLog log(&model);
    QSignalSpy resorted(&model, &ComicModel::resortedIndexes);
    QScopedPointer<QMimeData> drag(dragOf(model, {model.rowCount() - 1}));
    QVERIFY(!model.canDropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    // dropMimeData() is called although canDropMimeData() has said no, because it must refuse by
    // itself and leave signals and rows untouched.
    QVERIFY(!model.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    QCOMPARE(log.take(), QStringList{});
    QCOMPARE(resorted.size(), 0);
    QVERIFY(model.items() == before);
}

void TestComicModelDrops::refusedDrops_data()
{
    QTest::addColumn<QByteArray>("rowBytes"); // empty: the model's own drag of rows 1 and 2
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("withRows");

    // Rows 1 and 2 are dragged and row 2 is the target, so there is no row outside the drag to
    // insert before.
    QTest::newRow("onto a dragged row") << QByteArray() << 2 << true;
    QTest::newRow("no rows format") << QByteArray() << 0 << false;
    // fromHex() skips the spaces, which only set the fields apart for the reader.
    QTest::newRow("stale entry") << QByteArray::fromHex("00000001 00000001 000000000000270f") << 0 << true;
    QTest::newRow("count 0") << QByteArray::fromHex("00000000") << 0 << true;
    QTest::newRow("one too many") << QByteArray::fromHex("00000002 00000001 0000000000000001") << 0 << true;
    QTest::newRow("count 0xFFFFFFF0") << QByteArray::fromHex("fffffff0 00000001 0000000000000001") << 0 << true;
    QTest::newRow("truncated") << QByteArray::fromHex("00000001 00000001 000000") << 0 << true;
    QTest::newRow("count cut") << QByteArray::fromHex("00") << 0 << true;
}

void TestComicModelDrops::refusedDrops()
{
    QFETCH(QByteArray, rowBytes);
    QFETCH(int, row);
    QFETCH(bool, withRows);

    ComicModel model;
    model.setupReadingListModelData(m_sources.queue, m_library->dataFolder());
    const QList<ComicItem> before = model.items();
    const QList<quint64> storedBefore = storedOrder(model);
    ModelSignalLog log(&model);
    QSignalSpy resorted(&model, &ComicModel::resortedIndexes);
    QSignalSpy selection(&model, &ComicModel::newSelectedIndex);

    // A null array selects the model's own drag; the tables give null only where a genuine payload
    // is wanted.
    QScopedPointer<QMimeData> drag(rowBytes.isNull() ? dragOf(model, {1, 2}) : payload(rowBytes));
    // Copies only the ids format into new data, leaving a drag that names comics but no rows. The
    // reset comes last because the ids are read from the old drag.
    if (!withRows) {
        auto *idsOnly = new QMimeData;
        idsOnly->setData(comicIdsMimeType, drag->data(comicIdsMimeType));
        drag.reset(idsOnly);
    }
    // canDropMimeData() accepts all of these, since the list is reorderable and the ids format is
    // present. The refusal has to come from dropMimeData(), which reads the rows.
    QVERIFY(model.canDropMimeData(drag.get(), Qt::MoveAction, row, 0, QModelIndex()));
    QVERIFY(!model.dropMimeData(drag.get(), Qt::MoveAction, row, 0, QModelIndex()));
    QCOMPARE(log.take(), QStringList{});
    QCOMPARE(resorted.size(), 0);
    QCOMPARE(selection.size(), 0);
    QVERIFY(model.items() == before);
    QCOMPARE(storedOrder(model), storedBefore);
}

void TestComicModelDrops::hostileIdPayloads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("count 0") << QByteArray::fromHex("00000000");
    // A count larger than the ids that follow must void the whole payload; the ids that are
    // complete are not kept.
    QTest::newRow("one too many") << QByteArray::fromHex("00000002 0000000000000007");
    QTest::newRow("count 0xFFFFFFF0") << QByteArray::fromHex("fffffff0 0000000000000007");
    QTest::newRow("truncated") << QByteArray::fromHex("00000001 00000000");
}

// What a side-bar drop of comics from another program decodes.
void TestComicModelDrops::hostileIdPayloads()
{
    QFETCH(QByteArray, bytes);
    QMimeData data;
    data.setData(comicIdsMimeType, bytes);
    QVERIFY(mimeDataToComicIds(&data).isEmpty());
}

void TestComicModelDrops::failedWriteReloads()
{
    ComicModel model;
    model.setupReadingListModelData(m_sources.queue, m_library->dataFolder());
    const QList<ComicItem> before = model.items();
    const QList<quint64> storedBefore = storedOrder(model);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resorted(&model, &ComicModel::resortedIndexes);
    // The same move as "4 onto 0" in reorders_data(), which succeeds there, so the blocked write
    // is what makes it fail here.
    QScopedPointer<QMimeData> drag(dragOf(model, {4}));
    {
        WriteBlocker blocker(m_library->dbFile());
        // Without the lock in place the drop would go through and the test would prove nothing.
        // The inner scope ends the block before storedOrder() opens the library again.
        QVERIFY(blocker.isHolding());
        QVERIFY(!model.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    }
    // No permutation may be announced for an order that was not stored, or a view would rearrange
    // itself against unchanged rows.
    QCOMPARE(resorted.size(), 0);
    QVERIFY(model.items() == before);
    QCOMPARE(storedOrder(model), storedBefore);
}

// The test class is defined in a .cpp file, so its generated meta-object code has to be included
// after it.
QTEST_MAIN(TestComicModelDrops)
#include "tst_comicmodeldrops.moc"
