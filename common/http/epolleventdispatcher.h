#pragma once

#include <QAbstractEventDispatcher>
#include <QAtomicInt>
#include <QHash>
#include <QList>

#include <memory>

class QSocketNotifier;
class QTimerInfoList;

// The event loop of the server's I/O threads: epoll in place of poll, so a
// turn of the loop costs what is ready, not every connection the thread
// serves, and the list of descriptors is kept by the system between turns
// instead of being made again for each. Timers and posted events behave as
// in Qt's own dispatchers. Set on a thread before it starts
// (QThread::setEventDispatcher); used by that thread only, but for wakeUp()
// and interrupt().
class EpollEventDispatcher : public QAbstractEventDispatcher
{
    Q_OBJECT

public:
    explicit EpollEventDispatcher(QObject *parent = nullptr);
    ~EpollEventDispatcher() override;

    // False when the system refused the epoll or wake-up descriptor; the
    // dispatcher must not be used then.
    bool isValid() const { return m_epoll >= 0 && m_wake >= 0; }

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;

    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;

private:
    // The notifiers of one descriptor, by QSocketNotifier::Type.
    struct Watch
    {
        QSocketNotifier *notifiers[3] = { nullptr, nullptr, nullptr };
        quint32 events = 0;
    };

    void updateWatch(int descriptor, Watch &watch);
    void markPending(QSocketNotifier *notifier);
    int activatePending();

    int m_epoll = -1;
    int m_wake = -1;
    QAtomicInt m_wakeUps;
    QAtomicInt m_interrupted;
    QHash<int, Watch> m_watches;
    QList<QSocketNotifier *> m_pending;
    std::unique_ptr<QTimerInfoList> m_timers;
};
