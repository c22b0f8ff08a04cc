#pragma once

#include "shell/kdgenericsignalthrottler.h"

#include <QObject>
#include <QString>

namespace KDToolBox {

// Emits the last of a stream of texts once the stream has been quiet for the
// timeout; a text still pending is emitted when the debouncer goes.
class KDStringSignalDebouncer : public QObject
{
    Q_OBJECT
public:
    explicit KDStringSignalDebouncer(QObject *parent = nullptr);
    ~KDStringSignalDebouncer() override;

    void setTimeout(int milliseconds);
    int timeout() const { return m_throttler.timeout(); }

public slots:
    void throttle(const QString &value);

signals:
    void triggered(const QString &value);

private:
    QString m_lastValue;
    KDGenericSignalThrottler m_throttler;
};

} // namespace KDToolBox
