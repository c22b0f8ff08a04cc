#pragma once

#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>

// Turns SIGINT and SIGTERM into the program's own way of quitting, run on the
// thread that made the watcher once its event loop turns: a stop from a
// terminal, a service manager or kill then saves and closes what a quit from
// the window or the console does, and the log keeps its last lines. The
// handler only writes a byte to a pipe the loop reads; nothing else is safe
// inside a signal handler. One watcher at a time; the previous handlers come
// back when it goes.
class StopSignalWatcher
{
public:
    // stop runs once per signal received; QCoreApplication::exit(0) when empty.
    explicit StopSignalWatcher(std::function<void()> stop = {});
    ~StopSignalWatcher();
    StopSignalWatcher(const StopSignalWatcher &) = delete;
    StopSignalWatcher &operator=(const StopSignalWatcher &) = delete;

    // False when the pipe or the handlers could not be set up.
    bool isInstalled() const { return m_installed; }

private:
    static void handle(int signal);
    void readSignal();

    std::function<void()> m_stop;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previousInt = {};
    struct sigaction m_previousTerm = {};
    bool m_installed = false;
};
