/*
 * Checks that PDF pages come out as images of the expected size and colour, and that unusable
 * input gives null images. The tests share one path: a fixture writes a PDF into a temporary
 * folder, open() loads it, pageCount() bounds the page indexes and renderPage() returns a QImage.
 * The size rule is also tested alone, through a static call that needs no file. Documents are
 * local to the test that opens them, so no state passes from one test to the next.
 */
#include "comic/pdfiumdocument.h"
#include "comicfixtures.h"
#include "pdffixtures.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

// Runs in a QCoreApplication, as the headless server does: rendering must not
// need a GUI application object.
class TestPdfiumDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance())); }

    void renderSizes_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("letter") << QSizeF(612, 792) << QSize(1978, 2560);
        QTest::newRow("A4") << QSizeF(595, 842) << QSize(1809, 2560);
        QTest::newRow("one point") << QSizeF(1, 1) << QSize(2560, 2560);
        // Fitting the long side to 2560 would give only 2560 / 3000 = 0.85 pixels per point. The
        // expected scale is 6250 / 3000 = 2.083, so long pages keep a minimum scale: 300 * 2.083 =
        // 625.
        QTest::newRow("wide") << QSizeF(3000, 300) << QSize(6250, 625);
        // At 2.083 pixels per point each side would be 30000; the area is held to 4096 * 4096 =
        // 16777216 pixels instead.
        QTest::newRow("pixel budget") << QSizeF(14400, 14400) << QSize(4096, 4096);
        // At 2.083 the height would be 41666, so it is held to 32768. The scale drops to 1.6384
        // and the width to 327.68, which is cut to 327, not rounded.
        QTest::newRow("side cap") << QSizeF(200, 20000) << QSize(327, 32768);
        // The short side works out at 0.33 pixels and is raised to 1, since an image needs at
        // least one row.
        QTest::newRow("thin strip") << QSizeF(100000, 1) << QSize(32768, 1);
        // QSize() is invalid (-1 by -1), which tells "cannot be rendered" apart from any real
        // size.
        QTest::newRow("zero width") << QSizeF(0, 792) << QSize();
        QTest::newRow("below one point") << QSizeF(0.5, 792) << QSize();
        QTest::newRow("infinite") << QSizeF(qInf(), 792) << QSize();
        QTest::newRow("not a number") << QSizeF(qQNaN(), 792) << QSize();
    }

    void renderSizes()
    {
        QFETCH(QSizeF, points);
        QFETCH(QSize, pixels);
        QCOMPARE(PdfiumDocument::renderSizeForPointSize(points), pixels);
    }

    void rendersPagesOnWhite_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("letter") << QSizeF(612, 792) << QSize(1978, 2560);
        QTest::newRow("wide") << QSizeF(3000, 300) << QSize(6250, 625);
    }

    void rendersPagesOnWhite()
    {
        QFETCH(QSizeF, points);
        QFETCH(QSize, pixels);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pages.pdf"));
        QVERIFY(Fixtures::writeFile(path, Fixtures::pdfWithPages({ points })));
        PdfiumDocument document;
        QVERIFY(document.open(path));
        QCOMPARE(document.pageCount(), 1);
        const QImage image = document.renderPage(0);
        QCOMPARE(image.size(), pixels);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixel(image.width() - 1, 0), qRgba(255, 255, 255, 255));
        QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), qRgba(255, 255, 255, 255));
        // The blue square sits at the lower left.
        const QRgb corner = image.pixel(2, image.height() - 3);
        // Fails for a page drawn upside down, which puts the square at the top, and for swapped
        // red and blue channels, which turn it red.
        QVERIFY2(qBlue(corner) > 200 && qRed(corner) < 60 && qAlpha(corner) == 255, qPrintable(QString::number(corner, 16)));
    }

    void badPagesGiveNullImages()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pages.pdf"));
        QVERIFY(Fixtures::writeFile(path, Fixtures::pdfWithPages({ QSizeF(100, 100), QSizeF(100, 200) })));
        PdfiumDocument document;
        QVERIFY(document.open(path));
        QCOMPARE(document.pageCount(), 2);
        // Two pages make 0 and 1 valid, so -1 and 2 are the nearest indexes outside the range.
        QVERIFY(document.renderPage(-1).isNull());
        QVERIFY(document.renderPage(2).isNull());
        // The document stays usable after a failure.
        QCOMPARE(document.renderPage(1).size(), QSize(1280, 2560));
    }

    void unopenableFilesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not a PDF") << QByteArray("this is not a PDF at all") << true;
        QTest::newRow("cut short") << Fixtures::pdfWithPages({ QSizeF(612, 792) }).left(40) << true;
    }

    void unopenableFilesGiveNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.pdf"));
        if (exists)
            QVERIFY(Fixtures::writeFile(path, content));
        PdfiumDocument document;
        QVERIFY(!document.open(path));
        QCOMPARE(document.pageCount(), 0);
        QVERIFY(document.renderPage(0).isNull());
    }

    void documentsOnSeveralThreads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pages.pdf"));
        QVERIFY(Fixtures::writeFile(path, Fixtures::pdfWithPages({ QSizeF(300, 400), QSizeF(400, 300) })));
        std::atomic<int> rendered { 0 };
        // Each run opens its own document, so only the library beneath is shared between the
        // threads. The captured locals outlive the threads because both are joined before the test
        // returns.
        auto work = [&] {
            for (int round = 0; round < 3; ++round) {
                PdfiumDocument document;
                // A failed open only ends this run early; it shows up as a count below 18.
                if (!document.open(path))
                    return;
                for (int page = 0; page < document.pageCount(); ++page) {
                    if (!document.renderPage(page).isNull())
                        ++rendered;
                }
            }
        };
        std::thread a(work);
        std::thread b(work);
        work();
        a.join();
        b.join();
        // 3 threads (two started, plus this one) * 3 rounds * 2 pages = 18.
        QCOMPARE(rendered.load(), 18);
    }

    void sharedSample()
    {
        const QString data = TestSupport::sharedDataDir();
        const QString path = data + QStringLiteral("/archives/sample.pdf");
        if (data.isEmpty() || !QFile::exists(path))
            QSKIP("shared samples are not available");
        PdfiumDocument document;
        QVERIFY(document.open(path));
        QVERIFY(document.pageCount() > 0);
        const QImage image = document.renderPage(0);
        QVERIFY(!image.isNull());
        QCOMPARE(std::max(image.width(), image.height()), 2560);
    }
};

QTEST_GUILESS_MAIN(TestPdfiumDocument)
#include "tst_pdfiumdocument.moc"
