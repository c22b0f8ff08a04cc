/*
 * Runs one decode after another on a thread that starts with the first request and then sleeps
 * between requests. The mutex is dropped while decoding and announcing, so new requests can be
 * stored meanwhile.
 */
#include "gui/flow/flowloaderthread.h"

FlowLoaderThread::~FlowLoaderThread()
{
    stop();
}

void FlowLoaderThread::cancelLocked()
{
    index = -1;
    clearRequestLocked();
}

bool FlowLoaderThread::handOverLocked(int slide, Performance level)
{
    if (stopRequested)
        return false;
    index = slide;
    performance = level;
    result = QImage();
    working = true;
    if (isRunning()) {
        // The flag outlives the wake-up: if the thread is busy decoding, nobody is waiting on the
        // condition, and run() sees the flag before it would sleep.
        wakeRequested = true;
        condition.wakeOne();
    } else {
        start(QThread::InheritPriority);
    }
    return true;
}

void FlowLoaderThread::stop()
{
    {
        QMutexLocker locker(&mutex);
        stopRequested = true;
        condition.wakeAll();
    }
    wait();
}

void FlowLoaderThread::run()
{
    QMutexLocker locker(&mutex);
    while (!stopRequested) {
        working = true;
        takeRequestLocked();
        locker.unlock();

        const QImage image = decode();

        locker.relock();
        working = false;
        result = image;
        if (stopRequested)
            break;
        locker.unlock();
        announceResult();
        locker.relock();
        if (!wakeRequested && !stopRequested)
            condition.wait(&mutex);
        wakeRequested = false;
    }
}
