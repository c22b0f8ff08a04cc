// Row identities of the comic lists and the equality a reload decides by.

#include "comicmodeltestsupport.h"
#include "models/comicitemaccessors.h"

#include <QSet>
#include <QTest>

using namespace ComicModelTest;

// Two questions are kept apart here: whether two items are the same row (comicRowIdsEqual) and
// whether they also hold the same content (comicItemsEqual). In the cases below equal content goes
// with an equal row id, while an equal row id leaves the content open.
class TestComicItemIdentity : public QObject
{
    Q_OBJECT

private slots:
    void rowIdsAndEquality_data();
    void rowIdsAndEquality();
    void rowIdOfEachCase();
    void accessorsOfEachCase();
    void recordOfEachCase();
    void rowIdsHashByTheirEquality();
};

namespace {

// The comic has id 7 and its info record id 21. The two differ so that a mix-up of both ids shows
// in the checks below.
ComicDB sampleComic()
{
    return comic(7, QStringLiteral("a.cbz"), info(21, QStringLiteral("A"), QStringLiteral("1")));
}

// The entry is taken by value, so the caller's entry stays without a last known file.
ListEntry withLastKnown(ListEntry entry, const QString &name, const QString &path)
{
    entry.lastKnown = ListEntry::LastKnownFile{name, path};
    return entry;
}

} // namespace

// A data row holds two items and the two expected answers. The copies made first differ from the
// sample comic in one field each, so a failing row points at the field that the comparison missed
// or should have ignored.
void TestComicItemIdentity::rowIdsAndEquality_data()
{
    QTest::addColumn<ComicItem>("a");
    QTest::addColumn<ComicItem>("b");
    QTest::addColumn<bool>("sameRow");
    QTest::addColumn<bool>("sameItem");

    const ComicDB c = sampleComic();
    const ComicInfo gone = info(22, QStringLiteral("Gone"));
    ComicDB moved = c;
    moved.path = QStringLiteral("/G/a.cbz");
    ComicDB opened = c;
    opened.info.currentPage = 5;
    ComicDB otherComicOfTheEntry = c;
    otherComicOfTheEntry.id = 8;
    ListEntry sourced = entry(31);
    sourced.source = ListEntry::Source{QStringLiteral("file.cbl"), QStringLiteral("cbl")};

    QTest::newRow("the same comic") << ComicItem(ComicItemCase::Comic{c}) << ComicItem(ComicItemCase::Comic{c}) << true
                                    << true;
    // A comic listed twice must give two rows: entries 31 and 32 tell them apart although the
    // comic is equal.
    QTest::newRow("two entries of one comic") << ComicItem(ComicItemCase::ComicInList{c, entry(31)})
                                              << ComicItem(ComicItemCase::ComicInList{c, entry(32)}) << false << false;
    // Both ids are 7, but one is a comic id and the other a placeholder id, so the kind has to
    // take part in the comparison.
    QTest::newRow("a comic and a placeholder with its id")
            << ComicItem(ComicItemCase::Comic{c})
            << ComicItem(ComicItemCase::PlaceholderInFolder{placeholder(7, QStringLiteral("A")), 3}) << false << false;
    // The list entry also has number 7, like the comic, so comparing bare numbers would wrongly
    // find one row.
    QTest::newRow("a comic in a folder and in a list")
            << ComicItem(ComicItemCase::Comic{c}) << ComicItem(ComicItemCase::ComicInList{c, entry(7)}) << false
            << false;
    // Reading-list entries and label entries are numbered separately, so entry 31 of one kind is
    // not entry 31 of the other.
    QTest::newRow("a reading-list entry and a label entry with one id")
            << ComicItem(ComicItemCase::ComicInList{c, entry(31)})
            << ComicItem(ComicItemCase::ComicInList{c, entry(31, 5, 0, ListItemId::labelEntry)}) << false << false;
    // Ordering belongs to the content and not to the identity: the row stays the same row while
    // its item counts as changed.
    QTest::newRow("entries differing only in ordering") << ComicItem(ComicItemCase::ComicInList{c, entry(31, 5, 0)})
                                                        << ComicItem(ComicItemCase::ComicInList{c, entry(31, 5, 1)})
                                                        << true << false;
    QTest::newRow("entries of different lists") << ComicItem(ComicItemCase::ComicInList{c, entry(31, 5)})
                                                << ComicItem(ComicItemCase::ComicInList{c, entry(31, 6)}) << true
                                                << false;
    QTest::newRow("entry source engaged or not") << ComicItem(ComicItemCase::ComicInList{c, entry(31)})
                                                 << ComicItem(ComicItemCase::ComicInList{c, sourced}) << true << false;
    QTest::newRow("last known file engaged or not")
            << ComicItem(ComicItemCase::DeletedComicInList{gone, entry(31)})
            << ComicItem(ComicItemCase::DeletedComicInList{gone, withLastKnown(entry(31), "g.cbz", "/g.cbz")}) << true
            << false;
    // The file name is g.cbz on both sides and the path alone differs, so a comparison by name
    // would miss this change.
    QTest::newRow("last known paths differ")
            << ComicItem(ComicItemCase::DeletedComicInList{gone, withLastKnown(entry(31), "g.cbz", "/g.cbz")})
            << ComicItem(ComicItemCase::DeletedComicInList{gone, withLastKnown(entry(31), "g.cbz", "/h/g.cbz")}) << true
            << false;
    QTest::newRow("the same deleted comic")
            << ComicItem(ComicItemCase::DeletedComicInList{gone, withLastKnown(entry(31), "g.cbz", "/g.cbz")})
            << ComicItem(ComicItemCase::DeletedComicInList{gone, withLastKnown(entry(31), "g.cbz", "/g.cbz")}) << true
            << true;
    QTest::newRow("the comic's file moved") << ComicItem(ComicItemCase::Comic{c}) << ComicItem(ComicItemCase::Comic{moved})
                                            << true << false;
    QTest::newRow("the comic's reading state changed") << ComicItem(ComicItemCase::Comic{c})
                                                       << ComicItem(ComicItemCase::Comic{opened}) << true << false;
    // In a list the entry makes the row. Entry 31 stays the same row when the comic behind it
    // changes from id 7 to id 8.
    QTest::newRow("an entry now naming another comic row")
            << ComicItem(ComicItemCase::ComicInList{c, entry(31)})
            << ComicItem(ComicItemCase::ComicInList{otherComicOfTheEntry, entry(31)}) << true << false;
    QTest::newRow("placeholder metadata differs")
            << ComicItem(ComicItemCase::PlaceholderInList{placeholder(41, QStringLiteral("P")), entry(31)})
            << ComicItem(ComicItemCase::PlaceholderInList{placeholder(41, QStringLiteral("Q")), entry(31)}) << true
            << false;
    QTest::newRow("placeholder cover key added")
            << ComicItem(ComicItemCase::PlaceholderInFolder{placeholder(41, QStringLiteral("P")), 3})
            << ComicItem(ComicItemCase::PlaceholderInFolder{placeholder(41, QStringLiteral("P"), QStringLiteral("k")), 3})
            << true << false;
    // A key that is set but empty and no key at all count as different content.
    QTest::newRow("placeholder cover key empty or none")
            << ComicItem(ComicItemCase::PlaceholderInFolder{placeholder(41, QStringLiteral("P")), 3})
            << ComicItem(ComicItemCase::PlaceholderInFolder{placeholder(41, QStringLiteral("P"), QString()), 3}) << true
            << false;
    QTest::newRow("the same placeholder")
            << ComicItem(ComicItemCase::PlaceholderInFolder{placeholder(41, QStringLiteral("P"), QStringLiteral("k")), 3})
            << ComicItem(ComicItemCase::PlaceholderInFolder{placeholder(41, QStringLiteral("P"), QStringLiteral("k")), 3})
            << true << true;
}

void TestComicItemIdentity::rowIdsAndEquality()
{
    QFETCH(ComicItem, a);
    QFETCH(ComicItem, b);
    QFETCH(bool, sameRow);
    QFETCH(bool, sameItem);
    // Each comparison runs in both directions, since an equality that depends on the order of its
    // arguments would pass one and fail the other.
    QCOMPARE(comicRowIdsEqual(a, b), sameRow);
    QCOMPARE(comicRowIdsEqual(b, a), sameRow);
    QCOMPARE(comicItemsEqual(a, b), sameItem);
    QCOMPARE(comicItemsEqual(b, a), sameItem);
}

// A comic in a folder is identified by its comic id, a placeholder in a folder by its placeholder
// id, and the three list cases by the kind and number of their entry.
void TestComicItemIdentity::rowIdOfEachCase()
{
    const ComicDB c = sampleComic();
    QCOMPARE(comicRowIdOf(ComicItemCase::Comic{c}), ComicRowId(ComicId(7)));
    QCOMPARE(comicRowIdOf(ComicItemCase::ComicInList{c, entry(31)}),
             ComicRowId(ListItemId{ListItemId::readingListEntry, 31}));
    QCOMPARE(comicRowIdOf(ComicItemCase::DeletedComicInList{c.info, entry(32, 5, 0, ListItemId::labelEntry)}),
             ComicRowId(ListItemId{ListItemId::labelEntry, 32}));
    // The id is that of entry 33, not of placeholder 41, so one placeholder may stand in several
    // rows.
    QCOMPARE(comicRowIdOf(ComicItemCase::PlaceholderInList{placeholder(41, "P"), entry(33)}),
             ComicRowId(ListItemId{ListItemId::readingListEntry, 33}));
    QCOMPARE(comicRowIdOf(ComicItemCase::PlaceholderInFolder{placeholder(41, "P"), 3}), ComicRowId(PlaceholderId(41)));
}

// Checks which cases have a list entry and which have an info record. The items are named locals,
// so a pointer into one of them stays valid until the end of the test.
void TestComicItemIdentity::accessorsOfEachCase()
{
    const ComicDB c = sampleComic();
    const ComicItem inFolder = ComicItemCase::Comic{c};
    const ComicItem inList = ComicItemCase::ComicInList{c, entry(31)};
    const ComicItem deleted = ComicItemCase::DeletedComicInList{info(22), entry(32)};
    const ComicItem placeholderInList = ComicItemCase::PlaceholderInList{placeholder(41, "P"), entry(33)};
    const ComicItem placeholderInFolder = ComicItemCase::PlaceholderInFolder{placeholder(41, "P"), 3};

    QVERIFY(!listEntryOf(inFolder));
    QCOMPARE(listEntryOf(inList)->id.id, 31u);
    QCOMPARE(listEntryOf(deleted)->id.id, 32u);
    QCOMPARE(listEntryOf(placeholderInList)->id.id, 33u);
    QVERIFY(!listEntryOf(placeholderInFolder));

    // The result is the info record's id 21, not the comic's id 7. Placeholders have no info
    // record and give null, so callers must test the result before using it.
    QCOMPARE(comicItemInfoOf(inFolder)->id, 21u);
    QCOMPARE(comicItemInfoOf(inList)->id, 21u);
    QCOMPARE(comicItemInfoOf(deleted)->id, 22u);
    QVERIFY(!comicItemInfoOf(placeholderInList));
    QVERIFY(!comicItemInfoOf(placeholderInFolder));
}

// A record is the item without its place in a folder or list. A deleted comic is the special case:
// its last known file is taken over from the list entry, as the info record alone cannot name it.
void TestComicItemIdentity::recordOfEachCase()
{
    const ComicDB c = sampleComic();
    const ComicRecord ofComic = comicRecordOf(ComicItemCase::ComicInList{c, entry(31)});
    QCOMPARE(std::get<ComicRecordCase::Comic>(ofComic).comic.path, c.path);

    const ComicRecord bare = comicRecordOf(ComicItemCase::DeletedComicInList{info(22), entry(32)});
    QCOMPARE(std::get<ComicRecordCase::DeletedComic>(bare).info.id, 22u);
    QVERIFY(!std::get<ComicRecordCase::DeletedComic>(bare).lastKnown);
    const ComicItem deleted =
            ComicItemCase::DeletedComicInList{info(22), withLastKnown(entry(32), QStringLiteral("g.cbz"), "/F/g.cbz")};
    const ComicRecord known = comicRecordOf(deleted);
    // Name and path arrive as a pair in this order, while an entry without a last known file
    // leaves the optional empty, as checked above.
    QCOMPARE(std::get<ComicRecordCase::DeletedComic>(known).lastKnown,
             std::make_optional(std::make_pair(QStringLiteral("g.cbz"), QStringLiteral("/F/g.cbz"))));
    QCOMPARE(deleted.fileName(), QStringLiteral("g.cbz"));
    QCOMPARE(ComicItem(ComicItemCase::DeletedComicInList{info(22), entry(32)}).fileName(), QString());

    const ComicRecord ofPlaceholder =
            comicRecordOf(ComicItemCase::PlaceholderInFolder{placeholder(41, "P", QStringLiteral("k")), 3});
    QCOMPARE(std::get<ComicRecordCase::Placeholder>(ofPlaceholder).placeholder.coverKey, std::optional<QString>("k"));
    QVERIFY(std::holds_alternative<ComicRecordCase::Placeholder>(
            comicRecordOf(ComicItemCase::PlaceholderInList{placeholder(42, "Q"), entry(33)})));
}

// A set relies on equal ids having equal hashes; ids that are merely alike must still be kept
// apart by the equality.
void TestComicItemIdentity::rowIdsHashByTheirEquality()
{
    // Six values share the number 7. The repeated comic id and the repeated label entry fall
    // together, which leaves four.
    const QSet<ComicRowId> ids{ComicId(7),
                               ComicId(7),
                               PlaceholderId(7),
                               ListItemId{ListItemId::readingListEntry, 7},
                               ListItemId{ListItemId::labelEntry, 7},
                               ListItemId{ListItemId::labelEntry, 7}};
    QCOMPARE(ids.size(), 4);
    QVERIFY(ids.contains(ComicRowId(PlaceholderId(7))));
    QVERIFY(!ids.contains(ComicRowId(ComicId(8))));
}

QTEST_GUILESS_MAIN(TestComicItemIdentity)
#include "tst_comicitemidentity.moc"
