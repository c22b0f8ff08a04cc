/*
 * Runs InitialComicInfoExtractor on small comics built on the spot and checks its page count, its
 * cover and the raw ComicInfo.xml it collects. Each test writes an archive or PDF, constructs an
 * extractor with source, target picture, wanted page and a flag for metadata, calls extract() and
 * only then reads the getters. The results differ by kind of failure: a page can count without
 * giving a cover, and the no-cover picture is written in some cases but not in others. Most files
 * go into one folder shared by the whole class, so their names must not clash.
 */
#include "forgedimages.h"
#include "library/initialcomicinfoextractor.h"
#include "libraryfixtures.h"
#include "logcapture.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace LibraryFixtures;
using Tessary::InitialComicInfoExtractor;

class TestInitialComicInfoExtractor : public QObject
{
    Q_OBJECT

private slots:
    // The programs lift the reader's allocation limit, real pages being large.
    void initTestCase() { QImageReader::setAllocationLimit(0); }
    void coverGeometry_data();
    void coverGeometry();
    void forgedCoverIsRefused();
    void coverPageBeyondTheEnd();
    void pagesInNaturalOrder();
    void onlyResourceForkJunk();
    void metadataOnly();
    void firstComicInfoInArchiveOrder();
    void comicInfoBeyondAFewMebibytesIsLeftOut_data();
    void comicInfoBeyondAFewMebibytesIsLeftOut();
    void missingAndUnreadableFiles();
    void pdf();
    void epubWithoutImages();
    void unextractableArchivesCountNoPage_data();
    void unextractableArchivesCountNoPage();
    void transparentCoversGoOntoWhite_data();
    void transparentCoversGoOntoWhite();
    void coverExtractorForImports();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Lives as long as the test object, so files from one test are still there during the next;
    // the folder is removed at the end.
    QTemporaryDir m_dir;
};

void TestInitialComicInfoExtractor::coverGeometry_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("cover");
    // The cover page is decoded reduced by 2, 4 or 8 while the result stays
    // at least the cover's size; only that small image is smooth-scaled.
    QTest::addColumn<QSize>("decoded");
    // A page wider than high is fitted to 640 wide: 1000 x 500 becomes 640 x 320. Half size would
    // be 500 x 250, smaller than the cover, so it is decoded in full.
    QTest::newRow("landscape: 640 wide") << QSize(1000, 500) << QSize(640, 320) << QSize(1000, 500);
    // 300 / 1000 is below one half, so the height is fixed at 960 and the width follows as 300 x
    // 0.96 = 288.
    QTest::newRow("very tall: 960 high") << QSize(300, 1000) << QSize(288, 960) << QSize(300, 1000);
    QTest::newRow("portrait: 480 wide") << QSize(600, 900) << QSize(480, 720) << QSize(600, 900);
    QTest::newRow("small portrait grows to 480") << QSize(60, 90) << QSize(480, 720) << QSize(60, 90);
    // 4000 / 8 = 500 and 6000 / 8 = 750 still cover 480 x 720, so the strongest reduction is
    // allowed.
    QTest::newRow("large portrait, decoded at 1/8") << QSize(4000, 6000) << QSize(480, 720) << QSize(500, 750);
    // The geometry comes from the page, not from the reduced image, whose
    // rounded width would make it 0.5 wide and so 480 wide, not 960 high.
    QTest::newRow("just below half as wide, at 1/2") << QSize(999, 2000) << QSize(480, 960) << QSize(499, 1000);
    // 40 megapixels: beyond the reader's default allocation limit at full size.
    QTest::newRow("large landscape, at 1/8") << QSize(8000, 5000) << QSize(640, 400) << QSize(1000, 625);
}

void TestInitialComicInfoExtractor::coverGeometry()
{
    QFETCH(QSize, page);
    QFETCH(QSize, cover);
    QFETCH(QSize, decoded);
    // The size in the name gives each row its own archive and its own cover file.
    const QString comic = path(QStringLiteral("geometry-%1x%2.cbz").arg(page.width()).arg(page.height()));
    QVERIFY(writeZip(comic, { { QStringLiteral("1.jpg"), imageBytes(page, 1, "JPEG") } }));
    const QString target = comic + QStringLiteral(".jpg");
    InitialComicInfoExtractor extractor(comic, target, 1, false);
    extractor.extract();
    QCOMPARE(extractor.getNumPages(), 1);
    QVERIFY(extractor.hasValidCover());
    // Three sizes are kept apart here: that of the page itself, that of the reduced image held in
    // memory, and that of the scaled cover written to disk.
    QCOMPARE(extractor.getOriginalCoverSize(), qMakePair(page.width(), page.height()));
    QCOMPARE(extractor.getCover().size(), decoded);
    QCOMPARE(QImage(target).size(), cover);
}

// A page whose header claims 17000 x 16000 pixels (some 1 GB decoded) from a
// few hundred bytes gets no cover, and nothing is decoded.
void TestInitialComicInfoExtractor::forgedCoverIsRefused()
{
    const QString comic = path(QStringLiteral("forged.cbz"));
    const QByteArray forged = ForgedImages::jpegClaiming(QSize(17000, 16000));
    // If the image could not be made, the checks below would hold for the wrong reason.
    QVERIFY(!forged.isEmpty());
    QVERIFY(writeZip(comic, { { QStringLiteral("1.jpg"), forged } }));
    const QString target = comic + QStringLiteral(".jpg");
    InitialComicInfoExtractor extractor(comic, target, 1, false);
    extractor.extract();
    // The page still counts, since refusing to decode it does not take it out of the comic.
    QCOMPARE(extractor.getNumPages(), 1);
    QVERIFY(!extractor.hasValidCover());
    QVERIFY(!QFile::exists(target));
}

void TestInitialComicInfoExtractor::coverPageBeyondTheEnd()
{
    const QString comic = path(QStringLiteral("three.cbz"));
    QVERIFY(writeZip(comic,
                     { { QStringLiteral("a.png"), imageBytes(QSize(10, 20), 1) },
                       { QStringLiteral("b.png"), imageBytes(QSize(30, 40), 2) },
                       { QStringLiteral("c.png"), imageBytes(QSize(50, 60), 3) } }));
    // Page 5 of 3 falls back to the first page, and getCoverPage() reports the page really used.
    // Each picture has its own size, so the size tells which one was taken.
    InitialComicInfoExtractor extractor(comic, QString(), 5, false);
    extractor.extract();
    QCOMPARE(extractor.getNumPages(), 3);
    QCOMPARE(extractor.getCoverPage(), 1);
    QCOMPARE(extractor.getOriginalCoverSize(), qMakePair(10, 20));
}

void TestInitialComicInfoExtractor::pagesInNaturalOrder()
{
    const QString comic = path(QStringLiteral("order.cbz"));
    QVERIFY(writeZip(comic,
                     { { QStringLiteral("page10.png"), imageBytes(QSize(10, 10), 1) },
                       { QStringLiteral("notes.txt"), "x" },
                       { QStringLiteral("page2.png"), imageBytes(QSize(20, 20), 2) },
                       { QStringLiteral("page1.png"), imageBytes(QSize(30, 30), 3) } }));
    // In natural order the pages are 1, 2 and 10, so the second is the 20 x 20 picture. Plain
    // alphabetical order would put page10 there and give 10 x 10. The text file does not count as
    // a page.
    InitialComicInfoExtractor second(comic, QString(), 2, false);
    second.extract();
    QCOMPARE(second.getNumPages(), 3);
    QCOMPARE(second.getOriginalCoverSize(), qMakePair(20, 20));
}

void TestInitialComicInfoExtractor::onlyResourceForkJunk()
{
    const QString comic = path(QStringLiteral("junk.cbz"));
    // The entry is a valid picture with an image extension; only its place under __MACOSX and its
    // "._" name mark it as junk. The archive therefore has no page at all.
    QVERIFY(writeZip(comic, { { QStringLiteral("__MACOSX/._1.png"), imageBytes(QSize(10, 10), 1) } }));
    const QString target = path(QStringLiteral("junk.jpg"));
    InitialComicInfoExtractor extractor(comic, target, 1, false);
    extractor.extract();
    QCOMPARE(extractor.getNumPages(), 0);
    QVERIFY(!extractor.hasValidCover());
    // The no-cover picture, unscaled.
    QCOMPARE(QImage(target).size(), InitialComicInfoExtractor::noCoverImage().size());
    QVERIFY(!InitialComicInfoExtractor::noCoverImage().isNull());
}

// The function object handed to the import code has to give the same cover as using the class
// directly. Both runs ask for page 2 of one comic, and the two written files are compared pixel by
// pixel after decoding.
void TestInitialComicInfoExtractor::coverExtractorForImports()
{
    const QString comic = path(QStringLiteral("import.cbz"));
    QVERIFY(writeCbz(comic, 3, 7, QSize(600, 900)));
    const QString cover = path(QStringLiteral("covers/import.jpg"));
    QVERIFY(QDir().mkpath(QFileInfo(cover).absolutePath()));
    const ComicCoverExtractor extract = Tessary::initialComicInfoCoverExtractor();
    // An empty std::function would throw when called, so it is tested first.
    QVERIFY(bool(extract));
    extract(comic, cover, 2);
    // The page asked for, at the cover geometry.
    QImage written(cover);
    QCOMPARE(written.size(), QSize(480, 720));
    InitialComicInfoExtractor second(comic, path(QStringLiteral("covers/second.jpg")), 2, false);
    second.extract();
    QCOMPARE(QImage(path(QStringLiteral("covers/second.jpg"))), written);
}

void TestInitialComicInfoExtractor::metadataOnly()
{
    const QString comic = path(QStringLiteral("meta.cbz"));
    QVERIFY(writeCbz(comic, 2, 1, QSize(60, 90), comicInfoXml(QStringLiteral("T"), QStringLiteral("1"))));
    const QString target = path(QStringLiteral("None"));
    // With "None" as the target only the metadata is collected. The two pages are not even
    // counted, so a page count of 0 does not mean an empty comic in this mode.
    InitialComicInfoExtractor extractor(comic, QStringLiteral("None"), 1, true);
    extractor.extract();
    QCOMPARE(extractor.getNumPages(), 0);
    QCOMPARE(extractor.getXMLInfoRawData(), comicInfoXml(QStringLiteral("T"), QStringLiteral("1")));
    QVERIFY(!QFileInfo::exists(target));

    // The opposite case: without the metadata flag the pages are counted and the XML is left
    // unread, although the archive contains it.
    InitialComicInfoExtractor withoutMetadata(comic, QString(), 1, false);
    withoutMetadata.extract();
    QCOMPARE(withoutMetadata.getNumPages(), 2);
    QVERIFY(withoutMetadata.getXMLInfoRawData().isEmpty());
}

void TestInitialComicInfoExtractor::firstComicInfoInArchiveOrder()
{
    const QString comic = path(QStringLiteral("twoxml.cbz"));
    // The name matches in any letter case and in a subfolder, and the earlier entry wins even over
    // the one at the top level. The bytes are handed on unparsed, which is why plain words will do
    // here.
    QVERIFY(writeZip(comic,
                     { { QStringLiteral("meta/comicinfo.xml"), "first" },
                       { QStringLiteral("ComicInfo.xml"), "second" },
                       { QStringLiteral("1.png"), imageBytes(QSize(10, 10), 1) } }));
    InitialComicInfoExtractor extractor(comic, QString(), 1, true);
    extractor.extract();
    QCOMPARE(extractor.getXMLInfoRawData(), QByteArray("first"));
}

void TestInitialComicInfoExtractor::comicInfoBeyondAFewMebibytesIsLeftOut_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("read");
    // 4 MiB, or 4194304 bytes. The limit itself is still accepted; the first size refused is one
    // byte more.
    const qsizetype limit = 4 * 1024 * 1024;
    QTest::newRow("ordinary") << qsizetype(2000) << true;
    QTest::newRow("at the limit") << limit << true;
    QTest::newRow("one byte over") << limit + 1 << false;
    QTest::newRow("a 60 MB summary") << qsizetype(60) * 1000 * 1000 << false;
}

// A real ComicInfo.xml is a few kilobytes: a larger one is damaged, and is
// neither read whole nor kept, while the comic's pages and cover still are.
void TestInitialComicInfoExtractor::comicInfoBeyondAFewMebibytesIsLeftOut()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, read);
    QByteArray xml = comicInfoXml(QStringLiteral("T"), QStringLiteral("1"));
    // Pads the document to exactly the wanted size. The 19 bytes are the tags around the filler, 9
    // for the opening and 10 for the closing one, so the filler is the wanted size less the
    // original text and less 19.
    xml.insert(xml.indexOf("</ComicInfo>"), "<Summary>" + QByteArray(size - xml.size() - 19, 'x') + "</Summary>");
    QCOMPARE(xml.size(), size);
    const QString comic = path(QStringLiteral("summary %1.cbz").arg(size));
    QVERIFY(writeCbz(comic, 2, 1, QSize(60, 90), xml));
    // Has to exist before extract() runs, or the warning would not be caught.
    LogCapture log;
    InitialComicInfoExtractor extractor(comic, QString(), 1, true);
    extractor.extract();
    QCOMPARE(extractor.getNumPages(), 2);
    QVERIFY(extractor.hasValidCover());
    QCOMPARE(extractor.getXMLInfoRawData(), read ? xml : QByteArray());
    // Leaving the metadata out is reported exactly once, and a file within the limit causes no
    // such line.
    QCOMPARE(log.linesContaining(QStringLiteral("damaged metadata")).size(), read ? 0 : 1);
}

void TestInitialComicInfoExtractor::missingAndUnreadableFiles()
{
    // A file that does not exist writes nothing, not even the no-cover picture, although a target
    // is given. The image in memory is still usable, so a caller can show it without a null check.
    InitialComicInfoExtractor missing(path(QStringLiteral("nothere.cbz")), path(QStringLiteral("nothere.jpg")), 1,
                                      true);
    missing.extract();
    QCOMPARE(missing.getNumPages(), 0);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("nothere.jpg"))));
    QVERIFY(!missing.getCover().isNull());

    // Not an archive: an empty comic, and with a target the no-cover picture.
    QVERIFY(writeFile(path(QStringLiteral("text.cbz")), "plain text"));
    // The file exists but cannot be read as an archive; here the target does receive a picture,
    // unlike for the missing file above.
    InitialComicInfoExtractor text(path(QStringLiteral("text.cbz")), path(QStringLiteral("text.jpg")), 1, true);
    text.extract();
    QCOMPARE(text.getNumPages(), 0);
    QVERIFY(QFileInfo::exists(path(QStringLiteral("text.jpg"))));

    // A cover entry that does not decode writes no file.
    QVERIFY(writeZip(path(QStringLiteral("badpage.cbz")), { { QStringLiteral("1.jpg"), "not an image" } }));
    // The entry has an image name, so it counts as a page, but its bytes are no image. The target
    // stays absent, which differs from the comic without pages above.
    InitialComicInfoExtractor bad(path(QStringLiteral("badpage.cbz")), path(QStringLiteral("badpage.jpg")), 1, false);
    bad.extract();
    QCOMPARE(bad.getNumPages(), 1);
    QVERIFY(!bad.hasValidCover());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("badpage.jpg"))));
}

void TestInitialComicInfoExtractor::pdf()
{
    const QString pdfPath = path(QStringLiteral("three.pdf"));
    {
        // The inner block ends the painter first and then the writer, in reverse order of their
        // declaration. The PDF is complete only after that, so the extractors must come after the
        // block.
        QPdfWriter writer(pdfPath);
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter painter(&writer);
        for (int i = 0; i < 3; ++i) {
            // The writer starts with a page already open, so a new one is needed only between
            // pages; calling this for the first as well would give four.
            if (i > 0)
                writer.newPage();
            painter.fillRect(QRect(100 * (i + 1), 100, 200, 300), Qt::black);
        }
    }
    // A PDF does not fall back to its first page as an archive does: the wanted page stays 5,
    // there is no cover and nothing is written.
    InitialComicInfoExtractor beyond(pdfPath, path(QStringLiteral("pdf5.jpg")), 5, true);
    beyond.extract();
    QCOMPARE(beyond.getNumPages(), 3);
    QVERIFY(!beyond.hasValidCover());
    QCOMPARE(beyond.getCoverPage(), 5);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("pdf5.jpg"))));

    InitialComicInfoExtractor second(pdfPath, path(QStringLiteral("pdf2.jpg")), 2, true);
    second.extract();
    QCOMPARE(second.getNumPages(), 3);
    QVERIFY(second.hasValidCover());
    // The metadata flag was set, but a PDF yields no ComicInfo.xml, so the data stays empty.
    QVERIFY(second.getXMLInfoRawData().isEmpty());
    QVERIFY(QFileInfo::exists(path(QStringLiteral("pdf2.jpg"))));
}

void TestInitialComicInfoExtractor::epubWithoutImages()
{
    QVERIFY(writeZip(path(QStringLiteral("text.epub")),
                     { { QStringLiteral("mimetype"), "application/epub+zip" },
                       { QStringLiteral("chapter.xhtml"), "<html><body><p>words</p></body></html>" } }));
    const QString target = path(QStringLiteral("epub.jpg"));
    InitialComicInfoExtractor extractor(path(QStringLiteral("text.epub")), target, 1, false);
    extractor.extract();
    // An EPUB without pictures is reported as not supported, not as an empty comic, and so the
    // target gets no no-cover picture either.
    QVERIFY(!extractor.isFileSupported());
    QCOMPARE(extractor.getNumPages(), 0);
    QVERIFY(!QFileInfo::exists(target));
}

void TestInitialComicInfoExtractor::unextractableArchivesCountNoPage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("pages");
    QTest::newRow("encrypted zip") << "zip" << 0;
    QTest::newRow("encrypted 7z") << "7z" << 0;
    QTest::newRow("every image entry damaged") << "alldamaged" << 0;
    QTest::newRow("only the cover entry damaged") << "coverdamaged" << 2;
}

// An archive none of whose images can be extracted is as unreadable as one
// that cannot be opened: no page, and with a target the no-cover picture. One
// whose cover alone fails is still a comic.
void TestInitialComicInfoExtractor::unextractableArchivesCountNoPage()
{
    QFETCH(QString, kind);
    QFETCH(int, pages);
    QTemporaryDir dir;
    // The entries have image names but hold plain text. Page counting therefore rests on
    // extraction alone, and no row can produce a valid cover. The markers make each entry's bytes
    // easy to find in the archive.
    const QList<Entry> entries = { { QStringLiteral("p1.png"), "page one marker-1-marker-1" },
                                   { QStringLiteral("p2.png"), "page two marker-2-marker-2" } };
    const QString files = dir.filePath(QStringLiteral("files"));
    for (const Entry &e : entries)
        QVERIFY(writeFile(files + QLatin1Char('/') + e.name, e.data));
    const auto have
            = [](const char *program) { return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty(); };
    // Runs in the folder with the pages, so the archive stores bare names like p1.png. A program
    // that does not start, takes over a minute, crashes or returns an error counts as failure.
    const auto run = [&files](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(files);
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
    };
    QString comic;
    if (kind == QLatin1String("zip")) {
        // The encrypted archives are made by outside programs; where one is not installed the row
        // is skipped, not failed.
        if (!have("zip"))
            QSKIP("the zip program is needed");
        comic = dir.filePath(QStringLiteral("locked.cbz"));
        QVERIFY(run(QStringLiteral("zip"), { "-q", "-P", "secret", comic, "p1.png", "p2.png" }));
    } else if (kind == QLatin1String("7z")) {
        if (!have("7zz"))
            QSKIP("7zz is needed");
        comic = dir.filePath(QStringLiteral("locked.cb7"));
        QVERIFY(run(QStringLiteral("7zz"), { "a", "-psecret", comic, "p1.png", "p2.png" }));
    } else {
        comic = dir.filePath(QStringLiteral("damaged.cbz"));
        // Stored without compression, so the markers appear in the file exactly as written above
        // and can be searched for.
        QVERIFY(TestArchives::writeArchive(comic, entries, TestArchives::Kind::ZipStored));
        QFile file(comic);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        for (const char *marker : { "marker-1-marker", "marker-2-marker" }) {
            // Leaves the second entry intact, so one of the two pages can still be extracted.
            if (kind == QLatin1String("coverdamaged") && QByteArray(marker) == "marker-2-marker")
                continue;
            const qsizetype at = bytes.indexOf(marker);
            QVERIFY(at >= 0);
            // Changes one letter, the "k" of "marker", and keeps the length. All offsets in the
            // archive stay right, so it opens as before, but the entry's content no longer matches
            // its checksum.
            bytes[at + 3] = char(bytes.at(at + 3) ^ 0x5A);
        }
        // Reading moved the position to the end; without going back the changed copy would be
        // appended to the old bytes.
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
    }
    const QString target = dir.filePath(QStringLiteral("cover.jpg"));
    InitialComicInfoExtractor extractor(comic, target, 1, false);
    extractor.extract();
    QCOMPARE(extractor.getNumPages(), pages);
    QVERIFY(!extractor.hasValidCover());
    // The no-cover picture appears only for a comic without pages. With the cover alone damaged,
    // both pages count and no file is written.
    QCOMPARE(QFileInfo::exists(target), pages == 0);
}

void TestInitialComicInfoExtractor::transparentCoversGoOntoWhite_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("PNG with alpha") << QByteArray("PNG") << true;
    QTest::newRow("WebP with alpha") << QByteArray("WEBP") << true;
    QTest::newRow("opaque PNG") << QByteArray("PNG") << false;
}

// JPEG has no alpha: the see-through half of the cover is white, as paper,
// and the opaque half keeps its colour.
void TestInitialComicInfoExtractor::transparentCoversGoOntoWhite()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, alpha);
    // WebP support comes from an optional Qt plugin, so that row may not be possible everywhere.
    if (!QImageWriter::supportedImageFormats().contains(format.toLower()))
        QSKIP("no image writer for this format");
    QImage page(QSize(200, 300), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Qt::transparent is black with zero alpha, so a cover that merely dropped the alpha channel
    // would come out black in its upper half. The opaque variant is blue there, to show that a
    // page without alpha is not whitened.
    page.fill(alpha ? Qt::transparent : Qt::blue);
    for (int y = 150; y < 300; ++y) {
        for (int x = 0; x < 200; ++x)
            page.setPixelColor(x, y, Qt::red);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    QVERIFY(writer.write(page));
    const QString comic = path(QStringLiteral("alpha-%1-%2.cbz").arg(QString::fromLatin1(format)).arg(alpha));
    QVERIFY(writeZip(comic, { { QStringLiteral("1.") + QString::fromLatin1(format).toLower(), bytes } }));
    const QString target = comic + QStringLiteral(".jpg");
    InitialComicInfoExtractor extractor(comic, target, 1, false);
    extractor.extract();
    QVERIFY(extractor.hasValidCover());
    const QImage cover(target);
    QCOMPARE(cover.size(), QSize(480, 720));
    // The page grows by 2.4 to 480 x 720, which puts the colour border at y = 360. Both samples
    // lie far from it, so smoothing and JPEG blocks at the edge cannot reach them, and the loose
    // limits allow for compression loss.
    const QColor top = cover.pixelColor(240, 100);
    const QColor bottom = cover.pixelColor(240, 600);
    if (alpha)
        QVERIFY2(top.red() > 240 && top.green() > 240 && top.blue() > 240, qPrintable(top.name()));
    else
        QVERIFY2(top.blue() > 200 && top.red() < 40, qPrintable(top.name()));
    QVERIFY2(bottom.red() > 200 && bottom.green() < 40 && bottom.blue() < 40, qPrintable(bottom.name()));
}

QTEST_GUILESS_MAIN(TestInitialComicInfoExtractor)
#include "tst_initialcomicinfoextractor.moc"
