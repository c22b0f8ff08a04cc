// What the program reads of Comic Vine's replies: the reply parser's error,
// count and page rule, and the mapping of an issue reply into the fields of
// a library comic (with its story-arc request answered by the stand-in).

#include "comicvinetestsupport.h"
#include "logcapture.h"

#include "comic_vine/comicvineissuemapping.h"
#include "comic_vine/responseparser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace ComicVineTest;

namespace {

// Wraps one issue in the envelope of a successful answer: status 1, the text OK and the given
// total. There is no limit or offset here, so the paging rows of the parser test write their JSON
// out in full instead of using this.
QString reply(const QJsonObject &results, int total = 1)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject {
                                                   { QStringLiteral("error"), QStringLiteral("OK") },
                                                   { QStringLiteral("status_code"), 1 },
                                                   { QStringLiteral("number_of_total_results"), total },
                                                   { QStringLiteral("results"), results },
                                           })
                                     .toJson(QJsonDocument::Compact));
}

// Text that does not parse comes back as an empty object without a complaint, so a slip in a raw
// string below shows up as members missing from the issue and not as a parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Every field the update sets, by column name; the value as the test reads it.
QVariantMap setFields(const DescriptiveComicMetadataUpdate &update)
{
    // The key is present as soon as the update sets the field, even when the value set is null.
    // That keeps "set to null" apart from "not set", the difference the expected maps below are
    // built on.
    QVariantMap fields;
    for (const MetadataColumn &column : metadataColumnTable()) {
        if (update.isSet(column.field))
            fields.insert(column.column, update.value(column.field));
    }
    return fields;
}

// The three fields every mapped issue sets, plus what the volume gives.
QVariantMap always(const QVariant &title, const QVariant &number, const QVariant &series, int count,
                   const QString &publisher)
{
    // The keys are column names because setFields() reports by column name. Title, number and
    // series come in as variants so that a row can pass QVariant() for a field that is set, but to
    // null.
    return QVariantMap { { QStringLiteral("title"), title },
                         { QStringLiteral("number"), number },
                         { QStringLiteral("series"), series },
                         { QStringLiteral("count"), count },
                         { QStringLiteral("publisher"), publisher } };
}

// The map is taken by value, so the caller's base stays as it was for the next row. A key found in
// both maps takes its value from more; the penciller row relies on this to replace an empty text
// with "C".
QVariantMap with(QVariantMap fields, const QVariantMap &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        fields.insert(it.key(), it.value());
    return fields;
}

} // namespace

// Both rule tests are table-driven: Qt Test pairs a slot with the one of the same name ending in
// _data and runs it once per row. A new case is therefore a new row, and the checking code stays
// as it is.
class TestComicVineReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parserReadsErrorsAndPages_data();
    void parserReadsErrorsAndPages();
    void mappingSetsOnlyWhatTheReplyNames_data();
    void mappingSetsOnlyWhatTheReplyNames();
    void mappingOfTheRecordedIssue();
    void notJsonMapsToNothing();
};

// Qt Test runs this once, before the first test and its data.
void TestComicVineReplies::initTestCase()
{
    prepareApplication();
}

// The last three columns are what the parser reports after loading: the total, the current page
// and the page count. A value of -1 stands for "not known" and is expected in every row that ends
// in an error.
void TestComicVineReplies::parserReadsErrorsAndPages_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pages");

    // The page is offset / limit + 1, here 200 / 100 + 1 = 3. The page count is the total divided
    // by the limit and rounded up: 250 / 100 gives 3.
    QTest::newRow("page 3 of 3")
            << R"({"status_code":1,"error":"OK","limit":100,"offset":200,"number_of_total_results":250})" << false
            << "None" << 250 << 3 << 3;
    // With no results the page is still 1 while the page count is 0, so the current page can be
    // greater than the number of pages.
    QTest::newRow("page 1 of 0")
            << R"({"status_code":1,"error":"OK","limit":100,"offset":0,"number_of_total_results":0})" << false << "None"
            << 0 << 1 << 0;
    // A limit of 0 cannot be divided by. Page and page count both fall back to 1, and the total of
    // 7 is still reported.
    QTest::newRow("limit 0: page 1 of 1")
            << R"({"status_code":1,"error":"OK","limit":0,"offset":0,"number_of_total_results":7})" << false << "None"
            << 7 << 1 << 1;
    // The total is absent from this reply, so it stays -1 although the reply is accepted. The
    // description is "None" and not the reply's own error text.
    QTest::newRow("status 101 is no error")
            << R"({"status_code":101,"error":"Object Not Found","limit":0})" << false << "None" << -1 << 1 << 1;
    // The reply does carry a total of 0, yet -1 is expected: once the status is an error, the
    // numbers in the reply are not taken over.
    QTest::newRow("status 100 is") << R"({"status_code":100,"error":"Invalid API Key","number_of_total_results":0})"
                                   << true << "Invalid API Key" << -1 << -1 << -1;
    // A missing status_code counts as an error, and with no error text to quote the parser
    // supplies its own.
    QTest::newRow("no status, no error text") << R"({"limit":100})" << true << "Unknown error" << -1 << -1 << -1;
    QTest::newRow("not JSON") << "<html>Bad gateway</html>" << true << "Json syntax error" << -1 << -1 << -1;
    QTest::newRow("empty body") << "" << true << "Json syntax error" << -1 << -1 << -1;
}

void TestComicVineReplies::parserReadsErrorsAndPages()
{
    QFETCH(QString, json);
    QFETCH(bool, error);
    QFETCH(QString, description);
    QFETCH(int, results);
    QFETCH(int, page);
    QFETCH(int, pages);

    // Each row gets a new parser, so the -1 values of the error rows cannot be hidden by numbers
    // left from an earlier reply.
    ResponseParser parser;
    parser.loadJSONResponse(json);
    QCOMPARE(parser.hasError(), error);
    QCOMPARE(parser.errorDescription(), description);
    QCOMPARE(parser.numResults(), results);
    QCOMPARE(parser.currentPage(), page);
    QCOMPARE(parser.totalPages(), pages);
}

// Each row gives an issue, the size and description of its volume, and the complete set of fields
// expected. A field missing from the expected map must be unset in the update, so a row also tests
// what the mapping leaves alone.
void TestComicVineReplies::mappingSetsOnlyWhatTheReplyNames_data()
{
    QTest::addColumn<QJsonObject>("issue");
    QTest::addColumn<int>("numIssues");
    QTest::addColumn<QString>("volumeDescription");
    QTest::addColumn<QVariantMap>("expected");

    // What the plain issue below maps to. Title, number and series come from the reply; the count
    // of 54 and the publisher come from the volume info, since the reply names neither.
    const QVariantMap base
            = always(QStringLiteral("One"), QStringLiteral("1"), QStringLiteral("Saga"), 54, QStringLiteral("Image"));
    const QJsonObject plain = object(R"({"id":7,"name":"One","issue_number":"1","volume":{"name":"Saga"}})");
    // Works on a copy of the plain issue, so rows do not affect each other. A member that the
    // plain issue already has would be replaced.
    const auto plus = [&plain](const char *members) {
        QJsonObject issue = plain;
        const QJsonObject extra = object(members);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            issue.insert(it.key(), it.value());
        return issue;
    };
    // A role nobody holds is an empty text, not a null one (which would be
    // stored as NULL).
    const QString noOne = QString(QLatin1String(""));
    // The six credit columns go together: once a reply has a person_credits list, all of them are
    // expected to be set, whoever is or is not in it.
    const auto credits = [&noOne](const QString &writer, const QString &cover) {
        return QVariantMap { { QStringLiteral("writer"), writer },  { QStringLiteral("penciller"), noOne },
                             { QStringLiteral("inker"), noOne },    { QStringLiteral("colorist"), noOne },
                             { QStringLiteral("letterer"), noOne }, { QStringLiteral("coverArtist"), cover } };
    };

    QTest::newRow("nothing but the names") << plain << 54 << QString() << base;
    // Title, number and series are still expected as keys here, with null values. Other members
    // missing from a reply, such as the date or the credits, leave their fields unset instead.
    QTest::newRow("absent names are set null")
            << object(R"({"id":7})") << 54 << QString()
            << always(QVariant(), QVariant(), QVariant(), 54, QStringLiteral("Image"));
    // Each further name goes in front of those already found, so A followed by B becomes "B\nA".
    QTest::newRow("two writers, newest first")
            << plus(R"({"person_credits":[{"name":"A","role":"writer"},{"name":"B","role":"writer"}]})") << 54
            << QString() << with(base, credits(QStringLiteral("B\nA"), noOne));
    // One role text can hold several roles separated by commas, with a space after the comma. The
    // name goes into the column of each.
    QTest::newRow("writer, cover sets both")
            << plus(R"({"person_credits":[{"name":"A","role":"writer, cover"}]})") << 54 << QString()
            << with(base, credits(QStringLiteral("A"), QStringLiteral("A")));
    // Roles are matched with their case: "Penciler" is dropped and "penciler" is taken. The reply
    // spells the role with one l, the column with two.
    QTest::newRow("artist and Penciler are ignored") << plus(
            R"({"person_credits":[{"name":"A","role":"artist"},{"name":"B","role":"Penciler"},{"name":"C","role":"penciler"}]})")
                                                     << 54 << QString()
                                                     << with(with(base, credits(noOne, noOne)),
                                                             { { QStringLiteral("penciller"), QStringLiteral("C") } });
    // An empty list is not the same as no list. This row expects six empty texts, while the first
    // row, without person_credits, expects none of the six columns.
    QTest::newRow("empty credits set six empty texts")
            << plus(R"({"person_credits":[]})") << 54 << QString() << with(base, credits(noOne, noOne));
    // The order is turned round from year-month-day to day/month/year: 2019-05-14 becomes
    // 14/05/2019.
    QTest::newRow("full date") << plus(R"({"cover_date":"2019-05-14"})") << 54 << QString()
                               << with(base, { { QStringLiteral("date"), QStringLiteral("14/05/2019") } });
    QTest::newRow("year and month leave the date unset")
            << plus(R"({"cover_date":"2019-05"})") << 54 << QString() << base;
    QTest::newRow("description over deck")
            << plus(R"({"description":"<p>Text</p>","deck":"Short"})") << 54 << QString()
            << with(base, { { QStringLiteral("synopsis"), QStringLiteral("<p>Text</p>") } });
    // Two spaces count as blank, so the deck is used. A test for emptiness alone would store the
    // spaces as the synopsis.
    QTest::newRow("deck over a blank description")
            << plus(R"({"description":"  ","deck":"Short"})") << 54 << QString()
            << with(base, { { QStringLiteral("synopsis"), QStringLiteral("Short") } });
    // With neither description nor deck, the volume's description stands in, but just for a volume
    // of one issue, where both describe the same comic. The spaces around it are trimmed.
    QTest::newRow("a one-issue volume's description")
            << plus(R"({"description":null,"deck":""})") << 1 << QStringLiteral("  The one-shot. ")
            << with(always(QStringLiteral("One"), QStringLiteral("1"), QStringLiteral("Saga"), 1,
                           QStringLiteral("Image")),
                    { { QStringLiteral("synopsis"), QStringLiteral("The one-shot.") } });
    // With two issues the volume's text no longer describes this one, so the synopsis stays unset.
    QTest::newRow("not a two-issue volume's")
            << plus(R"({"description":null,"deck":""})") << 2 << QStringLiteral("The volume.")
            << always(QStringLiteral("One"), QStringLiteral("1"), QStringLiteral("Saga"), 2, QStringLiteral("Image"));
    // The character without a name keeps its place as an empty line between the other two. The
    // empty team list sets an empty text, as empty credits do.
    QTest::newRow("groups and places") << plus(
            R"({"character_credits":[{"name":"Alana"},{"id":3},{"name":"Marko"}],"team_credits":[],"location_credits":[{"name":"Cleave"}]})")
                                       << 54 << QString()
                                       << with(base,
                                               { { QStringLiteral("characters"), QStringLiteral("Alana\n\nMarko") },
                                                 { QStringLiteral("teams"), noOne },
                                                 { QStringLiteral("locations"), QStringLiteral("Cleave") } });
    // The issue's id is what finds its place in the arc, so this row writes the issue out with
    // 322312 in place of the plain id 7. The second arc is ignored.
    QTest::newRow("only the first of two arcs, third of eight")
            << object(R"({"id":322312,"name":"One","issue_number":"1","volume":{"name":"Saga"},
                          "story_arc_credits":[{"id":60001,"name":"Book One"},{"id":60002,"name":"Book Two"}]})")
            << 54 << QString()
            << with(base,
                    { { QStringLiteral("storyArc"), QStringLiteral("Book One") },
                      { QStringLiteral("arcNumber"), QStringLiteral("3") },
                      { QStringLiteral("arcCount"), QStringLiteral("8") } });
    // All three arc fields stay unset, the name too, although the issue reply itself gives it: a
    // name is not stored without a position.
    QTest::newRow("missing from the arc leaves it unset")
            << object(R"({"id":999,"name":"One","issue_number":"1","volume":{"name":"Saga"},
                          "story_arc_credits":[{"id":60001,"name":"Book One"}]})")
            << 54 << QString() << base;
    // No body is set for arc 60009. The request is still made, and counted below, but its failure
    // costs the arc fields alone; the rest of the issue is mapped.
    QTest::newRow("an arc that cannot be read leaves it unset")
            << object(R"({"id":322312,"name":"One","issue_number":"1","volume":{"name":"Saga"},
                          "story_arc_credits":[{"id":60009,"name":"Gone"}]})")
            << 54 << QString() << base;
}

void TestComicVineReplies::mappingSetsOnlyWhatTheReplyNames()
{
    QFETCH(QJsonObject, issue);
    QFETCH(int, numIssues);
    QFETCH(QString, volumeDescription);
    QFETCH(QVariantMap, expected);

    FakeComicVine fake;
    useFake(fake);
    fake.setBody(QStringLiteral("/story_arc/4045-60001/"), FakeComicVine::dataFile(QStringLiteral("story_arc.json")));
    fake.setBody(QStringLiteral("/story_arc/4045-60002/"), FakeComicVine::dataFile(QStringLiteral("error.json")));

    const SelectedVolumeInfo volume { QStringLiteral("43271"), numIssues, QStringLiteral("Image"), volumeDescription };
    DescriptiveComicMetadataUpdate update;
    QVERIFY(runElsewhere([&] { update = metadataFromComicVineIssue(reply(issue), volume); }));

    const QVariantMap fields = setFields(update);
    // The key lists are compared first, and both are sorted because the maps are. A column too
    // many or too few fails here, so the loop below cannot take a missing key for a null value.
    QCOMPARE(fields.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        QCOMPARE(fields.value(it.key()).isNull(), it.value().isNull());
        // Values are compared as text, so a row can give the count as a number whatever type the
        // update holds.
        QCOMPARE(fields.value(it.key()).toString(), it.value().toString());
        // A variant holding a null text is not a null variant: the text
        // itself tells an empty text from a null one.
        QVERIFY2(fields.value(it.key()).toString().isNull() == it.value().toString().isNull(), qPrintable(it.key()));
    }
    // One request is expected even for the issue with two arcs, and none for an issue without the
    // member: the mapping asks for nothing else.
    const bool arc = issue.contains(QStringLiteral("story_arc_credits"));
    QCOMPARE(fake.requests().size(), arc ? 1 : 0);
    if (arc)
        QCOMPARE(fake.requests().first().value(QStringLiteral("api_key")), apiKey);
}

void TestComicVineReplies::mappingOfTheRecordedIssue()
{
    FakeComicVine fake;
    useFake(fake);
    fake.setBody(QStringLiteral("/story_arc/4045-60001/"), FakeComicVine::dataFile(QStringLiteral("story_arc.json")));
    // The description given here must not appear below: the recorded issue has its own, and a
    // volume of 54 issues would not lend its text anyway.
    const SelectedVolumeInfo volume { QStringLiteral("43271"), 54, QStringLiteral("Image"),
                                      QStringLiteral("<p>Saga</p>") };
    DescriptiveComicMetadataUpdate update;
    const QString json = QString::fromUtf8(FakeComicVine::dataFile(QStringLiteral("issue_detail.json")));
    QVERIFY(runElsewhere([&] { update = metadataFromComicVineIssue(json, volume); }));

    QCOMPARE(update.value(MetadataField::Title).toString(), QStringLiteral("Chapter One"));
    QCOMPARE(update.value(MetadataField::Writer).toString(), QStringLiteral("Brian K. Vaughan"));
    QCOMPARE(update.value(MetadataField::CoverArtist).toString(), QStringLiteral("Fiona Staples"));
    QCOMPARE(update.value(MetadataField::Letterer).toString(), QStringLiteral("Fonografiks"));
    QCOMPARE(update.value(MetadataField::Date).toString(), QStringLiteral("14/03/2012"));
    QCOMPARE(update.value(MetadataField::Synopsis).toString(), QStringLiteral("<p>The first chapter.</p>"));
    QCOMPARE(update.value(MetadataField::Characters).toString(), QStringLiteral("Alana\nMarko"));
    // The arc's name comes from the issue reply, not from the arc's. The same story_arc.json is
    // served in the row above that expects "Book One".
    QCOMPARE(update.value(MetadataField::StoryArc).toString(), QStringLiteral("Saga: Book One"));
    QCOMPARE(update.value(MetadataField::ArcNumber).toString(), QStringLiteral("3"));
    QCOMPARE(update.value(MetadataField::ArcCount).toString(), QStringLiteral("8"));
    // The mapping leaves the Comic Vine id to its caller; the tagging jobs store it themselves,
    // from the id they were asked to fetch.
    QVERIFY(!update.isSet(MetadataField::ComicVineID));
    QVERIFY(!update.isSet(MetadataField::Volume));
}

void TestComicVineReplies::notJsonMapsToNothing()
{
    LogCapture log(Tessary::LogLevel::Debug);
    // A volume of one issue with a description is the case where the volume could supply a
    // synopsis. The result must be empty even so: without a usable reply, the volume's own data is
    // not applied either.
    const SelectedVolumeInfo volume { QStringLiteral("1"), 1, QStringLiteral("Image"), QStringLiteral("Text") };
    QVERIFY(metadataFromComicVineIssue(QStringLiteral("not json"), volume).isEmpty());
    // Counted before the second call below, so that the line is known to come from the text that
    // is not JSON.
    QCOMPARE(log.linesContaining(QStringLiteral("Error detected")).size(), 1);
    // A reply without results sets nothing either.
    QVERIFY(metadataFromComicVineIssue(reply(QJsonObject {}, 0), volume).isEmpty());
}

// Supplies main(). The moc file has to be included after it because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_MAIN(TestComicVineReplies)
#include "tst_comicvinereplies.moc"
