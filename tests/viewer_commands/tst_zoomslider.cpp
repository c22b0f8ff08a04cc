// The zoom popup on its own: what it reports, what it only shows, "Reset",
// and hiding once the focus leaves it.

#include "widgets/tessaryslider.h"
#include "support/windowwait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

// Each test builds its own popup. A spy on zoomRatioChanged separates a change made by the user,
// which is reported, from a value that is only shown.
class TestZoomSlider : public QObject
{
    Q_OBJECT

private slots:
    void startsAtHundredSilently()
    {
        TessarySlider popup;
        QCOMPARE(popup.slider()->value(), 100);
        QCOMPARE(popup.slider()->minimum(), 30);
        QCOMPARE(popup.slider()->maximum(), 500);
        QCOMPARE(popup.valueLabel()->text(), QStringLiteral("100%"));
        QCOMPARE(popup.height(), 45);
        // The width follows the size hint of the button, so it stays right when the text or the
        // font of "Reset" changes.
        QCOMPARE(popup.width(), popup.resetButton()->sizeHint().width() + 270);
        QCOMPARE(popup.focusPolicy(), Qt::StrongFocus);
        // The controls refuse the focus so that a click on them leaves it with the popup.
        // hidesWhenTheFocusLeaves depends on this.
        QCOMPARE(popup.slider()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(popup.resetButton()->focusPolicy(), Qt::NoFocus);
    }

    void draggingReportsEveryValue()
    {
        TessarySlider popup;
        QSignalSpy reported(&popup, &TessarySlider::zoomRatioChanged);
        QSlider *slider = popup.slider();
        // With the slider held down, each new position counts as a step of a drag. The steps begin
        // at 101, as the slider already stands at 100 and setting that again would change nothing.
        slider->setSliderDown(true);
        for (int value = 101; value <= 250; ++value)
            slider->setSliderPosition(value);
        slider->setSliderDown(false);
        // One report for each of 101 to 250, which makes 150, in order: the first carries 101 and
        // the last 250.
        QCOMPARE(reported.size(), 150);
        for (int i = 0; i < reported.size(); ++i)
            QCOMPARE(reported.at(i).constFirst().toInt(), 101 + i);
        QCOMPARE(popup.valueLabel()->text(), QStringLiteral("250%"));
    }

    // The slider stops at its limits while the label tells the true ratio: 600 puts the slider at
    // 500 and the label at "600%".
    void followsWithoutEchoing_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::newRow("inside") << 150 << 150 << "150%";
        QTest::newRow("above the range") << 600 << 500 << "600%";
        QTest::newRow("below the range") << 10 << 30 << "10%";
    }

    void followsWithoutEchoing()
    {
        QFETCH(int, value);
        QFETCH(int, position);
        QFETCH(QString, label);
        TessarySlider popup;
        QSignalSpy reported(&popup, &TessarySlider::zoomRatioChanged);
        popup.updateZoomRatio(value);
        QCOMPARE(popup.slider()->value(), position);
        QCOMPARE(popup.valueLabel()->text(), label);
        // The slider has moved, yet nothing is reported. A report here would send the value
        // straight back to whoever had just set it.
        QCOMPARE(reported.size(), 0);
    }

    // At 100 a reset has nothing to change and must stay silent; 30 is the lower limit of the
    // slider.
    void resetReportsOnlyAChange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("reports");
        QTest::newRow("at 100") << 100 << 0;
        QTest::newRow("at 250") << 250 << 1;
        QTest::newRow("at 30") << 30 << 1;
    }

    void resetReportsOnlyAChange()
    {
        QFETCH(int, from);
        QFETCH(int, reports);
        TessarySlider popup;
        popup.show();
        // Set before the spy exists, so only reports caused by the click are counted.
        popup.updateZoomRatio(from);
        QSignalSpy reported(&popup, &TessarySlider::zoomRatioChanged);
        QTest::mouseClick(popup.resetButton(), Qt::LeftButton);
        QCOMPARE(reported.size(), reports);
        if (reports)
            QCOMPARE(reported.constFirst().constFirst().toInt(), 100);
        QCOMPARE(popup.slider()->value(), 100);
        QCOMPARE(popup.valueLabel()->text(), QStringLiteral("100%"));
    }

    void hidesWhenTheFocusLeaves()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        layout->addWidget(field);
        window.resize(600, 300);
        window.show();
        window.activateWindow();
        // A widget gets the keyboard focus only in the active window, so the focus checks below
        // cannot work before this.
        QVERIFY(QTest::qWaitForWindowActive(&window, TestSupport::windowWaitMs));
        auto *popup = new TessarySlider(&window);
        popup->show();
        popup->setFocus();
        QTRY_VERIFY(popup->hasFocus());
        // Working the controls keeps the focus, and the popup, where it is.
        QTest::mouseClick(popup->resetButton(), Qt::LeftButton);
        QVERIFY(popup->isVisible());
        // The line edit is there to take the focus away from the popup, which must then hide
        // without being told to.
        field->setFocus();
        QTRY_VERIFY(!popup->isVisible());
        // Shown again, it keeps its value.
        popup->updateZoomRatio(180);
        popup->show();
        QCOMPARE(popup->valueLabel()->text(), QStringLiteral("180%"));
    }

    // The action passes values both ways like the popup itself: updateZoomRatio is silent, while a
    // change of the slider comes out as the action's own signal.
    void actionRelaysTheSlider()
    {
        TessarySliderAction action;
        QSignalSpy reported(&action, &TessarySliderAction::zoomRatioChanged);
        action.updateZoomRatio(200);
        QCOMPARE(reported.size(), 0);
        action.sliderWidget()->slider()->setValue(120);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.constFirst().constFirst().toInt(), 120);
        QCOMPARE(action.defaultWidget(), action.sliderWidget());
    }
};

QTEST_MAIN(TestZoomSlider)
#include "tst_zoomslider.moc"
