/*
 * Drives a TessaryTreeView with synthetic mouse, key, focus and drag events and checks which
 * changes of the current row it reports, what a press does to the selection, and how its two
 * timers behave during a drag. Each test that needs rows builds its own TreeFixture, so no model
 * or view state passes from one to the next. The timers are looked up by object name, so those
 * names are part of what the tests rely on. They fire only while the event loop runs, which the
 * drag tests bring about with qWait and QTRY_VERIFY.
 */
#include "librarywidgetstestsupport.h"

#include "gui/library_widgets/tessarytreeview.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Counts the paints the viewport gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the viewport still paints while it is being counted.
        return false;
    }
};

// Folders A (a1, a2), B (b1) and C, all collapsed.
struct TreeFixture
{
    // Declared before the tree, so it is destroyed after the view that points to it.
    QStandardItemModel model;
    TessaryTreeView tree;

    TreeFixture()
    {
        fill();
        tree.setModel(&model);
        // The height leaves room below the three rows, which emptySpace() relies on.
        tree.resize(200, 300);
        tree.show();
    }

    // Also called again after model.clear(), which deletes the items the model owns, so indexes
    // taken before a refill must not be reused.
    void fill()
    {
        auto *a = new QStandardItem(QStringLiteral("A"));
        a->appendRow(new QStandardItem(QStringLiteral("a1")));
        a->appendRow(new QStandardItem(QStringLiteral("a2")));
        auto *b = new QStandardItem(QStringLiteral("B"));
        b->appendRow(new QStandardItem(QStringLiteral("b1")));
        model.appendRow(a);
        model.appendRow(b);
        model.appendRow(new QStandardItem(QStringLiteral("C")));
    }

    QModelIndex folder(int row) const { return model.index(row, 0); }
    // In viewport coordinates, as the mouse and drag events need. An item inside a collapsed
    // folder has no visible rectangle, so this suits rows on display.
    QPoint centreOf(const QModelIndex &index) const { return tree.visualRect(index).center(); }
    QPoint emptySpace() const { return QPoint(20, tree.viewport()->height() - 5); }
    // Data the model takes, so that the view is the drag's target.
    QMimeData *droppable() const { return model.mimeData({ model.index(2, 0) }); }

    QTimer *expandTimer() const { return tree.findChild<QTimer *>(QStringLiteral("expandTimer")); }

    // Sent synchronously, so the view has handled the move on return. The viewport is the target
    // because a scroll area receives its drag events there. The data must outlive the drag, so
    // callers hold it in a unique_ptr.
    void dragMoveTo(const QPoint &position, QMimeData *data)
    {
        QDragMoveEvent move(position, Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &move);
    }

    void dragEnterAt(const QPoint &position, QMimeData *data)
    {
        QDragEnterEvent enter(position, Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &enter);
    }
};

} // namespace

class TestTessaryTreeView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LibraryWidgetsTest::startThemedTest(); }

    void constructionSettings()
    {
        TessaryTreeView tree;
        QVERIFY(tree.acceptDrops());
        QCOMPARE(tree.dragDropMode(), QAbstractItemView::DropOnly);
        QVERIFY(tree.isHeaderHidden());
        QCOMPARE(tree.indentation(), 20);
        QCOMPARE(tree.iconSize(), QSize(16, 16));
        QVERIFY(tree.uniformRowHeights());
        QCOMPARE(tree.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(tree.contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(!tree.styleSheet().isEmpty());
        // Two empty strings would also compare equal, hence the check before this one.
        QCOMPARE(tree.styleSheet(), ThemeManager::instance().currentTheme().navigationTree.treeViewStyleSheet);
    }

    void clicksChangeTheCurrentItemSilently()
    {
        TreeFixture f;
        QSignalSpy changed(&f.tree, &TessaryTreeView::currentIndexChanged);
        QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.centreOf(f.folder(1)));
        QCOMPARE(f.tree.currentIndex(), f.folder(1));
        QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.centreOf(f.folder(2)));
        QCOMPARE(f.tree.currentIndex(), f.folder(2));
        // Both clicks did change the current index, as checked above, yet neither was reported.
        QCOMPARE(changed.count(), 0);
    }

    void keyAndProgrammaticMovesAreReported()
    {
        TreeFixture f;
        // Set before the spy exists, so it is not counted.
        f.tree.setCurrentIndex(f.folder(0));
        QSignalSpy changed(&f.tree, &TessaryTreeView::currentIndexChanged);
        f.tree.setFocus();
        // A is collapsed, so the two Down keys go from A to B to C and skip a1 and a2.
        QTest::keyClick(&f.tree, Qt::Key_Down);
        QTest::keyClick(&f.tree, Qt::Key_Down);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), f.folder(1));
        QCOMPARE(changed.at(1).at(0).value<QModelIndex>(), f.folder(2));
        f.tree.setCurrentIndex(f.folder(0));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(2).at(0).value<QModelIndex>(), f.folder(0));
    }

    // A reset leaves the tree without a current row, and the next focus-in
    // that is not a click makes the first row current: no one chose it. The
    // keys after it are reported as before.
    void theRowAFocusInMakesCurrentIsNotReported()
    {
        TreeFixture f;
        f.tree.setCurrentIndex(f.folder(2));
        f.model.clear();
        f.fill();
        // With a current row left over, the focus-in would have nothing to make current.
        QVERIFY(!f.tree.currentIndex().isValid());
        QSignalSpy changed(&f.tree, &TessaryTreeView::currentIndexChanged);
        // Sent by hand with a reason other than the mouse, so the result does not hang on the
        // window system activating the window.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(&f.tree, &focusIn);
        QCOMPARE(f.tree.currentIndex(), f.folder(0));
        QCOMPARE(changed.count(), 0);
        f.tree.setFocus();
        QTest::keyClick(&f.tree, Qt::Key_Down);
        // Down moves from A to B and is reported once, so the silence covers just the focus-in's
        // own change.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), f.folder(1));
    }

    // The owner's menu opens on the right press and takes the release: the
    // keys used after it must still be reported.
    void keysAreReportedAfterAContextMenu()
    {
        TreeFixture f;
        f.tree.setFocus();
        // No release follows, as when a menu takes it. The press makes B current, which is why the
        // Down below ends on C.
        QTest::mousePress(f.tree.viewport(), Qt::RightButton, {}, f.centreOf(f.folder(1)));
        const QPoint at = f.centreOf(f.folder(1));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, f.tree.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(f.tree.viewport(), &menu);
        QSignalSpy changed(&f.tree, &TessaryTreeView::currentIndexChanged);
        QTest::keyClick(&f.tree, Qt::Key_Down);
        QCOMPARE(f.tree.currentIndex(), f.folder(2));
        QCOMPARE(changed.count(), 1);
    }

    // The press itself clears it; on release the item view's own handling
    // clears the selection after any button.
    void pressesIntoEmptySpace_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("left clears") << Qt::LeftButton << true;
        QTest::newRow("right keeps") << Qt::RightButton << false;
        QTest::newRow("middle keeps") << Qt::MiddleButton << false;
    }

    void pressesIntoEmptySpace()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, cleared);
        TreeFixture f;
        QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.centreOf(f.folder(1)));
        // B has to be selected first, or an empty selection after the press would prove nothing.
        QVERIFY(f.tree.selectionModel()->isSelected(f.folder(1)));
        QVERIFY(!f.tree.indexAt(f.emptySpace()).isValid());
        QTest::mousePress(f.tree.viewport(), button, {}, f.emptySpace());
        // Must stay ahead of the release, which would hide the difference between the buttons.
        QCOMPARE(f.tree.selectionModel()->hasSelection(), !cleared);
        QTest::mouseRelease(f.tree.viewport(), button, {}, f.emptySpace());
    }

    void aPressOnAnItemKeepsItSelected()
    {
        TreeFixture f;
        QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, f.centreOf(f.folder(2)));
        QCOMPARE(f.tree.selectionModel()->selectedRows(), QModelIndexList { f.folder(2) });
    }

    void aFolderHeldUnderADragExpands()
    {
        TreeFixture f;
        std::unique_ptr<QMimeData> owned(f.droppable());
        QMimeData &data = *owned;
        f.dragEnterAt(f.centreOf(f.folder(0)), &data);
        f.dragMoveTo(f.centreOf(f.folder(0)), &data);
        QTimer *timer = f.expandTimer();
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 500);
        // The move itself must not open the folder; that is left to the timer.
        QVERIFY(!f.tree.isExpanded(f.folder(0)));
        QTRY_VERIFY(f.tree.isExpanded(f.folder(0)));
        QVERIFY(!f.tree.isExpanded(f.folder(1)));
    }

    // The wait starts again with every move over an item, and the item under
    // the last one is the one opened.
    void aMoveRestartsTheWait()
    {
        TreeFixture f;
        std::unique_ptr<QMimeData> owned(f.droppable());
        QMimeData &data = *owned;
        f.dragEnterAt(f.centreOf(f.folder(0)), &data);
        f.dragMoveTo(f.centreOf(f.folder(0)), &data);
        QTimer *timer = f.expandTimer();
        // Shorter than the 500 ms wait, so about 300 ms are left and A is still closed.
        QTest::qWait(200);
        const int left = timer->remainingTime();
        QVERIFY(timer->isActive());
        f.dragMoveTo(f.centreOf(f.folder(1)), &data);
        QVERIFY(timer->isActive());
        // A restart brings the figure back to about 500 ms; without one it could not have grown.
        QVERIFY2(timer->remainingTime() > left, qPrintable(QString::number(timer->remainingTime())));
        QTRY_VERIFY(f.tree.isExpanded(f.folder(1)));
        QVERIFY(!f.tree.isExpanded(f.folder(0)));
    }

    void aMoveOverEmptySpaceKeepsTheLastItem()
    {
        TreeFixture f;
        std::unique_ptr<QMimeData> owned(f.droppable());
        QMimeData &data = *owned;
        f.dragEnterAt(f.centreOf(f.folder(1)), &data);
        f.dragMoveTo(f.centreOf(f.folder(1)), &data);
        QTimer *timer = f.expandTimer();
        QTest::qWait(100);
        const int left = timer->remainingTime();
        f.dragMoveTo(f.emptySpace(), &data);
        // About 400 ms remain after the pause. A restart would lift that to some 500 and fail the
        // check.
        QVERIFY(timer->remainingTime() <= left);
        QTRY_VERIFY(f.tree.isExpanded(f.folder(1)));
    }

    void repaintsAtMostOncePer50MsDuringADrag()
    {
        TreeFixture f;
        std::unique_ptr<QMimeData> owned(f.droppable());
        QMimeData &data = *owned;
        f.dragEnterAt(f.centreOf(f.folder(0)), &data);
        // Lets paints still pending from showing the window happen before the counting starts.
        QTest::qWait(20);
        PaintCounter counter;
        f.tree.viewport()->installEventFilter(&counter);
        // No event processing in between: only the view's own repaints count.
        for (int i = 0; i < 5; ++i)
            f.dragMoveTo(f.centreOf(f.folder(i % 3)), &data);
        // Five moves over A, B, C, A, B give one paint: the first repaints at once and the rest
        // fall within the throttle's 50 ms. A merely scheduled update would leave the count at 0.
        QCOMPARE(counter.paints, 1);
        auto *throttle = f.tree.findChild<QTimer *>(QStringLiteral("repaintThrottle"));
        QVERIFY(throttle && throttle->isActive());
        QCOMPARE(throttle->interval(), 50);
        QTRY_VERIFY(!throttle->isActive());
        // The wait ran the event loop, which may have delivered further paints; they are dropped
        // here.
        counter.paints = 0;
        f.dragMoveTo(f.centreOf(f.folder(2)), &data);
        QCOMPARE(counter.paints, 1);
    }
};

QTEST_MAIN(TestTessaryTreeView)
#include "tst_tessarytreeview.moc"
