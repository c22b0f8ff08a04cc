/*
 * Carries SIGINT and SIGTERM from the signal handler to the event loop through a pipe. The handler
 * writes the signal number as one byte, the socket notifier sees the pipe become readable, and
 * readSignal() takes the byte and runs the stop function. The pipe is static, so its read end also
 * shows whether a watcher is already running.
 */
#include "stopsignalwatcher.h"

#include "log/logger.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the handler, read by the loop; static because a handler reaches
// nothing else.
int s_pipe[2] = { -1, -1 };

void closePipe()
{
    for (int &end : s_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace

StopSignalWatcher::StopSignalWatcher(std::function<void()> stop)
    : m_stop(std::move(stop))
{
    if (s_pipe[0] >= 0) {
        QLOG_ERROR() << "Only one stop signal watcher may run at a time";
        return;
    }
    // Non-blocking on the handler's side: a burst of signals that fills the
    // pipe must not hang the thread the signal interrupted.
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        QLOG_ERROR() << "Unable to watch for stop signals:" << std::strerror(errno);
        closePipe();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(s_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readSignal(); });

    struct sigaction action = {};
    action.sa_handler = &StopSignalWatcher::handle;
    sigemptyset(&action.sa_mask);
    // Lets restartable system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_previousInt);
    ::sigaction(SIGTERM, &action, &m_previousTerm);
    m_installed = true;
}

StopSignalWatcher::~StopSignalWatcher()
{
    // The old handlers return before the pipe closes; otherwise a late signal would write to a
    // closed or reused descriptor.
    if (m_installed) {
        ::sigaction(SIGINT, &m_previousInt, nullptr);
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    }
    m_notifier.reset();
    if (m_installed)
        closePipe();
}

void StopSignalWatcher::handle(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
    errno = saved;
}

void StopSignalWatcher::readSignal()
{
    char byte = 0;
    // Takes one byte per activation; the notifier fires again while more are left.
    if (::read(s_pipe[0], &byte, 1) != 1)
        return;
    QLOG_INFO() << "Stop requested by signal" << int(byte);
    if (m_stop)
        m_stop();
    else
        QCoreApplication::exit(0);
}
