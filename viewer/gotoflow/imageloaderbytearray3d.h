#pragma once

#include "gui/flow/preset.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// The page flow's loader thread: decodes one page's encoded bytes at a time,
// scales it for the flow's performance level and leaves it in `result` for
// the GUI thread, which turns it into a texture. It never touches graphics
// objects or the flow's lists.
//
// Every field below `mutex` is guarded by it. A hand-over sets `working`
// together with the request, so a frame drawn before the thread picks the
// request up waits for it instead of taking the empty result for a failed
// decode. It ends with its flow: the flow's destructor stops and joins it.
class ImageLoaderByteArray3D : public QThread
{
    Q_OBJECT

public:
    ImageLoaderByteArray3D();
    ~ImageLoaderByteArray3D() override;

    // Hands a request over and wakes or starts the thread.
    void request(int index, const QByteArray &bytes, Performance performance);
    // Under the caller's lock of `mutex`: forget the current request; a
    // decode that is running still stores its result, which is then ignored.
    void cancelLocked();
    // Wakes the thread for the last time and waits for it.
    void stop();

    // The page width a level scales to; 0 keeps the decoded size.
    static int pageWidth(int level);
    // Pages decoded on each side of the centre at a level.
    static int loadWindow(int level);

    QMutex mutex;
    QWaitCondition condition;
    bool wakeRequested = false;
    bool working = false;
    int index = -1;
    QByteArray rawData;
    QImage result;
    // The level of the current request, taken with it so the thread never
    // reads the flow.
    Performance performance = Performance::Low;
    bool stopRequested = false;

signals:
    // On the requesting thread, as the request is handed over.
    void requested(int index);
    void imageDecoded();

protected:
    void run() override;
};
