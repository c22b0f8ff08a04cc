#pragma once

#include <QImage>

#include <memory>
#include <vector>

// A separable Lanczos filter in single precision on premultiplied colours.
// Large images are shared out in bands of rows over a few threads of the
// filter's own; the result does not depend on how they are cut. Re-entrant:
// every run keeps its state on the caller's stack.

// Weight tables of one radius and one scale, one weight set per thousandth
// of a source pixel of phase, computed when first needed. Each set holds its
// 2g weights four times over, one copy per colour channel, interleaved.
class LanczosKernel
{
public:
    void build(double a, double scale);
    bool matches(double a, double scale) const { return built && a == radius && scale == kernelScale; }
    int tapsPerSide() const { return g; }
    // The weight set of a quantised phase (0 .. 1000).
    const float *weights(int phaseIndex);

    static constexpr int phases = 1001;

private:
    void compute(int phaseIndex, float *set) const;

    static constexpr int setsPerBlock = 256;
    bool built = false;
    double radius = 0;
    double kernelScale = 0;
    double d = 1;
    int g = 0;
    std::vector<std::unique_ptr<float[]>> blocks;
    int usedInBlock = setsPerBlock;
    std::vector<const float *> sets;
};

// For one axis: each output sample's weight set and first source sample,
// and the padding the taps reach beyond the source.
struct LanczosTaps
{
    void build(LanczosKernel &kernel, int inLength, int outLength, double scale, double start);

    int inLength = -1;
    int outLength = -1;
    double start = 0;
    double builtScale = 0;
    const LanczosKernel *builtFor = nullptr;
    int padBefore = 0;
    int padAfter = 0;
    std::vector<const float *> weights;
    std::vector<int> first;
};

struct LanczosParameters
{
    int sourceBytesPerLine = 0; // 0 or less: 4 x width
    int destinationBytesPerLine = 0;
    double horizontalScale = 0; // 0: source / target; negative: |value|, no centring
    double verticalScale = 0;
    double horizontalOffset = 0;
    double verticalOffset = 0;
    double a = 4.0;
    int threads = 0; // bands of rows run at once; 0: as many as the image is worth
};

// The state of one run: buffers grown on demand, a kernel and taps per axis.
struct LanczosResampler
{
    LanczosKernel verticalKernel;
    LanczosKernel horizontalKernel;
    LanczosTaps verticalTaps;
    LanczosTaps horizontalTaps;
    // The calling thread's row buffers.
    std::vector<float> intermediate;
    std::vector<float> outputRow;
};

// Resamples 4-channel pixels; returns the rows written, 0 when refused.
int lanczosResample(LanczosResampler &state, const uchar *source, int sourceWidth, int sourceHeight, uchar *destination,
                    int destinationWidth, int destinationHeight, int channels, const LanczosParameters &parameters);

// The image scaled to exactly width x height, in QImage::Format_ARGB32.
QImage scaleLanczos(const QImage &image, int width, int height, int threads = 0);
