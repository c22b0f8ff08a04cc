/*
 * Sends hand-made mouse, drag and drop events to the comics table and its star editor and checks
 * what they open, emit or pass to the model. A fixture builds a fresh model and table for each
 * test, and a subclass opens up the protected handlers and state. Hover and press events go
 * through the viewport, while drag events are passed straight to the handlers. A drop takes one of
 * two ways: a single readable image on a row asks for a custom cover, and comic rows are handed to
 * the model with a destination row.
 */
#include "librarywidgetstestsupport.h"
#include "testcomicsmodel.h"

#include "gui/library_widgets/stareditor.h"
#include "gui/library_widgets/tessarytableview.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The table with its drag and drop handlers and its item-view state in reach.
class ProbeTable : public TessaryTableView
{
public:
    // The view's state() is protected. The drop tests use this to see that the view has left its
    // dragging state, whether the drop was taken or not.
    bool dragging() const { return state() == QAbstractItemView::DraggingState; }
    using TessaryTableView::dragEnterEvent;
    using TessaryTableView::dragMoveEvent;
    using TessaryTableView::dropEvent;
};

constexpr int rating = ComicsTable::ratingColumn;

// A shown table on a filled model, with helpers that work in rows and columns. The model is
// declared before the table, so it outlives it: members are destroyed in reverse order.
struct TableFixture
{
    TestComicsModel model;
    ProbeTable table;

    explicit TableFixture(int rowCount = 8)
    {
        TestComicsModel::fill(model, rowCount);
        table.setModel(&model);
        table.resize(900, 400);
        // Shown so that the rows and columns are laid out and visualRect() gives real positions
        // for the mouse events.
        table.show();
    }

    QWidget *viewport() const { return table.viewport(); }
    QModelIndex cell(int row, int column) const { return model.index(row, column); }
    QPoint centreOf(int row, int column) const { return table.visualRect(cell(row, column)).center(); }
    // Null while the rating cell has no editor open, which is how the tests see that one was
    // closed.
    QWidget *editorAt(int row) const { return table.indexWidget(cell(row, rating)); }

    // Replaces the selection through the selection model, without a mouse event. No press position
    // is left behind that a later move could be measured from.
    void selectRows(std::initializer_list<int> rowNumbers)
    {
        table.clearSelection();
        for (int row : rowNumbers)
            table.selectionModel()->select(cell(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void move(const QPoint &position, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // A move has no button of its own, so button() is NoButton and the held buttons go into
        // buttons(). The event goes to the viewport, which is where an item view gets its mouse
        // events.
        QMouseEvent event(QEvent::MouseMove, position, viewport()->mapToGlobal(position), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &event);
    }

    void press(const QPoint &position, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(QEvent::MouseButtonPress, position, viewport()->mapToGlobal(position), button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &event);
    }

    void release(const QPoint &position, Qt::MouseButton button = Qt::LeftButton)
    {
        // On a release the button is already up, so it is named as the cause but is missing from
        // the held buttons.
        QMouseEvent event(QEvent::MouseButtonRelease, position, viewport()->mapToGlobal(position), button,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &event);
    }
};

// The caller owns the result. The tests keep it in a unique_ptr that outlives the events, as these
// hold only a pointer to it.
QMimeData *urlData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// One comic row in the format the table's model understands. It holds no URL, so it can't be taken
// for a cover image.
QMimeData *rowsData()
{
    auto *data = new QMimeData;
    comicRowsToMimeData(data, { ComicRowId(ComicId(2)) });
    return data;
}

} // namespace

class TestTessaryTableView : public QObject
{
    Q_OBJECT

    QTemporaryDir files;
    // The three paths are filled in initTestCase(), which runs before the data functions that put
    // them into their rows.
    QString imagePath;
    QString otherImagePath;
    QString brokenImagePath;

private slots:
    void initTestCase()
    {
        LibraryWidgetsTest::startThemedTest();
        QVERIFY(files.isValid());
        imagePath = files.filePath(QStringLiteral("cover.png"));
        otherImagePath = files.filePath(QStringLiteral("other.jpg"));
        brokenImagePath = files.filePath(QStringLiteral("broken.png"));
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(imagePath));
        QVERIFY(image.save(otherImagePath));
        // The name ends in .png but the content is text, so a check of the file name alone would
        // let it pass as an image.
        QVERIFY(ThemeTestSupport::writeFile(brokenImagePath, "not an image at all"));
    }

    void construction()
    {
        TableFixture f;
        QVERIFY(f.table.alternatingRowColors());
        QVERIFY(f.table.verticalHeader()->alternatingRowColors());
        // rowDrops() works out its drop points from this row height of 24 pixels.
        QCOMPARE(f.table.verticalHeader()->defaultSectionSize(), 24);
        QCOMPARE(f.table.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(!f.table.verticalHeader()->sectionsClickable());
        QVERIFY(!f.table.horizontalHeader()->sectionsClickable());
        QVERIFY(f.table.horizontalHeader()->stretchLastSection());
        QVERIFY(!f.table.showGrid());
        QVERIFY(!f.table.isCornerButtonEnabled());
        QCOMPARE(f.table.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(f.table.selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(f.table.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(f.table.contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(f.table.hasMouseTracking());
        QVERIFY(f.table.acceptDrops());
        QCOMPARE(f.table.styleSheet(), ThemeManager::instance().currentTheme().comicsViewTable.tableViewStyleSheet);
        QVERIFY(!f.table.styleSheet().isEmpty());
    }

    void hoverOpensTheEditorOnSelectedRowsOnly()
    {
        TableFixture f;
        f.selectRows({ 2 });
        // Row 1 is not selected, so hovering over its stars opens nothing. The same move on the
        // selected row 2 does.
        f.move(f.centreOf(1, rating));
        QCOMPARE(f.editorAt(1), nullptr);
        f.move(f.centreOf(2, rating));
        QVERIFY(qobject_cast<StarEditor *>(f.editorAt(2)));
        QCOMPARE(qobject_cast<StarEditor *>(f.editorAt(2))->starRating().starCount(), f.model.rows[2].rating);
        // Leaving the rating column closes the editor, even though the pointer is still on the
        // same row.
        f.move(f.centreOf(2, 0));
        QCOMPARE(f.editorAt(2), nullptr);
    }

    // Going from one row's stars to another's closes the first editor; the
    // next move opens the new row's.
    void aRowChangeClosesFirst()
    {
        TableFixture f;
        f.selectRows({ 3, 5 });
        f.move(f.centreOf(3, rating));
        QVERIFY(f.editorAt(3));
        f.move(f.centreOf(5, rating));
        QCOMPARE(f.editorAt(3), nullptr);
        QCOMPARE(f.editorAt(5), nullptr);
        f.move(f.centreOf(5, rating) + QPoint(1, 0));
        QVERIFY(f.editorAt(5));
    }

    void aPlaceholderHasNoEditor()
    {
        TableFixture f;
        // Rows 4 and 5 are both selected, so the kind is the only reason why row 4 gets no editor.
        f.model.rows[4].kind = QStringLiteral("PlaceholderInList");
        f.selectRows({ 4, 5 });
        f.move(f.centreOf(4, rating));
        QCOMPARE(f.editorAt(4), nullptr);
        // Moved twice because a change of row may use up the first move on closing, as in
        // aRowChangeClosesFirst().
        f.move(f.centreOf(5, rating));
        f.move(f.centreOf(5, rating));
        QVERIFY(f.editorAt(5));
    }

    void leavingTheTableClosesTheEditor()
    {
        TableFixture f;
        f.selectRows({ 1 });
        f.move(f.centreOf(1, rating));
        QVERIFY(f.editorAt(1));
        // The leave event goes to the table itself and not to its viewport, unlike the mouse
        // events.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&f.table, &leave);
        QCOMPARE(f.editorAt(1), nullptr);
        // And the table opens it again afterwards.
        f.move(f.centreOf(1, rating));
        QVERIFY(f.editorAt(1));
        f.table.closeRatingEditor();
        QCOMPARE(f.editorAt(1), nullptr);
    }

    void aPressOnTheStarsOfASelectedRowOpensTheEditor()
    {
        TableFixture f;
        f.selectRows({ 4 });
        // No hover comes first here: the press alone opens the editor, and it leaves the row
        // selected.
        f.press(f.centreOf(4, rating));
        QVERIFY(f.editorAt(4));
        QVERIFY(f.table.selectionModel()->isSelected(f.cell(4, 0)));
    }

    // The stars' press opens the editor and is no drag start: a drag is
    // measured from the press before it.
    void aPressOnTheStarsKeepsTheDragStart()
    {
        TableFixture f;
        const QPoint start = f.centreOf(2, 0);
        // This press on the title sets the drag start and selects the row. The selection is needed
        // for the press on the stars to open the editor.
        f.press(start);
        f.release(start);
        QVERIFY(f.table.selectionModel()->isSelected(f.cell(2, 0)));
        const QPoint stars = f.centreOf(2, rating);
        f.press(stars);
        QVERIFY(f.editorAt(2));
        QCOMPARE(f.table.findChild<QDrag *>(), nullptr);
        // Far from the first press, right at the second.
        f.move(stars, Qt::LeftButton);
        // The distance to the press on the stars is 0, which could never start a drag. A QDrag
        // under the table therefore proves that the distance was taken from the title.
        auto *drag = f.table.findChild<QDrag *>();
        QVERIFY2(drag, "the drag was measured from the press on the stars");
    }

    void aSmallMoveStartsNoDrag()
    {
        TableFixture f;
        const QPoint start = f.centreOf(2, 0);
        f.press(start);
        // One pixel less than the platform's start distance, so with a distance of 10 the pointer
        // moves 9 pixels.
        f.move(start + QPoint(QApplication::startDragDistance() - 1, 0), Qt::LeftButton);
        QCOMPARE(f.table.findChild<QDrag *>(), nullptr);
        f.move(start + QPoint(1, 0), Qt::NoButton);
        QCOMPARE(f.table.findChild<QDrag *>(), nullptr);
    }

    void theDragCarriesTheSelectedComics()
    {
        TableFixture f;
        f.selectRows({ 1, 3, 4 });
        const QPoint start = f.centreOf(3, 1);
        // Built by hand because press() sends no modifiers, and a plain press on a selected row
        // could reduce the selection to that row.
        QMouseEvent press(QEvent::MouseButtonPress, start, f.viewport()->mapToGlobal(start), Qt::LeftButton,
                          Qt::LeftButton, Qt::ControlModifier);
        QCoreApplication::sendEvent(f.viewport(), &press);
        // Control keeps the others: re-select the row the press toggled off.
        f.selectRows({ 1, 3, 4 });
        // The move has to be at least as long as the start distance, and 30 pixels down is enough
        // for the usual 10.
        f.move(start + QPoint(0, 30), Qt::LeftButton);
        auto *drag = f.table.findChild<QDrag *>();
        QVERIFY(drag);
        QVERIFY(f.model.lastMimeData);
        // Compares pointers: the drag carries the very object the model made.
        QCOMPARE(drag->mimeData(), f.model.lastMimeData.data());
        QCOMPARE(mimeDataToComicRows(drag->mimeData()).size(), 3);
        QModelIndexList dragged = f.model.draggedIndexes;
        // The order of the selected indexes isn't fixed, so they are sorted before the comparison.
        // The model gets one index per row, in column 0, and not one per cell.
        std::sort(dragged.begin(), dragged.end());
        QCOMPARE(dragged, (QModelIndexList { f.cell(1, 0), f.cell(3, 0), f.cell(4, 0) }));
        // Measured in device-independent pixels, so the check also holds on a scaled display.
        QCOMPARE(drag->pixmap().deviceIndependentSize().toSize(), QSize(18, 18));
        QCOMPARE(drag->supportedActions(), Qt::CopyAction | Qt::MoveAction);
        QCOMPARE(drag->defaultAction(), Qt::CopyAction);
    }

    // Each star is 20 pixels wide, so x / 20 rounded down, plus one, is the rating: 19.9 gives 1,
    // 20 gives 2, 50 gives 3. From 100 on there is no star. A click on the current value, such as
    // 45 with a rating of 3, chooses nothing.
    void clicksOnTheStars_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<qreal>("x");
        QTest::addColumn<int>("chosen"); // 0: nothing emitted
        QTest::newRow("x 0 gives one") << 0 << 0.0 << 1;
        QTest::newRow("x 19.9 gives one") << 0 << 19.9 << 1;
        QTest::newRow("x 20 gives two") << 0 << 20.0 << 2;
        QTest::newRow("x 50 gives three") << 1 << 50.0 << 3;
        QTest::newRow("x 79 gives four") << 0 << 79.0 << 4;
        QTest::newRow("x 99 gives five") << 2 << 99.0 << 5;
        QTest::newRow("x 99.5 gives five") << 2 << 99.5 << 5;
        QTest::newRow("x 100 gives nothing") << 2 << 100.0 << 0;
        QTest::newRow("x 140 gives nothing") << 2 << 140.0 << 0;
        QTest::newRow("the current value") << 3 << 45.0 << 0;
        QTest::newRow("the current five") << 5 << 85.0 << 0;
        QTest::newRow("lowering to one") << 5 << 5.0 << 1;
    }

    void clicksOnTheStars()
    {
        QFETCH(int, current);
        QFETCH(qreal, x);
        QFETCH(int, chosen);
        StarEditor editor;
        // Wider than the five stars, so x 100 and 140 still lie inside the editor. They are
        // refused because of the star range and not because they miss the widget.
        editor.resize(200, 20);
        editor.setStarRating(RatingStars(current));
        QSignalSpy commit(&editor, &StarEditor::commitData);
        // Sent by hand with a QPointF, since QTest::mouseClick() takes whole pixels and would lose
        // 19.9 and 99.5.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 10), QPointF(x, 10), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &press);
        QCOMPARE(commit.count(), chosen ? 1 : 0);
        QCOMPARE(editor.ratingChosen(), chosen != 0);
        // A press that chooses nothing leaves the old rating in place.
        QCOMPARE(editor.starRating().starCount(), chosen ? chosen : current);
    }

    void aRightClickChoosesNothing()
    {
        StarEditor editor;
        QSignalSpy commit(&editor, &StarEditor::commitData);
        // With the left button this point would choose three stars.
        QTest::mouseClick(&editor, Qt::RightButton, {}, QPoint(50, 10));
        QCOMPARE(commit.count(), 0);
        QCOMPARE(editor.sizeHint(), QSize(100, 20));
    }

    // Through the table: the rating goes out with the cell's index and is not
    // written to the model; leaving the editor closes it.
    void aClickRatesTheComic()
    {
        TableFixture f;
        f.selectRows({ 2 });
        f.move(f.centreOf(2, rating));
        auto *editor = qobject_cast<StarEditor *>(f.editorAt(2));
        QVERIFY(editor);
        QSignalSpy rated(&f.table, &TessaryTableView::comicRated);
        // x 65 lies on the fourth star: 65 / 20 is 3.25, rounded down 3, plus one. The event goes
        // to the editor, which covers the cell.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(65, 5), editor->mapToGlobal(QPointF(65, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &press);
        QCOMPARE(rated.count(), 1);
        QCOMPARE(rated.at(0).at(0).toInt(), 4);
        QCOMPARE(rated.at(0).at(1).value<QModelIndex>(), f.cell(2, rating));
        // The table only announces the rating, so writing it is up to whoever receives the signal.
        QCOMPARE(f.model.setDataCalls, 0);

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(editor, &leave);
        QCOMPARE(f.editorAt(2), nullptr);
        // Closing must not send the rating a second time.
        QCOMPARE(rated.count(), 1);
        // The table knows the editor is gone: the next hover opens one again.
        f.move(f.centreOf(2, rating));
        QVERIFY(f.editorAt(2));
    }

    void anImageOnARowAsksForACover_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("on the title") << 0;
        QTest::newRow("on the rating") << rating;
        QTest::newRow("on the state") << int(ComicsTable::stateColumn);
    }

    void anImageOnARowAsksForACover()
    {
        QFETCH(int, column);
        TableFixture f;
        f.table.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // At 40 pixels each the 21 columns take 840 of the table's 900 pixels, so the later
        // columns are within reach without scrolling.
        for (int c = 0; c < 21; ++c)
            f.table.setColumnWidth(c, 40);
        QSignalSpy cover(&f.table, &TessaryTableView::customCoverDropped);
        std::unique_ptr<QMimeData> data(urlData({ imagePath }));
        const QPoint at = f.centreOf(3, column);

        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Ignored beforehand, so that an accepted event afterwards can only be the handler's
        // doing. The other drag and drop events are prepared in the same way.
        enter.ignore();
        f.table.dragEnterEvent(&enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);

        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        f.table.dragMoveEvent(&move);
        QVERIFY(move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::CopyAction);

        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        f.table.dropEvent(&drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QCOMPARE(cover.count(), 1);
        QCOMPARE(cover.at(0).at(0).toString(), imagePath);
        // The index sent is always in column 0, whichever column of the row the image was dropped
        // on.
        QCOMPARE(cover.at(0).at(1).value<QModelIndex>(), f.cell(3, 0));
        // A cover drop must not reach the model as a row drop as well.
        QVERIFY(f.model.dropRows.isEmpty());
    }

    // What is not one readable local image falls to the row-drop rules, which
    // this data does not meet.
    void otherFilesAreNoCover_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("belowTheRows");
        QTest::newRow("two images") << QStringList { imagePath, otherImagePath } << false;
        QTest::newRow("an unreadable image") << QStringList { brokenImagePath } << false;
        QTest::newRow("a missing file") << QStringList { files.filePath(QStringLiteral("gone.png")) } << false;
        QTest::newRow("a folder") << QStringList { files.path() } << false;
        // The image itself is fine here. It is refused only because there is no row under it to
        // receive a cover.
        QTest::newRow("an image between rows") << QStringList { imagePath } << true;
    }

    void otherFilesAreNoCover()
    {
        QFETCH(QStringList, paths);
        QFETCH(bool, belowTheRows);
        TableFixture f(4);
        QSignalSpy cover(&f.table, &TessaryTableView::customCoverDropped);
        std::unique_ptr<QMimeData> data(urlData(paths));
        // Four rows of 24 pixels take 96 of a table 400 pixels high, so a point 4 pixels above the
        // viewport's bottom is free. The check below makes sure of it.
        const QPoint at = belowTheRows ? QPoint(30, f.viewport()->height() - 4) : f.centreOf(2, 0);
        QCOMPARE(f.table.indexAt(at).isValid(), !belowTheRows);

        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        f.table.dragMoveEvent(&move);
        QVERIFY(!move.isAccepted());

        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        f.table.dropEvent(&drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(cover.count(), 0);
        QVERIFY(f.model.dropRows.isEmpty());
    }

    // On entry only the data counts: a single image is accepted even where no row lies under the
    // pointer. The refusal at such a place comes with the move event, as otherFilesAreNoCover()
    // shows. Two images are turned away at once.
    void aLoneImageIsWelcomedOnEntry()
    {
        TableFixture f(4);
        std::unique_ptr<QMimeData> data(urlData({ imagePath }));
        const QPoint below(30, f.viewport()->height() - 4);
        QDragEnterEvent enter(below, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        f.table.dragEnterEvent(&enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);

        std::unique_ptr<QMimeData> two(urlData({ imagePath, otherImagePath }));
        QDragEnterEvent refused(below, Qt::MoveAction | Qt::CopyAction, two.get(), Qt::LeftButton, Qt::NoModifier);
        refused.ignore();
        f.table.dragEnterEvent(&refused);
        QVERIFY(!refused.isAccepted());
    }

    // A drop above the centre of a row goes before it, at the centre or below goes after it. On
    // row 4, dy 10 gives 4 and dy 11 gives 5. The lower half of the last row, 7, gives 8, one past
    // the end, and empty space gives -1.
    void rowDrops_data()
    {
        QTest::addColumn<int>("row"); // -1: below the last row
        QTest::addColumn<int>("dy"); // from the row's top
        QTest::addColumn<int>("destination");
        QTest::newRow("upper half of 4") << 4 << 2 << 4;
        QTest::newRow("just above the centre of 4") << 4 << 10 << 4;
        QTest::newRow("the centre of 4") << 4 << 11 << 5;
        QTest::newRow("lower half of 4") << 4 << 20 << 5;
        QTest::newRow("upper half of 0") << 0 << 0 << 0;
        QTest::newRow("lower half of the last") << 7 << 23 << 8;
        QTest::newRow("below the last row") << -1 << 0 << -1;
    }

    void rowDrops()
    {
        QFETCH(int, row);
        QFETCH(int, dy);
        QFETCH(int, destination);
        TableFixture f;
        std::unique_ptr<QMimeData> data(rowsData());
        QPoint at(30, f.viewport()->height() - 4);
        if (row >= 0) {
            const QRect rect = f.table.visualRect(f.cell(row, 0));
            QCOMPARE(rect.height(), 24);
            // QRect rounds the centre down: a row 24 pixels high ends at top + 23, so its centre
            // is top + 11. The rows "just above the centre" and "the centre" depend on this limit.
            QCOMPARE(rect.center().y(), rect.top() + 11);
            at = QPoint(rect.center().x(), rect.top() + dy);
        } else {
            QVERIFY(!f.table.indexAt(at).isValid());
        }

        // Entering and moving come before the drop as in a real drag. On a table that no drag had
        // entered, the last check would prove nothing.
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        f.table.dragEnterEvent(&enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        f.table.dragMoveEvent(&move);
        QVERIFY(move.isAccepted());

        QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        f.table.dropEvent(&drop);
        QVERIFY(drop.isAccepted());
        // Both actions are offered, but rows are moved, while an image is copied.
        QCOMPARE(drop.dropAction(), Qt::MoveAction);
        // Comparing the whole list also shows that the model was asked just once.
        QCOMPARE(f.model.dropRows, QList<int> { destination });
        QCOMPARE(f.model.dropActions, QList<Qt::DropAction> { Qt::MoveAction });
        // The dragging state (and the drop indicator it draws) is over.
        QVERIFY(!f.table.dragging());
    }

    void refusedRowDrops_data()
    {
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("calls");
        // A model that doesn't accept re-ordering is not even asked, hence 0 calls. In the next
        // row it is asked once and reports failure.
        QTest::newRow("no re-ordering here") << false << true << 0;
        QTest::newRow("the model fails") << true << false << 1;
    }

    void refusedRowDrops()
    {
        QFETCH(bool, accepts);
        QFETCH(bool, succeeds);
        QFETCH(int, calls);
        TableFixture f;
        std::unique_ptr<QMimeData> data(rowsData());
        const QPoint at = f.centreOf(2, 0);
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        f.table.dragEnterEvent(&enter);
        // Changed only after the enter event, so the refusal has to come from the drop itself.
        f.model.acceptsReordering = accepts;
        f.model.dropSucceeds = succeeds;
        QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        f.table.dropEvent(&drop);
        // In both cases the event stays ignored, which tells the source of the drag that nothing
        // was taken. It matters for a move, where the source might otherwise remove its rows.
        QVERIFY(!drop.isAccepted());
        QCOMPARE(f.model.dropRows.size(), calls);
        // A refused drop has to end the dragging state too, or the view would go on as if the drag
        // were still over it.
        QVERIFY(!f.table.dragging());
    }
};

QTEST_MAIN(TestTessaryTableView)
#include "tst_tessarytableview.moc"
