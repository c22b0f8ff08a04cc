// The CBL writers: stored Books and issues written back as they were, the
// generated forms, the database names, the list-level fields, the round trip
// through the import, and the description of existing list entries.

#include "cbl/cblimport.h"
#include "cbl/cbllistentry.h"
#include "cbl/cblreader.h"
#include "cbl/cblwriters.h"
#include "cblfixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Leaves source empty, so a book made here carries no stored text and has to be generated.
CblBook book(const QString &series, const QString &number = QString())
{
    CblBook b;
    b.series = series;
    b.number = number;
    return b;
}

// Sends the bytes through a real file and the same reader the import uses. A failed write or a
// read error gives an empty list, which the callers notice by its missing books or name. The names
// must differ between calls because all tests write into one directory.
CblReadingList readBack(const QByteArray &bytes, QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!LibraryFixtures::writeFile(path, bytes))
        return {};
    const CblReadResult result = readCblFile(path);
    return std::holds_alternative<CblReadingList>(result) ? std::get<CblReadingList>(result) : CblReadingList();
}

// Text that is not valid JSON, or has no issueList, gives an empty array, so the size checks in
// the callers fail instead of the parser.
QJsonArray issuesOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object().value(QStringLiteral("issueList")).toArray();
}

} // namespace

// Most checks compare exact text, because the written form is itself the contract: attribute
// order, indentation and escaping all count. The others read the output back and compare books,
// which shows that nothing was lost on the way.
class TestCblWriters : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and not emptied between them, so every file and the library in it need
    // their own names.
    QTemporaryDir m_dir;

private slots:
    void storedXmlBooksGoOutVerbatim();
    void generatedBooks_data();
    void generatedBooks();
    void databaseNames();
    void seriesStartYear_data();
    void seriesStartYear();
    void jsonSources_data();
    void jsonSources();
    void listLevel();
    void booksFromMetadata_data();
    void booksFromMetadata();
    void roundTripThroughTheImport();
    void entriesForRecords();
};

void TestCblWriters::storedXmlBooksGoOutVerbatim()
{
    // The input is irregular on purpose: attributes in an unusual order, one split over two lines,
    // a numeric character reference, single quotes and a tab. A writer that parsed and rebuilt the
    // elements would even these out and fail.
    const QByteArray file = "<?xml version=\"1.0\"?>\n<ReadingList>\n<Name>Kept</Name>\n<Books>\n"
                            "  <Book Year=\"2011\" Series=\"Caf&#233; &amp; Bar\"\n        Number=\"1\">\n"
                            "    <Database Name=\"cv\" Issue=\"42\" />\n  </Book>\n"
                            "\t<Book Series='Two'/>\n</Books>\n</ReadingList>\n";
    const CblReadingList list = readBack(file, m_dir, QStringLiteral("kept.cbl"));
    QCOMPARE(list.books.size(), 2);
    QList<CblExportItem> items;
    for (const CblBook &b : list.books)
        items.append({ b, b.source, QStringLiteral("xml") });
    const QString xml = QString::fromUtf8(writeCblXml(QStringLiteral("Kept"), items));
    // Each stored Book starts after a four-space indent and ends with a line break, while
    // everything inside stays as it was. "&#233;" for example is not turned into the letter.
    for (const CblBook &b : list.books)
        QVERIFY2(xml.contains(u'\n' + QStringLiteral("    ") + b.source + u'\n'), qPrintable(b.source));
    // NumIssues is worked out from the items: the input had none, and the two books give 2.
    QVERIFY(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ReadingList "
                                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                                          "  <Name>Kept</Name>\n  <NumIssues>2</NumIssues>\n  <Books>\n")));
    QVERIFY(xml.endsWith(QStringLiteral("  </Books>\n</ReadingList>\n")));
    const CblReadingList again = readBack(xml.toUtf8(), m_dir, QStringLiteral("again.cbl"));
    QCOMPARE(again.books, list.books);

    // The same list as JSON: every issue generated from the books.
    const QJsonArray issues = issuesOf(writeCblJson(QStringLiteral("Kept"), items, QStringLiteral("u")));
    QCOMPARE(issues.size(), 2);
    QCOMPARE(issues.at(0).toObject(), cblBookJson(list.books.at(0)));
    // JSON cannot carry the XML text, so the issue is built from the parsed book, where the
    // character reference and "&amp;" are already decoded.
    QCOMPARE(issues.at(0).toObject().value(QStringLiteral("seriesName")).toString(), QStringLiteral("Café & Bar"));
}

void TestCblWriters::generatedBooks_data()
{
    QTest::addColumn<CblBook>("book");
    QTest::addColumn<QString>("xml");
    // A book without child elements becomes a single self-closing tag, and fields that are empty
    // leave no attribute behind.
    QTest::newRow("series only") << book("Saga") << "    <Book Series=\"Saga\" />\n";
    CblBook full = book("A \"B\" & <C>", "1");
    full.volume = QStringLiteral("2011");
    full.year = QStringLiteral("2012");
    full.format = QStringLiteral("TPB");
    full.bookId = QStringLiteral("id-1");
    full.fileName = QStringLiteral("a's.cbz");
    // The first id has only a name, so it gets no Series or Issue attribute. The second is
    // entirely empty and still gives an element, "<Database />".
    full.databaseIds = { { "Other", "", "" }, {} };
    // The issue type has no place in the expected XML, so it is left out without any sign.
    full.issueType = QStringLiteral("Annual");
    full.coverDate = QStringLiteral("2012-01-01");
    // cblBookXml() ignores stored text. Choosing between the stored and the generated form is up
    // to writeCblXml(), which gets the source with each item.
    full.source = QStringLiteral("not written");
    QTest::newRow("with children")
            << full
            << "    <Book Series=\"A &quot;B&quot; &amp; &lt;C&gt;\" Number=\"1\" Volume=\"2011\" "
               "Year=\"2012\" Format=\"TPB\">\n      <Id>id-1</Id>\n      <Database Name=\"Other\" />\n"
               "      <Database />\n      <FileName>a's.cbz</FileName>\n    </Book>\n";
    // Without a year of its own, the book takes it from the first part of the cover date:
    // "1985-04-01" gives Year="1985".
    CblBook dated = book("Saga");
    dated.coverDate = QStringLiteral("1985-04-01");
    QTest::newRow("year from the cover date") << dated << "    <Book Series=\"Saga\" Year=\"1985\" />\n";
    QTest::newRow("nothing at all") << CblBook() << "    <Book />\n";
}

void TestCblWriters::generatedBooks()
{
    QFETCH(CblBook, book);
    QFETCH(QString, xml);
    QCOMPARE(cblBookXml(book), xml);
}

void TestCblWriters::databaseNames()
{
    CblBook b = book("Saga", "1");
    // The ids cover a long name with a short form, a short and a long name for the same database,
    // one without an issue and one that is unknown.
    b.databaseIds = { { "ComicVine", "10", "20" },
                      { "gcd", "", "30" },
                      { "GrandComicsDatabase", "1", "2" },
                      { "Metron", "3", "" },
                      { "mine", "4", "5" } };
    // In XML only "ComicVine" is changed, to "cv". The other names go out as they came, including
    // the unknown "mine", and an empty series or issue is left out.
    QCOMPARE(cblBookXml(b),
             QStringLiteral("    <Book Series=\"Saga\" Number=\"1\">\n"
                            "      <Database Name=\"cv\" Series=\"10\" Issue=\"20\" />\n"
                            "      <Database Name=\"gcd\" Issue=\"30\" />\n"
                            "      <Database Name=\"GrandComicsDatabase\" Series=\"1\" Issue=\"2\" />\n"
                            "      <Database Name=\"Metron\" Series=\"3\" />\n"
                            "      <Database Name=\"mine\" Series=\"4\" Issue=\"5\" />\n    </Book>\n"));
    const QJsonArray ids = cblBookJson(b).value(QStringLiteral("id")).toArray();
    QStringList names;
    for (const QJsonValue &id : ids)
        names.append(id.toObject().value(QStringLiteral("name")).toString() + u':'
                     + id.toObject().value(QStringLiteral("issue")).toString());
    // JSON uses its own fixed names. "gcd" and "GrandComicsDatabase" both become
    // "grandComicsDatabase" but stay two ids, 30 and 2, and "mine" is dropped. Metron is kept
    // without an issue, which reads back here as an empty text.
    QCOMPARE(names, (QStringList { "comicvine:20", "grandComicsDatabase:30", "grandComicsDatabase:2", "metron:" }));
    b.databaseIds = { { "mine", "4", "5" } };
    // When no id has a known name, the key is left out altogether rather than written as an empty
    // array.
    QVERIFY(!cblBookJson(b).contains(QStringLiteral("id")));
    // The lookup ignores case and knows short forms too. An unknown name gives an empty string,
    // which is how callers can tell.
    QCOMPARE(canonicalCblDatabaseName(QStringLiteral("CV")), QStringLiteral("comicvine"));
    QCOMPARE(canonicalCblDatabaseName(QStringLiteral("nope")), QString());
}

void TestCblWriters::seriesStartYear_data()
{
    QTest::addColumn<QString>("volume");
    QTest::addColumn<int>("year"); // 0: none
    // The range is 1900 to 2100 with both ends included, so the rows sit on each limit and one
    // step outside it. Text that is not a number counts as no year.
    QTest::newRow("1899") << "1899" << 0;
    QTest::newRow("1900") << "1900" << 1900;
    QTest::newRow("2100") << "2100" << 2100;
    QTest::newRow("2101") << "2101" << 0;
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestCblWriters::seriesStartYear()
{
    QFETCH(QString, volume);
    QFETCH(int, year);
    CblBook b = book("Saga", "1");
    b.volume = volume;
    // The book's year is valid on purpose. If it were used when the volume gives nothing, the rows
    // that expect 0 would fail.
    b.year = QStringLiteral("2001");
    b.format = QStringLiteral("TPB");
    const QJsonObject issue = cblBookJson(b);
    QCOMPARE(issue.value(QStringLiteral("seriesStartYear")).toInt(), year);
    // toInt() also gives 0 for a missing key, so its absence is checked separately. The key lists
    // below are in alphabetical order because that is how QJsonObject returns them.
    QCOMPARE(issue.contains(QStringLiteral("seriesStartYear")), year != 0);
    // Year and format have no place in this form.
    QCOMPARE(issue.keys(),
             year ? (QStringList { "issueNumber", "seriesName", "seriesStartYear" })
                  : (QStringList { "issueNumber", "seriesName" }));
}

void TestCblWriters::jsonSources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("format");
    // Whether the stored text itself must appear in the output. When false, the issue has to be
    // the one generated from the book.
    QTest::addColumn<bool>("kept");
    // The "extra" field belongs to no book field, so it survives only if the stored object is
    // passed on whole.
    QTest::newRow("stored object") << "{\"seriesName\":\"Stored\",\"extra\":[1,2]}"
                                   << "json" << true;
    QTest::newRow("broken") << "{\"seriesName\":"
                            << "json" << false;
    // Valid JSON is not enough: an issue has to be an object, so an array is replaced by the
    // generated form.
    QTest::newRow("an array") << "[{\"seriesName\":\"Stored\"}]"
                              << "json" << false;
    QTest::newRow("an XML source") << "<Book Series=\"Stored\"/>"
                                   << "xml" << false;
    QTest::newRow("empty") << ""
                           << "json" << false;
}

void TestCblWriters::jsonSources()
{
    QFETCH(QString, source);
    QFETCH(QString, format);
    QFETCH(bool, kept);
    // The book says "Generated" and the sources say "Stored", so the result shows clearly which of
    // the two was used.
    const CblExportItem item { book("Generated", "3"), source, format };
    const QJsonArray issues = issuesOf(writeCblJson(QStringLiteral("L"), { item }, QStringLiteral("u")));
    QCOMPARE(issues.size(), 1);
    // Both sides are compared as parsed objects, so spacing and key order do not matter here,
    // unlike in the XML test.
    if (kept)
        QCOMPARE(issues.first().toObject(), QJsonDocument::fromJson(source.toUtf8()).object());
    else
        QCOMPARE(issues.first().toObject(), cblBookJson(item.book));
}

void TestCblWriters::listLevel()
{
    const QByteArray json = writeCblJson(QStringLiteral("Tom & Jerry"), {}, QStringLiteral("1234-abcd"));
    // The last argument becomes the UUID. The ampersand stays plain because JSON has no need to
    // escape it, and an empty list still puts its brackets on two lines.
    QCOMPARE(json,
             QByteArray("{\n    \"fileDetails\": {\n        \"UUID\": \"1234-abcd\",\n        \"version\": 1\n    },\n"
                        "    \"issueList\": [\n    ],\n    \"listDetails\": {\n        \"name\": \"Tom & Jerry\"\n"
                        "    }\n}\n"));
    const QByteArray xml = writeCblXml(QStringLiteral("Tom & Jerry"), {});
    QVERIFY(xml.contains("  <Name>Tom &amp; Jerry</Name>\n  <NumIssues>0</NumIssues>\n  <Books>\n  </Books>\n"));
    // These three bytes are the UTF-8 byte order mark, which must not come before the XML
    // declaration.
    QVERIFY(!xml.startsWith("\xEF\xBB\xBF"));
    const CblReadingList list = readBack(xml, m_dir, QStringLiteral("empty.cbl"));
    QCOMPARE(list.name, QStringLiteral("Tom & Jerry"));
    // A written count of 0 reads back as a value of 0, not as a missing count.
    QCOMPARE(list.numIssues, std::optional<int>(0));
    QVERIFY(list.books.isEmpty());

    // A stored Book with a namespace prefix, or an entity only its own file
    // declared, would break the written file: it is generated instead.
    const QList<CblExportItem> odd = {
        { book("Prefixed"), QStringLiteral("<x:Book Series=\"Prefixed\"/>"), QStringLiteral("xml") },
        { book("Entity"), QStringLiteral("<Book Series=\"&mine;\"/>"), QStringLiteral("xml") },
        { book("Two"), QStringLiteral("<Book Series=\"A\"/><Book Series=\"B\"/>"), QStringLiteral("xml") },
        { book("Json"), QStringLiteral("{\"seriesName\":\"Json\"}"), QStringLiteral("json") },
    };
    // The items are written into one file because a single element that is not well-formed would
    // make the whole file unreadable, not just its own book.
    const QByteArray written = writeCblXml(QStringLiteral("Odd"), odd);
    const CblReadingList readOdd = readBack(written, m_dir, QStringLiteral("odd.cbl"));
    QStringList series;
    for (const CblBook &b : readOdd.books)
        series.append(b.series);
    // The names come from the books, not the sources. Had the third source been accepted, "A" and
    // "B" would stand in place of "Two" and the list would have five books.
    QCOMPARE(series, (QStringList { "Prefixed", "Entity", "Two", "Json" }));
    QCOMPARE(readOdd.numIssues, std::optional<int>(4));
}

void TestCblWriters::booksFromMetadata_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("coverDate");
    // Dates are day, month, year. 31 February does not exist, so there is no cover date, but the
    // year is still used.
    QTest::newRow("31/2/2001") << "31/2/2001"
                               << "2001"
                               << "";
    // Day and month have one or two digits in the input and are padded in the result: 5/11/1999
    // becomes 1999-11-05.
    QTest::newRow("5/11/1999") << "5/11/1999"
                               << "1999"
                               << "1999-11-05";
    QTest::newRow("//2011") << "//2011"
                            << "2011"
                            << "";
    QTest::newRow("none") << ""
                          << ""
                          << "";
}

void TestCblWriters::booksFromMetadata()
{
    QFETCH(QString, date);
    QFETCH(QString, year);
    QFETCH(QString, coverDate);
    DescriptiveComicMetadata metadata;
    metadata.series = QStringLiteral("Saga");
    metadata.number = 7;
    metadata.format = QStringLiteral(" TPB ");
    // No date is passed as an invalid QVariant, not as an empty text, to match metadata where the
    // field was not set.
    metadata.date = date.isEmpty() ? QVariant() : QVariant(date);
    metadata.comicVineID = QStringLiteral(" 555 ");
    const CblBook b = cblBookFromMetadata(metadata);
    QCOMPARE(b.series, QStringLiteral("Saga"));
    QCOMPARE(b.number, QStringLiteral("7"));
    QCOMPARE(b.volume, QString());
    // The format keeps its spaces, while the id in the check below loses them: " 555 " becomes the
    // issue of a "cv" id with no series.
    QCOMPARE(b.format, QStringLiteral(" TPB "));
    QCOMPARE(b.year, year);
    QCOMPARE(b.coverDate, coverDate);
    QCOMPARE(b.databaseIds, (QList<CblDatabaseId> { { "cv", "", "555" } }));
    // Empty metadata must not produce an id with a name and nothing else.
    QVERIFY(cblBookFromMetadata(DescriptiveComicMetadata()).databaseIds.isEmpty());
}

void TestCblWriters::roundTripThroughTheImport()
{
    const QString library = m_dir.filePath(QStringLiteral("library"));
    QVERIFY(CblFixtures::createLibrary(library, { CblFixtures::comic("saga1", "Saga", "1") }));
    // The second Book has a run of spaces between its attributes and the third holds "&amp;amp;",
    // which stands for the literal text "&amp;". Either would come out differently if the import
    // or the writer rebuilt or escaped the source again.
    const QByteArray file
            = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ReadingList>\n  <Name>Round &amp; trip</Name>\n"
              "  <Books>\n    <Book Series=\"Saga\" Number=\"1\" />\n"
              "    <Book Number=\"2\"   Series=\"Saga\">\n      <Database Name=\"ComicVine\" Issue=\"9\"/>\n"
              "    </Book>\n    <Book Series=\"Ghost &amp;amp; Co\" Number=\"1\"/>\n  </Books>\n</ReadingList>\n";
    const CblReadingList list = readBack(file, m_dir, QStringLiteral("round.cbl"));
    QCOMPARE(list.books.size(), 3);
    std::optional<ReadingListId> id;
    {
        // The connection lives only in this block, so it is closed before the library is opened
        // again to read the sources.
        CblFixtures::Connection connection(library);
        id = importCblReadingList(cblListName(list, QString()), list, { std::nullopt, std::nullopt, std::nullopt },
                                  connection.db);
    }
    QVERIFY(id);
    // Ordering by position matters because the books are later compared as a list, in the order of
    // the file.
    const QStringList sources = MaintenanceFixtures::sql(
            library,
            QStringLiteral("SELECT source FROM reading_list_entry WHERE reading_list_id = %1 ORDER BY ordering")
                    .arg(id->value));
    QList<CblExportItem> items;
    // The source column alone is enough to rebuild an item. The result is dereferenced directly,
    // so each source the import stored must parse as a book.
    for (const QString &source : sources)
        items.append({ *parseCblBookSource(source, QStringLiteral("xml")), source, QStringLiteral("xml") });
    // The name is passed decoded and escaped by the writer. Passing it already escaped would give
    // a different name when it is read back.
    const QByteArray written = writeCblXml(QStringLiteral("Round & trip"), items);
    for (const CblBook &b : list.books)
        QVERIFY(written.contains(b.source.toUtf8()));
    const CblReadingList again = readBack(written, m_dir, QStringLiteral("round-again.cbl"));
    QCOMPARE(again.name, list.name);
    QCOMPARE(again.books, list.books);
}

void TestCblWriters::entriesForRecords()
{
    // One list entry is used for all the cases below. What changes is the kind of record behind it
    // and, later, its stored source.
    ListEntry entry;
    entry.id = { ListItemId::labelEntry, 12 };
    entry.listId = 3;
    ComicDB comicFile;
    comicFile.path = QStringLiteral("/A/b.cbz");
    comicFile.info.id = 40;
    comicFile.info.hash = QStringLiteral("h40");
    comicFile.info.series = QStringLiteral("Saga");
    comicFile.info.number = QStringLiteral("1");
    comicFile.info.date = QStringLiteral("1/2/2012");
    comicFile.info.comicVineID = QStringLiteral("77");

    const CblListEntry comic = cblEntryForRecord(ComicRecordCase::Comic { comicFile }, entry);
    QCOMPARE(comic.item, entry.id);
    QCOMPARE(comic.listId, 3u);
    // std::get() throws if the link holds another kind, so this line also checks that a comic
    // record gives a library comic.
    const auto link = std::get<CblLibraryComic>(comic.link);
    QCOMPARE(link.id, 40u);
    QVERIFY(link.hasFile);
    QCOMPARE(link.path, QStringLiteral("/A/b.cbz"));
    QCOMPARE(link.hash, QStringLiteral("h40"));
    // The link keeps the date as the library has it, while the book gets it converted: 1/2/2012 is
    // 1 February, so 2012-02-01.
    QCOMPARE(link.date, QStringLiteral("1/2/2012"));
    QCOMPARE(link.comicVineId, QStringLiteral("77"));
    QCOMPARE(comic.book.series, QStringLiteral("Saga"));
    QCOMPARE(comic.book.coverDate, QStringLiteral("2012-02-01"));

    // A deleted comic is described by its info alone, so there is no path to take over. It still
    // gives a library comic with id 40, and only hasFile and the empty path tell it from one that
    // has its file.
    const CblListEntry deleted
            = cblEntryForRecord(ComicRecordCase::DeletedComic { comicFile.info, std::nullopt }, entry);
    const auto deletedLink = std::get<CblLibraryComic>(deleted.link);
    QVERIFY(!deletedLink.hasFile);
    QVERIFY(deletedLink.path.isEmpty());
    QCOMPARE(deletedLink.id, 40u);

    ::Placeholder placeholder;
    placeholder.id = 9;
    placeholder.series = QStringLiteral("Ghost");
    placeholder.coverKey = QStringLiteral("key");
    // The source names another series than the placeholder, which shows that the stored text wins
    // over the metadata when it can be read.
    entry.source = ListEntry::Source { QStringLiteral("<Book Series=\"From the file\"/>"), QStringLiteral("xml") };
    const CblListEntry stored = cblEntryForRecord(ComicRecordCase::Placeholder { placeholder }, entry);
    QCOMPARE(std::get<CblLibraryPlaceholder>(stored.link).coverKey, QStringLiteral("key"));
    QCOMPARE(stored.book.series, QStringLiteral("From the file"));
    // The book carries the stored text along unchanged, so a later export can write it back as it
    // was.
    QCOMPARE(stored.book.source, entry.source->source);
    // A stored source that reads as no book falls back to the metadata.
    entry.source = ListEntry::Source { QStringLiteral("<Book"), QStringLiteral("xml") };
    QCOMPARE(cblEntryForRecord(ComicRecordCase::Placeholder { placeholder }, entry).book.series,
             QStringLiteral("Ghost"));
}

// Nothing here needs widgets, so a plain core application without a display is enough.
QTEST_GUILESS_MAIN(TestCblWriters)
#include "tst_cblwriters.moc"
