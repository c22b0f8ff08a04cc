/*
 * Resizes an image with a bicubic filter applied in linear light, so that blended edges keep their
 * brightness. The filter weights for each axis are worked out once and then only read. A
 * horizontal pass turns the source rows into premultiplied linear values at the target width, and
 * a vertical pass combines those rows, undoes the premultiplication and converts back to sRGB.
 * Rows can be shared out among threads because each thread writes only its own, but the first pass
 * must be complete before the second starts.
 */
#include "bicubiclinearlight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// sRGB to 14-bit linear light and back, built once per process.
struct ColourTables
{
    std::array<int, 256> srgbToLinear {};
    // 16384 stands for 1.0, so both ends included there are 16385 entries.
    std::vector<uchar> linearToSrgb = std::vector<uchar>(16385);

    ColourTables()
    {
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            // For example, 128 becomes about 0.2159 in linear light and is stored as 3537.
            srgbToLinear[size_t(i)] = int(std::lround(linear * 16384.0));
        }
        for (int i = 0; i <= 16384; ++i) {
            const double v = std::min(i / 16384.0, 1.0);
            const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
            linearToSrgb[size_t(i)] = uchar(std::clamp(std::lround(255.0 * s), 0L, 255L));
        }
    }
};

const ColourTables &colourTables()
{
    // The language guarantees that a local static is built once even if several workers arrive
    // together.
    static const ColourTables tables;
    return tables;
}

struct Tap
{
    // Source column in the horizontal pass, source row in the vertical one.
    int index;
    int weight; // 16.16 fixed point
};

struct Taps
{
    // The taps of output i run from start[i] up to, but not including, start[i + 1].
    std::vector<int> start; // into taps, one more entry than outputs
    std::vector<Tap> taps;
};

double cubic(double u)
{
    if (u <= 1.0)
        return 1.5 * u * u * u - 2.5 * u * u + 1.0;
    if (u < 2.0)
        return -0.5 * u * u * u + 2.5 * u * u - 4.0 * u + 2.0;
    return 0.0;
}

Taps weightsFor(int inLength, int outLength)
{
    Taps result;
    result.start.reserve(size_t(outLength) + 1);
    const double s = double(inLength) / double(outLength);
    // When shrinking, the kernel is widened by the ratio so that each source pixel contributes;
    // when enlarging it keeps its radius of 2.
    const double c = std::max(s, 1.0);
    const double r = 2.0 * c;
    std::vector<std::pair<int, double>> kept;
    for (int i = 0; i < outLength; ++i) {
        result.start.push_back(int(result.taps.size()));
        // Maps pixel centres onto each other. From 400 to 200, s is 2 and r is 4; output 0 has e
        // 0.5 and takes source pixels 0 to 4, the negative ones being cut off.
        const double e = (i + 0.5) * s - 0.5;
        const int from = std::max(0, int(std::ceil(e - r)));
        const int to = std::min(inLength - 1, int(std::floor(e + r)));
        kept.clear();
        double sum = 0;
        for (int j = from; j <= to; ++j) {
            const double w = cubic(std::abs(j - e) / c);
            if (w == 0.0)
                continue;
            kept.emplace_back(j, w);
            sum += w;
        }
        // Dividing by the sum makes up for taps cut off at the borders, which would otherwise
        // darken or brighten the edges.
        for (const auto &[j, w] : kept)
            result.taps.push_back({ j, int(std::llround(w / sum * 65536.0)) });
    }
    result.start.push_back(int(result.taps.size()));
    return result;
}

// Borrows everything from bicubicLinearLight(), whose locals must outlive the workers.
struct Job
{
    const QImage *source;
    QImage *destination;
    std::vector<int16_t> *intermediate; // source height x target width x 4 (b, g, r, a)
    const Taps *horizontal;
    const Taps *vertical;
    int targetWidth;
};

void horizontalPass(const Job &job, int rowFrom, int rowTo)
{
    const ColourTables &tables = colourTables();
    const Taps &taps = *job.horizontal;
    for (int y = rowFrom; y < rowTo; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(job.source->constScanLine(y));
        int16_t *out = job.intermediate->data() + size_t(y) * size_t(job.targetWidth) * 4;
        for (int x = 0; x < job.targetWidth; ++x) {
            int32_t sumR = 0;
            int32_t sumG = 0;
            int32_t sumB = 0;
            int32_t sumA = 0;
            for (int t = taps.start[size_t(x)]; t < taps.start[size_t(x) + 1]; ++t) {
                const Tap tap = taps.taps[size_t(t)];
                const QRgb pixel = line[tap.index];
                const int alpha = qAlpha(pixel);
                // 255 counts as 256 so that the shift by 8 returns opaque colours unchanged; alpha
                // 128 halves them. Weighting by alpha keeps the colour of transparent pixels from
                // bleeding into their neighbours.
                const int factor = alpha == 255 ? 256 : alpha;
                sumR += tap.weight * ((tables.srgbToLinear[size_t(qRed(pixel))] * factor) >> 8);
                sumG += tap.weight * ((tables.srgbToLinear[size_t(qGreen(pixel))] * factor) >> 8);
                sumB += tap.weight * ((tables.srgbToLinear[size_t(qBlue(pixel))] * factor) >> 8);
                sumA += tap.weight * alpha;
            }
            // Overshoot from -0.5 to 1.5 of full scale is kept for the vertical pass, which does
            // the final clamping.
            const auto colour = [](int32_t sum) { return int16_t(std::clamp((sum + 32768) >> 16, -8192, 24576)); };
            out[x * 4 + 0] = colour(sumB);
            out[x * 4 + 1] = colour(sumG);
            out[x * 4 + 2] = colour(sumR);
            // Rounds alpha to a whole number and stores it times 64, so 255 becomes 16320.
            out[x * 4 + 3] = int16_t(std::clamp(((sumA + 32768) >> 10) & ~63, -32704, 32704));
        }
    }
}

void verticalPass(const Job &job, int rowFrom, int rowTo)
{
    const ColourTables &tables = colourTables();
    const Taps &taps = *job.vertical;
    const size_t stride = size_t(job.targetWidth) * 4;
    for (int y = rowFrom; y < rowTo; ++y) {
        // scanLine() detaches a shared QImage, so no copy of the destination may be held while
        // workers write to it.
        auto *line = reinterpret_cast<QRgb *>(job.destination->scanLine(y));
        for (int x = 0; x < job.targetWidth; ++x) {
            int64_t sums[4] = { 0, 0, 0, 0 };
            for (int t = taps.start[size_t(y)]; t < taps.start[size_t(y) + 1]; ++t) {
                const Tap tap = taps.taps[size_t(t)];
                const int16_t *in = job.intermediate->data() + size_t(tap.index) * stride + size_t(x) * 4;
                for (int c = 0; c < 4; ++c)
                    sums[c] += int64_t(tap.weight) * in[c];
            }
            // 16 bits of weight and 6 of the stored alpha scale make 22; half of that is added to
            // round.
            const int alpha = int(std::clamp<int64_t>((sums[3] + (int64_t(1) << 21)) >> 22, 0, 255));
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                int64_t v = (sums[c] + 32768) >> 16;
                if (v <= 0) {
                    v = 0;
                } else {
                    v = std::min<int64_t>(v, 16384);
                    // Undoes the premultiplication with rounding: 4096 at alpha 128 becomes 8160.
                    // Alpha 0 is left out to avoid dividing by zero.
                    if (alpha > 0 && alpha < 255)
                        v = std::min<int64_t>((255 * v + alpha / 2) / alpha, 16384);
                }
                channel[c] = tables.linearToSrgb[size_t(v)];
            }
            line[x] = (uint(alpha) << 24) | (uint(channel[2]) << 16) | (uint(channel[1]) << 8) | uint(channel[0]);
        }
    }
}

// Runs pass over [0, rows) in threads ranges, range 0 on this thread.
template<typename Pass> void split(int threads, int rows, Pass pass)
{
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads));
    // Ranges meet without gaps: 10 rows on 4 threads give 0-2, 2-5, 5-7 and 7-10. With fewer rows
    // than threads some are empty. The 64-bit product cannot overflow.
    for (int k = 1; k < threads; ++k)
        workers.emplace_back(pass, int(qint64(k) * rows / threads), int(qint64(k + 1) * rows / threads));
    pass(0, int(qint64(rows) / threads));
    // Every worker must be joined before the vector goes, since destroying a joinable std::thread
    // ends the program.
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace

namespace TessaryResample {

// Returns a null image for a target size below 1 or a failed allocation, but a fully transparent
// one of the target size when the source is null.
QImage bicubicLinearLight(const QImage &image, int width, int height, int maxThreads)
{
    if (width < 1 || height < 1)
        return QImage();
    QImage destination(width, height, QImage::Format_ARGB32);
    if (destination.isNull())
        return QImage();
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull()) {
        destination.fill(0);
        return destination;
    }
    const Taps horizontal = weightsFor(source.width(), width);
    const Taps vertical = weightsFor(source.height(), height);
    std::vector<int16_t> intermediate(size_t(source.height()) * size_t(width) * 4);
    const Job job { &source, &destination, &intermediate, &horizontal, &vertical, width };

    const int threads = std::max(1, maxThreads);
    // The threshold is compared with the pixel count of the intermediate image; below it both
    // passes run on the calling thread.
    if (threads == 1 || qint64(source.height()) * width < bicubicThreadThreshold) {
        horizontalPass(job, 0, source.height());
        verticalPass(job, 0, height);
        return destination;
    }
    // split() returns once all its rows are done, which the vertical pass needs because it reads
    // rows written by other workers.
    split(threads, source.height(), [&job](int from, int to) { horizontalPass(job, from, to); });
    split(threads, height, [&job](int from, int to) { verticalPass(job, from, to); });
    return destination;
}

} // namespace TessaryResample

QImage scaleBicubicLinearLight(const QImage &image, int width, int height)
{
    // hardware_concurrency() may return 0 when the count is unknown; the clamp turns that into 1.
    const int hardware = int(std::thread::hardware_concurrency());
    return TessaryResample::bicubicLinearLight(image, width, height, std::clamp(hardware, 1, 4));
}
