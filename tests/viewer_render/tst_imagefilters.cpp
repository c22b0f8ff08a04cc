/*
 * Runs small images through the brightness, contrast and gamma filters and compares the pixels,
 * format and alpha that come out. Tests pick a filter by kind and amount through makeFilter, where
 * an amount of -1 means that the filter takes its value from the viewer's settings file. That file
 * is shared state: it is removed before each test, so an unset filter is neutral unless the test
 * stores a value itself. The application names must be set before the file's path is asked for,
 * which initTestCase does first.
 */
#include "imagefilters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// Unscoped, so that the values go into int data columns and back into makeFilter's switch.
enum Kind { Brightness, Contrast, Gamma };

// Any kind other than the first two gives a gamma filter.
std::unique_ptr<ImageFilter> makeFilter(int kind, int amount)
{
    switch (kind) {
    case Brightness:
        return std::make_unique<BrightnessFilter>(amount);
    case Contrast:
        return std::make_unique<ContrastFilter>(amount);
    default:
        return std::make_unique<GammaFilter>(amount);
    }
}

// A uniform image, so one expected value can be checked against every pixel.
QImage grey(int value, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(64, 64, format);
    image.fill(QColor(value, value, value));
    return image;
}

// Every pixel's red, green and blue equal to value, and opaque.
bool allPixels(const QImage &image, int value)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) != value || qGreen(pixel) != value || qBlue(pixel) != value || qAlpha(pixel) != 255)
                return false;
        }
    }
    return true;
}

// The standard location contains the organization and application names, so the result is right
// only once initTestCase has set them.
QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Tessary.ini");
}

} // namespace

class TestImageFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
        QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    }
    // With no file there the removal just fails, which does no harm.
    void init() { QFile::remove(settingsPath()); }

    void mapping_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("expected");
        // Brightness shifts by amount percent of 255, cut toward zero, and clamps: 30 gives 76.5,
        // so 76, and 100 becomes 176; -50 gives -127, and 200 becomes 73.
        QTest::newRow("brightness 100 is white") << int(Brightness) << 100 << 10 << 255;
        QTest::newRow("brightness -100 is black") << int(Brightness) << -100 << 200 << 0;
        QTest::newRow("brightness -50 shifts by -127") << int(Brightness) << -50 << 200 << 73;
        QTest::newRow("brightness 30 shifts by 76") << int(Brightness) << 30 << 100 << 176;
        // Contrast scales the distance from 127 by amount percent. At 200, 100 lies 27 below and
        // ends 54 below, at 73; 250 would reach 373 and clamps to 255.
        QTest::newRow("contrast 0 is all 127") << int(Contrast) << 0 << 30 << 127;
        QTest::newRow("contrast 0 above 127") << int(Contrast) << 0 << 250 << 127;
        QTest::newRow("contrast 200 doubles the distance below") << int(Contrast) << 200 << 100 << 73;
        QTest::newRow("contrast 200 doubles the distance above") << int(Contrast) << 200 << 150 << 173;
        QTest::newRow("contrast 200 clamps") << int(Contrast) << 200 << 250 << 255;
        // Gamma raises value / 255 to the power 100 / amount and cuts the result: 64 at 200 is a
        // square root, 127.75, so 127; 128 at 50 is a square, 64.25, so 64.
        QTest::newRow("gamma 200 on grey 64") << int(Gamma) << 200 << 64 << 127;
        QTest::newRow("gamma 50 darkens") << int(Gamma) << 50 << 128 << 64;
        // 0 acts as 1: (254 / 255)^100 x 255 = 172, where an infinite power
        // would give 0.
        QTest::newRow("gamma 0 acts as 1") << int(Gamma) << 0 << 254 << 172;
        QTest::newRow("gamma 1") << int(Gamma) << 1 << 254 << 172;
    }
    void mapping()
    {
        QFETCH(int, kind);
        QFETCH(int, amount);
        QFETCH(int, input);
        QFETCH(int, expected);
        const auto filter = makeFilter(kind, amount);
        const QImage result = filter->apply(grey(input));
        QCOMPARE(result.size(), QSize(64, 64));
        QCOMPARE(result.format(), QImage::Format_RGB32);
        QVERIFY2(allPixels(result, expected), qPrintable(QStringLiteral("pixel %1").arg(qRed(result.pixel(0, 0)))));
        // Applying a filter must not change its amount, since the same filter can be applied
        // again.
        QCOMPARE(filter->amount, amount);
    }

    void neutralAmountsKeepBytesAndFormat_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("amount");
        QTest::newRow("brightness 0") << int(Brightness) << 0;
        QTest::newRow("contrast 100") << int(Contrast) << 100;
        QTest::newRow("gamma 100") << int(Gamma) << 100;
        // These rows are neutral because init has removed the settings file, so there is no stored
        // value to read.
        QTest::newRow("brightness unset") << int(Brightness) << -1;
        QTest::newRow("contrast unset") << int(Contrast) << -1;
        QTest::newRow("gamma unset") << int(Gamma) << -1;
    }
    void neutralAmountsKeepBytesAndFormat()
    {
        QFETCH(int, kind);
        QFETCH(int, amount);
        // ARGB32 with varying alpha shows that a neutral filter passes the image through, where an
        // acting one would turn it into opaque RGB32.
        QImage input(64, 64, QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                input.setPixel(x, y, qRgba(x * 4, y * 4, 100, (x + y) * 2));
        const QImage result = makeFilter(kind, amount)->apply(input);
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        QCOMPARE(result, input);
    }

    void indexedImageStaysIndexedWithOpaqueTable()
    {
        QImage input(64, 64, QImage::Format_Indexed8);
        // The filter changes the colour table and leaves the pixel indexes alone. Brightness 20
        // adds 51, so 10, 20, 30 become 61, 71, 81, and the entry's alpha of 40 becomes opaque.
        input.setColorTable({ qRgba(10, 20, 30, 40), qRgba(200, 100, 50, 255) });
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                input.setPixel(x, y, uint((x + y) % 2));
        const QImage result = BrightnessFilter(20).apply(input);
        QCOMPARE(result.format(), QImage::Format_Indexed8);
        QCOMPARE(result.colorTable(), QList<QRgb>({ qRgb(61, 71, 81), qRgb(251, 151, 101) }));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                QCOMPARE(result.pixelIndex(x, y), (x + y) % 2);
    }

    void alphaIsDroppedOnceAFilterActs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("amount");
        QTest::newRow("brightness") << int(Brightness) << 10;
        QTest::newRow("contrast") << int(Contrast) << 150;
        QTest::newRow("gamma") << int(Gamma) << 120;
    }
    void alphaIsDroppedOnceAFilterActs()
    {
        QFETCH(int, kind);
        QFETCH(int, amount);
        QImage input(64, 64, QImage::Format_ARGB32);
        // Partly transparent on purpose: the result must be opaque and in a format without alpha.
        input.fill(qRgba(100, 100, 100, 60));
        const QImage result = makeFilter(kind, amount)->apply(input);
        QCOMPARE(result.format(), QImage::Format_RGB32);
        QVERIFY(!result.hasAlphaChannel());
        QCOMPARE(qAlpha(result.pixel(10, 10)), 255);
    }

    void unsetAmountReadsTheSetting_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("expected");
        // The stored values map just as set amounts do: brightness 50 adds 127, so 100 becomes
        // 227.
        QTest::newRow("BRIGHTNESS 50") << int(Brightness) << QStringLiteral("BRIGHTNESS") << 50 << 100 << 227;
        QTest::newRow("CONTRAST 0") << int(Contrast) << QStringLiteral("CONTRAST") << 0 << 10 << 127;
        QTest::newRow("GAMMA 200") << int(Gamma) << QStringLiteral("GAMMA") << 200 << 64 << 127;
    }
    void unsetAmountReadsTheSetting()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(int, stored);
        QFETCH(int, input);
        QFETCH(int, expected);
        // The same filter is used before and after the value is stored, which shows that the
        // setting is read on each apply and not when the filter is built.
        const auto filter = makeFilter(kind, -1);
        // Nothing stored: neutral.
        QVERIFY(allPixels(filter->apply(grey(input)), input));
        {
            // The block destroys the settings object, which writes the value to the file before
            // the filter reads it.
            QSettings settings(settingsPath(), QSettings::IniFormat);
            settings.setValue(key, stored);
        }
        QVERIFY(allPixels(filter->apply(grey(input)), expected));
        // The value read is not kept in the filter; it stays unset.
        QCOMPARE(filter->amount, -1);
        // A set amount wins over the setting.
        const auto neutral = makeFilter(kind, kind == Brightness ? 0 : 100);
        // The file still holds the acting value here, so unchanged pixels prove that it was not
        // used.
        QVERIFY(allPixels(neutral->apply(grey(input)), input));
    }

    void nullImageStaysNull()
    {
        // Both amounts would act on a real image, so the null image does not merely pass through
        // as a neutral case.
        QVERIFY(BrightnessFilter(40).apply(QImage()).isNull());
        QVERIFY(GammaFilter(0).apply(QImage()).isNull());
    }
};

// QImage works without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestImageFilters)
#include "tst_imagefilters.moc"
