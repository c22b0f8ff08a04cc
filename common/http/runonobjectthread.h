#pragma once

#include <functional>

class QObject;

// Runs work on the thread of object and waits for it: at once when the
// caller is on that thread, else as a blocking queued call, so that thread
// must be running its event loop and must not itself be waiting for the
// caller. False when the work could not be posted (it has not run).
bool runOnObjectThread(QObject *object, const std::function<void()> &work);
