// The page number badge: its text size by screen, and how it slides in and
// out of its parent's top-right corner.

#include "pageview/pagelabelwidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class TestPageLabelWidget : public QObject
{
    Q_OBJECT

private slots:
    void textSizeByScreen_data()
    {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<int>("textSize");
        QTest::addColumn<QMargins>("margins");
        QTest::newRow("1024") << 1024 << 12 << QMargins(27, 5, 27, 5);
        QTest::newRow("1080") << 1080 << 16 << QMargins(36, 6, 36, 6);
        QTest::newRow("1200") << 1200 << 16 << QMargins(36, 6, 36, 6);
        QTest::newRow("1440") << 1440 << 20 << QMargins(46, 8, 46, 8);
        QTest::newRow("no screen") << 600 << 12 << QMargins(27, 5, 27, 5);
    }

    void textSizeByScreen()
    {
        QFETCH(int, screenHeight);
        QFETCH(int, textSize);
        QFETCH(QMargins, margins);
        QCOMPARE(PageLabelWidget::textSizeForScreenHeight(screenHeight), textSize);
        QCOMPARE(PageLabelWidget::marginsForTextSize(textSize), margins);
    }

    void builtForItsScreen()
    {
        QWidget parent;
        parent.resize(400, 300);
        PageLabelWidget label(&parent);
        const int size = PageLabelWidget::textSizeForScreenHeight(QGuiApplication::primaryScreen()->size().height());
        QCOMPARE(label.textSize(), size);
        QCOMPARE(label.contentsMargins(), PageLabelWidget::marginsForTextSize(size));
        // Starts hidden above the top edge, flush right.
        QCOMPARE(label.pos(), QPoint(400 - label.width(), -label.height()));
    }

    void slides()
    {
        QWidget parent;
        parent.resize(400, 300);
        PageLabelWidget label(&parent);
        label.setText(QStringLiteral("5/120 - 10:00"));
        label.adjustSize();
        label.updatePosition();
        parent.show();
        const int h = label.height();
        const int x = 400 - label.width();

        label.show();
        QVERIFY(label.isAnimating());
        // Hiding while it slides in does nothing: it still ends in view.
        label.hide();
        QTRY_VERIFY(!label.isAnimating());
        QCOMPARE(label.pos(), QPoint(x, 0));

        // Shown at rest: slides in again from above.
        label.show();
        QVERIFY(label.isAnimating());
        QVERIFY(label.y() < 0);
        // A second show while it runs changes nothing.
        label.show();
        QTRY_VERIFY(!label.isAnimating());
        QCOMPARE(label.pos(), QPoint(x, 0));

        label.hide();
        QVERIFY(label.isAnimating());
        QTRY_VERIFY(!label.isAnimating());
        QCOMPARE(label.pos(), QPoint(x, -h));
        QVERIFY(label.isVisible());
    }

    void updatePositionAfterResize()
    {
        QWidget parent;
        parent.resize(400, 300);
        PageLabelWidget label(&parent);
        parent.show();
        label.show();
        QTRY_VERIFY(!label.isAnimating());
        parent.resize(700, 500);
        label.updatePosition();
        QCOMPARE(label.pos(), QPoint(700 - label.width(), 0));

        label.hide();
        QTRY_VERIFY(!label.isAnimating());
        parent.resize(300, 200);
        label.updatePosition();
        QCOMPARE(label.pos(), QPoint(300 - label.width(), -label.height()));

        // Stopped half way, it goes where it was heading.
        label.show();
        label.updatePosition();
        QVERIFY(!label.isAnimating());
        QCOMPARE(label.pos(), QPoint(300 - label.width(), 0));
    }
};

QTEST_MAIN(TestPageLabelWidget)
#include "tst_pagelabelwidget.moc"
