/*
 * Resizes four-channel pixels with a separable windowed-sinc filter. The geometry of each axis is
 * reduced to a scale and a start offset, from which the kernel tables give each output sample its
 * weights and its first source sample. The output rows are then cut into bands, and each band
 * computes its rows one at a time, first vertically into a float line and then horizontally into
 * the target. Bands share the job, the taps and the weights read-only and have row buffers of
 * their own. The QImage entry point wraps this with the conversions to and from premultiplied
 * colour.
 */
#include "lanczosresampler.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <latch>
#include <numbers>

#include <QThreadPool>

namespace {

// Four channels at once: a compiler vector where the compiler has them
// (SSE2 on the x86-64 baseline), four plain floats elsewhere.
#if defined(__GNUC__)
typedef float Quad __attribute__((vector_size(16)));
typedef unsigned char QuadBytes __attribute__((vector_size(4)));

// The copy through memcpy puts no alignment demand on p, so any float address will do, including
// the middle of a row buffer.
inline Quad loadQuad(const float *p)
{
    Quad q;
    std::memcpy(&q, p, sizeof q);
    return q;
}
inline void storeQuad(float *p, Quad q)
{
    std::memcpy(p, &q, sizeof q);
}
inline Quad bytesToQuad(const uchar *p)
{
    QuadBytes b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, Quad);
}
inline Quad zeroQuad()
{
    return Quad { 0, 0, 0, 0 };
}
#else
struct Quad
{
    float v[4];
    Quad &operator+=(const Quad &o)
    {
        for (int i = 0; i < 4; ++i)
            v[i] += o.v[i];
        return *this;
    }
    friend Quad operator*(const Quad &a, const Quad &b)
    {
        Quad r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = a.v[i] * b.v[i];
        return r;
    }
    float operator[](int i) const { return v[i]; }
};
inline Quad loadQuad(const float *p)
{
    Quad q;
    std::memcpy(q.v, p, sizeof q.v);
    return q;
}
inline void storeQuad(float *p, Quad q)
{
    std::memcpy(p, q.v, sizeof q.v);
}
inline Quad bytesToQuad(const uchar *p)
{
    return Quad { { float(p[0]), float(p[1]), float(p[2]), float(p[3]) } };
}
inline Quad zeroQuad()
{
    return Quad { { 0, 0, 0, 0 } };
}
#endif

// Scale and start offset of one axis.
void axisGeometry(int inLength, int outLength, double scaleParameter, double offset, double &scale, double &start)
{
    if (scaleParameter < 0) {
        scale = -scaleParameter;
        start = offset;
        return;
    }
    // Centres the output samples on the source: shrinking 100 to 50 gives scale 2 and start 0.5,
    // so output 0 lies midway between source pixels 0 and 1. Doubling 50 to 100 gives scale 0.5
    // and start -0.25.
    scale = scaleParameter > 0 ? scaleParameter : double(inLength) / double(outLength);
    start = (scale - 1.0) / 2.0 + offset;
}

// lrint follows the thread's current rounding mode, so callers hold a NearestRounding: 2.5 becomes
// 2 and 3.5 becomes 4. The clamp comes first because negative weights can push a sum below 0 or
// above 255, which a uchar could not hold.
uchar toByte(float value)
{
    return uchar(std::lrint(std::clamp(value, 0.0f, 255.0f)));
}

// Restores the rounding mode it found.
class NearestRounding
{
public:
    // The rounding mode belongs to one thread. The caller's object does not reach the pool
    // threads, which is why each band task makes its own.
    NearestRounding()
        : saved(std::fegetround())
    {
        std::fesetround(FE_TONEAREST);
    }
    ~NearestRounding() { std::fesetround(saved); }
    NearestRounding(const NearestRounding &) = delete;
    NearestRounding &operator=(const NearestRounding &) = delete;

private:
    int saved;
};

// Below this many multiply-adds a band is not worth a thread hand-over.
constexpr double minimumWorkPerBand = 4.0e6;

QThreadPool &resamplePool()
{
    // Its own pool: the callers may themselves run on the global one, and a
    // band waiting behind its own caller's task would never start.
    static QThreadPool pool;
    return pool;
}

// One run's read-only inputs, shared by the threads of its bands.
struct RowJob
{
    const uchar *source;
    qsizetype sourceLine;
    int sourceWidth;
    int sourceHeight;
    uchar *destination;
    qsizetype destinationLine;
    int destinationWidth;
    const LanczosTaps *vertical;
    const LanczosTaps *horizontal;
    int verticalTaps;
    int horizontalTaps;

    // The output rows [rowBegin, rowEnd): the vertical pass of a row over
    // the whole width into line, then its horizontal pass, its edges clamped.
    void run(int rowBegin, int rowEnd, float *line, float *out) const
    {
        const int padBefore = horizontal->padBefore;
        const int padAfter = horizontal->padAfter;
        // The line holds padBefore pixels, then one pixel per source column, then padAfter pixels,
        // at four floats each; this pointer marks source column 0.
        float *pixels = line + size_t(padBefore) * 4;
        for (int row = rowBegin; row < rowEnd; ++row) {
            std::fill(pixels, pixels + size_t(sourceWidth) * 4, 0.0f);
            const float *weights = vertical->weights[size_t(row)];
            const int firstRow = vertical->first[size_t(row)];
            for (int m = 0; m < verticalTaps; ++m) {
                // Taps outside the source read the nearest border row, so this pass needs no
                // padding: with firstRow -3, the taps 0 to 3 all read row 0.
                const int sourceRow = std::clamp(firstRow + m, 0, sourceHeight - 1);
                const uchar *bytes = source + sourceRow * sourceLine;
                const Quad w = loadQuad(weights + m * 4);
                for (int x = 0; x < sourceWidth; ++x) {
                    Quad sum = loadQuad(pixels + x * 4);
                    sum += w * bytesToQuad(bytes + x * 4);
                    storeQuad(pixels + x * 4, sum);
                }
            }
            // Repeats the edge columns outwards so that the horizontal taps can run past either
            // side without a bounds test. This has to follow the vertical pass, which computes
            // those edge columns.
            for (int k = 0; k < padBefore; ++k)
                std::memcpy(line + k * 4, pixels, 4 * sizeof(float));
            for (int k = 0; k < padAfter; ++k)
                std::memcpy(pixels + (sourceWidth + k) * 4, pixels + (sourceWidth - 1) * 4, 4 * sizeof(float));
            for (int i = 0; i < destinationWidth; ++i) {
                // The first index can be negative, down to -padBefore, so the padding is added
                // before the conversion to size_t.
                const float *taps = line + size_t(padBefore + horizontal->first[size_t(i)]) * 4;
                const float *hw = horizontal->weights[size_t(i)];
                Quad sum = zeroQuad();
                for (int m = 0; m < horizontalTaps; ++m)
                    sum += loadQuad(hw + m * 4) * loadQuad(taps + m * 4);
                storeQuad(out + i * 4, sum);
            }
            // Each row belongs to exactly one band, so the bands write to the target without a
            // lock.
            uchar *target = destination + row * destinationLine;
            for (int i = 0; i < destinationWidth * 4; ++i)
                target[i] = toByte(out[i]);
        }
    }
};

} // namespace

// Drops the weight sets of the previous radius and scale along with their memory, so pointers
// obtained from weights() end their life here. Marking the block as full makes the next request
// allocate one.
void LanczosKernel::build(double a, double scale)
{
    radius = a;
    kernelScale = scale;
    // Shrinking widens the filter by the scale, enlarging leaves it alone. Radius 4 at scale 2
    // gives d = 0.5 and g = 8, so 16 taps; at scale 0.5 it gives d = 1 and g = 4, so 8 taps.
    d = scale <= 1.0 ? 1.0 : 1.0 / scale;
    g = int(std::ceil(a / d));
    blocks.clear();
    usedInBlock = setsPerBlock;
    sets.assign(phases, nullptr);
    built = true;
}

// Fills the cache on first use and must therefore not be called from several threads at once. A
// block is never resized after its allocation, so a returned pointer stays valid while further
// sets are added, until the next build().
const float *LanczosKernel::weights(int phaseIndex)
{
    const float *&set = sets[size_t(phaseIndex)];
    if (set)
        return set;
    const size_t setSize = size_t(2 * g * 4);
    if (usedInBlock == setsPerBlock) {
        blocks.push_back(std::make_unique<float[]>(setSize * setsPerBlock));
        usedInBlock = 0;
    }
    float *fresh = blocks.back().get() + setSize * size_t(usedInBlock++);
    compute(phaseIndex, fresh);
    set = fresh;
    return set;
}

void LanczosKernel::compute(int phaseIndex, float *set) const
{
    const double pi = std::numbers::pi;
    // Tap m lies at the distance m - g + x from the sample position. Phase 250 gives x = 0.75, so
    // with g = 4 the taps run from -3.25 to 3.75.
    const double x = 1.0 - phaseIndex / 1000.0;
    const int taps = 2 * g;
    const double support = radius / d;
    const double h1 = pi * d;
    const double h2 = pi * d / radius;
    const double c1 = 2.0 * std::cos(h1);
    const double c2 = 2.0 * std::cos(h2);
    // The sines of both angles over the taps, by the recurrence
    // sin((k + 1) h) = 2 cos h sin(k h) - sin((k - 1) h).
    std::vector<double> sine1(static_cast<size_t>(taps));
    std::vector<double> sine2(static_cast<size_t>(taps));
    // The recurrence needs two starting values. Both exist because lanczosResample() refuses a
    // radius below 2, which leaves at least four taps.
    sine1[0] = std::sin(h1 * (-g + x));
    sine2[0] = std::sin(h2 * (-g + x));
    sine1[1] = std::sin(h1 * (-g + 1 + x));
    sine2[1] = std::sin(h2 * (-g + 1 + x));
    for (int m = 1; m + 1 < taps; ++m) {
        sine1[size_t(m + 1)] = c1 * sine1[size_t(m)] - sine1[size_t(m - 1)];
        sine2[size_t(m + 1)] = c2 * sine2[size_t(m)] - sine2[size_t(m - 1)];
    }
    std::vector<double> w(static_cast<size_t>(taps));
    double sum = 0;
    for (int m = 0; m < taps; ++m) {
        const int k = m - g;
        const double t = k + x;
        // At distance zero the formula would divide zero by zero, so its limit, pi * pi * d * d /
        // radius, takes its place. This happens at phase 1000 for k = 0 and at phase 0 for k = -1.
        double value;
        // When radius / d is not whole, g rounds it up and an outermost tap can land beyond the
        // window. At radius 4 and scale 1.3 the support is 5.2 and g is 6, so a first tap at -5.5
        // gets weight zero.
        if ((m == 0 && t < -support) || (m == taps - 1 && t > support))
            value = 0;
        else if ((k == 0 && std::abs(x) < 2.3e-13) || (k == -1 && std::abs(x - 1.0) < 2.3e-13))
            value = pi * pi * d * d / radius;
        else
            value = sine1[size_t(m)] * sine2[size_t(m)] / (t * t);
        w[size_t(m)] = value;
        sum += value;
    }
    // Dividing by the sum makes the weights add up to one, so a flat colour stays flat. It also
    // cancels the constant factors that the formula above leaves out.
    for (int m = 0; m < taps; ++m) {
        const float value = float(w[size_t(m)] / sum);
        for (int c = 0; c < 4; ++c)
            set[m * 4 + c] = value;
    }
}

void LanczosTaps::build(LanczosKernel &kernel, int inLength_, int outLength_, double scale, double start_)
{
    if (builtFor == &kernel && inLength == inLength_ && outLength == outLength_ && start == start_
        && builtScale == scale)
        return;
    builtFor = &kernel;
    inLength = inLength_;
    outLength = outLength_;
    start = start_;
    builtScale = scale;
    const int g = kernel.tapsPerSide();
    // The taps of one output reach from floor(p) - g + 1 to floor(p) + g, and the padding covers
    // what falls outside the source. Shrinking 100 to 50 with g = 8 and start 0.5 needs 7 before
    // and, as the last position is 98.5, 98 + 8 - 99 = 7 after.
    padBefore = std::max(0, g - int(std::floor(start)) - 1);
    padAfter = std::max(0, int(std::floor((outLength - 1) * scale + start)) + g - inLength + 1);
    weights.resize(size_t(outLength));
    first.resize(size_t(outLength));
    for (int i = 0; i < outLength; ++i) {
        const double p = i * scale + start;
        const double whole = std::floor(p);
        first[size_t(i)] = int(whole) - g + 1;
        // The fraction is rounded to the nearest thousandth. A fraction of 0.9997 gives phase
        // 1000, which is why there are 1001 phases: the set moves on to the next pixel while the
        // first tap stays where it is.
        const int phase = std::clamp(int(std::floor(1000.0 * (p - whole) + 0.5)), 0, LanczosKernel::phases - 1);
        weights[size_t(i)] = kernel.weights(phase);
    }
}

int lanczosResample(LanczosResampler &state, const uchar *source, int sourceWidth, int sourceHeight, uchar *destination,
                    int destinationWidth, int destinationHeight, int channels, const LanczosParameters &parameters)
{
    if (source == destination || !source || !destination || sourceWidth < 0 || sourceHeight < 0 || destinationWidth < 1
        || destinationHeight < 1 || parameters.a < 2 || channels != 4)
        return 0;
    const qsizetype sourceLine
            = parameters.sourceBytesPerLine > 0 ? parameters.sourceBytesPerLine : qsizetype(4) * sourceWidth;
    const qsizetype destinationLine = parameters.destinationBytesPerLine > 0 ? parameters.destinationBytesPerLine
                                                                             : qsizetype(4) * destinationWidth;
    // An empty source has no border pixel to repeat, so the target rows are zeroed and still
    // counted as written.
    if (sourceWidth == 0 || sourceHeight == 0) {
        for (int y = 0; y < destinationHeight; ++y)
            std::memset(destination + y * destinationLine, 0, size_t(4 * destinationWidth));
        return destinationHeight;
    }

    // Weights, sums and the final conversion all round to nearest, ties to
    // even, whatever mode the caller runs in.
    const NearestRounding rounding;
    double sx;
    double x0;
    double sy;
    double y0;
    axisGeometry(sourceWidth, destinationWidth, parameters.horizontalScale, parameters.horizontalOffset, sx, x0);
    axisGeometry(sourceHeight, destinationHeight, parameters.verticalScale, parameters.verticalOffset, sy, y0);
    if (!state.verticalKernel.matches(parameters.a, sy))
        state.verticalKernel.build(parameters.a, sy);
    LanczosKernel *horizontalKernel = &state.verticalKernel;
    // Weights depend only on radius and scale, so axes of equal scale share one kernel and its
    // sets are computed once.
    if (sx != sy) {
        if (!state.horizontalKernel.matches(parameters.a, sx))
            state.horizontalKernel.build(parameters.a, sx);
        horizontalKernel = &state.horizontalKernel;
    }
    LanczosTaps &vertical = state.verticalTaps;
    LanczosTaps &horizontal = state.horizontalTaps;
    // Both taps are completed on the calling thread before a band starts. This is the step that
    // fills the kernel cache, which has no lock; the bands only read the finished pointers.
    vertical.build(state.verticalKernel, sourceHeight, destinationHeight, sy, y0);
    horizontal.build(*horizontalKernel, sourceWidth, destinationWidth, sx, x0);
    const int verticalTaps = 2 * state.verticalKernel.tapsPerSide();
    const int horizontalTaps = 2 * horizontalKernel->tapsPerSide();

    const RowJob job { source,           sourceLine, sourceWidth, sourceHeight, destination,   destinationLine,
                       destinationWidth, &vertical,  &horizontal, verticalTaps, horizontalTaps };
    const qsizetype rowLength = sourceWidth + horizontal.padBefore + horizontal.padAfter;
    const size_t lineSize = size_t(rowLength) * 4 + 16;
    const size_t outputSize = size_t(destinationWidth) * 4 + 16;

    // Rows are independent, so large images are cut into bands spread over
    // the resampling threads; the caller takes the last band itself. Each
    // row is computed exactly as it would be on one thread.
    const double work = double(destinationHeight)
            * (double(verticalTaps) * sourceWidth + double(horizontalTaps) * destinationWidth);
    // A positive thread count is taken as given, up to one band per row. Otherwise the work
    // decides: 1000 x 1000 to 500 x 500 at radius 4 takes 500 * (16 * 1000 + 16 * 500) = 12
    // million steps, so 3 bands if the pool has at least two threads.
    const int bands = parameters.threads > 0
            ? std::min(destinationHeight, parameters.threads)
            : std::clamp(int(work / minimumWorkPerBand), 1,
                         std::min(destinationHeight, resamplePool().maxThreadCount() + 1));
    // Counts the pool's bands only. With a single band it starts at zero and the wait below
    // returns at once.
    std::latch done(bands - 1);
    for (int band = 0; band + 1 < bands; ++band) {
        // Neighbouring bands compute their common border with the same formula, so no row is lost
        // or done twice: 10 rows in 3 bands give 0-3, 3-6 and 6-10. The 64-bit product keeps large
        // heights from overflowing.
        const int rowBegin = int(qint64(destinationHeight) * band / bands);
        const int rowEnd = int(qint64(destinationHeight) * (band + 1) / bands);
        resamplePool().start([&job, &done, lineSize, outputSize, rowBegin, rowEnd] {
            const NearestRounding bandRounding;
            std::vector<float> line(lineSize);
            std::vector<float> out(outputSize);
            job.run(rowBegin, rowEnd, line.data(), out.data());
            done.count_down();
        });
    }
    if (state.intermediate.size() < lineSize)
        state.intermediate.resize(lineSize);
    if (state.outputRow.size() < outputSize)
        state.outputRow.resize(outputSize);
    job.run(int(qint64(destinationHeight) * (bands - 1) / bands), destinationHeight, state.intermediate.data(),
            state.outputRow.data());
    // The tasks refer to job and done in this stack frame, so the function may not return before
    // each of them has counted down.
    done.wait();
    return destinationHeight;
}

QImage scaleLanczos(const QImage &image, int width, int height, int threads)
{
    if (width < 1 || height < 1)
        return QImage();
    // The toolkit's format conversions round as the thread they run on does,
    // and it shares large images out over its own threads: under another
    // mode the caller's part of the page would round apart from the rest.
    const NearestRounding rounding;
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    // An opaque page is already premultiplied as it stands (its alpha is
    // 255): converting it would copy the whole page twice for nothing.
    const bool premultiplied
            = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage source = premultiplied
            ? image
            : image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null image is not refused: it yields a fully transparent result of the requested size.
    if (source.isNull()) {
        result.fill(0);
        return result.convertToFormat(QImage::Format_ARGB32);
    }
    LanczosResampler state;
    LanczosParameters parameters;
    parameters.sourceBytesPerLine = int(source.bytesPerLine());
    parameters.destinationBytesPerLine = int(result.bytesPerLine());
    parameters.a = 4.0;
    parameters.threads = threads;
    lanczosResample(state, source.constBits(), source.width(), source.height(), result.bits(), width, height, 4,
                    parameters);
    // The filter's overshoot can leave a colour above its alpha, which is no
    // premultiplied colour: unpremultiplying it would wrap around.
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            // No channel can exceed an alpha of 255, so opaque pixels need no correction. At alpha
            // 100, a red of 104 is lowered to 100.
            if (alpha == 255)
                continue;
            line[x] = qRgba(std::min(qRed(pixel), alpha), std::min(qGreen(pixel), alpha), std::min(qBlue(pixel), alpha),
                            alpha);
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32);
}
