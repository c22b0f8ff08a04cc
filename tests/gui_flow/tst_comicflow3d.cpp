// The library's cover flow on the Null graphics backend: which covers load,
// in what order, at which size, and what happens to a load whose slide moved
// or went away while it ran.
#include "flowinspector.h"
#include "support/windowwait.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Records the order in which slides get their covers, and every result the
// loader handed back, as the frames see them.
class RecordingFlow : public TessaryComicFlow3D
{
public:
    using TessaryComicFlow3D::TessaryComicFlow3D;
    // Holds slide positions as they were when the cover arrived; a later insertion, removal or
    // resort does not renumber them.
    QList<int> loadOrder;
    QMap<int, QImage> results;

    // Looks at the loader before the base class handles the frame, then compares the loaded flags
    // around that call. A flag going from false to true is a cover that arrived in this frame.
    void updateImageData() override
    {
        ImageLoader3D &thread = FlowInspector::loader(*this);
        {
            // The loader's thread writes these fields, so they are read under its mutex. The block
            // ends before the base call: QMutex is not recursive, and locking it there a second
            // time would deadlock.
            QMutexLocker locker(&thread.mutex);
            if (!thread.working && thread.index >= 0 && !thread.result.isNull())
                results.insert(thread.index, thread.result);
        }
        // A copy, not a reference: it must keep the old flags while the base class changes the
        // list.
        const QList<bool> before = FlowInspector::loaded(*this);
        TessaryComicFlow3D::updateImageData();
        const QList<bool> &after = FlowInspector::loaded(*this);
        // The base call may change the number of slides, so both lengths bound the loop.
        for (int i = 0; i < after.size() && i < before.size(); ++i) {
            if (after.at(i) && !before.at(i))
                loadOrder << i;
        }
    }
};

// Steps of 37 degrees keep neighbouring covers apart and wrap at 360: cover 10 gets 370 - 360 =
// 10. The saturation of 200 means that no cover is gray, which the grayscale test relies on.
QColor coverColor(int k)
{
    return QColor::fromHsv((k * 37) % 360, 200, 220);
}

// Cover k is 100 pixels wide and 100 + k high, so a slide's height tells
// which cover it carries.
QStringList writeCovers(const QString &dir, int count)
{
    QStringList paths;
    for (int k = 0; k < count; ++k) {
        QImage image(100, 100 + k, QImage::Format_RGB32);
        image.fill(coverColor(k));
        // The names depend on k alone, so a second call for the same folder overwrites the files.
        // PNG keeps colours exactly, which allows comparing a pixel with coverColor later.
        const QString path = QStringLiteral("%1/cover%2.png").arg(dir).arg(k);
        image.save(path);
        paths << path;
    }
    return paths;
}

QByteArray pngBytes(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file extension to derive it from.
    image.save(&buffer, "PNG");
    return bytes;
}

// The write end of a named pipe, once the loader has opened its read end
// (so it is inside its load); -1 after 10 s.
int openFifoWriter(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    int fd = -1;
    while (fd < 0 && timer.elapsed() < 10000) {
        // Opening a pipe for writing without blocking fails while nobody has it open for reading.
        // A valid descriptor therefore proves that the loader has reached the file.
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            QThread::msleep(5);
    }
    return fd;
}

// Closing matters as much as writing: the reader sees the end of the file when the last writer is
// gone. The descriptor does not block, so the bytes must fit into the pipe's buffer at once, as a
// small single-colour PNG does; a partial write returns false.
bool writeAndClose(int fd, const QByteArray &bytes)
{
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return written;
}

bool feedFifo(const QString &path, const QByteArray &bytes)
{
    return writeAndClose(openFifoWriter(path), bytes);
}

// Being exposed is not enough, since the flow sets up its graphics with a frame. The second wait
// is tried when the first has succeeded.
bool showAndRender(TessaryFlow3D &flow)
{
    flow.resize(1280, 720);
    flow.show();
    return QTest::qWaitForWindowExposed(&flow, TestSupport::windowWaitMs)
        && QTest::qWaitFor([&] { return FlowInspector::initialized(flow); }, 5000);
}

// Height relative to a width of 1: cover 50 measures 100 by 150 and gives 1.5.
float expectedHeight(int k)
{
    return float(100 + k) / 100.0f;
}

// The three fields are read under one lock, so they describe the same moment. The default level is
// the one expected in tests that do not call setPerformance.
bool loaderBusyWith(TessaryComicFlow3D &flow, int index, Performance level = Performance::Low)
{
    ImageLoader3D &loader = FlowInspector::loader(flow);
    QMutexLocker locker(&loader.mutex);
    return loader.working && loader.index == index && loader.performance == level;
}

} // namespace

class TestComicFlow3D : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadOrderAroundCentre();
    void performanceLevels_data();
    void performanceLevels();
    void missingCoverIsRetriedAfterTheCentreMoves();
    void removeTheSlideBeingLoaded();
    void performanceChangeDropsTheRunningLoad();
    void resortCoversKeepsEachSlidesState();
    void resortCoversRejectsWhatIsNoPermutation();
    void shortGrayscaleList();
    void pathsBeforeFirstFrame();
    void addInsertsAnUnloadedSlide();
    void destroyedWhileDecoding();

private:
    // Shared by the tests that just need ordinary covers. Those that use a missing file or a pipe
    // make a folder of their own, so they cannot disturb the others.
    QTemporaryDir dir;
};

void TestComicFlow3D::initTestCase()
{
    // Has to be set before the first flow is created. The Null backend runs frames without a
    // graphics card and draws nothing, so the tests look at state and not at pixels on screen.
    qputenv("TESSARY_FLOW_RHI", "null");
    QVERIFY(dir.isValid());
}

void TestComicFlow3D::loadOrderAroundCentre()
{
    const QStringList paths = writeCovers(dir.path(), 100);
    RecordingFlow flow;
    flow.setPerformance(Performance::Low);
    flow.setImagePaths(paths, {});
    flow.setCenterIndexWithoutAnimation(50);
    QVERIFY(showAndRender(flow));

    // Nearest first, the right side before the left: 50, 51, 49, 52, 48 and so on to 58, 42, which
    // makes 17 covers.
    QList<int> expected{50};
    for (int d = 1; d <= 8; ++d)
        expected << 50 + d << 50 - d;
    QVERIFY2(QTest::qWaitFor([&] { return flow.loadOrder.size() >= expected.size(); }, 20000),
             qPrintable(QStringLiteral("%1 covers loaded").arg(flow.loadOrder.size())));
    // The wait above ends as soon as 17 covers are there; this pause gives a surplus load time to
    // show up before the exact comparison.
    QTest::qWait(300);
    QCOMPARE(flow.loadOrder, expected);
    QVERIFY(!FlowInspector::loaded(flow).at(59));
    QVERIFY(!FlowInspector::loaded(flow).at(41));
    // The tolerance allows for rounding to whole pixels: at the width of 200 for this level, one
    // pixel of height is 0.005.
    for (int k : expected)
        QVERIFY(qAbs(FlowInspector::slides(flow).at(k).height - expectedHeight(k)) < 0.006f);

    // Moving the centre widens the loaded range by one.
    flow.showNext();
    // The centre is now 51, so the range ends at 51 + 8 = 59 and 60 stays outside.
    QVERIFY(QTest::qWaitFor([&] { return FlowInspector::loaded(flow).at(59); }, 20000));
    QVERIFY(!FlowInspector::loaded(flow).at(60));
}

void TestComicFlow3D::performanceLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("width");

    // The window is the number of covers loaded on each side of the centre, the width that of the
    // resulting texture. The first three levels enlarge the 100 pixel covers; level 3 leaves them
    // at 100.
    QTest::newRow("0") << 0 << 8 << 200;
    QTest::newRow("1") << 1 << 10 << 256;
    QTest::newRow("2") << 2 << 12 << 320;
    QTest::newRow("3 keeps the size") << 3 << 16 << 100;
}

void TestComicFlow3D::performanceLevels()
{
    QFETCH(int, level);
    QFETCH(int, window);
    QFETCH(int, width);
    const QStringList paths = writeCovers(dir.path(), 60);
    RecordingFlow flow;
    flow.setPerformance(Performance(level));
    flow.setImagePaths(paths, {});
    flow.setCenterIndexWithoutAnimation(30);
    QVERIFY(showAndRender(flow));
    // Both sides plus the centre: 17 covers at level 0 and 33 at level 3. With 60 covers centred
    // on 30, even the widest range, 14 to 46, is not cut at an end, and its outer neighbours 13
    // and 47 exist.
    const int count = 2 * window + 1;
    QVERIFY(QTest::qWaitFor([&] { return flow.loadOrder.size() >= count; }, 30000));
    QTest::qWait(300);
    QCOMPARE(flow.loadOrder.size(), count);
    QVERIFY(FlowInspector::loaded(flow).at(30 + window));
    QVERIFY(FlowInspector::loaded(flow).at(30 - window));
    QVERIFY(!FlowInspector::loaded(flow).at(30 + window + 1));
    QVERIFY(!FlowInspector::loaded(flow).at(30 - window - 1));
    for (int k : std::as_const(flow.loadOrder))
        QCOMPARE(FlowInspector::slides(flow).at(k).texture->pixelSize().width(), width);
}

void TestComicFlow3D::missingCoverIsRetriedAfterTheCentreMoves()
{
    QTemporaryDir local;
    QStringList paths = writeCovers(local.path(), 5);
    const QString missing = local.path() + QStringLiteral("/late.png");
    paths[2] = missing;
    RecordingFlow flow;
    flow.setImagePaths(paths, {});
    flow.setCenterIndexWithoutAnimation(2);
    QVERIFY(showAndRender(flow));
    // The missing cover sits at the centre and is asked for first, so four loaded covers show that
    // a failure does not hold up the rest.
    QVERIFY(QTest::qWaitFor([&] { return flow.loadOrder.size() >= 4; }, 10000));
    QVERIFY(!FlowInspector::loaded(flow).at(2));
    QVERIFY(FlowInspector::failedCovers(flow).contains(2));
    QCOMPARE(FlowInspector::slides(flow).at(2).texture, FlowInspector::defaultTexture(flow));

    // Not asked for again while the centre stays.
    QFile late(missing);
    QVERIFY(late.open(QIODevice::WriteOnly));
    late.write(pngBytes({100, 150}, Qt::green));
    late.close();
    // Forces a frame, so that the slide is not left unloaded merely because nothing was drawn.
    flow.requestUpdate();
    QTest::qWait(400);
    QVERIFY(!FlowInspector::loaded(flow).at(2));

    // Moves the centre from 2 to 3. Slide 2 is still in range, and now that the file exists its
    // height is 150 / 100 = 1.5.
    flow.showNext();
    QVERIFY(QTest::qWaitFor([&] { return FlowInspector::loaded(flow).at(2); }, 10000));
    QCOMPARE(FlowInspector::slides(flow).at(2).height, 1.5f);
}

void TestComicFlow3D::removeTheSlideBeingLoaded()
{
    QTemporaryDir local;
    QStringList paths = writeCovers(local.path(), 5);
    const QString fifo = local.path() + QStringLiteral("/slow.png");
    // Reading from a named pipe blocks until a writer has delivered and closed it, so the test
    // decides how long this load lasts.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    paths[0] = fifo;
    RecordingFlow flow;
    // This level keeps the size of the picture, so the heights below can be compared without a
    // rounding tolerance.
    flow.setPerformance(Performance::Ultra);
    flow.setImagePaths(paths, {});
    QVERIFY(showAndRender(flow));
    // Encoded first: a reader that probes image formats on the pipe keeps
    // Qt's image plugin loader busy until the pipe is fed.
    const QByteArray bytes = pngBytes({100, 300}, Qt::red);
    QVERIFY(QTest::qWaitFor([&] { return loaderBusyWith(flow, 0, Performance::Ultra); }, 10000));
    // The writer is opened before the removal, which makes sure that the load of slide 0 has
    // really begun when its slide goes.
    const int writer = openFifoWriter(fifo);
    QVERIFY(writer >= 0);

    flow.remove(0);
    QCOMPARE(FlowInspector::paths(flow), paths.mid(1));
    // The running load finishes with a cover of its own size, which must not
    // land on the slide that moved into its place.
    QVERIFY(writeAndClose(writer, bytes));
    // The late picture would give a height of 3.0, whereas covers 1 to 4 give 1.01 to 1.04. After
    // the removal slide i carries cover i + 1.
    QVERIFY(QTest::qWaitFor([&] { return flow.loadOrder.size() >= 4; }, 10000));
    for (int i = 0; i < 4; ++i) {
        QVERIFY(FlowInspector::loaded(flow).at(i));
        QCOMPARE(FlowInspector::slides(flow).at(i).height, expectedHeight(i + 1));
    }
}

void TestComicFlow3D::performanceChangeDropsTheRunningLoad()
{
    QTemporaryDir local;
    QStringList paths = writeCovers(local.path(), 3);
    const QString fifo = local.path() + QStringLiteral("/slow.png");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    paths[0] = fifo;
    RecordingFlow flow;
    flow.setImagePaths(paths, {});
    QVERIFY(showAndRender(flow));
    const QByteArray bytes = pngBytes({100, 300}, Qt::red);
    QVERIFY(QTest::qWaitFor([&] { return loaderBusyWith(flow, 0); }, 10000));
    const int writer = openFifoWriter(fifo);
    QVERIFY(writer >= 0);

    // The loader is still blocked on the pipe here, so the level changes in the middle of a load.
    flow.setPerformance(Performance::Medium);
    QVERIFY(writeAndClose(writer, bytes));
    // Scaled for the old level: dropped, and the slide is asked for again.
    QVERIFY(QTest::qWaitFor([&] { return loaderBusyWith(flow, 0, Performance::Medium); }, 10000));
    QVERIFY(!FlowInspector::loaded(flow).at(0));
    // A pipe keeps nothing once it has been read and closed, so the second load needs the picture
    // written again.
    QVERIFY(feedFifo(fifo, bytes));
    QVERIFY(QTest::qWaitFor([&] { return FlowInspector::loaded(flow).at(0); }, 10000));
    // Scaled to the medium width of 256 in proportion: 300 * 256 / 100 = 768.
    QCOMPARE(FlowInspector::slides(flow).at(0).texture->pixelSize(), QSize(256, 768));
}

void TestComicFlow3D::resortCoversKeepsEachSlidesState()
{
    QTemporaryDir local;
    const QStringList paths = writeCovers(local.path(), 3);
    RecordingFlow flow;
    flow.setPerformance(Performance::Ultra);
    flow.setImagePaths(paths, {false, false, true});
    flow.setCenterIndexWithoutAnimation(1);
    QVERIFY(showAndRender(flow));
    QVERIFY(QTest::qWaitFor([&] { return flow.loadOrder.size() >= 3; }, 10000));
    flow.markSlide(2, Tessary::Read);
    // Texture and position are noted before the resort, because afterwards index 2 holds a
    // different slide.
    QRhiTexture *third = FlowInspector::slides(flow).at(2).texture;
    const float thirdX = FlowInspector::slides(flow).at(2).x;

    // Entry i names the old position of the slide that moves to i: the new slide 0 is the old 2,
    // the new 1 the old 0, the new 2 the old 1.
    flow.resortCovers({2, 0, 1});
    QCOMPARE(FlowInspector::paths(flow), (QStringList{paths[2], paths[0], paths[1]}));
    QCOMPARE(FlowInspector::grayscale(flow), (QList<bool>{true, false, false}));
    QCOMPARE(FlowInspector::marks(flow),
             (QList<Tessary::TessaryComicReadStatus>{Tessary::Read, Tessary::Unread, Tessary::Unread}));
    // The flags, like the texture below, travel with the slides, so a resort does not load the
    // covers again.
    QCOMPARE(FlowInspector::loaded(flow), (QList<bool>{true, true, true}));
    const Tessary3DImageRHI &first = FlowInspector::slides(flow).at(0);
    QCOMPARE(first.texture, third);
    QCOMPARE(first.height, expectedHeight(2));
    // The index is the exception: it is renumbered to the new position instead of moving along.
    QCOMPARE(first.index, 0);
    QCOMPARE(FlowInspector::slides(flow).at(2).index, 2);
    // The centre stays at its position and does not follow the cover that was there.
    QCOMPARE(flow.centerIndex(), 1);
    // It slides from its old place to the new one.
    QCOMPARE(first.x, thirdX);
    // Slide 0 is now left of the centre, so its x has to become negative as the animation runs.
    QVERIFY(QTest::qWaitFor([&] { return FlowInspector::slides(flow).at(0).x < -1.0f; }, 10000));
}

void TestComicFlow3D::resortCoversRejectsWhatIsNoPermutation()
{
    TessaryComicFlow3D flow;
    flow.setImagePaths({"a", "b", "c"}, {});
    // Creates the slides directly, without a window or a frame; the paths need not exist because
    // nothing is loaded here.
    flow.populate(3);
    // In turn: a repeated entry, a list too short, an entry out of range, and a list too long.
    const QList<QList<int>> orders{{0, 0, 1}, {0, 1}, {0, 1, 3}, {2, 1, 0, 0}};
    for (const QList<int> &order : orders) {
        // Must be announced before the call. QTest also fails the test if the message does not
        // come, so this checks the warning as well.
        QTest::ignoreMessage(QtWarningMsg,
                             "TessaryComicFlow3D: resortCovers ignored an order that is not a permutation of 3 covers");
        flow.resortCovers(order);
        QCOMPARE(FlowInspector::paths(flow), (QStringList{"a", "b", "c"}));
        QCOMPARE(FlowInspector::slides(flow).size(), 3);
    }
}

// A short list is filled up with false and a long one cut, so the flags match the number of paths.
void TestComicFlow3D::shortGrayscaleList()
{
    QTemporaryDir local;
    const QStringList paths = writeCovers(local.path(), 3);
    RecordingFlow flow;
    flow.setImagePaths(paths, {true});
    QCOMPARE(FlowInspector::grayscale(flow), (QList<bool>{true, false, false}));
    flow.setImagePaths(paths.mid(0, 2), {false, true, true, true});
    QCOMPARE(FlowInspector::grayscale(flow), (QList<bool>{false, true}));

    flow.setImagePaths(paths, {true});
    QVERIFY(showAndRender(flow));
    // The pixels are checked in the loader's results, recorded by index before the flow handles
    // them, because the Null backend has no picture to read back.
    QVERIFY(QTest::qWaitFor([&] { return flow.results.size() >= 3; }, 10000));
    // Equal red, green and blue mean gray. Cover 0 is saturated on disk, so the loader must have
    // converted it; cover 1, whose flag was filled in, keeps its exact colour.
    const QColor gray = flow.results.value(0).pixelColor(5, 5);
    QCOMPARE(gray.red(), gray.green());
    QCOMPARE(gray.green(), gray.blue());
    const QColor coloured = flow.results.value(1).pixelColor(5, 5);
    QCOMPARE(coloured.rgb(), coverColor(1).rgb());
}

void TestComicFlow3D::pathsBeforeFirstFrame()
{
    const QStringList paths = writeCovers(dir.path(), 100);
    RecordingFlow flow;
    flow.setImagePaths(paths, {});
    // Before the first frame the number of slides is just remembered; the slides themselves are
    // made once the graphics are ready.
    QCOMPARE(FlowInspector::pendingCount(flow), 100);
    QCOMPARE(FlowInspector::slideCount(flow), 0);
    // Connected after setImagePaths, so the single signal counted is the one sent while the first
    // frames set up the slides.
    QSignalSpy spy(&flow, &TessaryFlow3D::centerIndexChanged);
    QVERIFY(showAndRender(flow));
    QCOMPARE(FlowInspector::slideCount(flow), 100);
    QCOMPARE(FlowInspector::loaded(flow).size(), 100);
    QCOMPARE(spy.count(), 1);
    QVERIFY(QTest::qWaitFor([&] { return !flow.loadOrder.isEmpty(); }, 10000));
    QCOMPARE(flow.loadOrder.first(), 0);
}

void TestComicFlow3D::addInsertsAnUnloadedSlide()
{
    QTemporaryDir local;
    const QStringList paths = writeCovers(local.path(), 4);
    RecordingFlow flow;
    flow.setPerformance(Performance::Ultra);
    flow.setImagePaths(paths.mid(0, 3), {});
    QVERIFY(showAndRender(flow));
    QVERIFY(QTest::qWaitFor([&] { return flow.loadOrder.size() >= 3; }, 10000));
    // The flag for the new slide goes in at position 1 and the later ones move up, so the covers
    // already loaded keep their state.
    flow.add(paths[3], 1, false);
    QCOMPARE(FlowInspector::paths(flow), (QStringList{paths[0], paths[3], paths[1], paths[2]}));
    QCOMPARE(FlowInspector::loaded(flow), (QList<bool>{true, false, true, true}));
    QVERIFY(QTest::qWaitFor([&] { return FlowInspector::loaded(flow).at(1); }, 10000));
    QCOMPARE(FlowInspector::slides(flow).at(1).height, expectedHeight(3));
    // The old slide 1 has moved to position 2 together with its cover.
    QCOMPARE(FlowInspector::slides(flow).at(2).height, expectedHeight(1));
}

void TestComicFlow3D::destroyedWhileDecoding()
{
    QTemporaryDir local;
    QStringList paths = writeCovers(local.path(), 3);
    const QString fifo = local.path() + QStringLiteral("/slow.png");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    paths[0] = fifo;
    // Allocated on the heap so that the test chooses the moment of destruction.
    auto *flow = new TessaryComicFlow3D;
    flow->setImagePaths(paths, {});
    QVERIFY(showAndRender(*flow));
    const QByteArray bytes = pngBytes({100, 300}, Qt::red);
    QVERIFY(QTest::qWaitFor([&] { return loaderBusyWith(*flow, 0); }, 10000));
    const int fd = openFifoWriter(fifo);
    QVERIFY(fd >= 0);

    // The load finishes while the flow is being destroyed; its report must
    // not reach the freed flow, nor the thread outlive it.
    std::thread writer([&] {
        // The delay lets the destructor start while the loader is still blocked on the pipe. The
        // writing needs its own thread, as a destructor that waits for the loader would otherwise
        // keep this one from feeding it.
        QThread::msleep(200);
        writeAndClose(fd, bytes);
    });
    delete flow;
    // The thread uses fd and bytes by reference, and destroying a std::thread that has not been
    // joined ends the program.
    writer.join();
    // Runs the event loop, so that a report still queued for the deleted flow would be delivered
    // now, inside the test.
    QTest::qWait(50);
}

QTEST_MAIN(TestComicFlow3D)
#include "tst_comicflow3d.moc"
