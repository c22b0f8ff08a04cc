#pragma once

#include "gui/flow/preset.h"

#include <QImage>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class TessaryComicFlow3D;

// The cover flow's loader thread: loads one cover file at a time, scales it
// for the flow's performance level and leaves it in `result` for the GUI
// thread, which turns it into a texture. It never touches graphics objects
// or the flow's slide lists.
//
// Every field below `mutex` is guarded by it. The GUI hands over a request
// only while `working` is false and sets `working` before waking the
// thread, so at most one request is outstanding. It ends with its flow:
// the flow's destructor sets `stopRequested`, wakes it and joins it.
class ImageLoader3D : public QThread
{
    Q_OBJECT

public:
    explicit ImageLoader3D(TessaryComicFlow3D *flow);
    ~ImageLoader3D() override;

    // Hands a request over and wakes or starts the thread.
    void request(int index, const QString &fileName, bool grayscale, Performance performance);
    // Under the caller's lock of `mutex`: forget the current request; a load
    // that is running still stores its result, which is then ignored.
    void cancelLocked();
    // Wakes the thread for the last time and waits for it.
    void stop();

    // The cover width a level scales to; 0 keeps the full size.
    static int coverWidth(Performance performance);
    // Slides loaded on each side of the centre at a level.
    static int loadWindow(Performance performance);

    QMutex mutex;
    QWaitCondition condition;
    bool wakeRequested = false;
    bool working = false;
    int index = -1;
    QString fileName;
    bool grayscale = false;
    QImage result;
    // The level of the current request, taken with it so the thread never
    // reads the flow.
    Performance performance = Performance::Low;
    bool stopRequested = false;

protected:
    void run() override;

private:
    TessaryComicFlow3D *flow;
};
