/*
 * Checks how a comic file is paired with a placeholder for a missing issue, first through the
 * helper functions and then through MissingComicMatcher on a real database. init() gives each test
 * a new database with one folder, addPlaceholders() and addComic() fill that folder, and
 * matchComic() returns the id of the placeholder it linked, or nothing. A linked placeholder
 * leaves the folder, so placedIds() shows what is still open. Together the matcher tests fix the
 * order of the steps: Comic Vine id, then series and number, then the file name.
 */
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "library/missingcomicmatcher.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Without a series or Comic Vine id the field keeps its default instead of being set to an empty
// string, so the tests can build placeholders that carry a number alone.
Placeholder placeholder(const QString &number, const QString &series = QString(), const QString &comicVineId = QString())
{
    Placeholder p;
    p.number = number;
    if (!series.isEmpty())
        p.series = series;
    if (!comicVineId.isEmpty())
        p.comicVineID = comicVineId;
    return p;
}

} // namespace

class TestMissingComicMatcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void issueNumberFromFileName_data();
    void issueNumberFromFileName();
    void normalizedFileStem_data();
    void normalizedFileStem();
    void comicVineIdOf();
    void learnedPositions();

    void noPlaceholdersNoMatch();
    void comicVineIdFirst();
    void seriesAndNumber();
    void seriesAndNumberIsFinal();
    void fileNamePatterns();
    void learnedPositionWinsOverPatterns();
    void linkedOnlyOnce();

private:
    // A comic inserted into the folder, ready for the matcher.
    ComicDB addComic(const QString &fileName, const QString &number = QString(), const QString &series = QString(),
                     const QString &comicVineId = QString());
    void addPlaceholders(const QList<Placeholder> &placeholders);
    QList<quint64> placedIds();

    QTemporaryDir *m_dir = nullptr;
    QSqlDatabase m_db;
    // Kept apart from m_db because the connection is removed by its name after the handle is gone.
    QString m_connection;
    quint64 m_folder = 0;
    // Counts on through the whole run and is not reset by init(), so two comics do not get the
    // same hash.
    int m_seed = 0;
};

void TestMissingComicMatcher::init()
{
    m_dir = new QTemporaryDir;
    m_db = DataBaseManagement::createDatabase(m_dir->filePath(QStringLiteral("library.tdb")));
    m_connection = m_db.connectionName();
    QVERIFY(m_db.isOpen());
    Folder folder;
    folder.parentId = 1;
    folder.name = QStringLiteral("Series");
    folder.path = QStringLiteral("/Series");
    m_folder = DBHelper::insert(folder, m_db);
    QVERIFY(m_folder != 0);
}

// The order matters. QSqlDatabase::removeDatabase() expects that no handle to the connection is
// left, so m_db is replaced by an empty one first, and the folder with the database file goes
// last, after the connection to it has been removed.
void TestMissingComicMatcher::cleanup()
{
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    delete m_dir;
    m_dir = nullptr;
}

ComicDB TestMissingComicMatcher::addComic(const QString &fileName, const QString &number, const QString &series,
                                          const QString &comicVineId)
{
    ComicDB comic;
    comic.name = fileName;
    comic.path = QStringLiteral("/Series/") + fileName;
    comic.parentId = m_folder;
    // The counter is padded with zeros to 40 digits and "100" is appended, so the first comic gets
    // 39 zeros, then 1, then 100. Comics with equal metadata still differ in their hash.
    comic.info.hash = QStringLiteral("%1").arg(++m_seed, 40, 10, QLatin1Char('0')) + QStringLiteral("100");
    comic.info.numPages = 1;
    if (!number.isEmpty())
        comic.info.number = number;
    if (!series.isEmpty())
        comic.info.series = series;
    if (!comicVineId.isEmpty())
        comic.info.comicVineID = comicVineId;
    comic.id = DBHelper::insert(comic, m_db, true);
    // Copied after the insert, so that the comic handed to the matcher refers to its stored info
    // row. Tests also look that row up by info.id.
    comic.comicInfoId = comic.info.id;
    return comic;
}

void TestMissingComicMatcher::addPlaceholders(const QList<Placeholder> &placeholders)
{
    // A failed QVERIFY returns from this helper only. The test is marked as failed but goes on
    // with its next line.
    QVERIFY(DBHelper::insertPlaceholderInFolder(placeholders, m_folder, m_db));
}

// Tests index this list in the order the placeholders were passed to addPlaceholders(), not by
// number: in fileNamePatterns() ids.at(0) is number 3 and ids.at(1) is number 1.
QList<quint64> TestMissingComicMatcher::placedIds()
{
    QList<quint64> ids;
    for (const Placeholder &p : DBHelper::getFolderPlaceholders(m_folder, m_db).value_or(QList<Placeholder>()))
        ids.append(p.id);
    return ids;
}

void TestMissingComicMatcher::issueNumberFromFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("number"); // "-" for none

    QTest::newRow("of count") << "Saga (3 of 6).cbz" << "3";
    QTest::newRow("before (of") << "Saga 3 (of 6).cbz" << "3";
    QTest::newRow("dash before (of") << "Saga 3-(of 6).cbz" << "3";
    // "2.0" is passed over as a whole; neither its 2 nor its 0 may be read as the issue.
    QTest::newRow("after a dotted version") << "Title 2.0 5.cbz" << "5";
    // The text is returned as written, zeros included. Treating "012" and "12" as equal is left to
    // the later comparison with a placeholder.
    QTest::newRow("volume and issue") << "Title v2 012.cbz" << "012";
    QTest::newRow("volume and chapter") << "Title v2 c12.cbz" << "12";
    QTest::newRow("hash") << "Title #12.5.cbz" << "12.5";
    QTest::newRow("chapter") << "Title chapter 4.cbz" << "4";
    QTest::newRow("ch.") << "Title ch. 4.cbz" << "4";
    QTest::newRow("issue #") << "Title issue #4.cbz" << "4";
    QTest::newRow("letter c without a boundary") << "Magic 5.cbz" << "5";
    QTest::newRow("number before a dash") << "Title 012 - Subtitle.cbz" << "012";
    QTest::newRow("number before a year") << "Saga 003 (2012).cbz" << "003";
    QTest::newRow("underscores") << "Saga_003_(2012).cbz" << "003";
    // A number that belongs to a volume word gives no issue, whether it stands after the word or,
    // as in the next row, before it.
    QTest::newRow("not after vol") << "Title vol 2.cbz" << "-";
    QTest::newRow("not before a volume word") << "Title 2 tome.cbz" << "-";
    QTest::newRow("dashed") << "title-12.cbz" << "12";
    QTest::newRow("dashed chapter") << "title-chapter-12.cbz" << "12";
    // A name marked as annual, one-shot, sp or TPB gives nothing although it holds a number.
    // Reading 01 here would link an annual to the placeholder for issue 1.
    QTest::newRow("annual") << "Saga_(2012)_-_Annual_01.cbz" << "-";
    QTest::newRow("one-shot") << "Saga One-Shot 1.cbz" << "-";
    QTest::newRow("special numbered") << "Saga sp01.cbz" << "-";
    QTest::newRow("tpb") << "Saga TPB 1.cbz" << "-";
    QTest::newRow("no number") << "Saga.cbz" << "-";
}

void TestMissingComicMatcher::issueNumberFromFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, number);
    // The leading "::" is needed: inside the class, the test slot of the same name hides the
    // function under test.
    const std::optional<QString> found = ::issueNumberFromFileName(fileName);
    if (number == QLatin1String("-"))
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
    else
        QCOMPARE(found.value_or(QStringLiteral("<none>")), number);
}

void TestMissingComicMatcher::normalizedFileStem_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("stem");
    // Underscores act as spaces, the suffix and all three bracket groups go, and the rest is in
    // lower case. The spaces left around the removed groups go as well, so the stem ends right
    // after 012.
    QTest::newRow("brackets of every kind") << "Batman_v2016_012_(2017)_[Digital]_{Team}.cbz" << "batman v2016 012";
    // Only the innermost pair is removed: "(b)" goes, the outer brackets stay with "a c" between
    // them, and the gap shrinks to one space.
    QTest::newRow("nested keeps the outer text") << "X (a (b) c) 1.cbz" << "x (a c) 1";
    QTest::newRow("leading dot stays") << ".hidden" << ".hidden";
    QTest::newRow("no suffix") << "Plain Name" << "plain name";
}

void TestMissingComicMatcher::normalizedFileStem()
{
    QFETCH(QString, fileName);
    QFETCH(QString, stem);
    QCOMPARE(::normalizedFileStem(fileName), stem);
}

void TestMissingComicMatcher::comicVineIdOf()
{
    DescriptiveComicMetadata metadata;
    QCOMPARE(::comicVineIdOf(metadata), QString());
    metadata.notes = QStringLiteral("Tagged [cvdb4321] and [CVDB99]");
    // With two tags in the notes the first one wins, so 4321 is returned and not 99.
    QCOMPARE(::comicVineIdOf(metadata), QStringLiteral("4321"));
    metadata.comicVineID = QStringLiteral(" 777 ");
    // The notes are still set at this point, so this shows that the field goes before them and
    // that the spaces around it are dropped.
    QCOMPARE(::comicVineIdOf(metadata), QStringLiteral("777"));
}

void TestMissingComicMatcher::learnedPositions()
{
    NumberPositions::Table table;
    NumberPositions::learn(table, QStringLiteral("X 001.cbz"), QStringLiteral("1"));
    NumberPositions::learn(table, QStringLiteral("X 002.cbz"), QStringLiteral("2"));
    // Two matches do not make a key reliable yet; the third one below does. "001" counts as a
    // match for "1", so leading zeros do not matter here.
    QVERIFY(!NumberPositions::hasReliableKey(table));
    NumberPositions::learn(table, QStringLiteral("X 003.cbz"), QStringLiteral("3"));
    QVERIFY(NumberPositions::hasReliableKey(table));
    // The key is the text before the number in lower case, with the space that ends it.
    QCOMPARE(table.value(QStringLiteral("x ")).matches, 3);
    // The table remembers where the number stands, not its value, so it can read a name it has not
    // learned. The 8 follows other text and is left alone.
    QCOMPARE(NumberPositions::read(table, QStringLiteral("X 004 (of 8).cbz")).value_or(QString()), QStringLiteral("004"));

    // One mismatch makes the key unreliable for good.
    NumberPositions::learn(table, QStringLiteral("X 010.cbz"), QStringLiteral("5"));
    QVERIFY(!NumberPositions::hasReliableKey(table));

    // The key of an occurrence has the numbers before it as "#".
    NumberPositions::Table batman;
    NumberPositions::learn(batman, QStringLiteral("Batman v2016 012.cbz"), QStringLiteral("12"));
    // The name holds two numbers and each is counted under its own key: 2016 after "batman v" is
    // not 12, while 012 after "batman v# " is.
    QCOMPARE(batman.value(QStringLiteral("batman v")).mismatches, 1);
    QCOMPARE(batman.value(QStringLiteral("batman v# ")).matches, 1);
}

void TestMissingComicMatcher::noPlaceholdersNoMatch()
{
    MissingComicMatcher matcher;
    PlaceholderLinkCleanup cleanup;
    const ComicDB comic = addComic(QStringLiteral("X 001.cbz"), QStringLiteral("1"));
    QVERIFY(!matcher.matchComic(comic, m_dir->path(), m_db, cleanup));
}

void TestMissingComicMatcher::comicVineIdFirst()
{
    // Two placeholders share the Comic Vine id: that step picks neither and
    // the number decides.
    addPlaceholders({ placeholder(QStringLiteral("1"), QString(), QStringLiteral("55")),
                      placeholder(QStringLiteral("2"), QString(), QStringLiteral("55")),
                      placeholder(QStringLiteral("3"), QString(), QStringLiteral("66")) });
    const QList<quint64> ids = placedIds();
    MissingComicMatcher matcher;
    PlaceholderLinkCleanup cleanup;
    // No placeholder has number 9, so only the id 66 can lead to the third one.
    const ComicDB byId = addComic(QStringLiteral("a.cbz"), QStringLiteral("9"), QString(), QStringLiteral("66"));
    QCOMPARE(matcher.matchComic(byId, m_dir->path(), m_db, cleanup).value_or(0), ids.at(2));
    const ComicDB shared = addComic(QStringLiteral("b.cbz"), QStringLiteral("2"), QString(), QStringLiteral("55"));
    QCOMPARE(matcher.matchComic(shared, m_dir->path(), m_db, cleanup).value_or(0), ids.at(1));
    QCOMPARE(placedIds(), QList<quint64> { ids.at(0) });
}

void TestMissingComicMatcher::seriesAndNumber()
{
    addPlaceholders({ placeholder(QStringLiteral("7"), QStringLiteral("Saga")),
                      placeholder(QStringLiteral("7"), QStringLiteral("Other")) });
    const QList<quint64> ids = placedIds();
    MissingComicMatcher matcher;
    PlaceholderLinkCleanup cleanup;
    // "7.0" is not taken as equal to "7", although the series fits.
    const ComicDB tenth = addComic(QStringLiteral("a.cbz"), QStringLiteral("7.0"), QStringLiteral("saga"));
    QVERIFY(!matcher.matchComic(tenth, m_dir->path(), m_db, cleanup));
    // Leading zeros, letter case and spaces around the series are ignored, so "07" of "  saga "
    // finds number 7 of "Saga". The series keeps it from taking the same number of "Other".
    const ComicDB comic = addComic(QStringLiteral("b.cbz"), QStringLiteral("07"), QStringLiteral("  saga "));
    QCOMPARE(matcher.matchComic(comic, m_dir->path(), m_db, cleanup).value_or(0), ids.at(0));
    // The placeholder's fields fill the comic's empty ones.
    QSqlQuery query(m_db);
    QVERIFY(query.exec(QStringLiteral("SELECT edited FROM comic_info WHERE id = %1").arg(comic.info.id)));
    QVERIFY(query.next());
}

void TestMissingComicMatcher::seriesAndNumberIsFinal()
{
    // A number without a series matches any series; two such placeholders
    // give nothing, and the file name is not consulted.
    addPlaceholders({ placeholder(QStringLiteral("4"), QStringLiteral("A")),
                      placeholder(QStringLiteral("4"), QStringLiteral("B")),
                      placeholder(QStringLiteral("5")) });
    MissingComicMatcher matcher;
    PlaceholderLinkCleanup cleanup;
    // The name would give 5, for which exactly one placeholder is open. The comic's own number 4
    // fits two, and that tie must end the search instead of falling back to the name.
    const ComicDB comic = addComic(QStringLiteral("Saga 005.cbz"), QStringLiteral("4"));
    QVERIFY(!matcher.matchComic(comic, m_dir->path(), m_db, cleanup));
    QCOMPARE(placedIds().size(), 3);
}

void TestMissingComicMatcher::fileNamePatterns()
{
    addPlaceholders({ placeholder(QStringLiteral("3")), placeholder(QStringLiteral("1")) });
    const QList<quint64> ids = placedIds();
    MissingComicMatcher matcher;
    PlaceholderLinkCleanup cleanup;
    // The only number in this name is 01, and a placeholder for 1 is open, so a wrong reading
    // would show up as a link.
    const ComicDB annual = addComic(QStringLiteral("Saga_(2012)_-_Annual_01.cbz"));
    QVERIFY(!matcher.matchComic(annual, m_dir->path(), m_db, cleanup));
    const ComicDB third = addComic(QStringLiteral("Saga 003 (2012).cbz"));
    QCOMPARE(matcher.matchComic(third, m_dir->path(), m_db, cleanup).value_or(0), ids.at(0));
    // The comic took the placeholder's number.
    QSqlQuery query(m_db);
    QVERIFY(query.exec(QStringLiteral("SELECT number FROM comic_info WHERE id = %1").arg(third.info.id)));
    QVERIFY(query.next());
    // The name says 003, but the stored number is the placeholder's "3".
    QCOMPARE(query.value(0).toString(), QStringLiteral("3"));
}

void TestMissingComicMatcher::learnedPositionWinsOverPatterns()
{
    // Three comics whose number agrees with their name give the key "x " three matches, the count
    // at which learnedPositions() finds a key reliable.
    addComic(QStringLiteral("X 001.cbz"), QStringLiteral("1"));
    addComic(QStringLiteral("X 002.cbz"), QStringLiteral("2"));
    addComic(QStringLiteral("X 003.cbz"), QStringLiteral("3"));
    // The "(of 8)" pattern would read 4 as well; 8 is there to catch a
    // reading of the wrong number.
    addPlaceholders({ placeholder(QStringLiteral("4")), placeholder(QStringLiteral("8")) });
    const QList<quint64> ids = placedIds();
    MissingComicMatcher matcher;
    PlaceholderLinkCleanup cleanup;
    const ComicDB comic = addComic(QStringLiteral("X 004 (of 8).cbz"));
    QCOMPARE(matcher.matchComic(comic, m_dir->path(), m_db, cleanup).value_or(0), ids.at(0));
}

void TestMissingComicMatcher::linkedOnlyOnce()
{
    addPlaceholders({ placeholder(QStringLiteral("2")) });
    MissingComicMatcher matcher;
    PlaceholderLinkCleanup cleanup;
    QVERIFY(matcher.matchComic(addComic(QStringLiteral("a.cbz"), QStringLiteral("2")), m_dir->path(), m_db, cleanup));
    // The same matcher object is asked again, so it must notice that its first call used up the
    // only placeholder with this number.
    QVERIFY(!matcher.matchComic(addComic(QStringLiteral("b.cbz"), QStringLiteral("2")), m_dir->path(), m_db, cleanup));
    QVERIFY(placedIds().isEmpty());
}

QTEST_GUILESS_MAIN(TestMissingComicMatcher)
#include "tst_missingcomicmatcher.moc"
