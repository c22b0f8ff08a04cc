#include "gui/themes/themepreviewthrottle.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QtTest>

namespace {

QJsonObject step(int n)
{
    return QJsonObject{{QStringLiteral("step"), n}};
}

} // namespace

// The pacing of the editor's previews: a single step is applied at once, a
// burst is cut down to its first and its last, and nothing that is still
// waiting is ever lost.
class TestThemePreviewThrottle : public QObject
{
    Q_OBJECT

private slots:
    void singleStepAppliedAtOnce();
    void burstKeepsFirstAndLast();
    void pauseFollowsTheCostOfAPreview();
    void flushAppliesWhatWaits();
    void quietAfterThePause();

private:
    QList<int> applied;
    ThemePreviewThrottle::ApplyFunction recorder(int costMs = 0)
    {
        applied.clear();
        return [this, costMs](const QJsonObject &json) {
            applied << json.value(QLatin1String("step")).toInt();
            if (costMs > 0)
                QTest::qSleep(costMs);
        };
    }
};

void TestThemePreviewThrottle::singleStepAppliedAtOnce()
{
    ThemePreviewThrottle throttle(recorder());
    throttle.preview(step(1));
    QCOMPARE(applied, QList<int>{1});
    QVERIFY(!throttle.hasPending());
}

void TestThemePreviewThrottle::burstKeepsFirstAndLast()
{
    ThemePreviewThrottle throttle(recorder());
    for (int i = 1; i <= 50; ++i)
        throttle.preview(step(i));
    QCOMPARE(applied, QList<int>{1});
    QVERIFY(throttle.hasPending());
    QTRY_COMPARE(applied, (QList<int>{1, 50}));
    QVERIFY(!throttle.hasPending());
}

void TestThemePreviewThrottle::pauseFollowsTheCostOfAPreview()
{
    // A preview that takes 120 ms keeps the next waiting for as long.
    ThemePreviewThrottle throttle(recorder(120));
    throttle.preview(step(1));
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    throttle.preview(step(2));
    QTest::qWait(ThemePreviewThrottle::minimumPauseMs * 2);
    QCOMPARE(applied, QList<int>{1});
    QTRY_COMPARE(applied, (QList<int>{1, 2}));
    QVERIFY(sinceFirst.elapsed() >= 110);
}

void TestThemePreviewThrottle::flushAppliesWhatWaits()
{
    ThemePreviewThrottle throttle(recorder());
    throttle.flush();
    QCOMPARE(applied, QList<int>{});
    throttle.preview(step(1));
    throttle.preview(step(2));
    throttle.preview(step(3));
    throttle.flush();
    QCOMPARE(applied, (QList<int>{1, 3}));
    QVERIFY(!throttle.hasPending());
    // Nothing is applied twice, and the pause ended with the flush.
    QTest::qWait(ThemePreviewThrottle::minimumPauseMs * 3);
    QCOMPARE(applied, (QList<int>{1, 3}));
    throttle.preview(step(4));
    QCOMPARE(applied, (QList<int>{1, 3, 4}));
}

void TestThemePreviewThrottle::quietAfterThePause()
{
    ThemePreviewThrottle throttle(recorder());
    throttle.preview(step(1));
    QTest::qWait(ThemePreviewThrottle::minimumPauseMs * 3);
    throttle.preview(step(2));
    QCOMPARE(applied, (QList<int>{1, 2}));
}

QTEST_MAIN(TestThemePreviewThrottle)
#include "tst_themepreviewthrottle.moc"
