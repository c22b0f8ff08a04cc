// Usage: xvfb-run -a -s '-screen 0 1600x1000x24' bench_flow
// Prints, per flow size, the CPU time of the GUI thread per frame, the
// uniform buffer size and the median interval between frames while the flow
// keeps moving; then the time until a 1,000-cover flow centred on slide 500
// at performance 1 shows the 21 covers of its load window.
#include "gui_flow/flowinspector.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Timestamps of the update requests the window handles: one per frame.
class FrameClock : public QObject
{
public:
    QList<qint64> frames;
    QElapsedTimer clock;
    FrameClock() { clock.start(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            frames << clock.nsecsElapsed();
        return false;
    }
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double medianIntervalMs(const QList<qint64> &frames)
{
    QList<double> intervals;
    for (int i = 1; i < frames.size(); ++i)
        intervals << double(frames.at(i) - frames.at(i - 1)) / 1e6;
    if (intervals.isEmpty())
        return 0;
    std::sort(intervals.begin(), intervals.end());
    return intervals.at(intervals.size() / 2);
}

double animate(int slides)
{
    TessaryFlow3D flow(classicPreset);
    FlowInspector::pendingCount(flow) = slides;
    flow.setCenterIndexWithoutAnimation(slides / 2);
    flow.resize(1200, 700);
    flow.show();
    QElapsedTimer ready;
    ready.start();
    while (!FlowInspector::initialized(flow) && ready.elapsed() < 10000)
        wait(10);
    wait(300);

    // Keep it moving: a step every 100 ms, alternating direction.
    QTimer mover;
    bool forward = true;
    QObject::connect(&mover, &QTimer::timeout, &flow, [&] {
        if (forward)
            flow.showNext();
        else
            flow.showPrevious();
        forward = !forward;
    });
    FrameClock clock;
    flow.installEventFilter(&clock);
    mover.start(100);
    const double cpuStart = threadCpuMs();
    wait(3000);
    const double cpu = threadCpuMs() - cpuStart;
    mover.stop();
    flow.removeEventFilter(&clock);

    const int frames = int(clock.frames.size());
    const double median = medianIntervalMs(clock.frames);
    std::printf("%6d slides: %5d frames, %.3f ms CPU per frame, uniform buffer %d bytes, "
                "median frame interval %.2f ms\n",
                slides, frames, frames ? cpu / frames : 0.0, FlowInspector::uniformBufferBytes(flow), median);
    return median;
}

void coverWindow()
{
    QTemporaryDir dir;
    QStringList paths;
    for (int k = 0; k < 1000; ++k) {
        const QString path = QStringLiteral("%1/%2.jpg").arg(dir.path()).arg(k);
        // One file per comic, as the library keeps them; the same picture
        // is fine for load and scale times.
        if (k == 0) {
            QImage image(480, 700, QImage::Format_RGB32);
            image.fill(QColor(120, 60, 40));
            image.save(path, "JPG", 90);
        } else {
            QFile::copy(paths.at(0), path);
        }
        paths << path;
    }
    TessaryComicFlow3D flow;
    flow.setPerformance(Performance::Medium);
    flow.setImagePaths(paths, {});
    flow.setCenterIndexWithoutAnimation(500);
    flow.resize(1200, 700);
    QElapsedTimer timer;
    timer.start();
    flow.show();
    auto shown = [&] {
        const QList<bool> &loaded = FlowInspector::loaded(flow);
        if (loaded.size() < 1000)
            return 0;
        int count = 0;
        for (int i = 490; i <= 510; ++i)
            count += loaded.at(i) ? 1 : 0;
        return count;
    };
    while (shown() < 21 && timer.elapsed() < 60000)
        wait(5);
    std::printf("1000 covers centred on 500 at performance 1: %d covers shown after %lld ms\n", shown(),
                timer.elapsed());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const double small = animate(100);
    animate(1000);
    const double large = animate(10000);
    std::printf("median interval 10,000 / 100 slides: %.2f (target at most 1.1)\n", small > 0 ? large / small : 0.0);
    coverWindow();
    return 0;
}
