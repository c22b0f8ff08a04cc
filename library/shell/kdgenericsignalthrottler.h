#pragma once

#include <QObject>
#include <QTimer>

namespace KDToolBox {

// Turns a burst of throttle() calls into fewer triggered() signals. A
// throttler emits at most once per timeout; a debouncer waits until the calls
// have been quiet for the timeout. Trailing emission comes at the end of the
// interval, leading emission at its start.
class KDGenericSignalThrottler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(EmissionPolicy emissionPolicy READ emissionPolicy CONSTANT)
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_PROPERTY(Qt::TimerType timerType READ timerType WRITE setTimerType NOTIFY timerTypeChanged)
public:
    enum class Kind { Throttler, Debouncer };
    Q_ENUM(Kind)
    enum class EmissionPolicy { Trailing, Leading };
    Q_ENUM(EmissionPolicy)

    KDGenericSignalThrottler(Kind kind, EmissionPolicy emissionPolicy, QObject *parent = nullptr);
    // A pending emission is made before the object goes.
    ~KDGenericSignalThrottler() override;

    Kind kind() const { return m_kind; }
    EmissionPolicy emissionPolicy() const { return m_emissionPolicy; }
    int timeout() const { return m_timer.interval(); }
    void setTimeout(int milliseconds);
    Qt::TimerType timerType() const { return m_timer.timerType(); }
    void setTimerType(Qt::TimerType timerType);

public slots:
    void throttle();

signals:
    void triggered();
    void timeoutChanged(int timeout);
    void timerTypeChanged(Qt::TimerType timerType);

private:
    void onTimeout();
    void emitTriggered();

    QTimer m_timer;
    const Kind m_kind;
    const EmissionPolicy m_emissionPolicy;
    bool m_hasPendingEmission = false;
};

} // namespace KDToolBox
