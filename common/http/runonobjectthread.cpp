/*
 * Runs a callback on an object's thread, calling it directly when already there, since a blocking
 * queued call would deadlock.
 */
#include "http/runonobjectthread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

bool runOnObjectThread(QObject *object, const std::function<void()> &work)
{
    if (!object || !work)
        return false;
    if (object->thread() == QThread::currentThread()) {
        work();
        return true;
    }
    return QMetaObject::invokeMethod(object, work, Qt::BlockingQueuedConnection);
}
