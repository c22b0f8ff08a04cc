/*
 * Checks two image scalers, a Lanczos filter and a cubic filter working in linear light. Small
 * pictures are compared with slow double precision versions written here, larger ones with the
 * scaler's own single-threaded result, byte for byte. Other tests use properties that need no
 * reference: a flat picture stays flat, a transparent pixel lends no colour, odd sizes give a
 * defined result. Wrappers give both scalers the same signature, so that one test body can run
 * either of them from a data row.
 */
#include "imagescaling.h"

#include <QTest>

#include <cfenv>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using Method = QImage (*)(const QImage &, int, int);

// Both wrappers exist for the three-argument signature of Method. The scaling function also
// accepts a thread count, and a function pointer type has no room for an optional argument.
QImage lanczos(const QImage &image, int width, int height)
{
    return scaleLanczos(image, width, height);
}
QImage cubic(const QImage &image, int width, int height)
{
    return scaleBicubicLinearLight(image, width, height);
}

// A fixed pseudo-random opaque picture with detail at every scale.
QImage pattern(int width, int height, bool withAlpha = false)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // The fixed start value gives the same picture on every run, so a failure can be repeated.
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps at 32 bits, which this generator relies on. Only the top
            // eight bits are used, since the low bits of such a generator repeat after short
            // periods.
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 24);
            // Red is a smooth ramp across the width, green is noise and blue a repeating diagonal
            // ramp. The max keeps a picture one pixel wide from dividing by zero. With alpha the
            // noise is shifted by half its range, so noise 200 gives alpha 72.
            image.setPixel(x, y, qRgba((x * 255) / std::max(1, width - 1), noise, (y * 7 + x * 3) % 256,
                                       withAlpha ? (noise + 128) % 256 : 255));
        }
    }
    return image;
}

// Gives the largest difference found in any one channel, alpha included. It walks over the size of
// the first image, so the second must be at least as large.
int maxDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                               std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    }
    return worst;
}

// The tolerance holds for each channel on its own, alpha included. An image without pixels counts
// as uniform, so the result says nothing about the size.
bool uniform(const QImage &image, QRgb expected, int tolerance)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(expected)) > tolerance || std::abs(qGreen(p) - qGreen(expected)) > tolerance
                || std::abs(qBlue(p) - qBlue(expected)) > tolerance
                || std::abs(qAlpha(p) - qAlpha(expected)) > tolerance)
                return false;
        }
    }
    return true;
}

// The textbook Lanczos of radius 4 in double precision, separable, on
// premultiplied values with clamped edges: what the fast path approximates.
QImage referenceLanczos(const QImage &input, int width, int height)
{
    const QImage source = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double a = 4.0;
    // The argument t is a distance in source pixels and d squeezes it when shrinking, which widens
    // the filter. By three, d is 1/3 and the filter reaches 12 source pixels to each side instead
    // of 4.
    const auto kernel = [a](double t, double d) {
        const double x = t * d;
        if (std::abs(x) >= a)
            return 0.0;
        // The formula below is 0/0 at the centre, where its limit is 1.
        if (std::abs(x) < 1e-12)
            return 1.0;
        const double pi = std::numbers::pi;
        return a * std::sin(pi * x) * std::sin(pi * x / a) / (pi * pi * x * x);
    };
    // Collects the source pixels and weights for output position i. For 60 to 20 at i = 0, s is 3,
    // the centre p is 1 and g is 12, so j runs from -10 to 13, which is 24 taps.
    const auto weights = [&](int inLength, int outLength, int i, std::vector<std::pair<int, double>> &taps) {
        const double s = double(inLength) / outLength;
        const double d = s <= 1 ? 1 : 1 / s;
        const double p = i * s + (s - 1) / 2;
        const int g = int(std::ceil(a / d));
        taps.clear();
        double sum = 0;
        for (int j = int(std::floor(p)) - g + 1; j <= int(std::floor(p)) + g; ++j) {
            const double w = kernel(j - p, d);
            // Only the index is clamped; the weight keeps the true distance. Taps beyond the edge
            // therefore repeat the edge pixel, and one pixel may appear several times in the list.
            taps.emplace_back(std::clamp(j, 0, inLength - 1), w);
            sum += w;
        }
        // The sampled weights do not add up to exactly 1. Without this division a flat picture
        // would change its brightness.
        for (auto &tap : taps)
            tap.second /= sum;
    };
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::pair<int, double>> rows;
    std::vector<std::pair<int, double>> columns;
    for (int y = 0; y < height; ++y) {
        weights(source.height(), height, y, rows);
        for (int x = 0; x < width; ++x) {
            weights(source.width(), width, x, columns);
            double sums[4] = { 0, 0, 0, 0 };
            for (const auto &[row, wy] : rows) {
                for (const auto &[column, wx] : columns) {
                    // For a premultiplied image pixel returns the stored values as they are, so
                    // the sums are taken over premultiplied colours.
                    const QRgb p = source.pixel(column, row);
                    const int channels[4] = { qRed(p), qGreen(p), qBlue(p), qAlpha(p) };
                    for (int c = 0; c < 4; ++c)
                        sums[c] += wy * wx * channels[c];
                }
            }
            int v[4];
            // The filter has negative weights, so a sum near a hard edge can fall below 0 or rise
            // above 255.
            for (int c = 0; c < 4; ++c)
                v[c] = int(std::lround(std::clamp(sums[c], 0.0, 255.0)));
            // A premultiplied colour may not exceed its alpha, yet each channel was filtered and
            // rounded by itself. A colour of 130 under an alpha of 128 becomes 128.
            for (int c = 0; c < 3; ++c)
                v[c] = std::min(v[c], v[3]);
            result.setPixel(x, y, qRgba(v[0], v[1], v[2], v[3]));
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32);
}

// The cubic convolution in linear light in double precision.
QImage referenceCubic(const QImage &input, int width, int height)
{
    const QImage source = input.convertToFormat(QImage::Format_ARGB32);
    // Undoes the sRGB curve, so that the filter averages amounts of light. The value 128 becomes
    // about 0.216, and toSrgb takes that back to 128.
    const auto toLinear = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const auto toSrgb = [](double v) {
        // The cubic filter also has negative weights and can overshoot. Without the clamp the
        // result could leave the range 0 to 255.
        v = std::clamp(v, 0.0, 1.0);
        return int(std::lround(255.0 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055)));
    };
    const auto weights = [](int inLength, int outLength, int i, std::vector<std::pair<int, double>> &taps) {
        const double s = double(inLength) / outLength;
        // The filter is widened when shrinking but never made narrower than one source pixel, so
        // enlarging still blends neighbours.
        const double c = std::max(s, 1.0);
        const double e = (i + 0.5) * s - 0.5;
        taps.clear();
        double sum = 0;
        // Unlike the Lanczos reference, taps outside the picture are left out and the rest are
        // scaled up to a sum of 1. For 9 to 50 at i = 0 the centre e is -0.41, the range -2 to 1
        // is cut to 0 to 1, and two taps remain.
        for (int j = std::max(0, int(std::ceil(e - 2 * c))); j <= std::min(inLength - 1, int(std::floor(e + 2 * c)));
             ++j) {
            const double u = std::abs(j - e) / c;
            const double w = u <= 1 ? 1.5 * u * u * u - 2.5 * u * u + 1
                    : u < 2         ? -0.5 * u * u * u + 2.5 * u * u - 4 * u + 2
                                    : 0;
            // The curve is 0 at a distance of exactly one pixel. At equal sizes e is i, so only
            // the pixel itself is left, with weight 1.
            if (w != 0) {
                taps.emplace_back(j, w);
                sum += w;
            }
        }
        for (auto &tap : taps)
            tap.second /= sum;
    };
    QImage result(width, height, QImage::Format_ARGB32);
    std::vector<std::pair<int, double>> rows;
    std::vector<std::pair<int, double>> columns;
    for (int y = 0; y < height; ++y) {
        weights(source.height(), height, y, rows);
        for (int x = 0; x < width; ++x) {
            weights(source.width(), width, x, columns);
            double sums[4] = { 0, 0, 0, 0 };
            for (const auto &[row, wy] : rows) {
                for (const auto &[column, wx] : columns) {
                    const QRgb p = source.pixel(column, row);
                    const double alpha = qAlpha(p) / 255.0;
                    // Weighting by alpha keeps the colour of transparent pixels out of the sum;
                    // the division by alpha further down undoes it for the result.
                    sums[0] += wy * wx * toLinear(qRed(p)) * alpha;
                    sums[1] += wy * wx * toLinear(qGreen(p)) * alpha;
                    sums[2] += wy * wx * toLinear(qBlue(p)) * alpha;
                    sums[3] += wy * wx * alpha;
                }
            }
            // A fully transparent result has no colour to recover, so its channels become 0
            // instead of being divided by zero. Alpha is a coverage and is scaled back without the
            // sRGB curve.
            const double alpha = std::clamp(sums[3], 0.0, 1.0);
            int v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = toSrgb(alpha > 0 ? sums[c] / alpha : 0);
            result.setPixel(x, y, qRgba(v[0], v[1], v[2], int(std::lround(alpha * 255))));
        }
    }
    return result;
}

} // namespace

// Lets a Method be stored in a test data column. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Method)

class TestResampler : public QObject
{
    Q_OBJECT

private:
    // The method is always the first column, so rows must stream it first and add the values of
    // any further columns after it.
    static void addMethods()
    {
        QTest::addColumn<Method>("method");
    }

private slots:
    void identitySize_data()
    {
        addMethods();
        // The cast matters: a bare function name would be taken as a function type, which does not
        // match the pointer type of the column.
        QTest::newRow("lanczos") << Method(lanczos);
        QTest::newRow("cubic") << Method(cubic);
    }
    void identitySize()
    {
        QFETCH(Method, method);
        const QImage source = pattern(37, 23);
        const QImage result = method(source, 37, 23);
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        QCOMPARE(result.size(), source.size());
        // One step is allowed for rounding on the way through the filter.
        QVERIFY(maxDifference(result, source) <= 1);
    }

    void singlePixelEnlarged_data()
    {
        addMethods();
        QTest::newRow("lanczos") << Method(lanczos);
        QTest::newRow("cubic") << Method(cubic);
    }
    void singlePixelEnlarged()
    {
        QFETCH(Method, method);
        QImage source(1, 1, QImage::Format_ARGB32);
        source.setPixel(0, 0, qRgba(10, 120, 240, 255));
        const QImage result = method(source, 100, 100);
        QCOMPARE(result.size(), QSize(100, 100));
        const QRgb corner = result.pixel(0, 0);
        // With a single source pixel no output position can differ from another, so the first
        // check allows no deviation at all. The second allows one step of rounding against the
        // source colour.
        QVERIFY(uniform(result, corner, 0));
        QVERIFY(uniform(result, qRgba(10, 120, 240, 255), 1));
    }

    void greyStaysGreyInTheCubic_data()
    {
        QTest::addColumn<QSize>("target");
        QTest::newRow("shrink") << QSize(17, 13);
        QTest::newRow("enlarge") << QSize(200, 130);
        // Shrinks the width from 50 to 11 while enlarging the height from 50 to 150, so both
        // directions meet in one call.
        QTest::newRow("mixed") << QSize(11, 150);
    }
    void greyStaysGreyInTheCubic()
    {
        QFETCH(QSize, target);
        QImage source(50, 50, QImage::Format_RGB32);
        source.fill(qRgb(128, 128, 128));
        // No tolerance here: 128 must survive the way to linear light and back exactly, for every
        // target size.
        QVERIFY(uniform(cubic(source, target.width(), target.height()), qRgba(128, 128, 128, 255), 0));
        QVERIFY(uniform(lanczos(source, target.width(), target.height()), qRgba(128, 128, 128, 255), 0));
    }

    // Both filter premultiplied colours: a transparent pixel's colour has no
    // weight.
    void transparentColourDoesNotBleed_data()
    {
        addMethods();
        QTest::addColumn<QSize>("target");
        for (const QSize size : { QSize(7, 3), QSize(1, 1), QSize(40, 20), QSize(3, 9) }) {
            const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow(("lanczos " + name).constData()) << Method(lanczos) << size;
            QTest::newRow(("cubic " + name).constData()) << Method(cubic) << size;
        }
    }
    void transparentColourDoesNotBleed()
    {
        QFETCH(Method, method);
        QFETCH(QSize, target);
        QImage source(2, 1, QImage::Format_ARGB32);
        // The left pixel is fully transparent but carries blue, so any blue in the result can only
        // come from a colour that should have had no weight.
        source.setPixel(0, 0, qRgba(0, 0, 255, 0));
        source.setPixel(1, 0, qRgba(255, 0, 0, 255));
        const QImage result = method(source, target.width(), target.height());
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x) {
                const QRgb p = result.pixel(x, y);
                // A fully transparent result has no meaningful colour. Elsewhere blue must be
                // exactly 0, while red may lose a little when it is divided by a small, rounded
                // alpha.
                if (qAlpha(p) > 0) {
                    QCOMPARE(qBlue(p), 0);
                    QVERIFY(qRed(p) >= 250);
                }
            }
        }
    }

    void shrinkingByThreeUsesTwelveTapsASide()
    {
        LanczosKernel kernel;
        // A radius of 4 stretched by a scale of 3 needs 4 * 3 = 12 taps on each side. At 0.5, an
        // enlargement, the filter is not narrowed and keeps 4.
        kernel.build(4.0, 3.0);
        QCOMPARE(kernel.tapsPerSide(), 12);
        kernel.build(4.0, 0.5);
        QCOMPARE(kernel.tapsPerSide(), 4);
        // A weight set sums to 1, four channels alike.
        const float *set = kernel.weights(500);
        double sum = 0;
        // Eight taps are four on each side. Each weight is stored four times in a row, once per
        // channel, so the index moves by four from tap to tap.
        for (int m = 0; m < 8; ++m) {
            QCOMPARE(set[m * 4], set[m * 4 + 3]);
            sum += set[m * 4];
        }
        QVERIFY(std::abs(sum - 1.0) < 1e-5);
    }

    void againstTheReference_data()
    {
        QTest::addColumn<bool>("isLanczos");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("tolerance");
        // The tolerances allow for the scalers' lower precision, with one step more where alpha
        // varies. The sizes stay small because the references visit every pair of row and column
        // taps for each output pixel.
        QTest::newRow("lanczos shrink") << true << QSize(31, 29) << QSize(13, 11) << false << 1;
        QTest::newRow("lanczos enlarge") << true << QSize(9, 7) << QSize(50, 47) << false << 1;
        QTest::newRow("lanczos by three") << true << QSize(60, 45) << QSize(20, 15) << false << 1;
        QTest::newRow("lanczos with alpha") << true << QSize(23, 17) << QSize(11, 30) << true << 2;
        QTest::newRow("cubic shrink") << false << QSize(31, 29) << QSize(13, 11) << false << 2;
        QTest::newRow("cubic enlarge") << false << QSize(9, 7) << QSize(50, 47) << false << 2;
        QTest::newRow("cubic with alpha") << false << QSize(23, 17) << QSize(11, 30) << true << 3;
    }
    void againstTheReference()
    {
        QFETCH(bool, isLanczos);
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(bool, alpha);
        QFETCH(int, tolerance);
        const QImage input = pattern(source.width(), source.height(), alpha);
        const QImage fast = isLanczos ? lanczos(input, target.width(), target.height())
                                      : cubic(input, target.width(), target.height());
        const QImage reference = isLanczos ? referenceLanczos(input, target.width(), target.height())
                                           : referenceCubic(input, target.width(), target.height());
        // Comes before the comparison, which walks over the size of the fast result and would read
        // outside a smaller reference.
        QCOMPARE(fast.size(), target);
        // Colours of nearly transparent pixels carry little information and
        // round far apart; compare premultiplied.
        const QImage a = fast.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage b = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int difference = maxDifference(a, b);
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
    }

    void cubicThreadsGiveTheSameBytes_data()
    {
        QTest::addColumn<QSize>("target");
        QTest::newRow("width 200, one thread anyway") << QSize(200, 700);
        QTest::newRow("width 300, split") << QSize(300, 700);
        QTest::newRow("enlarged") << QSize(900, 1500);
    }
    void cubicThreadsGiveTheSameBytes()
    {
        QFETCH(QSize, target);
        const QImage source = pattern(640, 1000, true);
        // Called directly because the cubic wrapper does not pass on a thread count.
        const QImage one = TessaryResample::bicubicLinearLight(source, target.width(), target.height(), 1);
        const QImage four = TessaryResample::bicubicLinearLight(source, target.width(), target.height(), 4);
        QCOMPARE(one.size(), target);
        QVERIFY(one == four);
    }

    void lanczosBandsGiveTheSameBytes_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("shrunk, opaque") << QSize(640, 1000) << QSize(210, 330) << false;
        QTest::newRow("shrunk, with alpha") << QSize(640, 1000) << QSize(300, 451) << true;
        QTest::newRow("enlarged") << QSize(90, 130) << QSize(400, 577) << true;
        // Three output rows for the five bands asked for below, so there is not a row for every
        // band.
        QTest::newRow("more bands than rows") << QSize(300, 40) << QSize(120, 3) << false;
    }
    // However the rows are shared out, every byte is the one-thread byte,
    // also when the caller rounds another way (each band sets its own mode).
    void lanczosBandsGiveTheSameBytes()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(bool, alpha);
        const QImage input = pattern(source.width(), source.height(), alpha);
        // Computed before the rounding mode changes, so the other results are compared with one
        // made under the caller's usual mode.
        const QImage one = scaleLanczos(input, target.width(), target.height(), 1);
        QCOMPARE(one.size(), target);
        const int saved = std::fegetround();
        std::fesetround(FE_UPWARD);
        const QImage five = scaleLanczos(input, target.width(), target.height(), 5);
        const QImage automatic = scaleLanczos(input, target.width(), target.height());
        // Restored before the checks: a failing QVERIFY leaves the function at once, and later
        // tests would then run with upward rounding.
        std::fesetround(saved);
        QVERIFY(one == five);
        QVERIFY(one == automatic);
    }

    void extremeTargets_data()
    {
        addMethods();
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        for (const auto &[name, method] : { std::pair<const char *, Method>("lanczos", lanczos),
                                           std::pair<const char *, Method>("cubic", cubic) }) {
            QTest::newRow((QByteArray(name) + " to one pixel").constData()) << method << QSize(50, 40) << QSize(1, 1);
            QTest::newRow((QByteArray(name) + " to one column").constData()) << method << QSize(50, 40) << QSize(1, 60);
            QTest::newRow((QByteArray(name) + " to one row").constData()) << method << QSize(50, 40) << QSize(70, 1);
            QTest::newRow((QByteArray(name) + " enlarged 200 times").constData())
                    << method << QSize(12, 2) << QSize(600, 100);
        }
    }
    // A picture of two flat halves stays two flat halves wherever the
    // filter does not reach across the edge.
    void extremeTargets()
    {
        QFETCH(Method, method);
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QImage input(source, QImage::Format_ARGB32);
        input.fill(qRgb(200, 40, 90));
        const QImage flat = method(input, target.width(), target.height());
        QCOMPARE(flat.size(), target);
        QVERIFY(uniform(flat, qRgb(200, 40, 90), 1));
        // Narrow targets have no columns that lie clear of the edge between the halves, so only
        // the row 600 pixels wide goes on.
        if (target.width() < 100)
            return;
        for (int y = 0; y < source.height(); ++y)
            for (int x = source.width() / 2; x < source.width(); ++x)
                input.setPixel(x, y, qRgb(20, 220, 30));
        const QImage halves = method(input, target.width(), target.height());
        // Columns 2 and 597 are far enough from the edge at source column 6. By the Lanczos
        // reference's formula column 2 has its centre at -0.45 and taps from -4 to 3; column 597
        // has its centre at 11.45 and taps from 8 to 15.
        for (int y = 0; y < target.height(); y += 9) {
            const QRgb left = halves.pixel(2, y);
            const QRgb right = halves.pixel(target.width() - 3, y);
            QVERIFY(std::abs(qRed(left) - 200) <= 1 && std::abs(qGreen(left) - 40) <= 1);
            QVERIFY(std::abs(qRed(right) - 20) <= 1 && std::abs(qGreen(right) - 220) <= 1);
        }
    }

    void roundingModeIsRestored()
    {
        const QImage source = pattern(40, 30);
        const QImage expected = lanczos(source, 17, 55);
        const int saved = std::fegetround();
        std::fesetround(FE_UPWARD);
        const QImage result = lanczos(source, 17, 55);
        // Read straight after the call and before the old mode is put back, otherwise it would
        // show this test's own reset.
        const int after = std::fegetround();
        std::fesetround(saved);
        QCOMPARE(after, FE_UPWARD);
        // Equal bytes under upward rounding mean that the caller's mode does not leak into the
        // result.
        QVERIFY(result == expected);
    }

    void concurrentCallersGetTheSingleThreadedResults()
    {
        const QImage source = pattern(400, 700, true);
        const QImage lanczosExpected = lanczos(source, 170, 290);
        const QImage cubicExpected = TessaryResample::bicubicLinearLight(source, 350, 800, 1);
        // Sized in advance, so each thread writes only its own element and the vectors never move.
        // No lock is needed.
        std::vector<QImage> lanczosResults(8);
        std::vector<QImage> cubicResults(8);
        std::vector<std::thread> callers;
        for (size_t i = 0; i < 8; ++i) {
            // The index is captured by value because the loop goes on while the thread runs.
            // Everything else is shared by reference and stays alive until the joins below.
            callers.emplace_back([&, i] {
                lanczosResults[i] = lanczos(source, 170, 290);
                cubicResults[i] = cubic(source, 350, 800);
            });
        }
        // The joins must come before the checks: the results are complete only then, and a QVERIFY
        // returning early would destroy running threads, which ends the program.
        for (std::thread &caller : callers)
            caller.join();
        for (size_t i = 0; i < 8; ++i) {
            QVERIFY(lanczosResults[i] == lanczosExpected);
            QVERIFY(cubicResults[i] == cubicExpected);
        }
    }

    void degenerateInputs()
    {
        // A target side of zero or less gives a null image. A null source is treated differently:
        // the result has the size asked for and, from Lanczos, is fully transparent.
        QVERIFY(lanczos(pattern(5, 5), 0, 4).isNull());
        QVERIFY(cubic(pattern(5, 5), 4, -1).isNull());
        const QImage fromNull = lanczos(QImage(), 3, 2);
        QCOMPARE(fromNull.size(), QSize(3, 2));
        QVERIFY(uniform(fromNull, 0, 0));
        QCOMPARE(cubic(QImage(), 3, 2).size(), QSize(3, 2));
        LanczosResampler state;
        // Sixteen bytes are exactly 2 by 2 pixels of four bytes.
        uchar out[16] = {};
        const uchar in[16] = {};
        // The first two calls are refused with 0, one for its parameters and one for the null
        // output. A source with a side of 0 is not refused and returns 2.
        QCOMPARE(lanczosResample(state, in, 2, 2, out, 2, 2, 4, LanczosParameters { 0, 0, 0, 0, 0, 0, 1.5 }), 0);
        QCOMPARE(lanczosResample(state, in, 2, 2, nullptr, 2, 2, 4, LanczosParameters {}), 0);
        QCOMPARE(lanczosResample(state, in, 0, 2, out, 2, 2, 4, LanczosParameters {}), 2);
    }
};

// Only QImage is used, which works without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TestResampler)
#include "tst_resampler.moc"
