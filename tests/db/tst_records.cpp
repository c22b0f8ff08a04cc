/*
 * Pins down the rules of the plain library records: defaults, equality, display texts, partial
 * updates, read status, ids and registered type names. The column table ties much of it together,
 * as the tests walk it to reach the descriptive fields through field(), then read members directly
 * to prove both ways lead to the same place. The display and status tests are data-driven, with a
 * function ending in _data supplying rows to the test of the same name. Each test builds its own
 * records, so they do not depend on the order they run in.
 */
#include "db/comicdb.h"
#include "db/comicinfo.h"
#include "db/comicreadstatus.h"
#include "db/descriptivecomicmetadata.h"
#include "db/entrytable.h"
#include "db/folder.h"
#include "db/listitemid.h"
#include "db/metadatacolumns.h"
#include "db/recordmetatypes.h"
#include "db/tableid.h"

#include <QHash>
#include <QSet>
#include <QTest>

namespace {

// Counts the null QVariant members, those reached through the column table plus the ones listed by
// hand below. A QVariant member added outside the table has to be added to that list too, or it
// goes uncounted.
int nullVariantCount(const ComicInfo &info)
{
    int count = 0;
    for (const MetadataColumn &row : metadataColumnTable())
        count += info.field(row.field).isNull() ? 1 : 0;
    // Pointers avoid copying the variants into the initializer list.
    for (const QVariant *member : { &info.coverPage, &info.numPages, &info.lastTimeOpened, &info.coverSizeRatio,
                                    &info.originalCoverSize, &info.added, &info.type, &info.imageFiltersJson,
                                    &info.lastTimeImageFiltersSet, &info.lastTimeCoverSet, &info.usesExternalCover,
                                    &info.lastTimeMetadataSet })
        count += member->isNull() ? 1 : 0;
    return count;
}

// Sets just the four fields the title texts are made from. A null QVariant leaves its field as
// missing.
ComicInfo infoWith(const QVariant &title, const QVariant &number, const QVariant &series, const QVariant &volume)
{
    ComicInfo info;
    info.title = title;
    info.number = number;
    info.series = series;
    info.volume = volume;
    return info;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void metadataTableNamesTheMembersInOrder();
    void defaults();
    void comicInfoEqualityCoversEveryMember();
    void comicDbEqualityGoesById();
    void clearMetadataKeepsTagsAndState();
    void titles_data();
    void titles();
    void sequenceStrings_data();
    void sequenceStrings();
    void typeString_data();
    void typeString();
    void fileSize_data();
    void fileSize();
    void partialUpdate();
    void registeredMetaTypes();
    void readStatus_data();
    void readStatus();
    void idsHashAndCompare();
};

void TestRecords::metadataTableNamesTheMembersInOrder()
{
    const auto &table = metadataColumnTable();
    QCOMPARE(table.size(), std::size_t(37));
    // Spot checks at fixed positions: a column inserted, removed or moved ahead of one of these
    // shifts it and fails here.
    QCOMPARE(table[0].column, QStringLiteral("title"));
    QCOMPARE(table[2].sqlType, QStringLiteral("BOOLEAN"));
    // The column and the member share this spelling, so changing it in one place alone breaks the
    // match.
    QCOMPARE(table[8].column, QStringLiteral("genere"));
    QCOMPARE(table[23].column, QStringLiteral("comicVineID"));
    QCOMPARE(table[31].sqlType, QStringLiteral("INTEGER"));
    QCOMPARE(table[36].column, QStringLiteral("tags"));

    // Each row must reach the member of the same name, or every binder,
    // reader and stream would shift fields.
    DescriptiveComicMetadata metadata;
    for (const MetadataColumn &row : table) {
        // A row's position must equal its enum value. The subtraction gives the position because
        // the loop variable is a reference into the table's contiguous storage; with a copy it
        // would be meaningless.
        QCOMPARE(static_cast<std::size_t>(row.field), static_cast<std::size_t>(&row - table.data()));
        // Each field receives its own column name, so a row wired to the wrong member shows up
        // below as a member holding another's name.
        metadata.field(row.field) = row.column;
    }
    QCOMPARE(metadata.title.toString(), QStringLiteral("title"));
    QCOMPARE(metadata.isBis.toString(), QStringLiteral("isBis"));
    QCOMPARE(metadata.genere.toString(), QStringLiteral("genere"));
    QCOMPARE(metadata.color.toString(), QStringLiteral("color"));
    QCOMPARE(metadata.comicVineID.toString(), QStringLiteral("comicVineID"));
    QCOMPARE(metadata.editor.toString(), QStringLiteral("editor"));
    QCOMPARE(metadata.alternateCount.toString(), QStringLiteral("alternateCount"));
    QCOMPARE(metadata.mainCharacterOrTeam.toString(), QStringLiteral("mainCharacterOrTeam"));
    QCOMPARE(metadata.tags.toString(), QStringLiteral("tags"));
}

void TestRecords::defaults()
{
    const ComicInfo info;
    QCOMPARE(info.id, quint64(0));
    // Pages count from 1 in a new record, while -1 in the bookmarks and image settings below marks
    // them as not set.
    QCOMPARE(info.currentPage, 1);
    QCOMPARE(info.bookmark1, -1);
    QCOMPARE(info.bookmark2, -1);
    QCOMPARE(info.bookmark3, -1);
    QCOMPARE(info.brightness, -1);
    QCOMPARE(info.contrast, -1);
    QCOMPARE(info.gamma, -1);
    QVERIFY(info.hash.isEmpty());
    QVERIFY(!info.read && !info.edited && !info.hasBeenOpened);
    // 37 fields from the column table plus the 12 listed in nullVariantCount() make 49, so no
    // variant starts with a value.
    QCOMPARE(nullVariantCount(info), 49);

    const Folder folder;
    QVERIFY(folder.completed);
    QVERIFY(!folder.finished);
    QCOMPARE(folder.type, Tessary::FileType::Comic);
}

void TestRecords::comicInfoEqualityCoversEveryMember()
{
    ComicInfo a;
    a.title = QStringLiteral("T");
    a.tags = QStringLiteral("x");
    ComicInfo b = a;
    QVERIFY(a == b);

    // b is reset to a before each change, so every inequality rests on a single member. The four
    // picked differ in kind: a variant outside the column table, one inside it, an int and a
    // string.
    b.lastTimeMetadataSet = 5;
    QVERIFY(a != b);
    b = a;
    b.tags = QStringLiteral("y");
    QVERIFY(a != b);
    b = a;
    b.gamma = 3;
    QVERIFY(a != b);
    b = a;
    b.hash = QStringLiteral("h");
    QVERIFY(a != b);

    // Copies are independent values.
    ComicInfo c = a;
    c.title = QStringLiteral("other");
    QCOMPARE(a.title.toString(), QStringLiteral("T"));
}

void TestRecords::comicDbEqualityGoesById()
{
    ComicDB a;
    a.id = 7;
    a.name = QStringLiteral("a.cbz");
    ComicDB b;
    b.id = 7;
    b.name = QStringLiteral("b.cbz");
    // Name and metadata differ on purpose: with equal ids, neither may affect the result.
    b.info.title = QStringLiteral("different");
    QVERIFY(a == b);
    // QVariant compares through the type's own operator==, so wrapped comics must follow the same
    // id rule.
    QVERIFY(QVariant::fromValue(a) == QVariant::fromValue(b));
    b.id = 8;
    QVERIFY(a != b);
    // indexOf() also uses operator==. It passes over b, whose id is now 8, and finds a at index 1.
    QCOMPARE(QList<ComicDB>({ b, a }).indexOf(a), 1);
}

void TestRecords::clearMetadataKeepsTagsAndState()
{
    ComicInfo info;
    // Every descriptive field is filled first, so a null found after the call can only come from
    // the clearing.
    for (const MetadataColumn &row : metadataColumnTable())
        info.field(row.field) = row.column;
    // coverPage is not in the column table, yet it is cleared with the metadata, unlike numPages
    // and the reading state set below.
    info.coverPage = 3;
    info.read = true;
    info.currentPage = 9;
    info.hash = QStringLiteral("abc");
    info.numPages = 20;
    info.clearMetadata();
    for (const MetadataColumn &row : metadataColumnTable()) {
        // Tags are the one table field that survives, so they are checked for their old value
        // instead of null.
        if (row.field == MetadataField::Tags)
            QCOMPARE(info.tags.toString(), QStringLiteral("tags"));
        else
            QVERIFY2(info.field(row.field).isNull(), qPrintable(row.column));
    }
    QVERIFY(info.coverPage.isNull());
    QVERIFY(info.read);
    QCOMPARE(info.currentPage, 9);
    QCOMPARE(info.hash, QStringLiteral("abc"));
    QCOMPARE(info.numPages.toInt(), 20);
}

// The base text is the first non-blank one of title, series, volume and file name. The other two
// texts add the number, and the info title also adds the series in brackets when the title is what
// is shown.
void TestRecords::titles_data()
{
    QTest::addColumn<ComicInfo>("info");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("titleOrFileName");
    QTest::addColumn<QString>("includingNumber");
    QTest::addColumn<QString>("infoTitle");

    const QVariant none;
    // In includingNumber the number follows a series, "X #5", but precedes a title or volume, "#5
    // - T". The info title puts it in front in all three cases.
    const QString five = QStringLiteral("5");
    QTest::newRow("series and number") << infoWith(none, five, QStringLiteral("X"), none) << "a.cbz"
                                       << "X" << "X #5" << "#5 - X";
    QTest::newRow("title and number") << infoWith(QStringLiteral("T"), five, none, none) << "a.cbz"
                                      << "T" << "#5 - T" << "#5 - T";
    QTest::newRow("volume and number") << infoWith(none, five, none, QStringLiteral("V")) << "a.cbz"
                                       << "V" << "#5 - V" << "#5 - V";
    // A file name is shown without the number, although the comic has one.
    QTest::newRow("number and file name") << infoWith(none, five, none, none) << "a.cbz"
                                          << "a.cbz" << "a.cbz" << "a.cbz";
    // A file name of spaces counts as none: the base text is empty, not two spaces, and the number
    // then stands alone.
    QTest::newRow("number, blank file name") << infoWith(none, five, none, none) << "  "
                                             << "" << "#5" << "#5";
    QTest::newRow("number, empty file name") << infoWith(none, five, none, none) << ""
                                             << "" << "#5" << "#5";
    QTest::newRow("blank title falls through") << infoWith(QStringLiteral("   "), none, QStringLiteral("S"), none)
                                               << "a.cbz" << "S" << "S" << "S";
    QTest::newRow("blank title and series") << infoWith(QStringLiteral(" "), none, QStringLiteral("\t"), QStringLiteral("V"))
                                            << "a.cbz" << "V" << "V" << "V";
    // All parts at once: number 2, title T and series S give "#2 - T (S)". Without a title the
    // series is itself the base text and is not repeated in brackets.
    QTest::newRow("number, title, series") << infoWith(QStringLiteral("T"), QStringLiteral("2"), QStringLiteral("S"), none)
                                           << "a.cbz" << "T" << "#2 - T" << "#2 - T (S)";
    QTest::newRow("title and series") << infoWith(QStringLiteral("T"), none, QStringLiteral("S"), none) << "a.cbz"
                                      << "T" << "T" << "T (S)";
    QTest::newRow("nothing") << ComicInfo() << "a.cbz" << "a.cbz" << "a.cbz" << "a.cbz";
    // The number may be held as an integer; 7 gives the same text as "7" would.
    QTest::newRow("numeric number") << infoWith(none, 7, QStringLiteral("S"), none) << ""
                                    << "S" << "S #7" << "#7 - S";
}

void TestRecords::titles()
{
    QFETCH(ComicInfo, info);
    QFETCH(QString, fileName);
    // QTEST compares with the named column of the current data row, which is why the expected
    // texts are not fetched above.
    QTEST(info.getTitleOrFileName(fileName), "titleOrFileName");
    QTEST(info.getTitleIncludingNumber(fileName), "includingNumber");
    QTEST(info.getInfoTitle(fileName), "infoTitle");
    // The same texts over the descriptive fields alone, as a placeholder row has them.
    const DescriptiveComicMetadata metadata = info;
    QTEST(ComicInfo::getTitleOrFileName(metadata, fileName), "titleOrFileName");
    QTEST(ComicInfo::getTitleIncludingNumber(metadata, fileName), "includingNumber");
    QTEST(ComicInfo::getInfoTitle(metadata, fileName), "infoTitle");
}

void TestRecords::sequenceStrings_data()
{
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("sequenceNumber");
    QTest::addColumn<QVariant>("sequenceCount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all three") << QVariant(QStringLiteral("Arc")) << QVariant(3) << QVariant(4) << "(3/4) Arc";
    QTest::newRow("no count") << QVariant(QStringLiteral("Arc")) << QVariant(3) << QVariant() << "(3) Arc";
    // A count without a number is left out, so no "(/4)" appears.
    QTest::newRow("name only") << QVariant(QStringLiteral("Arc")) << QVariant() << QVariant(4) << "Arc";
    // Without a name the whole text is empty, even when number and count are known.
    QTest::newRow("no name") << QVariant() << QVariant(3) << QVariant(4) << "";
    // Presence is untrimmed text: a blank name still counts.
    QTest::newRow("blank name") << QVariant(QStringLiteral(" ")) << QVariant(QStringLiteral("1")) << QVariant()
                                << "(1)  ";
}

void TestRecords::sequenceStrings()
{
    QFETCH(QVariant, name);
    QFETCH(QVariant, sequenceNumber);
    QFETCH(QVariant, sequenceCount);
    QFETCH(QString, expected);
    ComicInfo info;
    // The same three values go into the story arc and the alternate series, so one data table
    // holds both texts to the same format.
    info.storyArc = name;
    info.arcNumber = sequenceNumber;
    info.arcCount = sequenceCount;
    info.alternateSeries = name;
    info.alternateNumber = sequenceNumber;
    info.alternateCount = sequenceCount;
    QCOMPARE(info.getStoryArcInfoString(), expected);
    QCOMPARE(info.getAlternateSeriesString(), expected);
    const DescriptiveComicMetadata &metadata = info;
    QCOMPARE(ComicInfo::getStoryArcInfoString(metadata), expected);
    QCOMPARE(ComicInfo::getAlternateSeriesString(metadata), expected);
}

void TestRecords::typeString_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QVariant() << "Null";
    // Has a type but no value. Converted to int it would read as 0 and pass for "Comic", so null
    // has to be told apart before the conversion.
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<int>()) << "Null";
    QTest::newRow("0") << QVariant(0) << "Comic";
    QTest::newRow("1") << QVariant(1) << "Manga";
    QTest::newRow("2") << QVariant(2) << "Western Manga";
    QTest::newRow("3") << QVariant(3) << "Web Comic";
    QTest::newRow("4") << QVariant(4) << "4-Koma";
    // Numbers outside 0 to 4, on either side, give "Unknown".
    QTest::newRow("7") << QVariant(7) << "Unknown";
    QTest::newRow("-1") << QVariant(-1) << "Unknown";
    QTest::newRow("text number") << QVariant(QStringLiteral("2")) << "Western Manga";
    // Text that is no number also converts to 0, so the result hinges on whether the conversion
    // succeeded, not on the number alone.
    QTest::newRow("text") << QVariant(QStringLiteral("manga")) << "Unknown";
    QTest::newRow("enum") << QVariant::fromValue(Tessary::FileType::WebComic) << "Web Comic";
}

void TestRecords::typeString()
{
    QFETCH(QVariant, type);
    ComicInfo info;
    info.type = type;
    QTEST(info.getTypeString(), "expected");
}

void TestRecords::fileSize_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<qint64>("expected");
    // Exactly 40 characters (16 + 16 + 8). The size is whatever decimal text follows them in the
    // hash.
    const QString digits = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    QTest::newRow("size") << digits + QStringLiteral("1048576") << qint64(1048576);
    // 8589934592 is 2 to the power of 33, so a size passed through a 32-bit integer on the way
    // would come out wrong.
    QTest::newRow("large") << digits + QStringLiteral("8589934592") << qint64(8589934592LL);
    QTest::newRow("exactly 40") << digits << qint64(0);
    // The whole remainder has to be a number: "12ab" gives 0, not 12.
    QTest::newRow("not a number") << digits + QStringLiteral("12ab") << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
}

void TestRecords::fileSize()
{
    QFETCH(QString, hash);
    ComicDB comic;
    comic.info.hash = hash;
    QTEST(comic.getFileSize(), "expected");
}

void TestRecords::partialUpdate()
{
    DescriptiveComicMetadataUpdate update;
    QVERIFY(update.isEmpty());
    QVERIFY(update.assignments().isEmpty());

    // Set in the order tags, title, but the assignments come out in table order with title first,
    // whatever the order of the calls.
    update.setField(MetadataField::Tags, QStringLiteral("new tags"));
    update.setField(MetadataField::Title, QStringLiteral("New"));
    QCOMPARE(update.assignments(), QStringList({ QStringLiteral("title = :title"), QStringLiteral("tags = :tags") }));

    // Setting a null marks the field as changed all the same. It lands at index 1, between title
    // and tags.
    update.setField(MetadataField::StoryArc, QVariant());
    QCOMPARE(update.assignments().at(1), QStringLiteral("storyArc = :storyArc"));

    DescriptiveComicMetadata target;
    // Each field gets a distinct old value, so both a lost value and one moved to another field
    // would be noticed.
    for (const MetadataColumn &row : metadataColumnTable())
        target.field(row.field) = QStringLiteral("old ") + row.column;
    update.applyTo(target);
    QCOMPARE(target.title.toString(), QStringLiteral("New"));
    QCOMPARE(target.tags.toString(), QStringLiteral("new tags"));
    // A set field may set a value to null; the clear ones stay untouched.
    QVERIFY(target.storyArc.isNull());
    int untouched = 0;
    for (const MetadataColumn &row : metadataColumnTable())
        untouched += target.field(row.field).toString() == QStringLiteral("old ") + row.column ? 1 : 0;
    // 37 fields less the three that were set: title, storyArc and tags.
    QCOMPARE(untouched, 34);
}

void TestRecords::registeredMetaTypes()
{
    // Must come first, since the lookups by name below find a type of the program's own only after
    // it has been registered.
    registerLibraryRecordMetaTypes();
    for (const char *name : { "ComicDB", "Folder", "DescriptiveComicMetadata", "Tessary::FileType", "ComicInfo",
                              "ListItemId", "Placeholder" })
        QVERIFY2(QMetaType::fromName(name).isValid(), name);
    QCOMPARE(QMetaType::fromName("ComicDB"), QMetaType::fromType<ComicDB>());
    QVERIFY(QMetaType::fromType<ComicDB>().hasRegisteredDataStreamOperators());
    // A row's identity is one type under the core's name and the models'.
    QCOMPARE(QMetaType::fromName("ComicRowId"), QMetaType::fromType<ComicRowRef>());
    // Name and type are crossed here and in the check above: each name must lead to the type
    // written under the other one.
    QCOMPARE(QMetaType::fromName("ComicRowRef"), QMetaType::fromType<ComicRowId>());
    QCOMPARE(QMetaType::fromName("QList<ComicRowId>"), QMetaType::fromType<QList<ComicRowRef>>());
}

// Status 0 is new, 1 is read and 2 is opened. The read flag or standing on the last page gives 1,
// ahead of the opened flag, as the row on page 10 of 10 shows.
void TestRecords::readStatus_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<QVariant>("numPages");
    QTest::addColumn<int>("currentPage");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("status");
    QTest::newRow("new") << false << QVariant(10) << 1 << false << 0;
    QTest::newRow("read flag") << true << QVariant(10) << 1 << false << 1;
    QTest::newRow("on the last page") << false << QVariant(10) << 10 << true << 1;
    // A new record starts on page 1, so a one-page comic is on its last page at once and counts as
    // read without having been opened.
    QTest::newRow("one page, never opened") << false << QVariant(1) << 1 << false << 1;
    QTest::newRow("opened") << false << QVariant(10) << 4 << true << 2;
    QTest::newRow("unknown page count") << false << QVariant() << 1 << true << 2;
    // A null page count converts to 0 and would match page 0. It must not be taken for the last
    // page, so the opened flag decides.
    QTest::newRow("unknown page count on page 0") << false << QVariant() << 0 << true << 2;
    // A real count of 0 is no last page either: page 0 of 0 stays new until the comic is opened,
    // as the next row shows.
    QTest::newRow("page count 0 on page 0") << false << QVariant(0) << 0 << false << 0;
    QTest::newRow("page count 0 on page 0, opened") << false << QVariant(0) << 0 << true << 2;
}

void TestRecords::readStatus()
{
    QFETCH(bool, read);
    QFETCH(QVariant, numPages);
    QFETCH(int, currentPage);
    QFETCH(bool, opened);
    QFETCH(int, status);
    ComicInfo info;
    info.read = read;
    info.numPages = numPages;
    info.currentPage = currentPage;
    info.hasBeenOpened = opened;
    QCOMPARE(int(Tessary::comicReadStatus(info)), status);
}

void TestRecords::idsHashAndCompare()
{
    // The repeated 1 collapses, which takes a hash and an equality that agree with each other.
    QSet<FolderId> folders { FolderId(1), FolderId(2), FolderId(1) };
    QCOMPARE(folders.size(), 2);
    QVERIFY(FolderId(1) < FolderId(2));
    QVERIFY(!FolderId().isValid());

    QHash<ListItemId, int> entries;
    // Both keys use the number 5 and differ only in the kind of entry. If the kind were left out
    // of the comparison, the second insert would replace the first and the size would be 1.
    entries.insert({ ListItemId::readingListEntry, 5 }, 1);
    entries.insert({ ListItemId::labelEntry, 5 }, 2);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.value({ ListItemId::labelEntry, 5 }), 2);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
