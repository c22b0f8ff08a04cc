// The CBL reader: both forms, the errors with their positions, the entity
// pass, the kept Book texts and the re-reading of one stored book.

#include "cbl/cblreader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Feeds small XML and JSON reading lists to the reader and compares what comes back with
// hand-written values or with Qt's own JSON classes. Tests that go through a file write their
// bytes with writeFile, pass the path to readCblFile and take the variant result apart directly or
// through listOf; others hand bytes to readCblJson or one stored text to parseCblBookSource. Each
// slot with the suffix _data fills the table from which Qt Test runs the slot of the same name,
// once per row. The temporary directory and the file counter are the only state the tests share,
// so they do not depend on each other's order.
class TestCblReader : public QObject
{
    Q_OBJECT

private:
    // Deleted with its contents when the test object is destroyed, so the written files need no
    // cleanup of their own.
    QTemporaryDir m_dir;
    // Raised before each use, which gives list1.cbl, list2.cbl and so on; no test row overwrites
    // the file of an earlier one.
    int m_files = 0;

    // Returns the path of a new file holding exactly these bytes, or a null string when the file
    // cannot be opened or takes fewer bytes than given. The QFile is closed by its destructor on
    // return, so buffered bytes are on disk before the caller reads the path. The suffix is .cbl
    // even for JSON content, so the form has to be found from the bytes.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("list%1.cbl").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Unwraps a result for tests that expect a list. An error is printed with its position and
    // turned into an empty list, because std::get on the wrong alternative would throw and end the
    // test without a useful message. Callers therefore compare the number of books before they
    // index into them.
    static CblReadingList listOf(const CblReadResult &result)
    {
        if (const auto *error = std::get_if<CblReadError>(&result))
            qWarning() << "read error" << error->kind << error->message << error->line << error->column;
        return std::get_if<CblReadingList>(&result) ? std::get<CblReadingList>(result) : CblReadingList();
    }

private slots:
    void errors_data();
    void errors();
    void readsTheFile_data();
    void readsTheFile();
    void entities_data();
    void entities();
    void keepsBookSources();
    void readsJsonFields();
    void jsonValues();
    void compactSourcesAsTheJsonLibraryWritesThem();
    void booksAsTheJsonLibraryReadsThem_data();
    void booksAsTheJsonLibraryReadsThem();
    void parsesStoredSources_data();
    void parsesStoredSources();
    void readsSampleLists();
};

// Each row gives the bytes and the expected error. An empty message and a line or column of -1
// mean that errors() does not compare that field, which keeps the rows independent of the XML and
// JSON parsers' own wording and exact offsets. Zero is not such a mark: it is compared.
void TestCblReader::errors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message"); // empty: any
    QTest::addColumn<qint64>("line"); // -1: any
    QTest::addColumn<qint64>("column");

    QTest::newRow("empty") << QByteArray() << int(CblReadError::Damaged) << QString() << -1LL << -1LL;
    QTest::newRow("blanks only") << QByteArray(" \n\t \r\n") << int(CblReadError::Damaged) << QString() << -1LL << -1LL;
    QTest::newRow("lower-case root") << QByteArray("<?xml version=\"1.0\"?>\n<readinglist/>")
                                     << int(CblReadError::NotAReadingList) << QStringLiteral("readinglist") << 2LL
                                     << 14LL;
    QTest::newRow("wrong root, broken after") << QByteArray("<Other>\n<a></b>") << int(CblReadError::NotAReadingList)
                                              << QStringLiteral("Other") << 1LL << 7LL;
    QTest::newRow("broken on line 4") << QByteArray("<ReadingList>\n<Name>x</Name>\n<Books>\n<Book></Boo>\n</Books>\n"
                                                    "</ReadingList>")
                                      << int(CblReadError::Damaged) << QString() << 4LL << -1LL;
    QTest::newRow("unclosed root") << QByteArray("<ReadingList><Books>") << int(CblReadError::Damaged) << QString()
                                   << 1LL << -1LL;
    // The root alone would be a valid empty list. The error shows only if reading goes on past the
    // root's end tag to the end of the file.
    QTest::newRow("content after the root")
            << QByteArray("<ReadingList/>\n<More/>") << int(CblReadError::Damaged) << QString() << 2LL << -1LL;
    // Name and Id hold plain text, so a child element in either of them fails the whole file
    // instead of being skipped.
    QTest::newRow("child inside Name") << QByteArray("<ReadingList><Name>a<b/></Name></ReadingList>")
                                       << int(CblReadError::Damaged) << QString() << 1LL << -1LL;
    QTest::newRow("child inside a book's Id")
            << QByteArray("<ReadingList><Books><Book><Id><x/></Id></Book></Books></ReadingList>")
            << int(CblReadError::Damaged) << QString() << 1LL << -1LL;
    // A root array starts with "[", so the file is taken as XML.
    QTest::newRow("array file") << QByteArray("[]") << int(CblReadError::Damaged) << QString() << -1LL << -1LL;
    // This JSON is well formed, so no parser offset exists to report; line and column must then be
    // 0.
    QTest::newRow("empty object") << QByteArray("{}") << int(CblReadError::NotAReadingList)
                                  << QStringLiteral("no issueList") << 0LL << 0LL;
    QTest::newRow("issueList not an array") << QByteArray("{\"issueList\":{}}") << int(CblReadError::NotAReadingList)
                                            << QStringLiteral("no issueList") << 0LL << 0LL;
    // One item that is not an object fails the whole list. Items count from 0 in the message, so
    // the 5 after {} is item 1.
    QTest::newRow("issueList item") << QByteArray("{\"issueList\":[{},5]}") << int(CblReadError::Damaged)
                                    << QStringLiteral("issueList item 1 is not an object") << 0LL << 0LL;
    // The parser's offset on line 3 lies just past the "}" it refused; the
    // column counts from 1.
    QTest::newRow("JSON syntax error on line 3") << QByteArray("{\n  \"issueList\": [\n    {\"a\": }\n  ]\n}")
                                                 << int(CblReadError::Damaged) << QString() << 3LL << 12LL;
    // The refused "x" is the third character; the offset just past it gives column 4.
    QTest::newRow("JSON error on line 1") << QByteArray("{ x") << int(CblReadError::Damaged) << QString() << 1LL << 4LL;
    QTest::newRow("UTF-8 mark then broken JSON")
            << QByteArray("\xEF\xBB\xBF {\"issueList\": [") << int(CblReadError::Damaged) << QString() << 1LL << -1LL;
    // Decoded as UTF-16, the text starts with "{": XML cannot read it.
    QByteArray utf16Json("\xFF\xFE");
    // Each ASCII character becomes its own byte followed by a zero byte, which is UTF-16 with the
    // low byte first, as the mark FF FE announces.
    for (const char c : QByteArray("{\"issueList\":[]}"))
        utf16Json.append(c).append('\0');
    QTest::newRow("UTF-16 JSON") << utf16Json << int(CblReadError::Damaged) << QString() << 1LL << -1LL;
}

// The alternative is checked before std::get, which would throw if a list had been read. Message,
// line and column are compared only where the row names a value.
void TestCblReader::errors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(qint64, line);
    QFETCH(qint64, column);
    const CblReadResult result = readCblFile(writeFile(bytes));
    QVERIFY(std::holds_alternative<CblReadError>(result));
    const CblReadError error = std::get<CblReadError>(result);
    QCOMPARE(error.kind, kind);
    if (!message.isEmpty())
        QCOMPARE(error.message, message);
    if (line >= 0)
        QCOMPARE(error.line, line);
    if (column >= 0)
        QCOMPARE(error.column, column);
}

// Rows for input that must be accepted: how the form and the text encoding are found, and how
// NumIssues is converted. An expected series that is empty also fits a list without books.
void TestCblReader::readsTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("series"); // of the first book
    QTest::addColumn<int>("numIssues"); // -1: unset
    QTest::addColumn<int>("format");

    QTest::newRow("plain") << QByteArray("<ReadingList><Name>A</Name><Books><Book Series=\"S\"/></Books></ReadingList>")
                           << "A"
                           << "S" << -1 << int(CblFormat::Xml);
    // The leading line break and blank must not hide the "{" that selects JSON, and the .cbl
    // suffix has no say in it.
    QTest::newRow("JSON whatever the name")
            << QByteArray("\n {\"listDetails\":{\"name\":\"J\"},\"issueList\":[{\"seriesName\":\"S\"}]}") << "J"
            << "S" << -1 << int(CblFormat::Json);
    QTest::newRow("UTF-8 mark before {") << QByteArray("\xEF\xBB\xBF{\"issueList\":[{\"seriesName\":\"S\"}]}") << ""
                                         << "S" << -1 << int(CblFormat::Json);
    QByteArray utf16Xml("\xFF\xFE");
    // Writes the low byte of each UTF-16 unit first: U+00E9 becomes E9 00. The accented letters in
    // both the element and the attribute show that the whole text is decoded, not only its ASCII
    // part.
    for (const QChar c : QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?><ReadingList><Name>Caf\u00e9</Name>"
                                        "<Books><Book Series=\"\u00c9t\u00e9\"/></Books></ReadingList>")) {
        utf16Xml.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    }
    QTest::newRow("UTF-16LE with mark") << utf16Xml << QStringLiteral("Caf\u00e9") << QStringLiteral("\u00c9t\u00e9")
                                        << -1 << int(CblFormat::Xml);
    // The single byte E9 is not valid UTF-8 here, so the name comes out right only if the declared
    // encoding is honoured.
    QTest::newRow("ISO-8859-1") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ReadingList><Name>Caf\xE9"
            "</Name></ReadingList>")
                                << QStringLiteral("Caf\u00e9") << QString() << -1 << int(CblFormat::Xml);
    // Bytes 93 and 94 are curly quotes in windows-1252 but control characters in ISO-8859-1, so
    // this row fails if the two encodings are treated as one.
    QTest::newRow("windows-1252") << QByteArray(
            "<?xml version='1.0' encoding='windows-1252'?><ReadingList><Name>\x93Q\x94"
            "</Name></ReadingList>")
                                  << QStringLiteral("\u201cQ\u201d") << QString() << -1 << int(CblFormat::Xml);
    // An encoding name that cannot be resolved is not an error; the bytes C3 A9 must then decode
    // as the one letter U+00E9.
    QTest::newRow("unknown encoding is UTF-8")
            << QByteArray("<?xml version=\"1.0\" encoding=\"no-such-thing\"?><ReadingList>"
                          "<Name>Caf\xC3\xA9</Name></ReadingList>")
            << QStringLiteral("Caf\u00e9") << QString() << -1 << int(CblFormat::Xml);
    QTest::newRow("NumIssues with blanks") << QByteArray("<ReadingList><NumIssues> 12 </NumIssues></ReadingList>") << ""
                                           << "" << 12 << int(CblFormat::Xml);
    // Text that is not a number leaves the field unset and does not fail the file; the comparison
    // sees that as -1.
    QTest::newRow("NumIssues a word") << QByteArray("<ReadingList><NumIssues>many</NumIssues></ReadingList>") << ""
                                      << "" << -1 << int(CblFormat::Xml);
    QTest::newRow("second NumIssues wins") << QByteArray("<ReadingList><NumIssues>3</NumIssues><NumIssues>4</NumIssues>"
                                                         "</ReadingList>")
                                           << ""
                                           << "" << 4 << int(CblFormat::Xml);
    // Elements are matched by local name, so a declared prefix makes no difference.
    QTest::newRow("namespaced elements") << QByteArray("<c:ReadingList xmlns:c=\"urn:x\"><c:Name>N</c:Name><c:Books>"
                                                       "<c:Book Series=\"S\"/></c:Books></c:ReadingList>")
                                         << "N"
                                         << "S" << -1 << int(CblFormat::Xml);
}

// books.value(0) gives a default book when the list has none, so rows without books compare an
// empty series instead of reading out of range. An unset numIssues is mapped to -1 in the same
// way.
void TestCblReader::readsTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, series);
    QFETCH(int, numIssues);
    QFETCH(int, format);
    const CblReadResult result = readCblFile(writeFile(bytes));
    QVERIFY(std::holds_alternative<CblReadingList>(result));
    const CblReadingList list = listOf(result);
    QCOMPARE(list.name, name);
    QCOMPARE(int(list.format), format);
    QCOMPARE(list.books.value(0).series, series);
    QCOMPARE(list.numIssues.value_or(-1), numIssues);
}

// The escaped text passes two decoders: the XML parser first turns "&amp;amp;" into "&amp;", then
// the reader's own entity pass turns that into "&". A reference that the second pass does not
// accept must stay as the XML parser left it.
void TestCblReader::entities_data()
{
    QTest::addColumn<QString>("escaped"); // as written in an attribute of the file
    QTest::addColumn<QString>("value");

    QTest::newRow("&amp;amp;") << "A &amp;amp; B"
                               << "A & B";
    QTest::newRow("&amp;#x26;") << "A &amp;#x26; B"
                                << "A & B";
    QTest::newRow("&amp;#38;") << "A &amp;#38; B"
                               << "A & B";
    QTest::newRow("&amp;#39;") << "Cap&amp;#39;n"
                               << "Cap'n";
    // A null character is refused, so its reference stays as text.
    QTest::newRow("&amp;#0; stays") << "a&amp;#0;b"
                                    << "a&#0;b";
    // 110000 hexadecimal is one above 10FFFF, the last Unicode code point.
    QTest::newRow("&amp;#x110000; stays") << "a&amp;#x110000;b"
                                          << "a&#x110000;b";
    // 99999999999 is above 4294967295, so a conversion that wrapped around could yield some valid
    // but wrong character; the reference must stay instead.
    QTest::newRow("too large for 32 bits stays") << "a&amp;#99999999999;b"
                                                 << "a&#99999999999;b";
    QTest::newRow("&amp;nbsp; stays") << "a&amp;nbsp;b"
                                      << "a&nbsp;b";
    QTest::newRow("surrogate stays") << "a&amp;#xD800;b"
                                     << "a&#xD800;b";
    // 57343 is DFFF hexadecimal, the last surrogate, so the decimal form is held to the same
    // limits as the hexadecimal one.
    QTest::newRow("surrogate in decimal stays") << "a&amp;#57343;b"
                                                << "a&#57343;b";
    QTest::newRow("astral character") << "&amp;#x1F600;" << QString::fromUcs4(U"\U0001F600", 1);
    // The XML parser leaves "&amp;lt;" and the entity pass makes "&lt;" of it. Scanning the result
    // again would wrongly give "<".
    QTest::newRow("one pass only") << "&amp;amp;lt;"
                                   << "&lt;";
    QTest::newRow("names are case-sensitive") << "&amp;AMP;"
                                              << "&AMP;";
}

// Besides the value, checks that the series is well-formed UTF-16, since a lone surrogate could
// not be written out as UTF-8 and read back unchanged.
void TestCblReader::entities()
{
    QFETCH(QString, escaped);
    QFETCH(QString, value);
    const QByteArray xml = "<ReadingList><Books><Book Series=\"" + escaped.toUtf8() + "\"/></Books></ReadingList>";
    const CblReadingList list = listOf(readCblFile(writeFile(xml)));
    QCOMPARE(list.books.size(), 1);
    QCOMPARE(list.books.first().series, value);
    const QString series = list.books.first().series;
    // A high surrogate must be followed by a low one, and ++i steps over that partner so that it
    // is not met again as a lone one. U+1F600, for instance, is the pair D83D DE00.
    for (qsizetype i = 0; i < series.size(); ++i) {
        if (series.at(i).isHighSurrogate())
            QVERIFY(i + 1 < series.size() && series.at(++i).isLowSurrogate());
        else
            QVERIFY(!series.at(i).isSurrogate());
    }
}

// Checks that a book's source is the exact text from the file, with its quotes, line breaks and
// attribute order, and that this text alone is enough to rebuild the book. The fields are trimmed
// and decoded; the source is not.
void TestCblReader::keepsBookSources()
{
    // The first text begins with a comment and spreads over several lines; the third uses single
    // quotes, an unknown child and an empty Database. All of this must survive in the source.
    const QStringList books = {
        QStringLiteral(
                "<!-- the first one -->\n    <Book Year=\"2011\"\n          Number=\"1\" Series=\"Caf\u00e9 &amp; "
                "Bar\">\n      <Database Issue=\" 42 \" Name=\"cv\" Series=\"7\"/>\n      <Id>abc</Id>\n    "
                "</Book>"),
        QStringLiteral("<Book Series=\"Two\"/>"),
        QStringLiteral("<Book Series='Three' Number=\"&lt;3&gt;\"><FileName> f.cbz </FileName><Other><x/></Other>"
                       "<Database/></Book>"),
    };
    // The blanks between the books belong to none of the sources. The Book inside Skipped must not
    // count, so three books remain.
    const QString text
            = QStringLiteral("<?xml version=\"1.0\"?>\n<ReadingList>\n  <Name> Kept </Name>\n  <Books>\n    ")
            + books.at(0) + QStringLiteral("\n\t") + books.at(1) + QStringLiteral("<Skipped><Book/></Skipped>")
            + books.at(2) + QStringLiteral("\n  </Books>\n</ReadingList>\n");
    const CblReadingList list = listOf(readCblFile(writeFile(text.toUtf8())));
    QCOMPARE(list.name, QStringLiteral("Kept"));
    QCOMPARE(list.books.size(), 3);
    // A skipped element is not part of the next Book's text; a comment is.
    QCOMPARE(list.books.at(0).source, books.at(0));
    QCOMPARE(list.books.at(1).source, books.at(1));
    QCOMPARE(list.books.at(2).source, books.at(2));

    // The blanks around 42 are gone in the field although the source keeps them. An id lists name,
    // series and issue in that order, whatever the order of the attributes.
    const CblBook &first = list.books.at(0);
    QCOMPARE(first.series, QStringLiteral("Caf\u00e9 & Bar"));
    QCOMPARE(first.number, QStringLiteral("1"));
    QCOMPARE(first.year, QStringLiteral("2011"));
    QCOMPARE(first.bookId, QStringLiteral("abc"));
    QCOMPARE(first.databaseIds, (QList<CblDatabaseId> { { "cv", "7", "42" } }));
    const CblBook &third = list.books.at(2);
    QCOMPARE(third.number, QStringLiteral("<3>"));
    QCOMPARE(third.fileName, QStringLiteral("f.cbz"));
    // A Database element without attributes still adds an entry, an empty one.
    QCOMPARE(third.databaseIds, (QList<CblDatabaseId> { {} }));

    // Each kept text reads back alone as the same book.
    for (const CblBook &book : list.books) {
        const std::optional<CblBook> again = parseCblBookSource(book.source, QStringLiteral("xml"));
        QVERIFY(again);
        QCOMPARE(*again, book);
    }

    // A JSON issue is kept compact, its keys sorted.
    const QByteArray json
            = "{\"issueList\": [ {\"seriesName\": \" S \",\n \"issueNumber\": 5, \"id\": [{\"name\": \"cv\", "
              "\"issue\": \"9\"}], \"extra\": [1, 2]} ]}";
    // Unlike XML, the JSON source is written anew: blanks between tokens go and the keys are
    // sorted, while unknown keys such as "extra" and the blanks inside " S " stay.
    const CblReadingList jsonList = listOf(readCblFile(writeFile(json)));
    QCOMPARE(jsonList.books.size(), 1);
    QCOMPARE(jsonList.books.first().source,
             QStringLiteral("{\"extra\":[1,2],\"id\":[{\"issue\":\"9\",\"name\":\"cv\"}],\"issueNumber\":5,"
                            "\"seriesName\":\" S \"}"));
    QCOMPARE(jsonList.books.first().series, QStringLiteral("S"));
    // The number 5 in the file becomes the text "5", since a book's number is text.
    QCOMPARE(jsonList.books.first().number, QStringLiteral("5"));
}

// Reads one object with most list fields set, several of them with values of an unexpected type.
// Except for the items of issueList, such values are dropped or left empty and do not fail the
// list.
void TestCblReader::readsJsonFields()
{
    const QByteArray json = R"({
        "fileDetails": {"UUID": "u-1", "version": 1},
        "notes": "n &amp; m",
        "listDetails": {"name": " Beyond ", "description": "d", "startYear": 2022, "endYear": "2023",
            "publisher": "P", "imprint": "I", "type": "story", "tags": ["a", "", 3, null],
            "coverImageURLs": "not an array",
            "relationships": [{"name": "Prev", "UUID": "u-0", "relationship": "previous"}, 7],
            "source": [{"name": "Guide", "url": "https://x", "id": 12}]},
        "issueList": [
            {"seriesName": "Amazing", "seriesStartYear": 2011, "issueNumber": "1", "issueCoverDate": "2011-09-28",
             "issueType": "Annual", "id": [{"name": "comicvine", "series": "1", "issue": "2"}, "odd"]},
            {"seriesStartYear": 2011.5, "issueCoverDate": "2012"},
            {}
        ]})";
    const CblReadResult result = readCblJson(json);
    QVERIFY(std::holds_alternative<CblReadingList>(result));
    const CblReadingList list = std::get<CblReadingList>(result);
    QCOMPARE(list.format, CblFormat::Json);
    QCOMPARE(list.uuid, QStringLiteral("u-1"));
    // The entity pass runs on JSON text as well.
    QCOMPARE(list.notes, QStringLiteral("n & m"));
    QCOMPARE(list.name, QStringLiteral("Beyond"));
    QCOMPARE(list.summary, QStringLiteral("d"));
    QCOMPARE(list.startYear, std::optional<int>(2022));
    // A year may be a number or a string: 2022 and "2023" both end up as integers.
    QCOMPARE(list.endYear, std::optional<int>(2023));
    QVERIFY(!list.numIssues && !list.startMonth && !list.endMonth);
    QCOMPARE(list.publisher, QStringLiteral("P"));
    QCOMPARE(list.imprint, QStringLiteral("I"));
    QCOMPARE(list.type, QStringLiteral("story"));
    // Empty strings and null are dropped from the tags, and the number 3 becomes text.
    QCOMPARE(list.tags, (QStringList { "a", "3" }));
    QVERIFY(list.coverImageUrls.isEmpty());
    // The 7 is not an object, yet it keeps its place as an empty entry; the "odd" id of the first
    // book is treated the same way.
    QCOMPARE(list.relationships, (QList<CblRelationship> { { "Prev", "u-0", "previous" }, {} }));
    QCOMPARE(list.sources, (QList<CblListSource> { { "Guide", "https://x", "12" } }));
    QCOMPARE(list.books.size(), 3);
    const CblBook &first = list.books.at(0);
    QCOMPARE(first.series, QStringLiteral("Amazing"));
    // The volume comes from seriesStartYear and the year from the start of issueCoverDate, so both
    // are 2011 here for different reasons. The second book tells them apart: 2011.5 stays as
    // volume text, and its year is 2012.
    QCOMPARE(first.volume, QStringLiteral("2011"));
    QCOMPARE(first.year, QStringLiteral("2011"));
    QCOMPARE(first.coverDate, QStringLiteral("2011-09-28"));
    QCOMPARE(first.issueType, QStringLiteral("Annual"));
    QCOMPARE(first.databaseIds, (QList<CblDatabaseId> { { "comicvine", "1", "2" }, {} }));
    QCOMPARE(list.books.at(1).volume, QStringLiteral("2011.5"));
    QCOMPARE(list.books.at(1).year, QStringLiteral("2012"));
    // An issue without keys is still a book; only its source is set.
    CblBook empty;
    empty.source = QStringLiteral("{}");
    QCOMPARE(list.books.at(2), empty);
    QCOMPARE(std::get<CblReadingList>(readCblJson("{\"issueList\":[]}")).books.size(), 0);
    // Given directly as JSON, an array is parsed and then lacks issueList. The same bytes in a
    // file never get this far, as they are taken as XML.
    QCOMPARE(std::get<CblReadError>(readCblJson("[]")).message, QStringLiteral("no issueList"));
}

// Fixes the conversions that the field tests rely on. Whole numbers are written without a decimal
// point, others with six significant digits, and true and null give no text. An integer must be
// whole and in range: 7.5 and 1e12 give nothing, since the largest 32-bit int is 2147483647.
// Strings may carry blanks or a sign, but no other trailing characters.
void TestCblReader::jsonValues()
{
    QCOMPARE(cblJsonText(QJsonValue(12.0)), QStringLiteral("12"));
    QCOMPARE(cblJsonText(QJsonValue(-3.0)), QStringLiteral("-3"));
    QCOMPARE(cblJsonText(QJsonValue(1.0 / 3.0)), QStringLiteral("0.333333"));
    QCOMPARE(cblJsonText(QJsonValue(true)), QString());
    QCOMPARE(cblJsonText(QJsonValue(QJsonValue::Null)), QString());
    QCOMPARE(cblJsonInt(QJsonValue(7.0)), std::optional<int>(7));
    QCOMPARE(cblJsonInt(QJsonValue(7.5)), std::nullopt);
    QCOMPARE(cblJsonInt(QJsonValue(1e12)), std::nullopt);
    QCOMPARE(cblJsonInt(QJsonValue(QStringLiteral(" -8 "))), std::optional<int>(-8));
    QCOMPARE(cblJsonInt(QJsonValue(QStringLiteral("8x"))), std::nullopt);
    QCOMPARE(parseCblInt(QStringLiteral("+5")), std::optional<int>(5));
    QCOMPARE(parseCblInt(QString()), std::nullopt);
}

// The reader's compact source must equal, character for character, what QJsonDocument writes for
// the same issue. The issue mixes unsorted keys, number forms, escapes, control characters, a
// surrogate pair and empty containers, the places where two writers are most likely to differ. In
// the raw literal the backslashes reach the JSON parser untouched.
void TestCblReader::compactSourcesAsTheJsonLibraryWritesThem()
{
    const QByteArray issue = R"({"z": [1, 2.5, -3, 0.1, 1e21, 123456789012, true, false, null, [], {}],
        "seriesName": "Quote \" slash \\ tab \t nl \n ctl \u0001 \u001f caf\u00e9 \ud83d\ude00 <&>",
        "a": {"b": {"c": "d"}, "empty": ""}, "issueNumber": 7, "seriesStartYear": 2011.5})";
    const CblReadResult result = readCblJson("{\"issueList\":[" + issue + "]}");
    QVERIFY(std::holds_alternative<CblReadingList>(result));
    const QString expected = QString::fromUtf8(QJsonDocument::fromJson(issue).toJson(QJsonDocument::Compact));
    QCOMPARE(std::get<CblReadingList>(result).books.value(0).source, expected);
}

// These lists are also read by Qt's JSON classes, so the rows carry no expected values. They
// concentrate on input where a separate reading could differ: key order at several depths, unusual
// numbers, escapes and repeated keys.
void TestCblReader::booksAsTheJsonLibraryReadsThem_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("nested objects") << QByteArray(R"({"issueList":[{"b":{"y":1,"x":[{"q":null,"p":true}]},
        "seriesName":" A ","issueNumber":"1","id":[{"series":"2","name":"cv","issue":"3"},{},[]]}]})");
    // Keys are out of order far down too, "f" before "a" and "g" before "e", so sorting only the
    // outer level would give a different source.
    QTest::newRow("deeply nested") << QByteArray(
            R"({"issueList":[{"z":{"b":{"c":{"d":{"f":{"g":1,"e":[{"y":{"x":2}}]},"a":3},"h":4},"i":5},"j":6},"seriesName":"S"}]})");
    QTest::newRow("numbers") << QByteArray(R"({"issueList":[{"issueNumber":12,"seriesStartYear":1e300,
        "x":[-0,0.5,2.5e-8,-17,4294967296]},{"issueNumber":-0.0,"seriesStartYear":1.0}]})");
    QTest::newRow("escapes") << QByteArray(R"({"issueList":[{"seriesName":"\u00e9\ud83d\ude00\"\\\/\b x"}]})");
    // Only the JSON library decides these; the reading must still agree.
    QTest::newRow("a key twice") << QByteArray(
            R"({"issueList":[{"seriesName":"A","issueNumber":"1","seriesName":"B"}]})");
    QTest::newRow("a key twice in an id")
            << QByteArray(R"({"issueList":[{"seriesName":"A","id":[{"name":"cv","issue":"1","issue":"2"}]}]})");
    // The key with U+00E9 tests the sort order beyond ASCII, which shows in the source.
    QTest::newRow("a key beyond ASCII")
            << QByteArray("{\"issueList\":[{\"s\xC3\xA9ries\":\"x\",\"seriesName\":\"A\",\"zz\":1}]}");
    QTest::newRow("two issue lists")
            << QByteArray(R"({"issueList":[{"seriesName":"A"}],"notes":"n","issueList":[{"seriesName":"B"}]})");
    QTest::newRow("list fields beside") << QByteArray(
            R"({"listDetails":{"name":"L","name":"M","tags":["t"]},"issueList":[{"seriesName":"A"}],"notes":"n"})");
}

// Every list reads as the JSON library's own reading of it gives: its
// fields, each issue's book and its compact source.
void TestCblReader::booksAsTheJsonLibraryReadsThem()
{
    QFETCH(QByteArray, json);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    // A row that does not parse would give an empty object and so an empty expected list; this
    // stops such a row from testing nothing.
    QVERIFY(!root.isEmpty());
    QList<CblBook> expected;
    for (const QJsonValue &value : root.value(QLatin1String("issueList")).toArray()) {
        // The expected book is made from the parsed object, and its source is then set from
        // QJsonDocument, so both the fields and the text are held to the library's reading.
        CblBook book = readCblJsonIssue(value.toObject());
        book.source = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        expected.append(book);
    }
    const CblReadingList list = listOf(readCblJson(json));
    QCOMPARE(list.books, expected);
    // A missing listDetails becomes an empty object and then an undefined value, so rows without
    // it expect an empty name.
    QCOMPARE(list.name, cblJsonText(root.value(QLatin1String("listDetails")).toObject().value(QLatin1String("name"))));
    QCOMPARE(list.notes, cblJsonText(root.value(QLatin1String("notes"))));
}

// An empty series means that parseCblBookSource must return no book, so each accepted row needs a
// series that is not empty.
void TestCblReader::parsesStoredSources_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("series"); // empty: no book

    QTest::newRow("xml") << "<Book Series=\"S &amp;amp; T\"/>"
                         << "xml"
                         << "S & T";
    // The format name is compared with case: the same text is accepted as "xml" but not as "XML".
    QTest::newRow("XML") << "<Book Series=\"S\"/>"
                         << "XML"
                         << "";
    QTest::newRow("no format") << "<Book Series=\"S\"/>"
                               << ""
                               << "";
    // A source stands for exactly one book, so a second one makes the whole text unusable even
    // though each is well formed.
    QTest::newRow("two books") << "<Book Series=\"S\"/><Book Series=\"T\"/>"
                               << "xml"
                               << "";
    QTest::newRow("broken xml") << "<Book Series=\"S\">"
                                << "xml"
                                << "";
    // The prefix is not declared anywhere in the text, which is an error for a namespace-aware
    // parser. A kept text that uses a prefix declared further up in its file cannot be read alone.
    QTest::newRow("undeclared prefix") << "<x:Book Series=\"S\"/>"
                                       << "xml"
                                       << "";
    QTest::newRow("json") << "{\"seriesName\":\"J\"}"
                          << "json"
                          << "J";
    QTest::newRow("json array") << "[1]"
                                << "json"
                                << "";
    // This would be valid between the brackets of an issueList, but as one stored issue it must be
    // refused.
    QTest::newRow("json two issues") << "{},{}"
                                     << "json"
                                     << "";
    QTest::newRow("json broken") << "{\"seriesName\":"
                                 << "json"
                                 << "";
}

// The book that comes back must carry the given text unchanged as its source, so that storing and
// parsing it again does not alter it.
void TestCblReader::parsesStoredSources()
{
    QFETCH(QString, source);
    QFETCH(QString, format);
    QFETCH(QString, series);
    const std::optional<CblBook> book = parseCblBookSource(source, format);
    QCOMPARE(bool(book), !series.isEmpty());
    if (book) {
        QCOMPARE(book->series, series);
        QCOMPARE(book->source, source);
    }
}

// Reads the sample lists from the shared data directory and parses each kept source again alone,
// which must give an equal book. TESSARY_SHARED_DATA_DIR has to be defined as a string literal,
// because it is joined to "/cbl" at compile time. Without the directory the test is skipped, not
// failed.
void TestCblReader::readsSampleLists()
{
    const QDir samples(QStringLiteral(TESSARY_SHARED_DATA_DIR "/cbl"));
    if (!samples.exists())
        QSKIP("The sample reading lists are not here");
    // Files matching these patterns are re-read as "xml" below, so a JSON list added under such a
    // name would fail here. The JSON sample does not match and is handled after the loop.
    for (const QString &name : samples.entryList({ QStringLiteral("*.cbl"), QStringLiteral("ReadingList*.xml") })) {
        const CblReadResult result = readCblFile(samples.filePath(name));
        QVERIFY2(std::holds_alternative<CblReadingList>(result), qPrintable(name));
        const CblReadingList list = std::get<CblReadingList>(result);
        for (const CblBook &book : list.books) {
            const std::optional<CblBook> again = parseCblBookSource(book.source, QStringLiteral("xml"));
            // QVERIFY2 leaves the test at the first failure; the file name and the source in the
            // message tell which book it was.
            QVERIFY2(again && *again == book, qPrintable(name + QLatin1Char(' ') + book.source));
        }
    }
    const CblReadResult json = readCblFile(samples.filePath(QStringLiteral("json-beyond.json")));
    QVERIFY(std::holds_alternative<CblReadingList>(json));
    const CblReadingList list = std::get<CblReadingList>(json);
    QCOMPARE(list.format, CblFormat::Json);
    QVERIFY(!list.books.isEmpty());
    QCOMPARE(list.relationships.size(), 2);
    for (const CblBook &book : list.books) {
        const std::optional<CblBook> again = parseCblBookSource(book.source, QStringLiteral("json"));
        QVERIFY(again && *again == book);
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCblReader)
#include "tst_cblreader.moc"
