#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

// The time a delayed progress dialog reads and its one-shot timers. The
// program uses the event loop's own; a test drives a clock of its own.
class DelayedProgressClock
{
public:
    virtual ~DelayedProgressClock() = default;

    // Milliseconds on a monotonic scale.
    virtual qint64 nowMs() const = 0;
    // Runs the callback once, from the event loop, ms from now; never once
    // the context is gone.
    virtual void singleShot(int ms, QObject *context, std::function<void()> callback) = 0;

    // The event loop's clock, shared by every dialog that is given none.
    static std::shared_ptr<DelayedProgressClock> system();
};
