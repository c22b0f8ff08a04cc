/*
 * Follows tracked issue numbers from typed text to stored rows. Text such as "1-3, 5" is parsed
 * into ranges and single numbers, numbers are shortened for display, the gaps of a folder are
 * worked out, and placeholders are created for the numbers it lacks. The first tests need no
 * database; the later ones pass a Library's open connection to each call. Creation returns a
 * count, where 0 means that nothing was missing and an empty optional means that it failed and
 * left nothing behind.
 */
#include "tst_dbhelper_fixture.h"

#include "db/trackedissues.h"

#include <QTest>

using DBHelperTest::Library;

class TestTrackedIssues : public QObject
{
    Q_OBJECT

private slots:
    void typedText_data();
    void typedText();
    void rangesKeepTheirBounds();
    void compactDisplay_data();
    void compactDisplay();
    void gapsOfAFolder_data();
    void gapsOfAFolder();

    void numbersAndDefaultsOfAFolder();
    void placeholdersAreCreatedForTheMissingNumbers();
    void placeholdersAreAppendedToAReadingList();
    void aFailedCreationLeavesNothing();
};

// The repeated column counts the entries dropped because an equal one came earlier. In these rows
// text over the limit is also invalid, while empty text is valid and simply yields no numbers.
void TestTrackedIssues::typedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<int>("repeated");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("tooLarge");

    QTest::newRow("empty") << QString() << QStringList() << 0 << true << false;
    QTest::newRow("blank") << QStringLiteral("   ") << QStringList() << 0 << true << false;
    QTest::newRow("range and single") << QStringLiteral("1-3, 5") << QStringList({ "1", "2", "3", "5" }) << 0 << true
                                      << false;
    QTest::newRow("blanks around the hyphen") << QStringLiteral(" 4 -  6 ") << QStringList({ "4", "5", "6" }) << 0
                                              << true << false;
    // A range has to ascend; a reversed one is an error and is not turned round.
    QTest::newRow("reversed range") << QStringLiteral("3-1") << QStringList() << 0 << false << false;
    // An empty part makes the text invalid, yet the numbers around it are still returned.
    QTest::newRow("two commas") << QStringLiteral("1,,2") << QStringList({ "1", "2" }) << 0 << false << false;
    QTest::newRow("trailing comma") << QStringLiteral("1,") << QStringList({ "1" }) << 0 << false << false;
    // The numbers column is left empty because typedText() checks this row by its size and last
    // entry.
    QTest::newRow("exactly the limit") << QStringLiteral("1-3000") << QStringList() << 0 << true << false;
    // 3000 numbers from the range plus the 7 make 3001, one too many, and then no numbers are
    // returned at all.
    QTest::newRow("one above the limit") << QStringLiteral("1-3000, 7") << QStringList() << 0 << false << true;
    // The limit counts parts before repeats are dropped: these are all the same "a", but there are
    // 3001 of them.
    QTest::newRow("limit by single parts") << QStringLiteral("a,").repeated(3001) << QStringList() << 0 << false
                                           << true;
    // The upper bound has 20 digits and does not fit a signed 64-bit integer, which counts as too
    // large.
    QTest::newRow("bound beyond 64 bits") << QStringLiteral("1-99999999999999999999") << QStringList() << 0 << false
                                          << true;
    // From 0 to 2^63 - 1 there are 2^63 numbers, one more than a signed 64-bit integer can hold. A
    // plain upper - lower + 1 would overflow and could slip under the limit.
    QTest::newRow("huge range never wraps") << QStringLiteral("0-9223372036854775807, 1") << QStringList() << 0
                                            << false << true;
    // 7 and 007 are the same number; the first spelling is kept and the second is counted as
    // repeated.
    QTest::newRow("leading zeros repeat") << QStringLiteral("7, 007, 8") << QStringList({ "7", "8" }) << 1 << true
                                          << false;
    // Two repeats: 12a equals 12A regardless of case, and 06 equals the 6 that came out of the
    // range 5-6.
    QTest::newRow("case repeats") << QStringLiteral("12A, 12a, 5-6, 06") << QStringList({ "12A", "5", "6" }) << 2
                                  << true << false;
    // A hyphen makes a range only between two numbers, so -1 stays a single entry.
    QTest::newRow("other parts stay as typed") << QStringLiteral("2a, 12, -1, 1.5")
                                               << QStringList({ "2a", "12", "-1", "1.5" }) << 0 << true << false;
    // These characters are digits in Unicode, but only 0 to 9 can form a bound, so the part is
    // kept whole as text.
    QTest::newRow("non-ASCII digits are no range") << QStringLiteral("\u0661-\u0663")
                                                   << QStringList({ QStringLiteral("\u0661-\u0663") }) << 0 << true
                                                   << false;
}

void TestTrackedIssues::typedText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    QFETCH(int, repeated);
    QFETCH(bool, valid);
    QFETCH(bool, tooLarge);

    const TrackedIssues issues = TrackedIssues::validate(text);
    QCOMPARE(issues.valid, valid);
    QCOMPARE(issues.tooLarge, tooLarge);
    QCOMPARE(issues.repeated, repeated);
    // currentDataTag() returns a char pointer; wrapping the literal compares the characters
    // instead of the addresses.
    if (QTest::currentDataTag() == QLatin1String("exactly the limit")) {
        QCOMPARE(issues.numbers.size(), 3000);
        QCOMPARE(issues.numbers.last(), QStringLiteral("3000"));
    } else {
        QCOMPARE(QStringList(issues.numbers), numbers);
    }
    // The parser and the validator have to agree on the limit, whichever of them a caller asks.
    QCOMPARE(parseIssueRanges(text).tooLarge, tooLarge);
}

void TestTrackedIssues::rangesKeepTheirBounds()
{
    const IssueRangeList parsed = parseIssueRanges(QStringLiteral(" 2 - 4 , x , 9-9"));
    QVERIFY(parsed.valid);
    QCOMPARE(parsed.ranges.size(), 3);
    QCOMPARE(parsed.ranges.at(0), (IssueRange { QString(), 2, 4 }));
    // A part that is not a range keeps its text and gets the bounds 0 and -1, which enclose no
    // number; real ranges have no text.
    QCOMPARE(parsed.ranges.at(1), (IssueRange { QStringLiteral("x"), 0, -1 }));
    QCOMPARE(parsed.ranges.at(2), (IssueRange { QString(), 9, 9 }));

    // After a stop the list holds the parts read so far.
    const IssueRangeList stopped = parseIssueRanges(QStringLiteral("1, 2-5000, 3"));
    QVERIFY(stopped.tooLarge);
    // The range 2-5000 has 4999 numbers and crosses the limit. It is still listed, while the 3
    // after it is not.
    QCOMPARE(stopped.ranges.size(), 2);
}

void TestTrackedIssues::compactDisplay_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("shown");

    QTest::newRow("none") << QStringList() << QString();
    // Runs are joined with an en dash, so 1, 2, 3 becomes one part.
    QTest::newRow("run and single") << QStringList({ "1", "2", "3", "5" }) << QStringLiteral("1\u20133, 5");
    QTest::newRow("leading zero breaks a run") << QStringList({ "1", "2", "3", "01" })
                                               << QStringLiteral("1\u20133, 01");
    // Two neighbours already make a run, as 3 and 4 do here, but the 2a between 1 and 3 joins
    // neither side.
    QTest::newRow("words stand alone") << QStringList({ "1", "2a", "3", "4" }) << QStringLiteral("1, 2a, 3\u20134");
    // Only ascending numbers form a run, and the list is not sorted first.
    QTest::newRow("order as given") << QStringList({ "3", "2", "1" }) << QStringLiteral("3, 2, 1");
    QTest::newRow("eight parts") << QStringList({ "1", "3", "5", "7", "9", "11", "13", "15" })
                                 << QStringLiteral("1, 3, 5, 7, 9, 11, 13, 15");
    // After eight parts the rest is replaced by an ellipsis, so 17 and 19 are not shown.
    QTest::newRow("ten parts") << QStringList({ "1", "3", "5", "7", "9", "11", "13", "15", "17", "19" })
                               << QStringLiteral("1, 3, 5, 7, 9, 11, 13, 15, \u2026");
    // This number has no successor in 64 bits, so looking for the next one of a run must not
    // overflow.
    QTest::newRow("largest number") << QStringList({ "9223372036854775807", "1" })
                                    << QStringLiteral("9223372036854775807, 1");
}

void TestTrackedIssues::compactDisplay()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, shown);
    QCOMPARE(formatIssueRanges(numbers), shown);
}

void TestTrackedIssues::gapsOfAFolder_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("gaps");

    // Gaps are counted from 1 up to the highest number present, in whatever order the numbers
    // come. The result uses a plain hyphen, the form parseIssueRanges() reads.
    QTest::newRow("gaps") << QStringList({ "9", "2", "6", "5" }) << QStringLiteral("1, 3-4, 7-8");
    QTest::newRow("none missing") << QStringList({ "1", "2", "3" }) << QString();
    // Only whole numbers from 1 upwards count: " 3 " is trimmed, the other entries are ignored,
    // and 1-2 is missing below 3.
    QTest::newRow("duplicates and words") << QStringList({ " 3 ", "3", "x", "-2", "0", "1.5" })
                                          << QStringLiteral("1-2");
    QTest::newRow("nothing numeric") << QStringList({ "a" }) << QString();
    QTest::newRow("exactly the limit") << QStringList({ "3001" }) << QStringLiteral("1-3000");
    // 3001 numbers are missing, so the text is empty rather than cut short.
    QTest::newRow("above the limit") << QStringList({ "3002" }) << QString();
    // The limit applies to the sum: 1999 missing below 2000 and 2001 more below 4002 make 4000,
    // though each gap alone would fit.
    QTest::newRow("above the limit in parts") << QStringList({ "2000", "4002" }) << QString();
}

void TestTrackedIssues::gapsOfAFolder()
{
    QFETCH(QStringList, present);
    QFETCH(QString, gaps);
    QCOMPARE(missingIssuesText(present), gaps);
}

void TestTrackedIssues::numbersAndDefaultsOfAFolder()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Series"));
    // Blanks around a number are trimmed but its leading zero is kept, so this one is reported as
    // "01".
    library.addComic(folder, QStringLiteral("a.cbz"), 1, QStringLiteral(" 01 "), QStringLiteral("Beta"));
    library.addComic(folder, QStringLiteral("b.cbz"), 2, {}, QStringLiteral("Alpha"));
    library.addComic(folder, QStringLiteral("c.cbz"), 3, QStringLiteral("3"), QStringLiteral("Beta"));
    library.addComic(folder, QStringLiteral("d.cbz"), 4, QStringLiteral("  "), QStringLiteral("Alpha"));
    // This comic lies outside the folder, so neither its 99 nor its series may appear.
    library.addComic(1, QStringLiteral("elsewhere.cbz"), 5, QStringLiteral("99"), QStringLiteral("Gamma"));
    // A placeholder placed in the folder counts as one of its issues, hence the 4 in the result.
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("P"), {}, QStringLiteral("4"));
    library.placeInFolder(placeholder, folder);

    const std::optional<QList<QString>> numbers = DBHelper::folderIssueNumbers(folder, library.db());
    QVERIFY(numbers);
    QCOMPARE(QStringList(*numbers), QStringList({ "01", "3", "4" }));

    // Beta and Alpha both twice: the tie goes to the value that sorts first.
    DescriptiveComicMetadata defaults = DBHelper::folderSeriesDefaults(folder, library.db());
    QCOMPARE(defaults.series.toString(), QStringLiteral("Alpha"));
    QVERIFY(defaults.volume.isNull());
    QVERIFY(defaults.publisher.isNull());
    // Number is never offered as a default, although comics in the folder have one.
    QVERIFY(defaults.number.isNull());

    // A publisher made up of blanks counts as missing, while a volume shared by all comics becomes
    // the default.
    library.exec(QStringLiteral("UPDATE comic_info SET publisher = '  ', volume = 'V1'"));
    defaults = DBHelper::folderSeriesDefaults(folder, library.db());
    QVERIFY(defaults.publisher.isNull());
    QCOMPARE(defaults.volume.toString(), QStringLiteral("V1"));
}

void TestTrackedIssues::placeholdersAreCreatedForTheMissingNumbers()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Series"));
    // "01" has to count as issue 1, so that of 1-5 only 2, 4 and 5 are missing and three
    // placeholders are created.
    library.addComic(folder, QStringLiteral("a.cbz"), 1, QStringLiteral("01"));
    library.addComic(folder, QStringLiteral("c.cbz"), 3, QStringLiteral("3"));

    DescriptiveComicMetadataUpdate defaults;
    defaults.setField(MetadataField::Series, QStringLiteral("Series"));
    // A number in the defaults must not win: each placeholder gets its own.
    defaults.setField(MetadataField::Number, QStringLiteral("ignored"));
    const TrackedIssues issues = TrackedIssues::validate(QStringLiteral("1-5"));
    const std::optional<int> created = createTrackedIssuePlaceholders(folder, issues.numbers, defaults,
                                                                      QStringLiteral("cover"), library.db());
    QCOMPARE(created, std::optional<int>(3));

    const std::optional<QList<Placeholder>> placed = DBHelper::getFolderPlaceholders(folder, library.db());
    QVERIFY(placed);
    QStringList numbers;
    for (const Placeholder &placeholder : *placed) {
        numbers.append(placeholder.number.toString());
        QCOMPARE(placeholder.series.toString(), QStringLiteral("Series"));
        QCOMPARE(placeholder.coverKey, std::optional<QString>(QStringLiteral("cover")));
        QVERIFY(placeholder.title.isNull());
    }
    QCOMPARE(numbers, QStringList({ "2", "4", "5" }));

    // Tracking again finds everything present, placeholders included.
    QCOMPARE(createTrackedIssuePlaceholders(folder, issues.numbers, {}, {}, library.db()), std::optional<int>(0));
    // SQLite refuses to begin a transaction inside another, so success here shows that the calls
    // above left none open.
    QVERIFY(library.db().transaction());
    QVERIFY(library.db().rollback());
}

void TestTrackedIssues::placeholdersAreAppendedToAReadingList()
{
    Library library;
    const quint64 list = library.addReadingList(QStringLiteral("List"));
    QVERIFY(DBHelper::insertPlaceholderInReadingList({ Placeholder() }, list, library.db()));
    // In a reading list nothing is matched against existing entries: both copies of "1" are
    // created, at positions 1 and 2 after the entry already at 0.
    const std::optional<int> created =
        createTrackedIssuePlaceholdersInList(list, { QStringLiteral("1"), QStringLiteral("1") }, {}, {}, library.db());
    QCOMPARE(created, std::optional<int>(2));
    QCOMPARE(library.orderingsOf(readingListEntryTable, list), QList<int>({ 0, 1, 2 }));
}

void TestTrackedIssues::aFailedCreationLeavesNothing()
{
    Library library;
    // No such folder or list: the placement breaks a foreign key and the
    // placeholders inserted before it are rolled back.
    QVERIFY(!createTrackedIssuePlaceholders(999, { QStringLiteral("1"), QStringLiteral("2") }, {}, {}, library.db()));
    QVERIFY(!createTrackedIssuePlaceholdersInList(999, { QStringLiteral("1") }, {}, {}, library.db()));
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM placeholder")).toInt(), 0);

    // Inside a transaction of the caller's nothing is created.
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    QVERIFY(library.db().transaction());
    QVERIFY(!createTrackedIssuePlaceholders(folder, { QStringLiteral("1") }, {}, {}, library.db()));
    // The rollback succeeds, so the refused call left the caller's transaction open.
    QVERIFY(library.db().rollback());
}

QTEST_GUILESS_MAIN(TestTrackedIssues)
#include "tst_dbhelper_trackedissues.moc"
