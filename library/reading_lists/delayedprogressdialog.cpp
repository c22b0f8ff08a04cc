/*
 * Takes one job's progress display from wait cursor to dialog to removal. The constructor starts
 * the delay, showProgressDialog() swaps the cursor for the dialog if the job is still running, and
 * finish() leads to closeNow(), at once or after the rest of the minimum time. m_finished decides
 * between the two timers' paths, and m_shownAtMs is set only once the dialog is up.
 */
#include "reading_lists/delayedprogressdialog.h"

#include <QGuiApplication>
#include <QProgressDialog>
#include <QWidget>

DelayedProgressDialog::DelayedProgressDialog(QWidget *parent, const QString &labelText, int maximum,
                                             std::shared_ptr<DelayedProgressClock> clock)
    : QObject(parent)
    , m_parentWidget(parent)
    , m_labelText(labelText)
    , m_maximum(maximum)
    , m_clock(std::move(clock))
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_waitCursorSet = true;
    m_clock->singleShot(showDelayMs, this, [this] { showProgressDialog(); });
}

DelayedProgressDialog::~DelayedProgressDialog()
{
    restoreCursor();
    // The dialog's parent is the window, not this object, so it has to be deleted here. The
    // QPointer is null if the window has already destroyed it.
    if (m_progressDialog)
        m_progressDialog->deleteLater();
}

void DelayedProgressDialog::setValue(int value)
{
    m_value = value;
    if (m_progressDialog)
        m_progressDialog->setValue(value);
}

void DelayedProgressDialog::finish(std::function<void()> callback)
{
    if (m_finished)
        return;
    // Also stops the delay: a dialog not shown yet never is.
    m_finished = true;
    // Shown at 500 ms and finished at 650 ms, the dialog has been up for 150 ms, so closing waits
    // another 250 ms.
    if (m_progressDialog && m_shownAtMs) {
        const qint64 shownFor = m_clock->nowMs() - *m_shownAtMs;
        if (shownFor < minimumShownMs) {
            m_clock->singleShot(int(minimumShownMs - shownFor), this,
                                [this, callback = std::move(callback)] { closeNow(callback); });
            return;
        }
    }
    closeNow(callback);
}

void DelayedProgressDialog::showProgressDialog()
{
    if (m_finished)
        return;
    // The user can reach Cancel now.
    restoreCursor();
    auto *dialog = new QProgressDialog(m_labelText, tr("Cancel"), 0, m_maximum, m_parentWidget);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumWidth(350);
    dialog->setMinimumDuration(0);
    // Left on, these two would let the dialog reset and hide itself at the maximum, before the
    // minimum time is over.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // Catches up with the values that setValue() stored while there was no dialog.
    dialog->setValue(m_value);
    connect(dialog, &QProgressDialog::canceled, this, &DelayedProgressDialog::canceled);
    m_progressDialog = dialog;
    dialog->show();
    m_shownAtMs = m_clock->nowMs();
}

void DelayedProgressDialog::closeNow(const std::function<void()> &callback)
{
    restoreCursor();
    if (m_progressDialog)
        m_progressDialog->hide();
    // Runs with the dialog hidden and this object still alive; deletion waits for the event loop.
    if (callback)
        callback();
    deleteLater();
}

void DelayedProgressDialog::restoreCursor()
{
    // Qt stacks override cursors, so a second restore could remove one set elsewhere. The flag
    // limits this object to undoing its own.
    if (m_waitCursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_waitCursorSet = false;
    }
}
