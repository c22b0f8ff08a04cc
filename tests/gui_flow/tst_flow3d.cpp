// The flow's model and frame logic on the Null graphics backend, which runs
// on the offscreen platform: targets, setters, the animation step, moves,
// input, the slide list and the frame's draw list.
#include "flowinspector.h"
#include "support/windowwait.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A flow whose wheel clock the test sets.
class ClockedFlow : public TessaryFlow3D
{
public:
    // The preset defaults to the classic one, so wheelSteps can declare a flow without arguments.
    explicit ClockedFlow(const Preset &p = classicPreset)
        : TessaryFlow3D(p)
    {
    }
    qint64 now = 1000;
    qint64 lastMove = 0;

protected:
    // These two overrides replace real time with two plain numbers. Elapsed time is now minus
    // lastMove, and a restart copies now into lastMove, so a move at 100 followed by an event at
    // 110 counts as 10 ms however slowly the test runs.
    qint64 msSinceLastMovement() const override { return now - lastMove; }
    void restartMovementClock() override { lastMove = now; }
};

// A QImage built from a size alone has undefined pixels; the fill gives every one of them a value.
QImage solidImage(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(color);
    return image;
}

// Returns true only if the window is exposed in time and the flow then reports itself initialized
// within five seconds. The second wait is skipped when the first fails. Both waits process events,
// which is what lets the first frame run, and callers wrap the call in QVERIFY because nothing
// after it makes sense without a device.
bool showAndRender(TessaryFlow3D &flow)
{
    // The Null backend's swap chain is always 1280 x 720 pixels; the hit
    // test reads the render target's size.
    flow.resize(1280, 720);
    flow.show();
    return QTest::qWaitForWindowExposed(&flow, TestSupport::windowWaitMs)
            && QTest::qWaitFor([&] { return FlowInspector::initialized(flow); }, 5000);
}

// Waits for a few frames to have been drawn.
void waitFrames(TessaryFlow3D &flow, int frames = 4)
{
    // qWait runs the event loop, so the requested update is delivered inside it. The default four
    // rounds take at least 80 ms.
    for (int i = 0; i < frames; ++i) {
        flow.requestUpdate();
        QTest::qWait(20);
    }
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// the suffix _data. Tests build their own flow, so the state that carries over from one to the
// next is the process environment.
class TestFlow3D : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void slideTargets_data();
    void slideTargets();
    void settersScale_data();
    void settersScale();
    void stepSequence();
    void showPreviousAtStartEmitsNothing();
    void wheelSteps();
    void keys_data();
    void keys();
    void removeMovesCentre_data();
    void removeMovesCentre();
    void insertAndReplaceTexture();
    void populatePlacesEverySlide();
    void pendingCentre();
    void reloadBeforeFirstFrameKeepsPendingSlides();
    void labelText();
    void backendNamesBeforeAndAfterFirstFrame();
    void firstFramePopulatesPendingSlides();
    void emptyFlowStopsTimer();
    void drawList_data();
    void drawList();
    void farSlidesAreCulled();
    void animationConvergesAndStopsTimer();
    void clicksBesideTheCentre();
};

// Runs once before all other slots, so the variable is set before any flow asks for a backend. A
// test that changes it has to put it back.
void TestFlow3D::initTestCase()
{
    // The offscreen platform has no OpenGL.
    qputenv("TESSARY_FLOW_RHI", "null");
}

void TestFlow3D::slideTargets_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QList<float>>("expected"); // x, y, z, rotation

    // The rows fix the geometry by example. Roulette gives x 1.36 two slides out and 1.54 three
    // slides out, so a slide adds 0.18, while y and z each drop by 0.1. Left of the centre, or
    // with the direction reversed, x and rotation change sign and y and z do not.
    QTest::newRow("classic centre") << 0 << false << 0 << QList<float> { 0, 0, 1, 0 };
    QTest::newRow("classic slide 3") << 0 << false << 3 << QList<float> { 1.54f, 0, -0.3f, -40 };
    QTest::newRow("classic slide 3 right to left") << 0 << true << 3 << QList<float> { -1.54f, 0, -0.3f, 40 };
    QTest::newRow("classic 3 to the left") << 0 << false << -3 << QList<float> { -1.54f, 0, -0.3f, 40 };
    QTest::newRow("stripe slide 1") << 1 << false << 1 << QList<float> { 1.3f, 0, -0.01f, 0 };
    QTest::newRow("roulette slide 3 is lowered") << 4 << false << 3 << QList<float> { 1.54f, -0.3f, -0.3f, -50 };
    QTest::newRow("roulette 2 to the left is lowered") << 4 << false << -2 << QList<float> { -1.36f, -0.2f, -0.2f, 50 };
}

void TestFlow3D::slideTargets()
{
    QFETCH(int, type);
    QFETCH(bool, rightToLeft);
    QFETCH(int, offset);
    QFETCH(QList<float>, expected);
    // No slides are added: the place follows from the preset, the direction and the offset alone.
    // QCOMPARE on floats uses a relative tolerance, so 1.54 may be off by a rounding error but an
    // expected 0 must be met exactly.
    TessaryFlow3D flow(builtInPreset(FlowType(type)));
    flow.setFlowRightToLeft(rightToLeft);
    const FlowInspector::Place p = FlowInspector::target(flow, offset);
    QCOMPARE(p.x, expected[0]);
    QCOMPARE(p.y, expected[1]);
    QCOMPARE(p.z, expected[2]);
    QCOMPARE(p.rotation, expected[3]);
}

void TestFlow3D::settersScale_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("field"); // position in the preset
    QTest::addColumn<float>("expected");

    // Distances and the camera's y arrive as whole hundredths, so 18 becomes 0.18. Camera z, the
    // camera angles, zoom, fade, light and maximum angle are stored unscaled, and rotation only
    // changes its sign.
    QTest::newRow("rotation is negated") << "setRotation" << 40 << 15 << -40.0f;
    QTest::newRow("x distance in hundredths") << "setX_Distance" << 18 << 16 << 0.18f;
    QTest::newRow("centre distance") << "setCenter_Distance" << 120 << 17 << 1.2f;
    QTest::newRow("z distance") << "setZ_Distance" << 1 << 18 << 0.01f;
    QTest::newRow("y distance") << "setY_Distance" << 10 << 19 << 0.1f;
    QTest::newRow("camera y") << "setCF_Y" << -20 << 10 << -0.2f;
    QTest::newRow("camera z as is") << "setCF_Z" << -8 << 11 << -8.0f;
    QTest::newRow("camera rx") << "setCF_RX" << 15 << 12 << 15.0f;
    QTest::newRow("camera ry") << "setCF_RY" << 5 << 13 << 5.0f;
    QTest::newRow("camera rz") << "setCF_RZ" << -5 << 14 << -5.0f;
    QTest::newRow("zoom") << "setZoom" << 30 << 20 << 30.0f;
    QTest::newRow("fade out") << "setFadeOutDist" << 6 << 3 << 6.0f;
    QTest::newRow("light") << "setLightStrenght" << 4 << 5 << 4.0f;
    QTest::newRow("max angle") << "setMaxAngle" << 20 << 8 << 20.0f;
}

void TestFlow3D::settersScale()
{
    QFETCH(QString, setter);
    QFETCH(int, value);
    QFETCH(int, field);
    QFETCH(float, expected);
    TessaryFlow3D flow(classicPreset);
    // The timer must be idle here, otherwise the check at the end could not show that the setter
    // started it.
    QVERIFY(!FlowInspector::timerRuns(flow));
    // By name, as the options dialogs connect them.
    QVERIFY(QMetaObject::invokeMethod(&flow, setter.toLatin1().constData(), Q_ARG(int, value)));
    const Preset &p = FlowInspector::config(flow);
    // The field column counts floats from animationStep, which is number 0; rotation, for example,
    // is number 15. The table therefore depends on the order and type of the preset's members:
    // adding, moving or retyping one means renumbering the rows.
    const float *fields = &p.animationStep;
    QCOMPARE(fields[field], expected);
    // The change is drawn: the timer runs.
    QVERIFY(FlowInspector::timerRuns(flow));
}

// No event loop runs between these calls, so every value read is the one the call itself left
// behind, not one that an animation step has already changed.
void TestFlow3D::stepSequence()
{
    TessaryFlow3D flow(classicPreset);
    flow.populate(10);
    QCOMPARE(FlowInspector::step(flow), 0.08f);
    QCOMPARE(FlowInspector::baseStep(flow), 0.08f / 1.5f);
    // Right after construction the step is the preset's: the first move is capped.
    flow.showNext();
    QCOMPARE(FlowInspector::step(flow), 0.1f);

    // Jumping without animation brings the step back to its base, 0.08 / 1.5 = 0.0533. The next
    // move raises it by half to 0.08; the one after would reach 0.12 and is held at 0.1.
    flow.setCenterIndexWithoutAnimation(0);
    QVERIFY(qAbs(FlowInspector::step(flow) - 0.0533f) < 0.0001f);
    flow.showNext();
    QCOMPARE(FlowInspector::step(flow), 0.08f);
    QCOMPARE(FlowInspector::viewRotate(flow), 0.0f);
    flow.showNext();
    QCOMPARE(FlowInspector::step(flow), 0.1f);
    // The view does not turn on the first move from rest. The second move in the same direction
    // turns it by 0.08, and a move the other way takes it back to 0.
    QCOMPARE(FlowInspector::viewRotate(flow), 0.08f);
    flow.showPrevious();
    QCOMPARE(FlowInspector::viewRotate(flow), 0.0f);
    QCOMPARE(flow.centerIndex(), 1);
}

void TestFlow3D::showPreviousAtStartEmitsNothing()
{
    TessaryFlow3D flow(classicPreset);
    flow.populate(3);
    // The spy is attached after populate, which emits the signal itself when it sets the first
    // centre.
    QSignalSpy spy(&flow, &TessaryFlow3D::centerIndexChanged);
    flow.showPrevious();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(flow.centerIndex(), 0);
    QVERIFY(FlowInspector::timerRuns(flow));
    // At the other end too.
    flow.setCenterIndexWithoutAnimation(2);
    flow.showNext();
    // Still zero after two calls: neither the jump to slide 2 nor the attempt to go past the last
    // slide emits the signal. The step back that follows is the first to do so.
    QCOMPARE(spy.count(), 0);
    flow.showPrevious();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
}

void TestFlow3D::wheelSteps()
{
    ClockedFlow flow;
    flow.populate(10);
    flow.setCenterIndexWithoutAnimation(5);
    // Sets the clock, hands the event straight to the handler and returns the resulting centre, so
    // each line below reads as time, delta and expected slide. The calls share one flow, so their
    // order matters.
    auto wheel = [&](qint64 at, QPoint angle, QPoint pixels = {}) {
        flow.now = at;
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        flow.wheelEvent(&event);
        return flow.centerIndex();
    };
    QCOMPARE(wheel(100, { 0, -120 }), 6); // towards the user: forward
    // This delta and the next come 5 and 10 ms after the move at 100. They do not move the flow,
    // but they are not lost: at 150 the three deltas of 15 add up to 45 and give one step.
    QCOMPARE(wheel(105, { 0, -15 }), 6);
    QCOMPARE(wheel(110, { 0, -15 }), 6); // within 16 ms of the move
    QCOMPARE(wheel(150, { 0, -15 }), 7); // 45 accumulated
    QCOMPARE(wheel(200, { 0, 120 }), 6);
    // Forty pixels are too few for a step, yet they are kept: the 24 that follow complete it, as 5
    // + 3 = 8.
    QCOMPARE(wheel(300, {}, { 0, 40 }), 6); // pixels: 5 eighths
    QCOMPARE(wheel(400, {}, { 0, 24 }), 5); // 8 eighths
}

void TestFlow3D::keys_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("center");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("accepted");

    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("right") << 5 << 2 << int(Qt::Key_Right) << 0 << false << 3 << true;
    QTest::newRow("left") << 5 << 2 << int(Qt::Key_Left) << 0 << false << 1 << true;
    // Ctrl moves by ten and the result is held inside the list: 2 + 10 = 12 becomes 4, the last of
    // five slides, and in the next row 3 - 10 = -7 becomes 0.
    QTest::newRow("ctrl+right stops at the last") << 5 << 2 << int(Qt::Key_Right) << ctrl << false << 4 << true;
    QTest::newRow("ctrl+left stops at the first") << 5 << 3 << int(Qt::Key_Left) << ctrl << false << 0 << true;
    QTest::newRow("ctrl+right by ten") << 30 << 3 << int(Qt::Key_Right) << ctrl << false << 13 << true;
    QTest::newRow("ctrl+shift+right is one step")
            << 30 << 3 << int(Qt::Key_Right) << int(Qt::ControlModifier | Qt::ShiftModifier) << false << 4 << true;
    QTest::newRow("left when right to left") << 5 << 2 << int(Qt::Key_Left) << 0 << true << 3 << true;
    // Reversing the direction also reverses the jump: 15 - 10 = 5.
    QTest::newRow("ctrl+right when right to left") << 30 << 15 << int(Qt::Key_Right) << ctrl << true << 5 << true;
    QTest::newRow("up does nothing, accepted") << 5 << 2 << int(Qt::Key_Up) << 0 << false << 2 << true;
    QTest::newRow("down is passed on") << 5 << 2 << int(Qt::Key_Down) << 0 << false << 2 << false;
}

void TestFlow3D::keys()
{
    QFETCH(int, count);
    QFETCH(int, center);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, rightToLeft);
    QFETCH(int, expected);
    QFETCH(bool, accepted);
    TessaryFlow3D flow(classicPreset);
    flow.populate(count);
    flow.setCenterIndexWithoutAnimation(center);
    flow.setFlowRightToLeft(rightToLeft);
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // A new key event starts out accepted, so a handler that never touched the flag would pass the
    // accepting rows. Starting from the opposite of the expected value forces the handler to set
    // it.
    event.setAccepted(!accepted);
    flow.keyPressEvent(&event);
    QCOMPARE(flow.centerIndex(), expected);
    QCOMPARE(event.isAccepted(), accepted);
}

void TestFlow3D::removeMovesCentre_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("center");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("expected");

    // The centre stays on the same slide where it can. Removing slide 1 moves a centre of 3 to 2,
    // while removing a later slide leaves it alone. If the centre itself goes, its successor takes
    // over the index, or the predecessor when it was the last.
    QTest::newRow("the centre when it is the last") << 5 << 4 << 4 << 3;
    QTest::newRow("slide 0 at centre 0") << 5 << 0 << 0 << 0;
    QTest::newRow("before the centre") << 5 << 3 << 1 << 2;
    QTest::newRow("after the centre") << 5 << 1 << 3 << 1;
    QTest::newRow("outside the list") << 5 << 2 << 5 << 2;
}

void TestFlow3D::removeMovesCentre()
{
    QFETCH(int, count);
    QFETCH(int, center);
    QFETCH(int, removed);
    QFETCH(int, expected);
    TessaryFlow3D flow(classicPreset);
    flow.populate(count);
    flow.setCenterIndexWithoutAnimation(center);
    QSignalSpy spy(&flow, &TessaryFlow3D::centerIndexChanged);
    flow.remove(removed);
    QCOMPARE(flow.centerIndex(), expected);
    QCOMPARE(spy.count(), 0);
    // An index outside the list removes nothing, so the count stays. Slides, loaded flags and
    // marks are parallel lists and must keep the same length, or a position would refer to
    // different slides in each.
    const int left = removed < count ? count - 1 : count;
    QCOMPARE(FlowInspector::slideCount(flow), left);
    QCOMPARE(FlowInspector::loaded(flow).size(), left);
    QCOMPARE(FlowInspector::marks(flow).size(), left);
    // Slides store their own position, so all those behind the removed one have to be renumbered.
    for (int i = 0; i < left; ++i)
        QCOMPARE(FlowInspector::slides(flow).at(i).index, i);
}

void TestFlow3D::insertAndReplaceTexture()
{
    TessaryFlow3D flow(classicPreset);
    flow.populate(3);
    flow.markSlide(1, Tessary::Read);
    // Inserting at 1 pushes the read slide to position 2, and its mark has to move with it. The
    // new slide starts unread.
    flow.insert(1);
    QCOMPARE(FlowInspector::slideCount(flow), 4);
    QCOMPARE(FlowInspector::marks(flow),
             (QList<Tessary::TessaryComicReadStatus> { Tessary::Unread, Tessary::Unread, Tessary::Read,
                                                       Tessary::Unread }));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(FlowInspector::slides(flow).at(i).index, i);
    // The inserted slide starts at the origin and flies to its place.
    QCOMPARE(FlowInspector::slides(flow).at(1).x, 0.0f);
    // The height of the default cover at width 1: its texture is 480 x 700 pixels, and 700 / 480 =
    // 1.4583.
    QCOMPARE(FlowInspector::slides(flow).at(1).height, 1.4583334f);

    // Without a device there is no texture; a null one still marks it loaded.
    flow.replaceTexture(nullptr, 1, 1.5f, 2);
    QVERIFY(FlowInspector::loaded(flow).at(2));
    QCOMPARE(FlowInspector::slides(flow).at(2).height, 1.5f);
}

void TestFlow3D::populatePlacesEverySlide()
{
    TessaryFlow3D flow(classicPreset);
    // Before the first frame a second count adds to the first, and marks set
    // in between belong to the slides already there.
    flow.populate(2);
    // Three marks are given while only two slides exist. The third is kept and goes to the first
    // slide added afterwards; the other two new slides start unread.
    flow.setMarks({ Tessary::Read, Tessary::Opened, Tessary::Read });
    flow.populate(3);
    // Must be called straight after populate, before an animation step moves the slides. A failing
    // QCOMPARE returns from the lambda only: the failure is recorded and the test carries on after
    // the call.
    const auto check = [&flow](int count, QRhiTexture *cover) {
        QCOMPARE(FlowInspector::slideCount(flow), count);
        QCOMPARE(FlowInspector::slides(flow).size(), count);
        QCOMPARE(FlowInspector::loaded(flow), QList<bool>(count, false));
        for (int i = 0; i < count; ++i) {
            const Tessary3DImageRHI &slide = FlowInspector::slides(flow).at(i);
            // The target takes an offset from the centre. Passing the index works because the
            // centre is slide 0 here.
            const FlowInspector::Place place = FlowInspector::target(flow, i);
            QCOMPARE(slide.index, i);
            QCOMPARE(slide.texture, cover);
            QCOMPARE(slide.width, 1.0f);
            QCOMPARE(slide.height, 1.4583334f);
            // A unit behind its place as seen from slide 0: it flies in.
            QCOMPARE(slide.x, place.x);
            QCOMPARE(slide.y, place.y);
            QCOMPARE(slide.z, place.z - 1);
            QCOMPARE(slide.rotation, place.rotation);
        }
    };
    check(5, nullptr);
    QCOMPARE(FlowInspector::marks(flow),
             (QList<Tessary::TessaryComicReadStatus> { Tessary::Read, Tessary::Opened, Tessary::Read, Tessary::Unread,
                                                       Tessary::Unread }));

    // Once drawn, a count replaces the slides and their marks.
    QVERIFY(showAndRender(flow));
    // Makes sure the later check compares against a real texture; with a null one it would be no
    // different from the check before the first frame.
    QVERIFY(FlowInspector::defaultTexture(flow));
    flow.markSlide(0, Tessary::Read);
    flow.populate(4);
    check(4, FlowInspector::defaultTexture(flow));
    QCOMPARE(FlowInspector::marks(flow), QList<Tessary::TessaryComicReadStatus>(4, Tessary::Unread));
}

void TestFlow3D::pendingCentre()
{
    {
        TessaryFlow3D flow(classicPreset);
        // Written directly to imitate slides that wait for the first frame. While they wait, a
        // requested centre is remembered instead of applied.
        FlowInspector::pendingCount(flow) = 20;
        flow.setCenterIndexWithoutAnimation(15);
        QCOMPARE(FlowInspector::pendingCenter(flow), 15);
        // With -1 no slides are waiting, but the remembered centre 15 stays. populate then applies
        // it to its ten slides, limits it to the last index, 9, and emits the signal once.
        FlowInspector::pendingCount(flow) = -1;
        QSignalSpy spy(&flow, &TessaryFlow3D::centerIndexChanged);
        flow.populate(10);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 9);
        QCOMPARE(flow.centerIndex(), 9);
        // Without animation: the centre slide already stands at its place.
        QCOMPARE(FlowInspector::slides(flow).at(9).z, 1.0f);
    }
    {
        TessaryFlow3D flow(classicPreset);
        // With neither slides nor a waiting count the request is dropped, so populate starts at
        // slide 0 and reports that.
        flow.setCenterIndexWithoutAnimation(15);
        QCOMPARE(FlowInspector::pendingCenter(flow), -1);
        QSignalSpy spy(&flow, &TessaryFlow3D::centerIndexChanged);
        flow.populate(10);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
    }
}

void TestFlow3D::reloadBeforeFirstFrameKeepsPendingSlides()
{
    TessaryFlow3D flow(classicPreset);
    FlowInspector::pendingCount(flow) = 40;
    // Changing the performance before the first frame must not discard the waiting count, or the
    // flow would come up empty.
    flow.setPerformance(Performance::High);
    QCOMPARE(FlowInspector::pendingCount(flow), 40);
    QVERIFY(showAndRender(flow));
    QCOMPARE(FlowInspector::slideCount(flow), 40);
}

void TestFlow3D::labelText()
{
    TessaryFlow3D flow(classicPreset);
    flow.populate(1);
    QCOMPARE(FlowInspector::labelText(flow), QStringLiteral("1/1"));
    // Needed for a total of 12: before the first frame a second populate adds to the slides
    // already there and would give 13. The label counts from one, so centre 4 reads as 5.
    flow.reset();
    flow.populate(12);
    flow.setCenterIndexWithoutAnimation(4);
    QCOMPARE(FlowInspector::labelText(flow), QStringLiteral("5/12"));
}

void TestFlow3D::backendNamesBeforeAndAfterFirstFrame()
{
    TessaryFlow3D flow(classicPreset);
    // The page view finds the wheel accumulator through the meta-object.
    QVERIFY(flow.qt_metacast("ScrollManagement"));
    // The cast has to return the address of the ScrollManagement part of the flow. With several
    // base classes this may differ from the address of the flow itself, so a result that is merely
    // non-null is not enough.
    QCOMPARE(flow.qt_metacast("ScrollManagement"), static_cast<void *>(static_cast<ScrollManagement *>(&flow)));
    QVERIFY(!flow.isRhiInitialized());
    QCOMPARE(flow.rhiBackendName(), QStringLiteral("Null"));
    QCOMPARE(flow.rhiDeviceName(), QString());
    QCOMPARE(flow.rhiDeviceType(), QString());
    // The same flow answers differently after the change, so before its first frame the name
    // follows the variable's current value. An empty value selects OpenGL.
    qputenv("TESSARY_FLOW_RHI", "");
    QCOMPARE(flow.rhiBackendName(), QStringLiteral("OpenGL"));
    // Has to be restored before the window is shown, since the offscreen platform cannot run
    // OpenGL, and for the tests that follow.
    qputenv("TESSARY_FLOW_RHI", "null");
    QVERIFY(showAndRender(flow));
    QVERIFY(flow.isRhiInitialized());
    QCOMPARE(flow.rhiBackendName(), QStringLiteral("Null"));
}

void TestFlow3D::firstFramePopulatesPendingSlides()
{
    TessaryFlow3D flow(classicPreset);
    FlowInspector::pendingCount(flow) = 25;
    flow.setCenterIndexWithoutAnimation(7);
    QSignalSpy spy(&flow, &TessaryFlow3D::centerIndexChanged);
    QVERIFY(showAndRender(flow));
    QCOMPARE(FlowInspector::slideCount(flow), 25);
    QCOMPARE(FlowInspector::pendingCount(flow), -1);
    QCOMPARE(flow.centerIndex(), 7);
    // A single signal carrying 7 means the first frame goes directly to the remembered centre and
    // does not report slide 0 on the way.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 7);
    for (const Tessary3DImageRHI &slide : FlowInspector::slides(flow))
        QCOMPARE(slide.texture, FlowInspector::defaultTexture(flow));
    QVERIFY(FlowInspector::defaultTexture(flow));
    QCOMPARE(FlowInspector::defaultTexture(flow)->pixelSize(), QSize(480, 700));
}

void TestFlow3D::emptyFlowStopsTimer()
{
    TessaryFlow3D flow(classicPreset);
    QVERIFY(showAndRender(flow));
    QVERIFY(QTest::qWaitFor([&] { return !FlowInspector::timerRuns(flow); }, 2000));
    // Without slides not even the label is drawn.
    QVERIFY(FlowInspector::drawItems(flow).isEmpty());
}

void TestFlow3D::drawList_data()
{
    // The number is cast to the read status in drawList. A ribbon needs three things at once: a
    // mark other than unread, a loaded cover and marks switched on. The last three rows each take
    // one of them away.
    QTest::addColumn<int>("mark");
    QTest::addColumn<bool>("loadedSlide");
    QTest::addColumn<bool>("showMarks");
    QTest::addColumn<int>("expectedRibbon"); // 0 none, 1 read, 2 reading

    QTest::newRow("read") << 1 << true << true << 1;
    QTest::newRow("reading") << 2 << true << true << 2;
    QTest::newRow("unread") << 0 << true << true << 0;
    QTest::newRow("not loaded") << 1 << false << true << 0;
    QTest::newRow("marks hidden") << 1 << true << false << 0;
}

void TestFlow3D::drawList()
{
    QFETCH(int, mark);
    QFETCH(bool, loadedSlide);
    QFETCH(bool, showMarks);
    QFETCH(int, expectedRibbon);

    TessaryFlow3D flow(classicPreset);
    FlowInspector::pendingCount(flow) = 5;
    flow.setRibbonImages(solidImage({ 100, 136 }, Qt::red), solidImage({ 100, 136 }, Qt::yellow));
    QVERIFY(showAndRender(flow));
    flow.setCenterIndexWithoutAnimation(2);
    flow.markSlide(2, Tessary::TessaryComicReadStatus(mark));
    // The flag is set by hand because no cover is ever supplied here. Only slide 2 is loaded and
    // marked, so at most one ribbon can appear.
    FlowInspector::loaded(flow)[2] = loadedSlide;
    flow.setShowMarks(showMarks);
    // The list read below is the one built for a frame, so frames must be drawn after the changes
    // above.
    waitFrames(flow);

    const QList<DrawItem> &items = FlowInspector::drawItems(flow);
    QVERIFY(!items.isEmpty());
    // Reflections first, far slides first, the centre last; the label after all.
    QList<int> reflections;
    QList<int> covers;
    QList<DrawItem> ribbons;
    for (const DrawItem &item : items) {
        // A negative index belongs to an item that is no slide, such as the label.
        if (item.slideIndex < 0)
            continue;
        // Ribbons carry the index of their slide. If they were not sorted out first, slide 2 would
        // turn up twice among the covers or reflections.
        if (item.isMark)
            ribbons << item;
        else if (item.isReflection)
            reflections << item.slideIndex;
        else
            covers << item.slideIndex;
    }
    // With the centre at 2, the right side comes first from the outside in, 4 and 3, then the left
    // side, 0 and 1, then the centre.
    QCOMPARE(reflections, (QList<int> { 4, 3, 0, 1, 2 }));
    QCOMPARE(covers, (QList<int> { 4, 3, 0, 1, 2 }));
    QCOMPARE(items.last().slideIndex, -1);
    QCOMPARE(items.last().texture, FlowInspector::labelTexture(flow));

    if (expectedRibbon == 0) {
        QVERIFY(ribbons.isEmpty());
    } else {
        // Exactly one item, so the ribbon is not repeated in the reflection.
        QCOMPARE(ribbons.size(), 1);
        QCOMPARE(ribbons.at(0).slideIndex, 2);
        QCOMPARE(ribbons.at(0).texture,
                 expectedRibbon == 1 ? FlowInspector::readTexture(flow) : FlowInspector::readingTexture(flow));
    }
}

void TestFlow3D::farSlidesAreCulled()
{
    TessaryFlow3D flow(classicPreset);
    FlowInspector::pendingCount(flow) = 200;
    QVERIFY(showAndRender(flow));
    // Slide 199 is now 99 places from the centre. Three places out x is 1.54, so 96 further steps
    // of 0.18 put it at about 18.8.
    flow.setCenterIndexWithoutAnimation(100);
    waitFrames(flow);
    QSet<int> drawn;
    for (const DrawItem &item : FlowInspector::drawItems(flow))
        drawn.insert(item.slideIndex);
    QVERIFY(drawn.contains(100));
    QVERIFY(drawn.contains(101));
    QVERIFY(drawn.contains(99));
    // The side slides step 0.18 apart: far ones leave the widened clip range.
    QVERIFY(!drawn.contains(199));
    QVERIFY(!drawn.contains(0));
    // The set also holds the label's -1. The bounds are loose on purpose of the range: they tell
    // culling from drawing all 200 slides without fixing the exact number visible.
    QVERIFY(drawn.size() < 120);
    // The uniform buffer was sized for three items a slide and never shrinks.
    QVERIFY(drawn.size() > 10);
}

void TestFlow3D::animationConvergesAndStopsTimer()
{
    TessaryFlow3D flow(classicPreset);
    FlowInspector::pendingCount(flow) = 12;
    QVERIFY(showAndRender(flow));
    // The slides first have to finish flying in. Only from a stopped timer does the next check
    // show that showSlide starts it again.
    QVERIFY(QTest::qWaitFor([&] { return !FlowInspector::timerRuns(flow); }, 10000));
    flow.showSlide(8);
    QVERIFY(FlowInspector::timerRuns(flow));
    QVERIFY(QTest::qWaitFor([&] { return !FlowInspector::timerRuns(flow); }, 15000));
    QVERIFY(FlowInspector::isSettled(flow));
    const Tessary3DImageRHI &center = FlowInspector::slides(flow).at(8);
    QVERIFY(qAbs(center.x) < 0.001f);
    QVERIFY(qAbs(center.z - 1) < 0.001f);
    QVERIFY(qAbs(center.rotation) < 0.01f);
    // Slide 11 is three places right of the new centre 8, so it must come to rest at the same x,
    // 1.54, as in slideTargets.
    const Tessary3DImageRHI &right = FlowInspector::slides(flow).at(11);
    QVERIFY(qAbs(right.x - 1.54f) < 0.001f);
    QVERIFY(qAbs(FlowInspector::viewRotate(flow)) < 0.01f);
    // Once the flow is at rest the step has dropped back to its base, so the next move starts
    // slowly again.
    QVERIFY(qAbs(FlowInspector::step(flow) - FlowInspector::baseStep(flow)) < 1e-6f);
}

void TestFlow3D::clicksBesideTheCentre()
{
    TessaryFlow3D flow(classicPreset);
    FlowInspector::pendingCount(flow) = 9;
    QVERIFY(showAndRender(flow));
    flow.setCenterIndexWithoutAnimation(4);
    waitFrames(flow);
    QSignalSpy moved(&flow, &TessaryFlow3D::centerIndexChanged);
    QSignalSpy chosen(&flow, &TessaryFlow3D::selected);
    const QPoint middle(flow.width() / 2, flow.height() / 2);

    // A click on the centre slide does not move the flow. One near the left or right edge moves it
    // a single step, however far out the slide under the pointer is.
    QTest::mouseClick(&flow, Qt::LeftButton, Qt::NoModifier, middle);
    QCOMPARE(flow.centerIndex(), 4);
    QTest::mouseClick(&flow, Qt::LeftButton, Qt::NoModifier, QPoint(flow.width() - 20, middle.y()));
    QCOMPARE(flow.centerIndex(), 5);
    QTest::mouseClick(&flow, Qt::LeftButton, Qt::NoModifier, QPoint(20, middle.y()));
    QCOMPARE(flow.centerIndex(), 4);
    QTest::mouseClick(&flow, Qt::RightButton, Qt::NoModifier, QPoint(20, middle.y()));
    QCOMPARE(flow.centerIndex(), 4);
    // Two signals for 4 to 5 and back to 4; the click in the middle and the one with the right
    // button add none.
    QCOMPARE(moved.count(), 2);

    // Reversed, the right edge leads to the previous slide, so the centre goes from 4 to 3.
    flow.setFlowRightToLeft(true);
    QTest::mouseClick(&flow, Qt::LeftButton, Qt::NoModifier, QPoint(flow.width() - 20, middle.y()));
    QCOMPARE(flow.centerIndex(), 3);
    flow.setFlowRightToLeft(false);

    // The presses that make up the double click fall on the centre and do not move it, so the
    // index in the signal is still the current centre.
    QTest::mouseDClick(&flow, Qt::LeftButton, Qt::NoModifier, middle);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toUInt(), uint(flow.centerIndex()));
}

// Supplies main, which creates the application object and runs the slots. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFlow3D)
#include "tst_flow3d.moc"
