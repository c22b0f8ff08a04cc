// The cover flow widget on a real display: the flow keys as a table of
// stored settings against the flow's look and level, the flow types, cover
// drops on the flow window, drags of comic files through the enclosing
// comics view, keys the flow leaves to its parent, and context menus.

#include "comics_views/comicflowwidget.h"
#include "comics_views/comicsview.h"
#include "gldriver.h"

#include "gui/flow/tessarycomicflow3d.h"
#include "gui/themetestsupport.h"
#include "gui_flow/flowinspector.h"
#include "support/displaytest.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>


namespace {

// Field by field, so that -0 and 0 are the same angle.
bool samePreset(const Preset &a, const Preset &b)
{
    // The loop below walks the struct as a plain float array, so this stops the build if a change
    // to the struct alters its size, before fields are skipped or read past the end.
    static_assert(sizeof(Preset) == 21 * sizeof(float));
    const auto *x = reinterpret_cast<const float *>(&a);
    const auto *y = reinterpret_cast<const float *>(&b);
    for (int i = 0; i < 21; ++i) {
        // Compared as floats, not as raw bytes, which differ for -0 and 0. The match must be
        // exact, with no tolerance, and a NaN in either preset makes them unequal.
        if (x[i] != y[i])
            return false;
    }
    return true;
}

// A comics view with nothing of its own, to enclose the flow widget.
class EnclosingView : public ComicsView
{
public:
    // The overrides are inert because the drag test relies only on what ComicsView itself brings:
    // its handling of drags and its copyComicsToCurrentFolder signal.
    void setToolBar(QWidget *) override { }
    void removeToolBarActions() override { }
    void setCurrentIndex(const QModelIndex &) override { }
    QModelIndex currentIndex() override { return {}; }
    QItemSelectionModel *selectionModel() override { return nullptr; }
    void scrollTo(const QModelIndex &, QAbstractItemView::ScrollHint) override { }
    void toFullScreen() override { }
    void toNormal() override { }
    void updateConfig(QSettings *) override { }
    void setFilterMode(bool) override { }
    void selectIndex(int) override { }
    void updateCurrentComicView() override { }
    void focusView(Qt::FocusReason) override { }
    void setShowMarks(bool) override { }
    void selectAll() override { }
};

// Takes the keys that reach it.
class KeyCatcher : public QWidget
{
public:
    // Keys in order of arrival, so a test can check both that a key was passed on and that it came
    // once.
    QList<int> keys;

protected:
    // The base handler is not called, since QWidget's own would ignore the event and send it
    // further up.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

} // namespace

// Each test builds its own widget and drives it through the public interface or with events sent
// to its flow window, then reads the result through FlowInspector or signal spies. The only shared
// state is the temporary directory, whose cover and comic files are written once in initTestCase
// and which is removed with the object.
class TestComicFlowWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir files;
    // This and the next two only build names; the files exist once initTestCase has run.
    QString png() const { return files.filePath(QStringLiteral("cover.png")); }
    QString cbz() const { return files.filePath(QStringLiteral("Saga 01.cbz")); }
    QString text() const { return files.filePath(QStringLiteral("notes.txt")); }

    // Three distinct paths, so that checks on order can tell them apart. Tests that show the
    // widget wait for a slide count of 3, which has to follow the length of this list.
    static QStringList threeCovers() { return { ":/a.jpg", ":/b.jpg", ":/c.jpg" }; }

private slots:
    void initTestCase()
    {
        ThemeTestSupport::useLibraryApplicationNames();
        keepGlDriverLoaded();
        // The cover is a real image that can be decoded, while the comic and the text file hold a
        // single byte. Tests using those two can therefore depend on their names but not on valid
        // contents.
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(png()));
        for (const QString &path : { cbz(), text() }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }

    void settings_data()
    {
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<int>("performance");
        QTest::addColumn<Preset>("preset");

        QTest::newRow("no keys") << QVariantMap() << 0 << classicPreset;
        QTest::newRow("performance 0") << QVariantMap({ { "PERFORMANCE", 0 } }) << 0 << classicPreset;
        QTest::newRow("performance 1") << QVariantMap({ { "PERFORMANCE", 1 } }) << 1 << classicPreset;
        QTest::newRow("performance 2") << QVariantMap({ { "PERFORMANCE", 2 } }) << 2 << classicPreset;
        QTest::newRow("performance 3") << QVariantMap({ { "PERFORMANCE", 3 } }) << 3 << classicPreset;
        // A stored level outside 0 to 3 gives 1, on either side of the range, whereas a missing
        // key gives 0 as in the first row.
        QTest::newRow("performance 4") << QVariantMap({ { "PERFORMANCE", 4 } }) << 1 << classicPreset;
        QTest::newRow("performance -1") << QVariantMap({ { "PERFORMANCE", -1 } }) << 1 << classicPreset;
        // The type rows store no PERFORMANCE, so they expect level 0 throughout.
        QTest::newRow("type 0") << QVariantMap({ { "FLOW_TYPE_GL", 0 } }) << 0 << classicPreset;
        QTest::newRow("type 1") << QVariantMap({ { "FLOW_TYPE_GL", 1 } }) << 0 << stripePreset;
        QTest::newRow("type 2") << QVariantMap({ { "FLOW_TYPE_GL", 2 } }) << 0 << overlappedStripePreset;
        QTest::newRow("type 3") << QVariantMap({ { "FLOW_TYPE_GL", 3 } }) << 0 << modernPreset;
        QTest::newRow("type 4") << QVariantMap({ { "FLOW_TYPE_GL", 4 } }) << 0 << roulettePreset;

        // Custom: the eleven values on the look the flow had (modern, its
        // first), each missing key read as 0.
        Preset oneKey = modernPreset;
        // Only X_ROTATION is stored, so 12 lands in cfRX and the other ten custom values become 0
        // instead of keeping their modern ones. The ten remaining floats of the preset stay
        // modern.
        oneKey.cfRX = 12;
        oneKey.cfY = 0;
        oneKey.xDistance = 0;
        oneKey.centerDistance = 0;
        oneKey.cfZ = 0;
        oneKey.yDistance = 0;
        oneKey.zDistance = 0;
        oneKey.rotation = 0;
        oneKey.fadeOutDist = 0;
        oneKey.lightStrength = 0;
        oneKey.maxAngle = 0;
        QTest::newRow("type 5, one key") << QVariantMap({ { "FLOW_TYPE_GL", 5 }, { "X_ROTATION", 12 } }) << 0 << oneKey;
        Preset all = modernPreset;
        all.cfRX = 12;
        // Positions and distances are stored as whole hundredths: -25 becomes -0.25, 30 becomes
        // 0.3, 110 becomes 1.1, 2 becomes 0.02 and 15 becomes 0.15. Rotation about X, zoom,
        // fade-out, light and maximum angle are taken unscaled. As samePreset is exact, the
        // widget's arithmetic must round to the same floats as these literals.
        all.cfY = -0.25f;
        all.xDistance = 0.3f;
        all.centerDistance = 1.1f;
        all.cfZ = -9;
        all.yDistance = 0.02f;
        all.zDistance = 0.15f;
        // The sign is flipped on the way in: a stored COVER_ROTATION of 45 gives -45 here.
        all.rotation = -45;
        all.fadeOutDist = 4;
        all.lightStrength = 2;
        all.maxAngle = 25;
        const QVariantMap allKeys{ { "FLOW_TYPE_GL", 5 },        { "X_ROTATION", 12 },     { "Y_POSITION", -25 },
                                   { "COVER_DISTANCE", 30 },     { "CENTRAL_DISTANCE", 110 }, { "ZOOM_LEVEL", -9 },
                                   { "Y_COVER_OFFSET", 2 },      { "Z_COVER_OFFSET", 15 }, { "COVER_ROTATION", 45 },
                                   { "FADE_OUT_DIST", 4 },       { "LIGHT_STRENGTH", 2 },  { "MAX_ANGLE", 25 },
                                   { "PERFORMANCE", 2 } };
        QTest::newRow("type 5, every key") << allKeys << 2 << all;
        // Same values under a type number past the known ones, which must end in the same preset
        // as type 5.
        QVariantMap beyond = allKeys;
        beyond.insert(QStringLiteral("FLOW_TYPE_GL"), 9);
        QTest::newRow("type 9 is custom too") << beyond << 2 << all;
    }

    void settings()
    {
        QFETCH(QVariantMap, keys);
        QFETCH(int, performance);
        QFETCH(Preset, preset);

        QSettings stored(files.filePath(QStringLiteral("flow.ini")), QSettings::IniFormat);
        // All rows use the same ini file, so keys left by the row before have to go first;
        // otherwise "no keys" or "type 5, one key" would see stale values.
        stored.clear();
        // The group is still open when the settings are handed to updateConfig, so QSettings
        // resolves the keys written here and those looked up there against the same prefix.
        stored.beginGroup(QStringLiteral("libraryConfig"));
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            stored.setValue(it.key(), it.value());

        ComicFlowWidget widget;
        // The widget is never shown: the stored settings have to reach the flow's configuration
        // without a first frame.
        widget.updateConfig(&stored);
        const TessaryComicFlow3D &flow = *widget.flowWindow();
        QCOMPARE(int(FlowInspector::performance(flow)), performance);
        QVERIFY(samePreset(FlowInspector::config(flow), preset));
    }

    // The widget's own numbering knows no roulette: 4 is modern there.
    void flowTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Preset>("preset");
        QTest::newRow("0") << 0 << classicPreset;
        QTest::newRow("1") << 1 << stripePreset;
        QTest::newRow("2") << 2 << overlappedStripePreset;
        QTest::newRow("3") << 3 << modernPreset;
        QTest::newRow("4") << 4 << modernPreset;
        // 5 gives plain modern too, with no custom values involved, unlike type 5 in the stored
        // settings.
        QTest::newRow("5") << 5 << modernPreset;
    }

    void flowTypes()
    {
        QFETCH(int, type);
        QFETCH(Preset, preset);
        ComicFlowWidget widget;
        // Sets some other type first, so that the call under test is a real change. The Classic
        // row starts from Stripe and the others from Classic; without this, a row naming the type
        // the widget already had could pass with setFlowType doing nothing.
        widget.setFlowType(FlowType::Classic == FlowType(type) ? FlowType::Stripe : FlowType::Classic);
        widget.setFlowType(FlowType(type));
        QVERIFY(samePreset(FlowInspector::config(*widget.flowWindow()), preset));
    }

    // Marks given before the flow's first frame belong to the covers given
    // with them (the classic view does both before it is shown).
    void marksBeforeTheFirstFrame()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        const QList<Tessary::TessaryComicReadStatus> marks{ Tessary::Read, Tessary::Opened, Tessary::Unread };
        ComicFlowWidget widget;
        widget.resize(500, 300);
        widget.setImagePaths(threeCovers());
        widget.setMarks(marks);
        QVERIFY(DisplayTest::showAndWait(&widget));
        // The slides appear only once the flow has been running, so this spins the event loop
        // until they do, or fails on timeout. The marks are checked after it, to prove that they
        // outlived the start.
        QTRY_COMPARE(FlowInspector::slides(*widget.flowWindow()).size(), 3);
        QCOMPARE(FlowInspector::marks(*widget.flowWindow()), marks);
        // Giving paths again, even the same ones, starts a new set of covers, and the old marks
        // must not carry over: all three return to Unread.
        widget.setImagePaths(threeCovers());
        QCOMPARE(FlowInspector::marks(*widget.flowWindow()), QList<Tessary::TessaryComicReadStatus>(3, Tessary::Unread));
    }

    void imagePathsWithoutFlags()
    {
        ComicFlowWidget widget;
        widget.setImagePaths(threeCovers());
        QCOMPARE(FlowInspector::paths(*widget.flowWindow()), threeCovers());
        QCOMPARE(FlowInspector::grayscale(*widget.flowWindow()), QList<bool>({ false, false, false }));
        // A flag list shorter than the paths is filled up with false: one flag for three covers
        // marks only the first.
        widget.setImagePaths(threeCovers(), { true });
        QCOMPARE(FlowInspector::grayscale(*widget.flowWindow()), QList<bool>({ true, false, false }));
        // Each insertion shifts the covers behind it together with their flags. From a, b, c,
        // adding d at 1 gives a, d, b, c, and adding e at 0 gives e, a, d, b, c. Flags of a and d
        // stay true, and e, added without one, gets false.
        widget.add(QStringLiteral(":/d.jpg"), 1, true);
        widget.add(QStringLiteral(":/e.jpg"), 0);
        QCOMPARE(FlowInspector::paths(*widget.flowWindow()),
                 QStringList({ ":/e.jpg", ":/a.jpg", ":/d.jpg", ":/b.jpg", ":/c.jpg" }));
        QCOMPARE(FlowInspector::grayscale(*widget.flowWindow()), QList<bool>({ false, true, true, false, false }));
        widget.setShowMarks(false);
        QVERIFY(!FlowInspector::showMarks(*widget.flowWindow()));
        QVERIFY(FlowInspector::timerRuns(*widget.flowWindow()));
    }

    void coverDrops_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("withCovers");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("image on the centred cover") << "png" << true << true;
        QTest::newRow("image on an empty flow") << "png" << false << false;
        // The file column also carries the scenario: the test reads the start of the text for the
        // file to drop and its end for whether to clear the flow first.
        QTest::newRow("image on an emptied flow") << "png emptied" << true << false;
        QTest::newRow("text file") << "text" << true << false;
    }

    // Drops on the flow window as the window system delivers them.
    void coverDrops()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, file);
        QFETCH(bool, withCovers);
        QFETCH(bool, accepted);

        ComicFlowWidget widget;
        widget.resize(500, 300);
        if (withCovers)
            widget.setImagePaths(threeCovers());
        QVERIFY(DisplayTest::showAndWait(&widget));
        if (withCovers) {
            QTRY_COMPARE(FlowInspector::slides(*widget.flowWindow()).size(), 3);
            // Centring the last cover makes the index reported by the drop 2, which cannot be
            // mistaken for a default of 0.
            widget.setCenterIndexWithoutAnimation(2);
        }
        // Created after the centring above, so that jump is not counted and any signal seen comes
        // from clear().
        QSignalSpy centre(&widget, &ComicFlowWidget::centerIndexChanged);
        if (file.endsWith(QLatin1String("emptied"))) {
            widget.clear();
            QVERIFY(FlowInspector::slides(*widget.flowWindow()).isEmpty());
            QCOMPARE(centre.size(), 0); // the table keeps its row
        }
        QSignalSpy dropped(&widget, &ComicFlowWidget::customCoverDropped);

        const bool image = file.startsWith(QLatin1String("png"));
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(image ? png() : text()) });
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget.flowWindow(), &enter);
        // Entering is judged by the file alone: an image is accepted even over an empty flow, and
        // only the drop is then refused for want of a cover.
        QCOMPARE(enter.isAccepted(), image);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Starts the event as refused, so that an accepted state afterwards can only come from its
        // handling.
        drop.ignore();
        QCoreApplication::sendEvent(widget.flowWindow(), &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        QCOMPARE(dropped.size(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(dropped.first().at(0).toString(), png());
            QCOMPARE(dropped.first().at(1).toInt(), 2);
        }
    }

    void comicFileDrags_data()
    {
        QTest::addColumn<bool>("enclosed");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("inside a comics view") << true << int(Qt::CopyAction) << true;
        // The view's rule takes copies only; the same file offered as a move is refused both while
        // dragging and on the drop.
        QTest::newRow("inside a comics view, moved") << true << int(Qt::MoveAction) << false;
        QTest::newRow("on its own") << false << int(Qt::CopyAction) << false;
    }

    // A comic archive is taken by the view's rule and dropped through it.
    void comicFileDrags()
    {
        QFETCH(bool, enclosed);
        QFETCH(int, action);
        QFETCH(bool, accepted);

        EnclosingView view;
        // Ownership depends on the row: the layout reparents the widget to the view, while a lone
        // widget is held by the unique_ptr. Exactly one of them deletes it.
        auto *widget = new ComicFlowWidget;
        std::unique_ptr<ComicFlowWidget> alone;
        if (enclosed)
            (new QVBoxLayout(&view))->addWidget(widget);
        else
            alone.reset(widget);
        // The spy watches the view in the lone row as well, where the view is no ancestor of the
        // widget and must stay silent.
        QSignalSpy copied(&view, &ComicsView::copyComicsToCurrentFolder);

        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(cbz()) });
        QDragMoveEvent move(QPoint(10, 10), Qt::DropAction(action), &mime, Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        QCoreApplication::sendEvent(widget->flowWindow(), &move);
        QCOMPARE(move.isAccepted(), accepted);
        QDropEvent drop(QPointF(10, 10), Qt::DropAction(action), &mime, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QCoreApplication::sendEvent(widget->flowWindow(), &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        QCOMPARE(copied.size(), accepted ? 1 : 0);
    }

    void keysTheFlowLeavesReachTheParent()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        KeyCatcher parent;
        parent.resize(500, 300);
        // Owned by the parent on the stack, so it is not deleted here.
        auto *widget = new ComicFlowWidget(&parent);
        (new QVBoxLayout(&parent))->addWidget(widget);
        widget->setImagePaths(threeCovers());
        QVERIFY(DisplayTest::showAndWait(&parent));
        QTRY_COMPARE(FlowInspector::slides(*widget->flowWindow()).size(), 3);
        QSignalSpy centre(widget, &ComicFlowWidget::centerIndexChanged);

        // A key the flow uses moves the centre from 0 to 1 with a single signal and goes no
        // further.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(widget->flowWindow(), &right);
        QCOMPARE(widget->centerIndex(), 1);
        QCOMPARE(centre.size(), 1);
        QVERIFY(parent.keys.isEmpty());

        // A key the flow has no use for must reach the parent exactly once and leave the centre at
        // 1.
        QKeyEvent shortcut(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
        QCoreApplication::sendEvent(widget->flowWindow(), &shortcut);
        QCOMPARE(parent.keys, QList<int>({ Qt::Key_M }));
        QCOMPARE(widget->centerIndex(), 1);
    }

    void contextMenus()
    {
        ComicFlowWidget widget;
        QSignalSpy requested(&widget, &QWidget::customContextMenuRequested);
        // The local and global positions differ, so the check on the signal's argument shows that
        // the local point, 30 by 40, is the one passed on. With the default policy no request is
        // emitted at all.
        QContextMenuEvent plain(QContextMenuEvent::Mouse, QPoint(30, 40), QPoint(130, 140));
        QCoreApplication::sendEvent(widget.flowWindow(), &plain);
        QCOMPARE(requested.size(), 0);

        widget.setContextMenuPolicy(Qt::CustomContextMenu);
        QContextMenuEvent custom(QContextMenuEvent::Mouse, QPoint(30, 40), QPoint(130, 140));
        QCoreApplication::sendEvent(widget.flowWindow(), &custom);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().at(0).toPoint(), QPoint(30, 40));
        QVERIFY(custom.isAccepted());
    }

    void sizeHints()
    {
        ComicFlowWidget widget;
        QCOMPARE(widget.minimumSizeHint(), QSize(320, 200));
        // An invalid size hint tells layouts that the widget has no preferred size, leaving the
        // minimum as its only demand.
        QVERIFY(!widget.sizeHint().isValid());
    }
};

QTEST_MAIN(TestComicFlowWidget)
#include "tst_comicflowwidget.moc"
