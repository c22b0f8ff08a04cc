/*
 * Sends made-up wheel events to ScrollManagement and compares the movement returned for each with
 * a list. In the table tests a ClockedScroll stands on a clock set before every event, and one
 * object takes all steps of a row, so what an earlier step left over counts in the next. The last
 * test runs against the real clock.
 */
#include "gui/flow/scrollmanagement.h"

#include <QTest>
#include <QWheelEvent>

// A clock the test moves by hand, so "within 16 ms" means exactly that.
class ClockedScroll : public ScrollManagement
{
public:
    qint64 now = 1000;
    // With the last move at 0, a first step at 100 ms is well past the 16 ms pause and may move at
    // once.
    qint64 lastMove = 0;

protected:
    qint64 msSinceLastMovement() const override { return now - lastMove; }
    void restartMovementClock() override { lastMove = now; }
};

class TestScrollManagement : public QObject
{
    Q_OBJECT

private slots:
    void accumulates_data();
    void accumulates();
    void eventIsAccepted();
    void realClockHoldsBackRightAfterConstruction();
};

namespace {
struct WheelStep
{
    // The time on the test's clock, not the gap since the previous step.
    qint64 atMs;
    QPoint angle;
    QPoint pixels;
};
} // namespace
// Lets the list be a column of test data. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<WheelStep>)

static ScrollManagement::Movement send(ScrollManagement &s, QPoint angle, QPoint pixels)
{
    // QWheelEvent takes the pixel delta before the angle delta, the reverse of this helper's
    // parameters.
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), pixels, angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    event.ignore();
    return s.wheelMovement(&event);
}

void TestScrollManagement::accumulates_data()
{
    using M = ScrollManagement::Movement;
    QTest::addColumn<QList<WheelStep>>("steps");
    QTest::addColumn<QList<int>>("expected");

    const QPoint none;
    QTest::newRow("a notch towards the user moves forward")
        << QList<WheelStep>{{100, {0, -120}, none}} << QList<int>{M::Forward};
    QTest::newRow("a notch away moves backward")
        << QList<WheelStep>{{100, {0, 120}, none}} << QList<int>{M::Backward};
    // The steps at 105 and 110 come 5 and 10 ms after the move and are just added up; at 140 the
    // sum is 45, past the threshold of 30.
    QTest::newRow("small steps within 16 ms wait, a later one moves on the sum")
        << QList<WheelStep>{{100, {0, 120}, none}, {105, {0, 15}, none}, {110, {0, 15}, none},
                            {140, {0, 15}, none}}
        << QList<int>{M::Backward, M::None, M::None, M::Backward};
    // 29 is one short of the threshold; -59 then brings the sum to -30, which moves the other way.
    QTest::newRow("below the angle threshold nothing moves")
        << QList<WheelStep>{{100, {0, 29}, none}, {200, {0, -59}, none}}
        << QList<int>{M::None, M::Forward};
    QTest::newRow("horizontal and vertical angles add up")
        << QList<WheelStep>{{100, {20, 10}, none}} << QList<int>{M::Backward};
    // 115 is 15 ms after the move and still waits; 116 is exactly 16 ms after it and moves.
    QTest::newRow("a burst within 16 ms of a move gives one move")
        << QList<WheelStep>{{100, {0, -120}, none}, {101, {0, -120}, none}, {115, {0, -120}, none},
                            {116, {0, -10}, none}}
        << QList<int>{M::Forward, M::None, M::None, M::Forward};
    // Pixel deltas count in eighths, truncated towards zero, threshold 8.
    QTest::newRow("pixel deltas below 64 pixels wait")
        << QList<WheelStep>{{100, none, {0, -63}}, {200, none, {0, -7}}}
        << QList<int>{M::None, M::None};
    QTest::newRow("pixel deltas of 64 pixels move")
        << QList<WheelStep>{{100, none, {0, 64}}} << QList<int>{M::Backward};
    QTest::newRow("pixel deltas add up across events")
        << QList<WheelStep>{{100, none, {0, -32}}, {200, none, {0, -32}}}
        << QList<int>{M::None, M::Forward};
}

void TestScrollManagement::accumulates()
{
    QFETCH(QList<WheelStep>, steps);
    QFETCH(QList<int>, expected);
    ClockedScroll scroll;
    QList<int> actual;
    for (const WheelStep &step : steps) {
        scroll.now = step.atMs;
        actual << send(scroll, step.angle, step.pixels);
    }
    QCOMPARE(actual, expected);
}

void TestScrollManagement::eventIsAccepted()
{
    ClockedScroll scroll;
    QWheelEvent event(QPointF(), QPointF(), QPoint(), QPoint(0, 5), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    event.ignore();
    // An angle of 5 is too small to move, yet the event must be taken, or it would go on to the
    // parent widget.
    QCOMPARE(scroll.wheelMovement(&event), ScrollManagement::None);
    QVERIFY(event.isAccepted());
}

void TestScrollManagement::realClockHoldsBackRightAfterConstruction()
{
    ScrollManagement scroll;
    // The clock starts with the object: a notch at once is held back...
    QCOMPARE(send(scroll, {0, 120}, {}), ScrollManagement::None);
    QTest::qWait(40);
    // ...and counted with the next one once 16 ms have passed.
    QCOMPARE(send(scroll, {0, 1}, {}), ScrollManagement::Backward);
}

QTEST_MAIN(TestScrollManagement)
#include "tst_scrollmanagement.moc"
