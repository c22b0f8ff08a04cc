// Pages and covers decoded and written without QImageReader/QImageWriter
// must come out exactly as those would make them.

#include "comic/pageimage.h"
#include "db/coverimage.h"
#include "util/jpeghandlers.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Paints 16 x 16 blocks of changing hue and brightness, so a shifted, wrongly scaled or wrongly
// coloured decode shows up in a comparison, as it would not on a flat image. Painting is done in
// RGB32 and finished before the conversion, so each format starts from the same pixels.
QImage pattern(const QSize &size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < size.height(); y += 16)
        for (int x = 0; x < size.width(); x += 16)
            painter.fillRect(x, y, 16, 16, QColor::fromHsv((x * 3 + y) % 360, 200, 100 + (x + y) % 150));
    painter.end();
    return image.convertToFormat(format);
}

QByteArray encoded(const QImage &image, const QByteArray &format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// The reference side of the comparisons. An invalid size means decode whole, and a failed read
// gives a null image. The bytes are copied because QBuffer wants a non-const array.
QImage readerDecode(const QByteArray &bytes, const QSize &scaled)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    return reader.read();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestImageCodecs : public QObject
{
    Q_OBJECT

private slots:
    // The bound is a box that the image must fit with its proportions kept, and readerScaled is
    // the size this works out to. For 800 x 1200 in 200 x 200 the height is the tighter side: 800
    // * 200 / 1200 = 133.3, so 133 x 200.
    void pagesDecodeAsTheReaderDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<QSize>("readerScaled");
        const QByteArray colour = encoded(pattern(QSize(800, 1200), QImage::Format_RGB32), "jpeg");
        const QByteArray grey = encoded(pattern(QSize(801, 1199), QImage::Format_Grayscale8), "jpeg");
        const QByteArray progressive = encoded(pattern(QSize(640, 960), QImage::Format_RGB32), "jpeg", true);
        const QByteArray png = encoded(pattern(QSize(300, 200), QImage::Format_ARGB32), "png");
        QTest::newRow("colour, whole") << colour << QSize() << QSize();
        QTest::newRow("colour, bounded") << colour << QSize(200, 200) << QSize(133, 200);
        QTest::newRow("grey, odd sizes, bounded") << grey << QSize(300, 300) << QSize(200, 300);
        QTest::newRow("progressive, bounded") << progressive << QSize(320, 480) << QSize(320, 480);
        QTest::newRow("png, bounded") << png << QSize(150, 150) << QSize(150, 100);
        // Broken input has to behave like the reader too: either both sides give a null image or
        // both give the same partial one.
        QTest::newRow("truncated jpeg") << colour.left(colour.size() / 3) << QSize() << QSize();
        QTest::newRow("jpeg marker, then nothing") << QByteArray("\xFF\xD8\xFF", 3) << QSize() << QSize();
    }

    void pagesDecodeAsTheReaderDecodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, bound);
        QFETCH(QSize, readerScaled);
        const QImage ours = decodePageImage(bytes, bound);
        const QImage theirs = readerDecode(bytes, readerScaled);
        // Null state, size and format are compared before the pixels so that a failure names what
        // differs, which the plain comparison of two images does not.
        QCOMPARE(ours.isNull(), theirs.isNull());
        QCOMPARE(ours.size(), theirs.size());
        QCOMPARE(ours.format(), theirs.format());
        QVERIFY(ours == theirs);
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(pageImageSize(bytes), QImageReader(&buffer).size());
    }

    // The decoder can shrink a JPEG by 2, 4 or 8 while decoding, and the strongest factor that
    // still covers the minimum is expected. For 2000 x 3000, 4 gives 500 x 750, while 8 would give
    // 250 x 375, below 480 x 720. For 600 x 900 even 2 is too much, so it stays whole.
    void reducedDecodeTakesTheDecodersFactor_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("by 4") << QSize(2000, 3000) << QSize(480, 720) << QSize(500, 750);
        QTest::newRow("by 8, odd") << QSize(4001, 6003) << QSize(480, 720) << QSize(500, 750);
        QTest::newRow("not at all") << QSize(600, 900) << QSize(480, 720) << QSize(600, 900);
    }

    void reducedDecodeTakesTheDecodersFactor()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, minimum);
        QFETCH(QSize, expected);
        const QByteArray bytes = encoded(pattern(source, QImage::Format_RGB32), "jpeg");
        QSize original;
        const QImage ours = decodePageImageAtLeast(bytes, minimum, &original);
        QCOMPARE(original, source);
        QCOMPARE(ours.size(), expected);
        // When nothing was reduced the reader gets no scaled size, so it also decodes whole.
        QVERIFY(ours == readerDecode(bytes, expected == source ? QSize() : expected));
    }

    void oversizedJpegHeadersAreRefused()
    {
        // A 65500 x 65500 header in front of a tiny image's data.
        QByteArray bytes = encoded(pattern(QSize(16, 16), QImage::Format_RGB32), "jpeg");
        const QByteArray sof("\xFF\xC0", 2);
        const qsizetype at = bytes.indexOf(sof);
        QVERIFY(at > 0);
        // After the two marker bytes come two for the segment length and one for the sample
        // precision, so the height starts at offset 5 and the width at 7, high byte first. 0xFFDC
        // is 65500. Decoded whole at four bytes a pixel, that would take about 17 GB.
        bytes[at + 5] = char(0xFF);
        bytes[at + 6] = char(0xDC);
        bytes[at + 7] = char(0xFF);
        bytes[at + 8] = char(0xDC);
        QSize original;
        QVERIFY(decodePageImageAtLeast(bytes, QSize(480, 720), &original).isNull());
        // The size from the header is still reported although no image comes back, so a caller
        // must test the image and not the size.
        QCOMPARE(original, QSize(65500, 65500));
        QVERIFY(decodePageImage(bytes).isNull());
    }

    // Covers are compared byte for byte, so quality, scaling and flattening must all agree. The
    // see-through row has opaque pixels, but its format has an alpha channel, and that alone sends
    // the reference through the flattening onto white below.
    void coversAreWrittenAsQImageSaveWrites_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QString>("name");
        QTest::newRow("colour") << pattern(QSize(480, 720), QImage::Format_RGB32) << "cover.jpg";
        QTest::newRow("grey") << pattern(QSize(480, 720), QImage::Format_Grayscale8) << "cover.jpg";
        QTest::newRow("upper-case suffix") << pattern(QSize(640, 400), QImage::Format_RGB32) << "COVER.JPEG";
        QTest::newRow("see-through") << pattern(QSize(480, 720), QImage::Format_ARGB32) << "cover.jpg";
    }

    void coversAreWrittenAsQImageSaveWrites()
    {
        QFETCH(QImage, image);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString ours = dir.filePath(name);
        QVERIFY(saveCoverImage(ours, image));
        // What the cover writer wrote before: the scaled, flattened image
        // through QImage::save at quality 75.
        QImage reference = image.scaled(coverFileSize(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (reference.hasAlphaChannel()) {
            QImage flat(reference.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter painter(&flat);
            painter.drawImage(0, 0, reference);
            painter.end();
            reference = flat;
        }
        const QString theirs = dir.filePath(QStringLiteral("reference.jpg"));
        QVERIFY(reference.save(theirs, nullptr, 75));
        // fileBytes returns an empty array when a file can't be opened, so without this check two
        // unreadable files would compare as equal.
        QVERIFY(!fileBytes(ours).isEmpty());
        QCOMPARE(fileBytes(ours), fileBytes(theirs));
    }

    void coverWriteFailuresAreReported()
    {
        QTemporaryDir dir;
        const QImage image = pattern(QSize(480, 720), QImage::Format_RGB32);
        QVERIFY(!saveCoverImage(dir.filePath(QStringLiteral("missing/folder/cover.jpg")), image));
        // The suffix picks the format: reading the file back must find PNG, not JPEG data under a
        // png name.
        QVERIFY(saveCoverImage(dir.filePath(QStringLiteral("cover.png")), image));
        QCOMPARE(QImageReader(dir.filePath(QStringLiteral("cover.png"))).format(), QByteArray("png"));
    }

    void jpegMarkers()
    {
        QVERIFY(looksLikeJpeg(QByteArray("\xFF\xD8\xFF\xE0", 4)));
        // Two bytes are too few, as the test wants the third marker byte as well. Lengths are
        // given explicitly so the arrays hold exactly these bytes.
        QVERIFY(!looksLikeJpeg(QByteArray("\xFF\xD8", 2)));
        QVERIFY(!looksLikeJpeg(QByteArray("\x89PNG", 4)));
        QBuffer buffer;
        QVERIFY(!createJpegReadHandler(&buffer, QByteArray("GIF89a")));
        QVERIFY(createJpegWriteHandler(&buffer));
    }
};

QTEST_GUILESS_MAIN(TestImageCodecs)
#include "tst_imagecodecs.moc"
