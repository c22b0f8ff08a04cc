// Importing a settled reading list into a fixture library: entries in file
// order with their sources, one placeholder per distinct missing book, dates
// and Comic Vine ids of new placeholders, and nothing written on a failure.

#include "cbl/cblimport.h"
#include "cbl/cbllibraryloader.h"
#include "cbl/cblreader.h"
#include "cblfixtures.h"

#include <QTemporaryDir>
#include <QTest>

using CblFixtures::Comic;

namespace {

// Cover date, database ids, format and source text keep their defaults; tests that need them set
// them on the returned book.
CblBook book(const QString &series, const QString &number, const QString &volume = QString(),
             const QString &year = QString())
{
    CblBook b;
    b.series = series;
    b.number = number;
    b.volume = volume;
    b.year = year;
    return b;
}

// The list has no name, and its books carry no source text, which keepsSources uses to check that
// none is stored.
CblReadingList listOf(const QList<CblBook> &books, CblFormat format = CblFormat::Xml)
{
    CblReadingList list;
    list.format = format;
    list.books = books;
    return list;
}

} // namespace

// The library is built once and the imports pile up in it, so the tests compare counts with those
// taken at their own start and never expect absolute totals. The entries of a list are read by the
// id that its import returned.
class TestCblImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_library;
    // The one comic and the one placeholder of the fixture, loaded with their real ids, so that
    // tests can offer them as choices or copy them and break the id.
    CblLibraryComic m_asm;
    CblLibraryPlaceholder m_placeholder;

    // Each result row comes back as one string, so queries that need several columns join them
    // with "|".
    QStringList sql(const QString &statement) const { return MaintenanceFixtures::sql(m_library, statement); }
    int count(const QString &table) const
    {
        return sql(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
    }
    // ordering|comic_info_id|placeholder_id|source|source_format of the list's entries.
    QStringList entries(ReadingListId list) const
    {
        // In SQLite, joining NULL with || makes the whole result NULL, so each nullable column is
        // turned into "-" first; otherwise one empty column would wipe out the row.
        return sql(
                QStringLiteral("SELECT ordering || '|' || ifnull(comic_info_id, '-') || '|' || ifnull(placeholder_id, "
                               "'-') || '|' || ifnull(source, '-') || '|' || ifnull(source_format, '-') FROM "
                               "reading_list_entry WHERE reading_list_id = %1 ORDER BY ordering")
                        .arg(list.value));
    }
    QStringList placeholderIds(ReadingListId list) const
    {
        // Sorted by position, so index i belongs to the i-th book of the imported list.
        return sql(QStringLiteral("SELECT placeholder_id FROM reading_list_entry WHERE reading_list_id = %1 ORDER BY "
                                  "ordering")
                           .arg(list.value));
    }
    // Choices run parallel to the books: a comic or placeholder settles the book at that position,
    // and std::nullopt marks it as missing. The result is empty when the import failed.
    std::optional<ReadingListId> import(const QString &name, const CblReadingList &list,
                                        const QList<std::optional<CblCandidate>> &choices)
    {
        CblFixtures::Connection connection(m_library);
        return importCblReadingList(name, list, choices, connection.db);
    }

private slots:
    void initTestCase();
    void sharesPlaceholdersOfOneBook();
    void blankBooksGetTheirOwn();
    void comicVineIds_data();
    void comicVineIds();
    void dates_data();
    void dates();
    void keepsSources();
    void topLevelList();
    void failureWritesNothing();
    void emptyList();
    void listNames();
};

void TestCblImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_library = m_dir.filePath(QStringLiteral("library"));
    QVERIFY(CblFixtures::createLibrary(m_library,
                                       { CblFixtures::comic("asm1", "Amazing Spider-Man", "1", "1963", "1/3/1963") }));
    QVERIFY(CblFixtures::addPlaceholder(m_library, "known", "Known", "2") != 0);
    CblFixtures::Connection connection(m_library);
    const auto comics = loadCblLibraryComics(connection.db);
    const auto placeholders = loadCblLibraryPlaceholders(connection.db);
    // Exactly one record of each kind makes first() unambiguous in the lines below.
    QVERIFY(comics && comics->size() == 1 && placeholders && placeholders->size() == 1);
    m_asm = comics->first();
    m_placeholder = placeholders->first();
}

// Four of the six books are missing, yet only two placeholders may be added. Books 0 and 2 are
// equal once blanks and case are ignored; books 3 and 5 share the Comic Vine id 77 although their
// names differ.
void TestCblImport::sharesPlaceholdersOfOneBook()
{
    const int placeholdersBefore = count("placeholder");
    CblBook withCv = book("Ghost", "1");
    withCv.databaseIds = { { "cv", "", "77" } };
    CblBook sameCv = book("Other name", "9");
    sameCv.databaseIds = { { "ComicVine", "", " 77 " } };
    const CblReadingList list
            = listOf({ book("Ghost", "1", "2011", "2011"), book("Amazing Spider-Man", "1"),
                       book(" GHOST ", " 1 ", " 2011", "2011 "), withCv, book("Known", "2"), sameCv });
    const auto id = import("Shared", list,
                           { std::nullopt, CblCandidate(m_asm), std::nullopt, std::nullopt, CblCandidate(m_placeholder),
                             std::nullopt });
    QVERIFY(id);
    const QStringList rows = entries(*id);
    QCOMPARE(rows.size(), 6);
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY2(rows.at(i).startsWith(QString::number(i) + u'|'), qPrintable(rows.at(i)));
    QVERIFY(rows.at(1).startsWith(QStringLiteral("1|%1|-|").arg(m_asm.id)));
    const QStringList placeholders = placeholderIds(*id);
    QCOMPARE(placeholders.at(0), placeholders.at(2));
    QCOMPARE(placeholders.at(3), placeholders.at(5));
    // Both books are "Ghost" number 1, but a Comic Vine id takes the place of series and number in
    // the key, so they do not share.
    QVERIFY(placeholders.at(0) != placeholders.at(3));
    // A chosen placeholder is linked as it is and not copied, so it adds nothing to the count
    // below.
    QCOMPARE(placeholders.at(4), QString::number(m_placeholder.id));
    QCOMPARE(count("placeholder"), placeholdersBefore + 2);
    // The text comes from the first book of the group, "Ghost" and not " GHOST ". A year without
    // month and day is stored as "//2011".
    QCOMPARE(
            sql(QStringLiteral(
                        "SELECT series || '|' || number || '|' || volume || '|' || date FROM placeholder WHERE id = %1")
                        .arg(placeholders.at(0))),
            QStringList { "Ghost|1|2011|//2011" });
    QCOMPARE(sql(QStringLiteral("SELECT comicVineID FROM placeholder WHERE id = %1").arg(placeholders.at(3))),
             QStringList { "77" });
}

// The two books are identical, but without series and number the key is empty, and an empty key
// never groups books. Volume, year and format do not make up for it.
void TestCblImport::blankBooksGetTheirOwn()
{
    CblBook first = book(" ", "", "2011", "2011");
    first.format = QStringLiteral("TPB");
    const CblReadingList list = listOf({ first, first });
    const auto id = import("Blank", list, { std::nullopt, std::nullopt });
    QVERIFY(id);
    const QStringList placeholders = placeholderIds(*id);
    QCOMPARE(placeholders.size(), 2);
    QVERIFY(placeholders.at(0) != placeholders.at(1));
    QCOMPARE(cblBookKey(first), QString());
    // Series and number of the placeholder stay null rather than blank.
    QCOMPARE(sql(QStringLiteral(
                         "SELECT ifnull(series, '-') || ifnull(number, '-') || format FROM placeholder WHERE id = %1")
                         .arg(placeholders.at(0))),
             QStringList { "--TPB" });
}

void TestCblImport::comicVineIds_data()
{
    QTest::addColumn<QList<CblDatabaseId>>("ids");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("comicVineId");
    const QChar us(0x1F);
    // The key has four parts, here lower-cased "ghost", "1" and two empty ones. The separator
    // keeps them apart: without it, "Ghost1" with no number and "Ghost" with number 1 would give
    // the same key.
    const QString seriesKey = QStringLiteral("ghost") + us + "1" + us + us;
    QTest::newRow("ComicVine with blanks") << QList<CblDatabaseId> { { "ComicVine", "", " 4000 " } } << "cv:4000"
                                           << "4000";
    QTest::newRow("cv") << QList<CblDatabaseId> { { "CV", "1", "12" } } << "cv:12"
                        << "12";
    QTest::newRow("4000a is no id") << QList<CblDatabaseId> { { "cv", "", "4000a" } } << seriesKey << "";
    // These are Arabic-Indic digits, which QChar::isDigit() accepts, so the id check has to ask
    // for ASCII digits. An unusable id falls back to the series key.
    QTest::newRow("not ASCII digits") << QList<CblDatabaseId> { { "cv", "", QStringLiteral("\u0664\u0660") } }
                                      << seriesKey << "";
    // The search goes on past an empty id and past another database until it finds a usable one.
    QTest::newRow("first usable id") << QList<CblDatabaseId> { { "cv", "", "" }, { "gcd", "", "5" }, { "cv", "", "6" } }
                                     << "cv:6"
                                     << "6";
    QTest::newRow("none") << QList<CblDatabaseId> {} << seriesKey << "";
}

void TestCblImport::comicVineIds()
{
    QFETCH(QList<CblDatabaseId>, ids);
    QFETCH(QString, key);
    QFETCH(QString, comicVineId);
    CblBook b = book("Ghost", "1");
    b.databaseIds = ids;
    QCOMPARE(cblBookKey(b), key);
    QCOMPARE(comicVineIssueId(b), comicVineId);
    const Placeholder placeholder = placeholderForCblBook(b);
    // Without an id the value is an invalid QVariant rather than an empty string, so it counts as
    // null.
    QCOMPARE(placeholder.comicVineID, comicVineId.isEmpty() ? QVariant() : QVariant(comicVineId));
    QCOMPARE(placeholder.id, 0u);
    QVERIFY(!placeholder.coverKey);
}

// The stored form is day/month/year, and a missing part leaves its slash: "2011-09" becomes
// "/09/2011". The cover date goes first; when it is empty or has the year zero, the book's year is
// used, and without one there is no date.
void TestCblImport::dates_data()
{
    QTest::addColumn<QString>("coverDate");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QVariant>("date");
    QTest::newRow("full date") << "2011-09-28"
                               << "" << QVariant("28/09/2011");
    QTest::newRow("month") << "2011-09"
                           << "" << QVariant("/09/2011");
    QTest::newRow("year only") << ""
                               << " 2011 " << QVariant("//2011");
    QTest::newRow("year zero") << "0000-01-01"
                               << "" << QVariant();
    QTest::newRow("year zero, year given") << "0000-01-01"
                                           << "1999" << QVariant("//1999");
    QTest::newRow("a word") << "soon"
                            << "" << QVariant();
    QTest::newRow("nothing") << ""
                             << "" << QVariant();
}

void TestCblImport::dates()
{
    QFETCH(QString, coverDate);
    QFETCH(QString, year);
    QFETCH(QVariant, date);
    CblBook b = book("S", "1");
    b.coverDate = coverDate;
    b.year = year;
    QCOMPARE(cblDateValue(b), date);
    QCOMPARE(placeholderForCblBook(b).date, date);
}

void TestCblImport::keepsSources()
{
    const QString xmlPath = m_dir.filePath(QStringLiteral("sources.cbl"));
    QVERIFY(LibraryFixtures::writeFile(xmlPath,
                                       "<ReadingList><Books>\n  <Book Series=\"Ghost\" Number=\"1\"/>\n"
                                       "</Books></ReadingList>"));
    const CblReadResult xml = readCblFile(xmlPath);
    QVERIFY(std::holds_alternative<CblReadingList>(xml));
    auto id = import("XML", std::get<CblReadingList>(xml), { std::nullopt });
    QVERIFY(id);
    // The start of the row holds ids that vary, so only its end is compared. The source is the
    // element's own text, without the indentation before it.
    QVERIFY(entries(*id).value(0).endsWith(QStringLiteral("|<Book Series=\"Ghost\" Number=\"1\"/>|xml")));

    const CblReadResult json = readCblJson("{\"issueList\":[{\"seriesName\":\"Ghost\"}]}");
    // This book is settled by a comic, which shows that the source is kept for matched entries as
    // well as for missing ones.
    id = import("JSON", std::get<CblReadingList>(json), { CblCandidate(m_asm) });
    QVERIFY(id);
    QVERIFY(entries(*id).value(0).endsWith(QStringLiteral("|{\"seriesName\":\"Ghost\"}|json")));

    // The list says Json, but its book has no source text, so neither source nor format is stored.
    id = import("Generated", listOf({ book("Ghost", "1") }, CblFormat::Json), { CblCandidate(m_asm) });
    QVERIFY(id);
    QVERIFY(entries(*id).value(0).endsWith(QStringLiteral("|-|-")));
}

void TestCblImport::topLevelList()
{
    // The name is stored exactly as passed, blanks included; trimming is left to the caller.
    const auto id = import(QStringLiteral(" Untrimmed "), listOf({}), {});
    QVERIFY(id);
    QCOMPARE(sql(QStringLiteral(
                         "SELECT name || '|' || ifnull(parentId, 'null') || '|' || ifnull(folder_id, 'null') FROM "
                         "reading_list WHERE id = %1")
                         .arg(id->value)),
             QStringList { " Untrimmed |null|null" });
}

void TestCblImport::failureWritesNothing()
{
    const int lists = count("reading_list");
    const int placeholders = count("placeholder");
    const int entriesBefore = count("reading_list_entry");
    // A copy of the fixture comic with an id that no comic has, so the import fails at the second
    // book, after work has been done for the first.
    CblLibraryComic gone = m_asm;
    gone.id = 999999;
    // The missing first book gets its placeholder before the second fails.
    QVERIFY(!import("Bad", listOf({ book("New", "1"), book("Amazing Spider-Man", "1") }),
                    { std::nullopt, CblCandidate(gone) }));
    // One book but no choice: lists of unequal length are refused.
    QVERIFY(!import("Short", listOf({ book("New", "1") }), {}));
    CblLibraryPlaceholder nowhere = m_placeholder;
    nowhere.id = 999999;
    QVERIFY(!import("Bad placeholder", listOf({ book("New", "2") }), { CblCandidate(nowhere) }));
    QCOMPARE(count("reading_list"), lists);
    QCOMPARE(count("placeholder"), placeholders);
    QCOMPARE(count("reading_list_entry"), entriesBefore);
}

// A list without books is no error: the list row is written and has no entries.
void TestCblImport::emptyList()
{
    const int lists = count("reading_list");
    const auto id = import("Empty", listOf({}), {});
    QVERIFY(id);
    QCOMPARE(count("reading_list"), lists + 1);
    QVERIFY(entries(*id).isEmpty());
}

void TestCblImport::listNames()
{
    CblReadingList list;
    QCOMPARE(cblListName(list, QStringLiteral("/lists/Civil War.cbl")), QStringLiteral("Civil War"));
    // Only the last suffix is cut off, so a dot inside the name survives.
    QCOMPARE(cblListName(list, QStringLiteral("/lists/My List.v2.cbl")), QStringLiteral("My List.v2"));
    // A name of blanks counts as no name, so the file name is used instead.
    list.name = QStringLiteral("  ");
    QCOMPARE(cblListName(list, QStringLiteral("My List.cbl")), QStringLiteral("My List"));
    list.name = QStringLiteral(" Named ");
    QCOMPARE(cblListName(list, QStringLiteral("My List.cbl")), QStringLiteral("Named"));
}

// Needs only a QCoreApplication, since nothing here creates a widget.
QTEST_GUILESS_MAIN(TestCblImport)
#include "tst_cblimport.moc"
