#include "library/initialcomicinfoextractor.h"
#include "libraryfixtures.h"
#include "testsupport.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace LibraryFixtures;
using Tessary::InitialComicInfoExtractor;

class TestInitialComicInfoExtractor : public QObject
{
    Q_OBJECT

private slots:
    void coverGeometry_data();
    void coverGeometry();
    void coverPageBeyondTheEnd();
    void pagesInNaturalOrder();
    void onlyResourceForkJunk();
    void metadataOnly();
    void firstComicInfoInArchiveOrder();
    void missingAndUnreadableFiles();
    void pdf();
    void epubWithoutImages();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestInitialComicInfoExtractor::coverGeometry_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("cover");
    QTest::newRow("landscape: 640 wide") << QSize(1000, 500) << QSize(640, 320);
    QTest::newRow("very tall: 960 high") << QSize(300, 1000) << QSize(288, 960);
    QTest::newRow("portrait: 480 wide") << QSize(600, 900) << QSize(480, 720);
    QTest::newRow("small portrait grows to 480") << QSize(60, 90) << QSize(480, 720);
}

void TestInitialComicInfoExtractor::coverGeometry()
{
    QFETCH(QSize, page);
    QFETCH(QSize, cover);
    const QString comic = path(QStringLiteral("geometry-%1x%2.cbz").arg(page.width()).arg(page.height()));
    QVERIFY(writeZip(comic, { { QStringLiteral("1.jpg"), imageBytes(page, 1, "JPEG") } }));
    const QString target = comic + QStringLiteral(".jpg");
    InitialComicInfoExtractor extractor(comic, target, 1, false);
    extractor.extract();
    QCOMPARE(extractor.getNumPages(), 1);
    QVERIFY(extractor.hasValidCover());
    QCOMPARE(extractor.getOriginalCoverSize(), qMakePair(page.width(), page.height()));
    QCOMPARE(extractor.getCoverImage().size(), page);
    QCOMPARE(QImage(target).size(), cover);
}

void TestInitialComicInfoExtractor::coverPageBeyondTheEnd()
{
    const QString comic = path(QStringLiteral("three.cbz"));
    QVERIFY(writeZip(comic, { { QStringLiteral("a.png"), imageBytes(QSize(10, 20), 1) },
                              { QStringLiteral("b.png"), imageBytes(QSize(30, 40), 2) },
                              { QStringLiteral("c.png"), imageBytes(QSize(50, 60), 3) } }));
    InitialComicInfoExtractor extractor(comic, QString(), 5, false);
    extractor.extract();
    QCOMPARE(extractor.getNumPages(), 3);
    QCOMPARE(extractor.getCoverPage(), 1);
    QCOMPARE(extractor.getOriginalCoverSize(), qMakePair(10, 20));
}

void TestInitialComicInfoExtractor::pagesInNaturalOrder()
{
    const QString comic = path(QStringLiteral("order.cbz"));
    QVERIFY(writeZip(comic, { { QStringLiteral("page10.png"), imageBytes(QSize(10, 10), 1) },
                              { QStringLiteral("notes.txt"), "x" },
                              { QStringLiteral("page2.png"), imageBytes(QSize(20, 20), 2) },
                              { QStringLiteral("page1.png"), imageBytes(QSize(30, 30), 3) } }));
    InitialComicInfoExtractor second(comic, QString(), 2, false);
    second.extract();
    QCOMPARE(second.getNumPages(), 3);
    QCOMPARE(second.getOriginalCoverSize(), qMakePair(20, 20));
}

void TestInitialComicInfoExtractor::onlyResourceForkJunk()
{
    const QString comic = path(QStringLiteral("junk.cbz"));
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

void TestInitialComicInfoExtractor::metadataOnly()
{
    const QString comic = path(QStringLiteral("meta.cbz"));
    QVERIFY(writeCbz(comic, 2, 1, QSize(60, 90), comicInfoXml(QStringLiteral("T"), QStringLiteral("1"))));
    const QString target = path(QStringLiteral("None"));
    InitialComicInfoExtractor extractor(comic, QStringLiteral("None"), 1, true);
    extractor.extract();
    QCOMPARE(extractor.getNumPages(), 0);
    QCOMPARE(extractor.getXMLInfoRawData(), comicInfoXml(QStringLiteral("T"), QStringLiteral("1")));
    QVERIFY(!QFileInfo::exists(target));

    InitialComicInfoExtractor withoutMetadata(comic, QString(), 1, false);
    withoutMetadata.extract();
    QCOMPARE(withoutMetadata.getNumPages(), 2);
    QVERIFY(withoutMetadata.getXMLInfoRawData().isEmpty());
}

void TestInitialComicInfoExtractor::firstComicInfoInArchiveOrder()
{
    const QString comic = path(QStringLiteral("twoxml.cbz"));
    QVERIFY(writeZip(comic, { { QStringLiteral("meta/comicinfo.xml"), "first" },
                              { QStringLiteral("ComicInfo.xml"), "second" },
                              { QStringLiteral("1.png"), imageBytes(QSize(10, 10), 1) } }));
    InitialComicInfoExtractor extractor(comic, QString(), 1, true);
    extractor.extract();
    QCOMPARE(extractor.getXMLInfoRawData(), QByteArray("first"));
}

void TestInitialComicInfoExtractor::missingAndUnreadableFiles()
{
    InitialComicInfoExtractor missing(path(QStringLiteral("nothere.cbz")), path(QStringLiteral("nothere.jpg")), 1, true);
    missing.extract();
    QCOMPARE(missing.getNumPages(), 0);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("nothere.jpg"))));
    QVERIFY(!missing.getCoverImage().isNull());

    // Not an archive: an empty comic, and with a target the no-cover picture.
    QVERIFY(writeFile(path(QStringLiteral("text.cbz")), "plain text"));
    InitialComicInfoExtractor text(path(QStringLiteral("text.cbz")), path(QStringLiteral("text.jpg")), 1, true);
    text.extract();
    QCOMPARE(text.getNumPages(), 0);
    QVERIFY(QFileInfo::exists(path(QStringLiteral("text.jpg"))));

    // A cover entry that does not decode writes no file.
    QVERIFY(writeZip(path(QStringLiteral("badpage.cbz")), { { QStringLiteral("1.jpg"), "not an image" } }));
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
        QPdfWriter writer(pdfPath);
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter painter(&writer);
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                writer.newPage();
            painter.fillRect(QRect(100 * (i + 1), 100, 200, 300), Qt::black);
        }
    }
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
    QVERIFY(!extractor.isFileSupported());
    QCOMPARE(extractor.getNumPages(), 0);
    QVERIFY(!QFileInfo::exists(target));
}

QTEST_GUILESS_MAIN(TestInitialComicInfoExtractor)
#include "tst_initialcomicinfoextractor.moc"
