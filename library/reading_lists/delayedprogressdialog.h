#pragma once

#include "reading_lists/delayedprogressclock.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Progress of a background job without a dialog flashing for short jobs: the
// wait cursor at once, a window-modal progress dialog with Cancel only once
// the job has run 500 ms, and, once shown, that dialog on screen for at least
// 400 ms. finish() closes down, runs the callback and deletes this object
// later, with its children. GUI thread only.
class DelayedProgressDialog : public QObject
{
    Q_OBJECT

public:
    static constexpr int showDelayMs = 500;
    static constexpr int minimumShownMs = 400;

    // parent is the progress dialog's parent and this object's.
    DelayedProgressDialog(QWidget *parent, const QString &labelText, int maximum,
                          std::shared_ptr<DelayedProgressClock> clock = DelayedProgressClock::system());
    ~DelayedProgressDialog() override;

    // Null until it is shown (and once it is gone).
    QProgressDialog *progressDialog() const { return m_progressDialog; }

public slots:
    void setValue(int value);
    // The job is over. A second call is ignored and its callback never runs.
    void finish(std::function<void()> callback);

signals:
    // The user pressed Cancel; the job is to stop and call finish as usual.
    void canceled();

private:
    void showProgressDialog();
    void closeNow(const std::function<void()> &callback);
    void restoreCursor();

    QWidget *m_parentWidget;
    QString m_labelText;
    int m_maximum;
    int m_value = 0;
    bool m_waitCursorSet = false;
    bool m_finished = false;
    std::shared_ptr<DelayedProgressClock> m_clock;
    std::optional<qint64> m_shownAtMs;
    QPointer<QProgressDialog> m_progressDialog;
};
