// The delayed progress dialog on a clock the test moves by hand: nothing for
// short jobs, a dialog after 500 ms that stays at least 400 ms, one finish.

#include "reading_lists/delayedprogressdialog.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <vector>

namespace {
// Time moves only when the test says; due timers run in order of their time.
class ManualClock : public DelayedProgressClock
{
public:
    qint64 nowMs() const override { return m_now; }
    void singleShot(int ms, QObject *context, std::function<void()> callback) override
    {
        // The due time is absolute and fixed at registration: a 500 ms timer set at time 0 is due
        // at 500, however the test splits its steps.
        m_timers.push_back({ m_now + ms, QPointer<QObject>(context), std::move(callback) });
    }
    // Moves time forward by ms and runs, in order of due time, the timers that fall due on the
    // way, those at exactly the target included. Callbacks run inside this call, so the test can
    // check their effect right after it.
    void advance(qint64 ms)
    {
        const qint64 target = m_now + ms;
        for (;;) {
            // The search starts over after each callback, because a callback may register another
            // timer that is due before the target as well.
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                // The strict comparison between due times lets the timer registered first win a
                // tie.
                if (it->due <= target && (next == m_timers.end() || it->due < next->due))
                    next = it;
            }
            if (next == m_timers.end())
                break;
            // Copied out and erased before it runs: a callback that calls singleShot grows
            // m_timers, which can invalidate iterators and references into it.
            const Timer timer = *next;
            m_timers.erase(next);
            // The clock stands at the due time during the callback, so nowMs and any timer set
            // there count from that moment and not from the target.
            m_now = timer.due;
            // The QPointer is null once the context is destroyed; the timer is then dropped
            // without a call, as with a real QTimer::singleShot.
            if (timer.context)
                timer.callback();
        }
        m_now = target;
    }

private:
    struct Timer
    {
        qint64 due;
        QPointer<QObject> context;
        std::function<void()> callback;
    };
    qint64 m_now = 0;
    std::vector<Timer> m_timers;
};
} // namespace

class TestDelayedProgressDialog : public QObject
{
    Q_OBJECT

private:
    // Shared with the dialog under test, so that moving this clock moves the dialog's time. Each
    // test starts with a new one at 0.
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<QWidget> m_parent;

    DelayedProgressDialog *create(int maximum = 10)
    {
        // The parent widget owns the dialog. The tests hold it in a QPointer, since it is also
        // expected to delete itself after finish.
        return new DelayedProgressDialog(m_parent.get(), QStringLiteral("Exporting reading list..."), maximum, m_clock);
    }

private slots:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        m_parent = std::make_unique<QWidget>();
    }
    void cleanup()
    {
        // Takes along a dialog that a failed test left behind, before the check that no override
        // cursor remains.
        m_parent.reset();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void shortJobShowsNothing()
    {
        QPointer<DelayedProgressDialog> progress = create();
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        m_clock->advance(100);
        int runs = 0;
        // Finished at 100 ms, before the dialog is due, so the callback is expected within this
        // call and not after another step of the clock.
        progress->finish([&runs] { ++runs; });
        QCOMPARE(runs, 1);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // Not shown later either.
        m_clock->advance(1000);
        QVERIFY(m_parent->findChildren<QProgressDialog *>().isEmpty());
        // The deletion may need the event loop, which QTRY_VERIFY keeps running while it waits.
        QTRY_VERIFY(progress.isNull());
    }

    void shownDialogStaysItsMinimum()
    {
        QPointer<DelayedProgressDialog> progress = create(4);
        progress->setValue(3);
        // 499 ms and then 1 ms more pin the delay from both sides: no dialog yet at 499, one at
        // 500.
        m_clock->advance(499);
        QVERIFY(!progress->progressDialog());
        m_clock->advance(1);
        QProgressDialog *dialog = progress->progressDialog();
        QVERIFY(dialog);
        // The value set before it showed is its first one.
        QCOMPARE(dialog->value(), 3);
        QCOMPARE(dialog->maximum(), 4);
        QCOMPARE(dialog->labelText(), QStringLiteral("Exporting reading list..."));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->isVisible());
        // The user can reach Cancel now.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        // The dialog came up at 500, so its minimum ends at 900. Finish is called at 550; 349 ms
        // later it is 899 and the callback still waits, and 1 ms more runs it.
        m_clock->advance(50);
        int runs = 0;
        progress->finish([&runs] { ++runs; });
        QCOMPARE(runs, 0);
        m_clock->advance(349);
        QCOMPARE(runs, 0);
        QVERIFY(dialog->isVisible());
        m_clock->advance(1);
        QCOMPARE(runs, 1);
        QVERIFY(!dialog->isVisible());
        QTRY_VERIFY(progress.isNull());
    }

    void secondFinishIsDropped()
    {
        QPointer<DelayedProgressDialog> progress = create();
        m_clock->advance(600);
        QStringList ran;
        progress->finish([&ran] { ran << QStringLiteral("first"); });
        // At 600 the dialog has been up for 100 ms, so the first finish is still waiting when this
        // one arrives. Only the first callback may run.
        progress->finish([&ran] { ran << QStringLiteral("second"); });
        m_clock->advance(1000);
        QCOMPARE(ran, QStringList { "first" });
        QTRY_VERIFY(progress.isNull());
    }

    void cancelIsAnnounced()
    {
        QPointer<DelayedProgressDialog> progress = create();
        QSignalSpy canceled(progress.data(), &DelayedProgressDialog::canceled);
        m_clock->advance(500);
        progress->setValue(7);
        QCOMPARE(progress->progressDialog()->value(), 7);
        progress->progressDialog()->findChild<QPushButton *>()->click();
        QCOMPARE(canceled.size(), 1);
        // Cancel does not end it: the job still calls finish.
        QVERIFY(!progress.isNull());
        int runs = 0;
        // With the 400 ms minimum used up, finish has nothing left to wait for and runs its
        // callback at once.
        m_clock->advance(400);
        progress->finish([&runs] { ++runs; });
        QCOMPARE(runs, 1);
        QTRY_VERIFY(progress.isNull());
    }
};

QTEST_MAIN(TestDelayedProgressDialog)
#include "tst_delayedprogressdialog.moc"
