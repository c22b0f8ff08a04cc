#pragma once

#include "gui/flow/preset.h"

#include <QImage>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// The thread a flow loads its slides' images on, one at a time: the flow
// hands over a request, the thread decodes it without the lock, leaves the
// image in `result` and tells the flow, which turns it into a texture on the
// GUI thread. It never touches graphics objects or the flow's lists; what it
// decodes, and how it tells the flow, is the subclass's.
//
// Every field below `mutex` is guarded by it, and so is the subclass's
// request. A hand-over sets `working` together with the request, so a frame
// drawn before the thread picks the request up waits for it instead of
// taking the empty result for a failed decode. It ends with its flow: the
// flow's destructor stops and joins it; a subclass's destructor stops it
// too, before its own request goes.
class FlowLoaderThread : public QThread
{
    Q_OBJECT

public:
    ~FlowLoaderThread() override;

    // Under the caller's lock of `mutex`: forget the current request; a
    // decode that is running still stores its result, which is then ignored.
    void cancelLocked();
    // Wakes the thread for the last time and waits for it.
    void stop();

    QMutex mutex;
    QWaitCondition condition;
    bool wakeRequested = false;
    bool working = false;
    int index = -1;
    QImage result;
    // The level of the current request, taken with it so the thread never
    // reads the flow.
    Performance performance = Performance::Low;
    bool stopRequested = false;

protected:
    FlowLoaderThread() = default;

    // Under the lock: takes the request the subclass has just stored, and
    // wakes or starts the thread; false once stopping.
    bool handOverLocked(int index, Performance performance);

    // Under the lock, on the thread: copies the request out, for decode().
    virtual void takeRequestLocked() = 0;
    // Without the lock, on the thread: the image of the request taken.
    virtual QImage decode() = 0;
    // Under the lock: the subclass's copy of the request goes.
    virtual void clearRequestLocked() = 0;
    // Without the lock, on the thread: the result is in.
    virtual void announceResult() = 0;

    void run() override;
};
