/*
 * Turns wheel events into single steps by summing deltas until a threshold is passed and enough
 * time has gone by since the last step.
 */
#include "gui/flow/scrollmanagement.h"

#include <QElapsedTimer>
#include <QWheelEvent>

namespace {
constexpr int angleThreshold = 30;
constexpr int pixelThreshold = 8;
constexpr qint64 minimumIntervalMs = 16;
} // namespace

ScrollManagement::ScrollManagement()
    : wheelTimer(std::make_unique<QElapsedTimer>())
{
    wheelTimer->start();
}

ScrollManagement::~ScrollManagement() = default;

qint64 ScrollManagement::msSinceLastMovement() const
{
    return wheelTimer->elapsed();
}

void ScrollManagement::restartMovementClock()
{
    wheelTimer->restart();
}

ScrollManagement::Movement ScrollManagement::wheelMovement(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    int delta;
    int threshold;
    if (!angle.isNull()) {
        delta = angle.x() + angle.y();
        threshold = angleThreshold;
    } else {
        const QPoint pixels = event->pixelDelta();
        // Integer division truncates towards zero, as the thresholds expect.
        delta = pixels.x() / 8 + pixels.y() / 8;
        threshold = pixelThreshold;
    }
    wheelAccumulator += delta;
    event->accept();

    // The delta has already been added, so movement that comes too early is not lost but counts
    // towards the next step.
    if (msSinceLastMovement() < minimumIntervalMs)
        return None;
    // Two angle deltas of 15 reach 30 and make a step.
    if (wheelAccumulator > -threshold && wheelAccumulator < threshold)
        return None;

    const bool towardsUser = wheelAccumulator < 0;
    // The excess is dropped: a delta of 120 gives one step, not four.
    wheelAccumulator = 0;
    restartMovementClock();
    return towardsUser ? Forward : Backward;
}
