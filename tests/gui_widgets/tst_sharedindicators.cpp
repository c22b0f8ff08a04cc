/*
 * Drives a spin box paired with a slider, a busy indicator, a separator helper and the cover image
 * chooser. State is read back through accessors, announcements through QSignalSpy and drawing
 * through the pixels of grab(). Widgets are shown only where a test needs real layout or mouse
 * input. The chooser is modal, so its answer has to be set up before the call that opens it.
 */
#include "gui/widgets/busyindicator.h"
#include "gui/widgets/coverimagefiles.h"
#include "gui/widgets/separatoraction.h"
#include "gui/widgets/tessaryspinsliderwidget.h"
#include "support/modalanswer.h"
#include "support/windowwait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QTemporaryDir>
#include <QLayout>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

class TestSharedIndicators : public QObject
{
    Q_OBJECT

private slots:
    void spinSliderAnnouncements_data();
    void spinSliderAnnouncements();
    void spinSliderKeepsBothInStep();
    void spinSliderClampsToRange();
    void spinSliderLayout();
    void busyIndicatorTurns();
    void busyIndicatorClick();
    void busyIndicatorPaintsEachColour();
    void busyWidget();
    void separatorAction();
    void coverImageChooser();
};

namespace {

// The ways a value can change: by code, by a step of the spin box, by dragging the slider, or by
// setting the value it already has.
enum class Change { Set, Typed, Drag, SetSame };

} // namespace

// Lets the enum travel through addColumn() and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Change)

void TestSharedIndicators::spinSliderAnnouncements_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<Change>("change");
    // The number of announcements expected before the handle is released.
    QTest::addColumn<int>("whileDragging");
    QTest::addColumn<QList<int>>("announced");

    QTest::newRow("tracking, set") << true << Change::Set << 0 << QList<int>{40};
    QTest::newRow("tracking, typed") << true << Change::Typed << 0 << QList<int>{21};
    // Each move is announced at once, and the release adds nothing: three signals before it and
    // three in all.
    QTest::newRow("tracking, drag") << true << Change::Drag << 3 << QList<int>{30, 31, 32};
    QTest::newRow("tracking, same value") << true << Change::SetSame << 0 << QList<int>{};
    QTest::newRow("no tracking, set") << false << Change::Set << 0 << QList<int>{40};
    QTest::newRow("no tracking, typed") << false << Change::Typed << 0 << QList<int>{21};
    // Nothing is announced during the drag; the release then gives one signal with the last
    // position, 32.
    QTest::newRow("no tracking, drag") << false << Change::Drag << 0 << QList<int>{32};
    QTest::newRow("no tracking, same value") << false << Change::SetSame << 0 << QList<int>{};
}

void TestSharedIndicators::spinSliderAnnouncements()
{
    QFETCH(bool, tracking);
    QFETCH(Change, change);
    QFETCH(int, whileDragging);
    QFETCH(QList<int>, announced);

    TessarySpinSliderWidget widget(nullptr);
    widget.setRange(0, 100);
    // Set before the spy exists, so it isn't counted. The starting value 20 is what makes one step
    // give 21 and SetSame change nothing.
    widget.setValue(20);
    widget.setTracking(tracking);
    QSignalSpy spy(&widget, &TessarySpinSliderWidget::valueChanged);

    switch (change) {
    case Change::Set:
        widget.setValue(40);
        break;
    case Change::SetSame:
        widget.setValue(20);
        break;
    case Change::Typed:
        widget.spinBox()->stepBy(1);
        break;
    case Change::Drag:
        // Tracking matters only while the handle is held, so press and release are set by hand
        // around the moves.
        widget.slider()->setSliderDown(true);
        for (int position : {30, 31, 32})
            widget.slider()->setSliderPosition(position);
        QCOMPARE(spy.size(), whileDragging);
        widget.slider()->setSliderDown(false);
        break;
    }

    QList<int> values;
    for (const QList<QVariant> &arguments : std::as_const(spy))
        values.append(arguments.at(0).toInt());
    QCOMPARE(values, announced);
    // The widget's value must match the last announcement, so a listener is never left with an old
    // one.
    if (!announced.isEmpty())
        QCOMPARE(widget.getValue(), announced.last());
}

void TestSharedIndicators::spinSliderKeepsBothInStep()
{
    TessarySpinSliderWidget widget(nullptr);
    // The third argument is the step, which both controls take over.
    widget.setRange(-50, 50, 5);
    QCOMPARE(widget.spinBox()->singleStep(), 5);
    QCOMPARE(widget.slider()->singleStep(), 5);
    QCOMPARE(widget.slider()->minimum(), -50);
    widget.setValue(-30);
    QCOMPARE(widget.slider()->value(), -30);
    // 12 is not a multiple of 5 steps from -50. The step governs stepping only; a value set
    // directly is not rounded.
    widget.slider()->setValue(12);
    QCOMPARE(widget.getValue(), 12);
}

void TestSharedIndicators::spinSliderClampsToRange()
{
    TessarySpinSliderWidget widget(nullptr);
    widget.setRange(0, 360);
    QSignalSpy spy(&widget, &TessarySpinSliderWidget::valueChanged);
    widget.setValue(400);
    QCOMPARE(widget.getValue(), 360);
    QCOMPARE(widget.slider()->value(), 360);
    // Both controls move, yet listeners get one signal, and it carries the clamped 360 rather than
    // the requested 400.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 360);
}

void TestSharedIndicators::spinSliderLayout()
{
    TessarySpinSliderWidget plain(nullptr);
    QCOMPARE(plain.minimumSizeHint(), QSize(270, 25));
    // label, stretch, spin box, slider
    QCOMPARE(plain.layout()->count(), 4);
    QVERIFY(plain.layout()->itemAt(1)->spacerItem());

    // With the second argument set, the layout holds one item less than the four above.
    TessarySpinSliderWidget stretchable(nullptr, true);
    QCOMPARE(stretchable.layout()->count(), 3);
    stretchable.setText(QStringLiteral("Gamma"));
    stretchable.resize(600, 40);
    stretchable.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stretchable, TestSupport::windowWaitMs));
    // The slider, not the label, takes the spare width.
    QVERIFY(stretchable.slider()->width() > 300);
}

void TestSharedIndicators::busyIndicatorTurns()
{
    BusyIndicator indicator(nullptr, 30);
    QCOMPARE(indicator.angle(), 0);
    QCOMPARE(indicator.sizeHint(), QSize(30, 30));
    QCOMPARE(indicator.minimumSizeHint(), QSize(30, 30));
    QCOMPARE(indicator.indicatorStyle(), BusyIndicator::StyleArc);
    QVERIFY(indicator.sizePolicy().hasHeightForWidth());
    // Each turn adds 9 degrees, so 39 turns give 351 and the fortieth wraps from 360 to 0. The
    // slot is invoked by name and runs before the call returns; no event loop runs in between, so
    // the timer can't add a turn.
    for (int step = 0; step < 39; ++step)
        QMetaObject::invokeMethod(&indicator, "rotate");
    QCOMPARE(indicator.angle(), 351);
    QMetaObject::invokeMethod(&indicator, "rotate");
    QCOMPARE(indicator.angle(), 0);

    // The timer keeps it turning on its own.
    QTRY_VERIFY(indicator.angle() != 0);
}

void TestSharedIndicators::busyIndicatorClick()
{
    BusyIndicator indicator(nullptr, 20);
    indicator.resize(20, 20);
    indicator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&indicator, TestSupport::windowWaitMs));
    QSignalSpy spy(&indicator, &BusyIndicator::clicked);
    QTest::mouseClick(&indicator, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
}

void TestSharedIndicators::busyIndicatorPaintsEachColour()
{
    // Two indicators alike but for their colour must not share cached images.
    for (BusyIndicator::IndicatorStyle style : {BusyIndicator::StyleRect, BusyIndicator::StyleEllipse, BusyIndicator::StyleArc}) {
        BusyIndicator red(nullptr, 40);
        BusyIndicator blue(nullptr, 40);
        red.setIndicatorStyle(style);
        blue.setIndicatorStyle(style);
        red.setColor(Qt::red);
        blue.setColor(Qt::blue);
        red.resize(40, 40);
        blue.resize(40, 40);
        // Red is drawn first, so if images were cached without regard to colour, blue would be the
        // one to get the wrong image. The check in the loop below looks for that.
        const QImage redImage = red.grab().toImage();
        const QImage blueImage = blue.grab().toImage();
        bool sawRed = false;
        bool sawBlue = false;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QColor r = redImage.pixelColor(x, y);
                const QColor b = blueImage.pixelColor(x, y);
                // Strong in one channel and weak in the other, so white, greys and most blended
                // edges count for neither: a grey of 160 passes the red limit but fails the blue
                // one.
                sawRed = sawRed || (r.red() > 150 && r.blue() < 100);
                sawBlue = sawBlue || (b.blue() > 150 && b.red() < 100);
                QVERIFY2(!(b.red() > 150 && b.blue() < 100), "a blue indicator drew red");
            }
        }
        QVERIFY(sawRed);
        QVERIFY(sawBlue);
    }
}

void TestSharedIndicators::busyWidget()
{
    QWidget parent;
    TessaryBusyWidget widget(&parent);
    QCOMPARE(widget.size(), QSize(70, 70));
    const QList<BusyIndicator *> indicators = widget.findChildren<BusyIndicator *>();
    QCOMPARE(indicators.size(), 1);
    BusyIndicator *indicator = indicators.first();
    // Centred in the 70 pixel square: 20 + 30 + 20 on each axis.
    QCOMPARE(indicator->geometry(), QRect(20, 20, 30, 30));
    QCOMPARE(indicator->color(), QColor(Qt::white));
    QCOMPARE(indicator->indicatorStyle(), BusyIndicator::StyleArc);

    // A set colour reaches the arc that is drawn.
    const QColor red(200, 30, 40);
    // Chosen to fall inside the limits tested below (red over 150, green under 90, blue under
    // 100), which the default white fails on green and blue.
    widget.setColor(red);
    QCOMPARE(widget.color(), red);
    QCOMPARE(indicator->color(), red);
    const QImage frame = widget.grab().toImage();
    bool sawArc = false;
    for (int y = 0; y < frame.height() && !sawArc; ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QColor pixel = frame.pixelColor(x, y);
            if (pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 100) {
                sawArc = true;
                break;
            }
        }
    }
    QVERIFY2(sawArc, "no pixel of the set colour in the grabbed frame");
}

void TestSharedIndicators::separatorAction()
{
    QWidget widget;
    // An action is present beforehand, so the test can tell that the separator goes at the end.
    widget.addAction(new QAction(QStringLiteral("First"), &widget));
    addSeparatorAction(&widget);
    QCOMPARE(widget.actions().size(), 2);
    QVERIFY(widget.actions().last()->isSeparator());
    // The widget owns the separator, which is deleted along with it.
    QCOMPARE(widget.actions().last()->parent(), &widget);
}

void TestSharedIndicators::coverImageChooser()
{
    // Built at run time because the formats depend on the installed image plugins. Each pattern is
    // followed by a space, the last one too, so two formats give a form like "Images (*.jpg *.png
    // )".
    QString expectedFilter = QStringLiteral("Images (");
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats)
        expectedFilter += QStringLiteral("*.%1 ").arg(QString::fromLatin1(format));
    expectedFilter += QLatin1Char(')');

    QString title;
    QString directory;
    QString filter;
    ModalAnswer::Scope answers;
    // The next call blocks until the chooser closes, so this handler reads the properties while
    // the dialog is open and then rejects it. A rejected chooser must give an empty string.
    answers.when<QFileDialog>([&](QFileDialog *chooser) {
        title = chooser->windowTitle();
        directory = chooser->directory().absolutePath();
        filter = chooser->selectedNameFilter();
        chooser->reject();
    });
    QCOMPARE(selectCustomCoverImage(nullptr), QString());
    // Confirms that the expected dialog really appeared; an empty result alone would not show it.
    QVERIFY(answers.allGiven());
    QCOMPARE(title, QStringLiteral("Select custom cover"));
    QCOMPARE(directory, QDir::homePath());
    QCOMPARE(filter, expectedFilter);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The second round accepts a file instead. It exists but is empty, so the returned path
    // doesn't depend on its content.
    answers.chooseFile(path);
    QCOMPARE(selectCustomCoverImage(nullptr), path);
    QVERIFY(answers.allGiven());
}

QTEST_MAIN(TestSharedIndicators)
#include "tst_sharedindicators.moc"
