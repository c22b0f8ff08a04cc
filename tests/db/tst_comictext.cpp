/*
 * Checks the text form of a comic record, the scaling of saved covers, the choice of a dropped
 * image file and the parent folder name taken from a path. The text tests start from one base
 * record and its expected lines, then change a few fields and the matching lines, so a row shows
 * just what its fields add. The cover tests write real image files into temporary folders and read
 * the results back.
 */
#include "db/comicdb.h"
#include "db/coverimage.h"
#include "db/parentfoldername.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The last line gets its line break too, as toTXT() ends its text with one.
QString lines(const QStringList &keyValues)
{
    QString text;
    for (const QString &line : keyValues)
        text += line + QStringLiteral("\r\n");
    return text;
}

// The base record for the text tests. Its number of pages stays unset on purpose: "numpages:" is
// written even without a value, while other unset fields leave no line.
ComicDB readingStateOnly()
{
    ComicDB comic;
    comic.id = 12;
    comic.path = QStringLiteral("/S/a.cbz");
    comic.info.hash = QStringLiteral("abc100");
    comic.info.rating = 3;
    comic.info.currentPage = 4;
    comic.info.contrast = -1;
    comic.info.read = true;
    return comic;
}

// The rows below replace entries by index, 2 for the path and 3 for the number of pages, so a
// change of order here must be carried over to them.
const QStringList alwaysLines = {
    QStringLiteral("comicid:12"), QStringLiteral("hash:abc100"), QStringLiteral("path:/S/a.cbz"),
    QStringLiteral("numpages:"), QStringLiteral("rating:3"), QStringLiteral("currentPage:4"),
    QStringLiteral("contrast:-1"), QStringLiteral("read:1"),
};

} // namespace

class TestComicText : public QObject
{
    Q_OBJECT

private slots:
    void toTXT_data();
    void toTXT();
    void everyKeyInOrder();
    void coverSizes_data();
    void coverSizes();
    void droppedCover();
    void parentFolderName_data();
    void parentFolderName();
};

void TestComicText::toTXT_data()
{
    QTest::addColumn<ComicDB>("comic");
    QTest::addColumn<QString>("expected");

    QTest::newRow("reading state only") << readingStateOnly() << lines(alwaysLines);

    ComicDB manga = readingStateOnly();
    manga.info.numPages = 24;
    manga.info.type = 1;
    QStringList mangaLines = alwaysLines;
    mangaLines[3] = QStringLiteral("numpages:24");
    // One field gives two lines: type 1 is written as "manga:1" and again as "type:1".
    QTest::newRow("manga") << manga << lines(mangaLines + QStringList { "manga:1", "type:1" });

    // A type of 0 is a value, not a missing one: both lines appear with 0, whereas the base
    // record, with no type set, has neither.
    ComicDB comicType = readingStateOnly();
    comicType.info.type = 0;
    QTest::newRow("comic type") << comicType << lines(alwaysLines + QStringList { "manga:0", "type:0" });

    ComicDB flags = readingStateOnly();
    flags.info.isBis = 1;
    flags.info.color = true; // its own text, not a flag
    flags.info.usesExternalCover = 0;
    QTest::newRow("flags") << flags
                           << lines(alwaysLines + QStringList { "isBis:1", "color:true", "usesExternalCover:0" });

    // The time is set once as text and otherwise as numbers, and both come out as plain digits.
    // The lines follow the fixed order of keys, not the order of assignment: coverPage is set last
    // but written first.
    ComicDB times = readingStateOnly();
    times.info.lastTimeOpened = QStringLiteral("1700000000");
    times.info.added = qint64(1600000000);
    times.info.lastTimeMetadataSet = qint64(5);
    times.info.coverPage = 2;
    QTest::newRow("times and cover page")
        << times
        << lines(alwaysLines
                 + QStringList { "coverPage:2", "lastTimeOpened:1700000000", "added:1600000000", "lastTimeMetadataSet:5" });

    // Fields outside the text form stay out of it.
    ComicDB hidden = readingStateOnly();
    hidden.info.comicVineID = QStringLiteral("4000-1");
    hidden.info.coverSizeRatio = 0.7;
    hidden.info.originalCoverSize = QStringLiteral("480x640");
    hidden.info.edited = true;
    hidden.info.bookmark1 = 3;
    hidden.info.gamma = 80;
    QTest::newRow("not in the text form") << hidden << lines(alwaysLines);

    // A line break inside a value must not start a line of its own.
    ComicDB injected = readingStateOnly();
    // Each break character becomes one blank, so "\r\n" leaves two and "One\r\nread:0" turns into
    // "One  read:0". The path is treated in the same way as the other values.
    injected.info.title = QStringLiteral("One\r\nread:0");
    injected.info.synopsis = QStringLiteral("a\nb\rc");
    injected.path = QStringLiteral("/S/x\ny.cbz");
    QStringList injectedLines = alwaysLines;
    injectedLines[2] = QStringLiteral("path:/S/x y.cbz");
    QTest::newRow("line breaks in values")
        << injected << lines(injectedLines + QStringList { "title:One  read:0", "synopsis:a b c" });
}

void TestComicText::toTXT()
{
    QFETCH(ComicDB, comic);
    QTEST(comic.toTXT(), "expected");
}

void TestComicText::everyKeyInOrder()
{
    ComicDB comic = readingStateOnly();
    // Filling the columns from the table means that a column added there is filled here as well.
    // If it brings a new key into the text, the comparison fails until the expected list names it.
    for (const MetadataColumn &row : metadataColumnTable())
        comic.info.field(row.field) = QStringLiteral("x");
    // These assignments come after the loop, so their values stand even where the table covers the
    // same member.
    comic.info.isBis = true;
    comic.info.color = 1;
    // coverSizeRatio and originalCoverSize are set as well, though the expected list has no key
    // for them: they must stay out of the text even with a value.
    for (QVariant *member : { &comic.info.coverPage, &comic.info.numPages, &comic.info.lastTimeOpened,
                              &comic.info.coverSizeRatio, &comic.info.originalCoverSize, &comic.info.added,
                              &comic.info.type, &comic.info.imageFiltersJson, &comic.info.lastTimeImageFiltersSet,
                              &comic.info.lastTimeCoverSet, &comic.info.usesExternalCover,
                              &comic.info.lastTimeMetadataSet })
        *member = 1;
    QStringList keys;
    const QStringList text = comic.toTXT().split(QStringLiteral("\r\n"));
    // The text ends in a line break, so the last piece is empty and is left out when the keys are
    // read.
    QCOMPARE(text.last(), QString());
    for (const QString &line : text.mid(0, text.size() - 1))
        keys.append(line.section(QLatin1Char(':'), 0, 0));
    const QStringList expected = {
        "comicid", "hash", "path", "numpages", "rating", "currentPage", "contrast", "read", "coverPage", "title",
        "number", "isBis", "count", "volume", "storyArc", "arcNumber", "arcCount", "genere", "writer", "penciller",
        "inker", "colorist", "letterer", "coverArtist", "date", "publisher", "format", "color", "ageRating", "manga",
        "synopsis", "characters", "notes", "lastTimeOpened", "added", "type", "editor", "imprint", "teams",
        "locations", "series", "alternateSeries", "alternateNumber", "alternateCount", "languageISO", "seriesGroup",
        "mainCharacterOrTeam", "review", "tags", "imageFiltersJson", "lastTimeImageFiltersSet", "lastTimeCoverSet",
        "usesExternalCover", "lastTimeMetadataSet",
    };
    QCOMPARE(keys, expected);
    // Nothing sets a manga value of its own here; the line follows from type being 1.
    QVERIFY(text.contains(QStringLiteral("manga:1")));
}

// A source wider than high becomes 640 wide: 600 * 640 / 1000 = 384. Others become 480 wide: 1800
// * 480 / 1200 = 720. If that would pass 960 in height, the height is held at 960 instead, and 400
// * 960 / 1000 = 384 gives the width. At exactly 1:2 both ways agree on 480x960. The square row
// shows that small images are enlarged, and that equal sides don't count as landscape.
void TestComicText::coverSizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("landscape") << QSize(1000, 600) << QSize(640, 384);
    QTest::newRow("very tall") << QSize(400, 1000) << QSize(384, 960);
    QTest::newRow("ordinary page") << QSize(1200, 1800) << QSize(480, 720);
    QTest::newRow("square") << QSize(300, 300) << QSize(480, 480);
    QTest::newRow("exactly half as wide") << QSize(500, 1000) << QSize(480, 960);
}

void TestComicText::coverSizes()
{
    QFETCH(QSize, source);
    QFETCH(QSize, expected);
    QTemporaryDir dir;
    QImage image(source, QImage::Format_RGB32);
    // A QImage made from a size alone has undefined pixels until it is filled.
    image.fill(Qt::darkCyan);
    const QString target = dir.filePath(QStringLiteral("cover.jpg"));
    QVERIFY(saveCoverImage(target, image));
    QImageReader reader(target);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), expected);
}

// A drop gives a path only for a single URL that names an existing local image file. Two images, a
// web address, a folder, a text file, a missing file and an empty list each give an empty string.
void TestComicText::droppedCover()
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("cover.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(image));
    const QString other = dir.filePath(QStringLiteral("other.png"));
    QVERIFY(picture.save(other));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // Closing writes out the buffered text, so the file has its content before it is checked.
    file.close();

    QCOMPARE(imageFileOfDroppedUrls({ QUrl::fromLocalFile(image) }), image);
    QCOMPARE(imageFileOfDroppedUrls({ QUrl::fromLocalFile(image), QUrl::fromLocalFile(other) }), QString());
    QCOMPARE(imageFileOfDroppedUrls({ QUrl(QStringLiteral("https://example.com/cover.png")) }), QString());
    QCOMPARE(imageFileOfDroppedUrls({ QUrl::fromLocalFile(dir.path()) }), QString());
    QCOMPARE(imageFileOfDroppedUrls({ QUrl::fromLocalFile(text) }), QString());
    QCOMPARE(imageFileOfDroppedUrls({ QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.png"))) }), QString());
    QCOMPARE(imageFileOfDroppedUrls({}), QString());
    // A null image is reported as a failure to save.
    QVERIFY(!saveCoverImage(dir.filePath(QStringLiteral("null.jpg")), QImage()));
}

// The name is the last folder before the final slash: "/Comics/Series A/issue1.cbz" gives "Series
// A". With no slash, or only the root before the file, it is empty. In "a/" nothing follows the
// slash, so "a" itself counts as the folder.
void TestComicText::parentFolderName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nested") << "/Comics/Series A/issue1.cbz" << "Series A";
    QTest::newRow("bare file") << "issue1.cbz" << "";
    QTest::newRow("at the root") << "/issue1.cbz" << "";
    QTest::newRow("trailing separator") << "a/" << "a";
}

void TestComicText::parentFolderName()
{
    QFETCH(QString, path);
    QTEST(parentFolderNameOfPath(path), "expected");
}

QTEST_MAIN(TestComicText)
#include "tst_comictext.moc"
