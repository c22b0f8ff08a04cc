/*
 * Checks how ComicInfo XML becomes a ComicInfo record, and that the list of imported fields agrees
 * with the record and with the metadata column table. Most tests feed a small document to
 * parseComicInfoXml and look at both the returned bool and the fields. The bool says whether a
 * known element was found in a well-formed document, not whether a value changed. Columns are
 * named by text in the data rows and turned into members through the same field list that is under
 * test. The last test reads sample files from a shared folder and skips itself when the folder or
 * the sample is absent.
 */
#include "library/comicinfoxmlreader.h"

#include "testsupport.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Walks the imported fields and returns the pointer to member of the first match. An unknown
// column gives null, so the caller has to test the result before using it on a record.
QVariant ComicInfo::*memberOf(const QString &column)
{
    for (const XmlImportedField &field : xmlImportedFields()) {
        if (field.column == column)
            return field.member;
    }
    return nullptr;
}

// The body goes in as it is, without escaping, so that rows can supply entities, CDATA and broken
// markup. The declaration names no encoding, so by the XML rules the bytes are read as UTF-8.
QByteArray document(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<ComicInfo>" + body + "</ComicInfo>";
}

// A file that cannot be opened and a file with no content both come back empty; samples() treats
// either as a missing sample.
QByteArray readSample(const QString &name)
{
    QFile file(TestSupport::sharedDataDir() + QStringLiteral("/comicinfo/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestComicInfoXmlReader : public QObject
{
    Q_OBJECT

private slots:
    void importedFieldList()
    {
        // QCOMPARE on lists checks order as well as content, so moving an entry in the field list
        // fails here just as adding or dropping one does.
        const QStringList expected {
            "title", "number", "count", "volume", "storyArc", "genere", "writer", "penciller", "inker", "colorist",
            "letterer", "coverArtist", "date", "publisher", "format", "color", "ageRating", "synopsis", "characters",
            "notes", "comicVineID", "type", "editor", "imprint", "teams", "locations", "series", "alternateSeries",
            "alternateNumber", "alternateCount", "languageISO", "seriesGroup", "mainCharacterOrTeam", "review",
        };
        QStringList columns;
        for (const XmlImportedField &field : xmlImportedFields())
            columns.append(field.column);
        QCOMPARE(columns, expected);

        // Each column names its own member: the descriptive ones as the
        // metadata table does, "type" the state member.
        for (const XmlImportedField &field : xmlImportedFields()) {
            // A fresh record for each field: a marker left over from an earlier one could
            // otherwise satisfy the check for a field that points at the wrong member.
            ComicInfo info;
            info.*field.member = QStringLiteral("marker");
            if (field.column == QLatin1String("type")) {
                QCOMPARE(info.type.toString(), QStringLiteral("marker"));
                continue;
            }
            // Without this flag a column missing from the metadata table would compare nothing and
            // pass.
            bool found = false;
            for (const MetadataColumn &row : metadataColumnTable()) {
                if (row.column == field.column) {
                    QCOMPARE(info.field(row.field).toString(), QStringLiteral("marker"));
                    found = true;
                }
            }
            QVERIFY2(found, qPrintable(field.column));
        }
        // Compares addresses, not contents: the function has to hand out one shared list instead
        // of building a new one per call.
        QVERIFY(&xmlImportedFields() == &xmlImportedFields());
    }

    // Gives every imported field a value in one document and then clears those fields again.
    // Several names differ between the two sides: Day, Month and Year together fill "date",
    // BlackAndWhite fills "color", Manga fills "type" and Web fills "comicVineID".
    void writesOnlyTheImportedFields()
    {
        // Every element the reader knows, and elements it must leave alone.
        const QByteArray xml = document(
                "<Title>t</Title><Number>1</Number><Volume>v</Volume><StoryArc>a</StoryArc><Genre>g</Genre>"
                "<Publisher>p</Publisher><Format>f</Format><AgeRating>r</AgeRating><Summary>s</Summary>"
                "<Notes>n</Notes><Editor>e</Editor><Imprint>i</Imprint><Series>se</Series>"
                "<AlternateSeries>as</AlternateSeries><AlternateNumber>an</AlternateNumber>"
                "<LanguageISO>en</LanguageISO><SeriesGroup>sg</SeriesGroup>"
                "<MainCharacterOrTeam>m</MainCharacterOrTeam><Review>rv</Review><Count>3</Count>"
                "<AlternateCount>4</AlternateCount><Day>1</Day><Month>2</Month><Year>2000</Year>"
                "<Writer>w</Writer><Penciller>pe</Penciller><Inker>in</Inker><Colorist>c</Colorist>"
                "<Letterer>l</Letterer><CoverArtist>ca</CoverArtist><Characters>ch</Characters>"
                "<Teams>te</Teams><Locations>lo</Locations><BlackAndWhite>Yes</BlackAndWhite>"
                "<Manga>Yes</Manga><Web>https://example.org/4000-77/</Web>"
                "<Tags>x</Tags><StoryArcNumber>2</StoryArcNumber><PageCount>9</PageCount>"
                "<Translator>x</Translator><ScanInformation>x</ScanInformation>");
        ComicInfo info;
        QVERIFY(parseComicInfoXml(xml, info));

        QSet<QString> imported;
        for (const XmlImportedField &field : xmlImportedFields()) {
            QVERIFY2(!(info.*field.member).isNull(), qPrintable(field.column));
            imported.insert(field.column);
            // Clearing each field after its check has two uses. Two list entries sharing one
            // member would fail, because the second would find it already null. And whatever is
            // still set after the loop was written by an element that should have been ignored.
            info.*field.member = QVariant();
        }
        // The set drops duplicates, so 34 here means 34 different column names.
        QCOMPARE(imported.size(), 34);
        // Tags, PageCount and the other elements at the end of the document would show up here as
        // a difference from a default record.
        QVERIFY(info == ComicInfo());
    }

    // Each row is one body, the column it should reach and the value expected there. The record
    // starts out empty, so a value that is refused has to leave an invalid QVariant and not a zero
    // or an empty string.
    void element_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        // An invalid QVariant, the state of a field that was never written.
        const QVariant unchanged;

        QTest::newRow("summary goes to synopsis") << QByteArray("<Summary>Text &amp; more</Summary>") << "synopsis" << QVariant("Text & more");
        QTest::newRow("genre goes to genere, unsplit") << QByteArray("<Genre>Horror, Drama</Genre>") << "genere" << QVariant("Horror, Drama");
        // Only truly empty text is ignored; two spaces are a value and are not trimmed.
        QTest::newRow("blank text is text") << QByteArray("<Series>  </Series>") << "series" << QVariant("  ");
        QTest::newRow("cdata") << QByteArray("<Notes><![CDATA[<b>]]></Notes>") << "notes" << QVariant("<b>");

        // The separator is a comma followed by a space. "A, B,C" therefore becomes the two lines
        // "A" and "B,C", and a name holding a bare comma stays whole.
        QTest::newRow("writer splits at comma-space only") << QByteArray("<Writer>A, B,C</Writer>") << "writer" << QVariant("A\nB,C");
        QTest::newRow("characters list") << QByteArray("<Characters>X, Y, Z</Characters>") << "characters" << QVariant("X\nY\nZ");

        QTest::newRow("count") << QByteArray("<Count>12</Count>") << "count" << QVariant(12);
        QTest::newRow("negative count") << QByteArray("<Count>-2</Count>") << "count" << QVariant(-2);
        // A count that does not convert as a whole must not be stored as 0 or cut short, which
        // would look like a real count: "1.5" does not become 1.
        QTest::newRow("count not a number") << QByteArray("<Count>twelve</Count>") << "count" << unchanged;
        QTest::newRow("count with a fraction") << QByteArray("<Count>1.5</Count>") << "count" << unchanged;
        // 99999999999 does not fit a 32-bit int, whose largest value is 2147483647. It has to be
        // refused, not wrapped round.
        QTest::newRow("count too large") << QByteArray("<Count>99999999999</Count>") << "count" << unchanged;
        QTest::newRow("count empty") << QByteArray("<Count/>") << "count" << unchanged;
        QTest::newRow("alternate count") << QByteArray("<AlternateCount>7</AlternateCount>") << "alternateCount" << QVariant(7);

        // The date is stored as day/month/year without leading zeros, whatever order the elements
        // come in. A missing day or month counts as 1 and a missing year as 0, so Month 3 alone
        // gives "1/3/0" and "05" with 2019 gives "5/1/2019".
        QTest::newRow("full date") << QByteArray("<Day>5</Day><Month>3</Month><Year>2019</Year>") << "date" << QVariant("5/3/2019");
        QTest::newRow("date parts in any order") << QByteArray("<Year>2019</Year><Day>05</Day>") << "date" << QVariant("5/1/2019");
        QTest::newRow("year alone") << QByteArray("<Year>2019</Year>") << "date" << QVariant("1/1/2019");
        QTest::newRow("month alone") << QByteArray("<Month>3</Month>") << "date" << QVariant("1/3/0");
        // The defaults apply only once at least one part is a number; otherwise "date" stays unset
        // and does not become "1/1/0".
        QTest::newRow("no valid date part") << QByteArray("<Month>March</Month><Year></Year>") << "date" << unchanged;

        // The sense is inverted: the element asks about black and white, the column about colour,
        // so Yes stores false. The words are matched exactly, and "yes" or "Unknown" leaves the
        // field alone.
        QTest::newRow("black and white Yes") << QByteArray("<BlackAndWhite>Yes</BlackAndWhite>") << "color" << QVariant(false);
        QTest::newRow("black and white No") << QByteArray("<BlackAndWhite>No</BlackAndWhite>") << "color" << QVariant(true);
        QTest::newRow("black and white yes") << QByteArray("<BlackAndWhite>yes</BlackAndWhite>") << "color" << unchanged;
        QTest::newRow("black and white Unknown") << QByteArray("<BlackAndWhite>Unknown</BlackAndWhite>") << "color" << unchanged;

        // Both Yes forms give the same type 1, so the reading direction is not kept. No gives 0,
        // which is a stored value and differs from the unset field that "NO" leaves.
        QTest::newRow("manga Yes") << QByteArray("<Manga>Yes</Manga>") << "type" << QVariant(1);
        QTest::newRow("manga right to left") << QByteArray("<Manga>YesAndRightToLeft</Manga>") << "type" << QVariant(1);
        QTest::newRow("manga No") << QByteArray("<Manga>No</Manga>") << "type" << QVariant(0);
        QTest::newRow("manga NO") << QByteArray("<Manga>NO</Manga>") << "type" << unchanged;
        QTest::newRow("manga Unknown") << QByteArray("<Manga>Unknown</Manga>") << "type" << unchanged;

        // The id is what follows the last dash, with the slashes removed: the address ends in
        // "-12345/", which leaves "12345". The dashes in "x-men-1" show why it has to be the last
        // one.
        QTest::newRow("comic vine address") << QByteArray("<Web>https://comicvine.gamespot.com/x-men-1/4000-12345/</Web>") << "comicVineID" << QVariant("12345");
        // With no dash the whole address is kept, still without its slashes.
        QTest::newRow("address without dash") << QByteArray("<Web>https://example.org/a/b</Web>") << "comicVineID" << QVariant("https:example.orgab");
        QTest::newRow("empty address") << QByteArray("<Web></Web>") << "comicVineID" << unchanged;
    }
    void element()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        QVariant ComicInfo::*member = memberOf(column);
        // A misspelt column in a row stops here instead of dereferencing a null member pointer.
        QVERIFY(member);

        ComicInfo info;
        QVERIFY(parseComicInfoXml(document(body), info));
        QCOMPARE(info.*member, expected);
        // QVariant's equality can hold across numeric types, as between 1 and true, so the stored
        // type is compared as well. An unset field has no type to compare.
        if (expected.isValid())
            QCOMPARE((info.*member).typeId(), expected.typeId());
    }

    // An element whose text is empty or not understood keeps the earlier value, yet the call
    // succeeds because a known element was seen. Both calls work on one record, which also shows
    // that parsing adds to a record and does not reset it first.
    void emptyTextKeepsTheOldValueButCounts()
    {
        ComicInfo info;
        info.title = QStringLiteral("Old");
        info.color = true;
        info.type = 3;
        QVERIFY(parseComicInfoXml(document("<Title></Title>"), info));
        QVERIFY(parseComicInfoXml(document("<Title/><BlackAndWhite/><Manga>maybe</Manga>"), info));
        QCOMPARE(info.title, QVariant(QStringLiteral("Old")));
        QCOMPARE(info.color, QVariant(true));
        QCOMPARE(info.type, QVariant(3));
    }

    // Every row must make the parser return false. The second column tells how far it got: a title
    // read completely before the error is kept, while a title that itself contains the error is
    // never assigned.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QVariant>("title"); // what the title is afterwards
        const QVariant untouched(QStringLiteral("Before"));

        QTest::newRow("empty") << QByteArray() << untouched;
        QTest::newRow("only a declaration") << QByteArray("<?xml version=\"1.0\"?>") << untouched;
        QTest::newRow("other root") << QByteArray("<Book><Title>x</Title></Book>") << untouched;
        QTest::newRow("known element as root") << QByteArray("<Title>x</Title>") << untouched;
        QTest::newRow("root in other case") << QByteArray("<comicinfo><Title>x</Title></comicinfo>") << untouched;
        QTest::newRow("element names are case-sensitive") << document("<title>x</title>") << untouched;
        // Well-formed, and with the right root, but without one known element: this counts as
        // failure too, as does the empty root below.
        QTest::newRow("nothing known") << document("<PageCount>3</PageCount><Pages><Page Image=\"0\"/></Pages>") << untouched;
        QTest::newRow("empty root") << QByteArray("<ComicInfo/>") << untouched;
        // What was read before the error stays set; callers store nothing.
        QTest::newRow("unclosed root") << QByteArray("<ComicInfo><Title>x</Title>") << QVariant(QStringLiteral("x"));
        QTest::newRow("mismatched tag") << QByteArray("<ComicInfo><Title>x</Title><Series>s</Serie></ComicInfo>") << QVariant(QStringLiteral("x"));
        // A child element inside a text field is an error. Neither the leading "a" nor the child's
        // text may reach the title.
        QTest::newRow("known element with a child") << document("<Title>a<b>x</b></Title>") << untouched;
        // The title is already stored when the fault comes, after the closing root tag. The input
        // is thus checked to its very end, and this row and the next fail although the record was
        // filled.
        QTest::newRow("junk after the root") << QByteArray("<ComicInfo><Title>x</Title></ComicInfo><more") << QVariant(QStringLiteral("x"));
        QTest::newRow("second root") << QByteArray("<ComicInfo><Title>x</Title></ComicInfo><ComicInfo/>") << QVariant(QStringLiteral("x"));
        QTest::newRow("undeclared entity") << document("<Title>&nope;</Title>") << untouched;
        QTest::newRow("not xml") << QByteArray("PK\x03\x04 binary") << untouched;
    }
    void failures()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QVariant, title);
        ComicInfo info;
        // A value set beforehand tells "left alone" from "cleared", which a fresh record could
        // not.
        info.title = QStringLiteral("Before");
        QVERIFY(!parseComicInfoXml(xml, info));
        QCOMPARE(info.title, title);
    }

    // Looks at the whole record, where failures() looks at the title alone. The hash is not an
    // imported field, so a parser that started by resetting the record would be caught here.
    void emptyInputLeavesTheRecordUntouched()
    {
        ComicInfo info;
        info.series = QStringLiteral("S");
        info.hash = QStringLiteral("h");
        const ComicInfo before = info;
        QVERIFY(!parseComicInfoXml(QByteArray(), info));
        QVERIFY(info == before);
    }

    // Each row is a valid document with an unusual shape, and the series shows which elements were
    // entered, skipped or overwritten.
    void structure_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("series");
        // The inner Series has a known name, so the skip has to cover everything below the unknown
        // Pages element and not just its own tags.
        QTest::newRow("unknown element with content is skipped")
                << document("<Pages><Page Image=\"0\"><Series>no</Series></Page></Pages><Series>yes</Series>") << "yes";
        QTest::newRow("namespaces and attributes on the root")
                << QByteArray("<ComicInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" a=\"1\"><Series>yes</Series></ComicInfo>") << "yes";
        QTest::newRow("nested ComicInfo is entered")
                << document("<ComicInfo><Series>yes</Series></ComicInfo>") << "yes";
        // The first end element ends the reading.
        QTest::newRow("nothing after a nested ComicInfo")
                << document("<ComicInfo><Series>yes</Series></ComicInfo><Series>no</Series>") << "yes";
        QTest::newRow("later element wins") << document("<Series>no</Series><Series>yes</Series>") << "yes";
        // The text has 43 characters, hence 86 bytes in UTF-16. The lengths are given explicitly
        // because every second byte is zero and would end a C string. utf16() uses the machine's
        // byte order, which matches the mark ff fe on a little-endian machine.
        QTest::newRow("utf-16 with a byte order mark")
                << QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char *>(QStringLiteral("<ComicInfo><Series>yes</Series></ComicInfo>").utf16()), 86)
                << "yes";
        // The single byte e9 is a letter in Latin-1 but an incomplete sequence in UTF-8, so the
        // row passes only if the declared encoding is used.
        QTest::newRow("latin-1 declared") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ComicInfo><Series>\xe9</Series></ComicInfo>")
                                          << QString::fromUtf8("\u00e9");
    }
    void structure()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, series);
        ComicInfo info;
        QVERIFY(parseComicInfoXml(xml, info));
        QCOMPARE(info.series.toString(), series);
    }

    void hostileDocuments()
    {
        // Entities that double at every level: the reader's expansion limit
        // stops them instead of building gigabytes of text.
        QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE ComicInfo [<!ENTITY l0 \"lol\">";
        // Each entity refers twice to the one before it, so l30 stands for 2^30 copies of "lol",
        // about 3.2 GB of text from a document of a few kilobytes.
        for (int i = 1; i <= 30; ++i)
            laughs += QStringLiteral("<!ENTITY l%1 \"&l%2;&l%2;\">").arg(i).arg(i - 1).toLatin1();
        laughs += "]><ComicInfo><Title>&l30;</Title></ComicInfo>";
        ComicInfo info;
        QVERIFY(!parseComicInfoXml(laughs, info));
        // The title may hold something or nothing after the failure; what counts is that it stayed
        // below 1 MiB.
        QVERIFY(info.title.toString().size() < 1024 * 1024);

        // An external entity is never fetched: the file's content cannot
        // reach the record.
        QTemporaryDir dir;
        QFile secret(dir.filePath(QStringLiteral("secret.txt")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("top secret");
        // Closing flushes the text to disk, so the file has its content by the time the parser
        // could look at it.
        secret.close();
        const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE ComicInfo [<!ENTITY x SYSTEM \"file://"
                + secret.fileName().toUtf8() + "\">]><ComicInfo><Series>s</Series><Title>&x;</Title></ComicInfo>";
        ComicInfo fromExternal;
        // The result is left unchecked on purpose: whether such a document is accepted is not the
        // point here, only what ends up in the title.
        parseComicInfoXml(external, fromExternal);
        QVERIFY(!fromExternal.title.toString().contains(QLatin1String("secret")));

        // Deep nesting inside an unknown element is skipped without recursion.
        const int depth = 200000;
        // Finding the Series afterwards proves that the skip ended at the matching end tag, 200000
        // levels up, and not before or beyond it.
        const QByteArray deep = document(QByteArray("<X>").repeated(depth) + QByteArray("</X>").repeated(depth) + "<Series>after</Series>");
        ComicInfo fromDeep;
        QVERIFY(parseComicInfoXml(deep, fromDeep));
        QCOMPARE(fromDeep.series.toString(), QStringLiteral("after"));

        ComicInfo fromUnclosed;
        // The closing root tag meets an open X here, so the skip runs into an error and the call
        // fails, although a series was read first.
        QVERIFY(!parseComicInfoXml(document("<Series>s</Series>" + QByteArray("<X>").repeated(depth)), fromUnclosed));

        // A long text is read whole.
        const QByteArray longText(4 * 1024 * 1024, 'a');
        ComicInfo fromLong;
        QVERIFY(parseComicInfoXml(document("<Summary>" + longText + "</Summary>"), fromLong));
        // The text is plain ASCII, so its length in characters equals its length in bytes.
        QCOMPARE(fromLong.synopsis.toString().size(), longText.size());
    }

    void samples_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("ComicInfo.xml") << "ComicInfo.xml";
        QTest::newRow("ComicInfo2.xml") << "ComicInfo2.xml";
        QTest::newRow("ComicInfo_StoryArc.xml") << "ComicInfo_StoryArc.xml";
        QTest::newRow("InvalidEnumValues.xml") << "InvalidEnumValues.xml";
    }
    void samples()
    {
        if (TestSupport::sharedDataDir().isEmpty())
            QSKIP("the shared sample folder is absent");
        QFETCH(QString, file);
        const QByteArray xml = readSample(file);
        if (xml.isEmpty())
            QSKIP("sample missing");

        ComicInfo info;
        // Values set beforehand show whether a sample changed them: type 4 has to become 0 where
        // Manga is understood, and has to survive where it is not.
        info.color = true;
        info.type = 4;
        QVERIFY(parseComicInfoXml(xml, info));

        // These two samples describe the same book and share these values. The branches below
        // cover where they differ, such as the count found only in the first and the date found
        // only in the second.
        if (file == QLatin1String("ComicInfo.xml") || file == QLatin1String("ComicInfo2.xml")) {
            QCOMPARE(info.title.toString(), QStringLiteral("v01 - Preludes & Nocturnes - 30th Anniversary Edition"));
            QCOMPARE(info.series.toString(), QStringLiteral("Sandman"));
            QCOMPARE(info.publisher.toString(), QStringLiteral("DC"));
            QCOMPARE(info.imprint.toString(), QStringLiteral("Vertigo"));
            QCOMPARE(info.languageISO.toString(), QStringLiteral("en"));
            QCOMPARE(info.seriesGroup.toString(), QStringLiteral("Sandman"));
            QCOMPARE(info.genere.toString(), QStringLiteral("Fantasy, Supernatural/Occult, Horror, Mature, Superhero, Mythology, Drama"));
            QVERIFY(info.synopsis.toString().startsWith(QLatin1String("Neil Gaiman's seminal series")));
            QVERIFY(info.notes.toString().contains(QLatin1String("[CMXDB727888]")));
            QCOMPARE(info.color, QVariant(true));
            QCOMPARE(info.type, QVariant(0));
            // Not a Comic Vine address: what follows its last "-" is kept.
            QCOMPARE(info.comicVineID.toString(), QStringLiteral("comic727888"));
            // Tags, page count, translator: not imported.
            QVERIFY(info.tags.isNull());
            QVERIFY(info.numPages.isNull());
        }
        if (file == QLatin1String("ComicInfo.xml")) {
            QCOMPARE(info.count, QVariant(10));
            QCOMPARE(info.ageRating.toString(), QStringLiteral("Mature 17+"));
            QVERIFY(info.date.isNull());
        } else if (file == QLatin1String("ComicInfo2.xml")) {
            QCOMPARE(info.ageRating.toString(), QStringLiteral("MA15+"));
            QCOMPARE(info.date.toString(), QStringLiteral("30/10/2018"));
            QVERIFY(info.count.isNull());
        } else if (file == QLatin1String("ComicInfo_StoryArc.xml")) {
            QCOMPARE(info.storyArc.toString(), QStringLiteral("Arc"));
            QVERIFY(info.arcNumber.isNull());
        } else if (file == QLatin1String("InvalidEnumValues.xml")) {
            // An age rating is free text; the two enumerations ignore what they
            // do not know.
            QCOMPARE(info.ageRating.toString(), QStringLiteral("Non existent"));
            QCOMPARE(info.color, QVariant(true));
            QCOMPARE(info.type, QVariant(4));
        }
    }
};

// The class is declared in a source file, so the generated moc code has to be included after it.
// Without that its meta-object, through which QTest finds the slots, would be undefined at link
// time.
QTEST_GUILESS_MAIN(TestComicInfoXmlReader)
#include "tst_comicinfoxmlreader.moc"
