/*
 * Runs one turn of a thread's event loop around epoll_wait: posted events first, then the wait,
 * then socket notifiers, then timers. m_watches maps each descriptor to its notifiers and the
 * event mask last requested for it, and updateWatch brings the epoll set in line whenever a
 * notifier comes or goes. Ready notifiers are first collected in m_pending and activated only
 * afterwards, because their slots may register or unregister others. Other threads reach the loop
 * through an eventfd that sits in the same epoll set.
 */
#include "http/epolleventdispatcher.h"

#include "log/logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QThread>
#include <QtCore/private/qtimerinfo_unix_p.h>

#include <cerrno>
#include <limits>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Only the size of one batch. The watches are level-triggered, so descriptors beyond it are
// reported again by the next wait.
constexpr int eventsPerWait = 256;

quint32 eventsOf(QSocketNotifier::Type type)
{
    switch (type) {
    case QSocketNotifier::Read:
        return EPOLLIN;
    case QSocketNotifier::Write:
        return EPOLLOUT;
    case QSocketNotifier::Exception:
        return EPOLLPRI;
    }
    return 0;
}

} // namespace

EpollEventDispatcher::EpollEventDispatcher(QObject *parent)
    : QAbstractEventDispatcher(parent)
    , m_epoll(::epoll_create1(EPOLL_CLOEXEC))
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_timers(std::make_unique<QTimerInfoList>())
{
    if (m_epoll >= 0 && m_wake >= 0) {
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = m_wake;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event) != 0) {
            ::close(m_wake);
            // Makes isValid() false: without the wake-up descriptor in the set, a waiting loop
            // could not be woken from another thread.
            m_wake = -1;
        }
    }
}

EpollEventDispatcher::~EpollEventDispatcher()
{
    // The list holds plain pointers to its timer entries, so they are deleted here and the list is
    // emptied before it goes itself.
    qDeleteAll(*m_timers);
    m_timers->clear();
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    // Cleared at the start of each turn, so an interrupt() counts only for the turn it falls into.
    m_interrupted.storeRelaxed(0);
    emit awake();
    QCoreApplication::sendPostedEvents();

    const bool includeTimers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool includeNotifiers = !(flags & QEventLoop::ExcludeSocketNotifiers);
    // An event posted from now on writes the wake-up descriptor, so the wait
    // below returns at once for it.
    const bool canWait = (flags & QEventLoop::WaitForMoreEvents) && !m_interrupted.loadRelaxed();
    if (canWait)
        emit aboutToBlock();
    // Asked again because a slot connected to aboutToBlock may have called interrupt().
    if (m_interrupted.loadRelaxed())
        return false;

    // -1 waits without limit, also when no timer is registered; 0 only looks. With a timer due in
    // 2 s and 1 ns the sum below is 2000 + (1 + 999999) / 1000000 = 2001 ms.
    int timeoutMs = canWait ? -1 : 0;
    timespec untilTimer { 0, 0 };
    if (canWait && includeTimers && m_timers->timerWait(untilTimer)) {
        // Rounded up: waking before the timer is due would only wait again.
        timeoutMs = int(qMin<qint64>(qint64(untilTimer.tv_sec) * 1000 + (untilTimer.tv_nsec + 999999) / 1000000,
                                     qint64(std::numeric_limits<int>::max())));
    }

    epoll_event events[eventsPerWait];
    int ready = 0;
    do {
        ready = ::epoll_wait(m_epoll, events, eventsPerWait, timeoutMs);
    } while (ready < 0 && errno == EINTR);

    int handled = 0;
    for (int i = 0; i < ready; ++i) {
        const int descriptor = events[i].data.fd;
        const quint32 happened = events[i].events;
        if (descriptor == m_wake) {
            eventfd_t count = 0;
            ::eventfd_read(m_wake, &count);
            // Cleared only after the descriptor has been read. The other way round, a wakeUp() in
            // between would have its write drained while the flag stayed 1, and later calls would
            // no longer write. A call that still finds the flag set loses nothing, since this turn
            // ends and the next one sends posted events first.
            m_wakeUps.storeRelease(0);
            ++handled;
            continue;
        }
        // Skipped sockets are not lost: while they stay ready, the next wait reports them again.
        if (!includeNotifiers)
            continue;
        // No slot runs inside this loop, so the iterator stays valid while its notifiers are
        // marked.
        const auto watch = m_watches.constFind(descriptor);
        if (watch == m_watches.cend())
            continue;
        // As poll reports them: a hang-up or error wakes readers and writers.
        if (happened & (EPOLLIN | EPOLLHUP | EPOLLERR))
            markPending(watch->notifiers[QSocketNotifier::Read]);
        if (happened & (EPOLLOUT | EPOLLHUP | EPOLLERR))
            markPending(watch->notifiers[QSocketNotifier::Write]);
        if (happened & EPOLLPRI)
            markPending(watch->notifiers[QSocketNotifier::Exception]);
    }
    if (includeNotifiers)
        handled += activatePending();
    if (includeTimers)
        handled += m_timers->activateTimers();
    return handled > 0;
}

void EpollEventDispatcher::markPending(QSocketNotifier *notifier)
{
    // Null is normal: a hang-up on a descriptor that is only read also marks its missing write
    // notifier. The duplicate check covers notifiers still listed when a slot runs a nested event
    // loop.
    if (notifier && !m_pending.contains(notifier))
        m_pending.append(notifier);
}

int EpollEventDispatcher::activatePending()
{
    int activated = 0;
    // A notifier unregistered by an earlier one's slot leaves the list.
    while (!m_pending.isEmpty()) {
        // Taken off the list before its slot runs, so the slot may delete the notifier, and a
        // nested loop goes on with the rest without activating this one twice.
        QSocketNotifier *notifier = m_pending.takeFirst();
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(notifier, &event);
        ++activated;
    }
    return activated;
}

// watch must be the entry of descriptor in m_watches. When no notifier is left that entry is
// removed, so the caller must not use the reference afterwards.
void EpollEventDispatcher::updateWatch(int descriptor, Watch &watch)
{
    quint32 events = 0;
    for (int type = 0; type < 3; ++type) {
        if (watch.notifiers[type])
            events |= eventsOf(QSocketNotifier::Type(type));
    }
    epoll_event event {};
    event.events = events;
    event.data.fd = descriptor;
    int result = 0;
    if (events == 0) {
        // A descriptor closed before its notifiers went is already gone from
        // the set.
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, descriptor, &event);
        m_watches.remove(descriptor);
        return;
    }
    // A mask of 0 marks a new entry. A read notifier adds the descriptor with EPOLLIN; a write
    // notifier joining it changes the mask to EPOLLIN | EPOLLOUT.
    if (watch.events == 0) {
        result = ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, descriptor, &event);
        if (result != 0 && errno == EEXIST)
            result = ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, descriptor, &event);
    } else if (watch.events != events) {
        result = ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, descriptor, &event);
        // The system drops a descriptor from the set when it is closed. If its number has been
        // reused while a notifier stayed registered, the change finds nothing and the descriptor
        // is added anew.
        if (result != 0 && errno == ENOENT)
            result = ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, descriptor, &event);
    }
    if (result != 0)
        QLOG_WARN() << "EpollEventDispatcher: cannot watch descriptor" << descriptor << ":" << qt_error_string(errno);
    watch.events = events;
}

void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier *notifier)
{
    const int descriptor = int(notifier->socket());
    const int type = int(notifier->type());
    Watch &watch = m_watches[descriptor];
    // The first notifier keeps its place. Returning here leaves no empty entry behind, since the
    // slot was already taken; registering the same notifier again passes.
    if (watch.notifiers[type] && watch.notifiers[type] != notifier) {
        QLOG_WARN() << "EpollEventDispatcher: a second notifier of one kind for descriptor" << descriptor;
        return;
    }
    watch.notifiers[type] = notifier;
    updateWatch(descriptor, watch);
}

void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    // Done before the lookup can return early, so a notifier about to be destroyed gets no event
    // from the pending list.
    m_pending.removeAll(notifier);
    const int descriptor = int(notifier->socket());
    const auto it = m_watches.find(descriptor);
    // A notifier refused as a second of its kind ends here, and the registered one stays watched.
    if (it == m_watches.end() || it->notifiers[notifier->type()] != notifier)
        return;
    it->notifiers[notifier->type()] = nullptr;
    updateWatch(descriptor, *it);
}

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object)
{
    // No wake-up is needed: timers are registered on the loop's own thread, and the next wait
    // computes its timeout from the list.
    m_timers->registerTimer(timerId, interval, timerType, object);
}

bool EpollEventDispatcher::unregisterTimer(int timerId)
{
    return m_timers->unregisterTimer(timerId);
}

bool EpollEventDispatcher::unregisterTimers(QObject *object)
{
    return m_timers->unregisterTimers(object);
}

QList<QAbstractEventDispatcher::TimerInfo> EpollEventDispatcher::registeredTimers(QObject *object) const
{
    return m_timers->registeredTimers(object);
}

int EpollEventDispatcher::remainingTime(int timerId)
{
    return m_timers->timerRemainingTime(timerId);
}

void EpollEventDispatcher::wakeUp()
{
    // One write until the loop takes it, however many events are posted.
    if (m_wakeUps.testAndSetAcquire(0, 1))
        ::eventfd_write(m_wake, 1);
}

void EpollEventDispatcher::interrupt()
{
    // The flag keeps a turn that has not yet begun to wait from waiting; the wake-up ends one that
    // already does.
    m_interrupted.storeRelaxed(1);
    wakeUp();
}
