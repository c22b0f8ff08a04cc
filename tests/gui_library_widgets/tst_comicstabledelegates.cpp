/*
 * Paints single cells with the delegates of the comics table and reads the pixels back.
 * paintCell() draws one index onto a transparent image, so an alpha of 0 means that nothing was
 * painted there. DelegateFixture joins a filled model to a real table and hands out the delegates
 * and colours that table uses, while a few tests use a delegate without a table to see its
 * fallback. The theme has to be set first, in initTestCase().
 */
#include "librarywidgetstestsupport.h"
#include "testcomicsmodel.h"

#include "gui/library_widgets/ratingstars.h"
#include "gui/library_widgets/tessarycomicstatedelegate.h"
#include "gui/library_widgets/tessaryratingdelegate.h"
#include "gui/library_widgets/tessarytableview.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

#include <cmath>

namespace {

// Five stars of 20 pixels fill the width exactly; the height leaves 2 pixels above and below them.
constexpr int cellWidth = 100;
constexpr int cellHeight = 24;

// Each channel may differ by at most 7. Alpha is not compared, so a transparent pixel passes for
// black; callers that care check the alpha themselves.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

// The cell painted by the delegate onto a transparent image.
QImage paintCell(const QAbstractItemDelegate *delegate, const QModelIndex &index, QStyle::State state,
                 QSize size = QSize(cellWidth, cellHeight))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State_Enabled | state;
    // A fixed dark highlight, far from white, keeps the result independent of the desktop's
    // palette.
    option.palette.setColor(QPalette::Highlight, QColor(40, 40, 120));
    delegate->paint(&painter, option, index);
    // The painter has to be finished before the image it paints on is handed out.
    painter.end();
    return image;
}

// The middle pixel of star position i (0..4): the stars are 20 x 20 and
// centred vertically in the 24-pixel row.
QColor starCentre(const QImage &image, int i)
{
    // For i = 2 this is the pixel (50, 12).
    return image.pixelColor(i * RatingStars::scale + 10, (cellHeight - RatingStars::scale) / 2 + 10);
}

int pixelsNear(const QImage &image, const QColor &color)
{
    int count = 0;
    // Counts pixels that have the colour and are nearly opaque, so the faint edges of a shape and
    // the untouched background are left out.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += near(image.pixelColor(x, y), color) && image.pixelColor(x, y).alpha() > 200;
    return count;
}

// The model is declared before the table and so destroyed after it: the view never outlives the
// model it shows.
struct DelegateFixture
{
    TestComicsModel model;
    TessaryTableView table;

    DelegateFixture()
    {
        // fill() gives row i the rating i % 6, so with six rows the row number is the rating, and
        // ratingOf(3) is a cell with three stars.
        TestComicsModel::fill(model, 6); // ratings 0..5
        table.setModel(&model);
    }

    // Both delegates are asked from the table, so the tests see what it installed for these
    // columns.
    QAbstractItemDelegate *stars() const { return table.itemDelegateForColumn(ComicsTable::ratingColumn); }
    QAbstractItemDelegate *state() const { return table.itemDelegateForColumn(ComicsTable::stateColumn); }
    QModelIndex ratingOf(int row) const { return model.index(row, ComicsTable::ratingColumn); }
    const ComicsViewTableTheme &colours() const { return table.tableTheme(); }
};

} // namespace

class TestComicsTableDelegates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes before any fixture is built, so each table starts with the light theme as the
        // current one.
        LibraryWidgetsTest::startThemedTest();
        const ComicsViewTableTheme &t = ThemeManager::instance().currentTheme().comicsViewTable;
        QVERIFY(t.starRatingColor.isValid());
        QVERIFY(t.starRatingSelectedColor.isValid());
        // Were the star colour close to white, a star could not be told from the white dots of a
        // selected row.
        QVERIFY(!near(t.starRatingColor, Qt::white));
        // Without these icons the marks of the state column would have nothing to draw.
        QVERIFY(!t.deletedComicIcon.isNull());
        QVERIFY(!t.placeholderComicIcon.isNull());
    }

    void theStarShape()
    {
        const RatingStars stars(3);
        QCOMPARE(stars.starCount(), 3);
        QCOMPARE(stars.maxStarCount(), 5);
        QCOMPARE(stars.sizeHint(), QSize(100, 20));
        const QPolygonF star = stars.starPolygon();
        QCOMPARE(star.size(), 10);
        // Straight up at the outer radius, then the inner corner 36 degrees on.
        QVERIFY(qAbs(star[0].x() - 0.5) < 1e-9);
        // The radius is a float widened to double: 0.3f is about 1.2e-8 above 0.3, more than the
        // tolerance, so the plain literal 0.3 would fail.
        QVERIFY(qAbs(star[0].y() - (0.5 - double(0.3f))) < 1e-9);
        // 36 degrees less 90 in radians, which is -54 degrees: the angles are counted from the
        // upward direction.
        const double a1 = 0.628318530718 - 1.570796326795;
        QVERIFY(qAbs(star[1].x() - (0.5 + double(0.15f) * std::cos(a1))) < 1e-12);
        QVERIFY(qAbs(star[1].y() - (0.5 + double(0.15f) * std::sin(a1))) < 1e-12);
        for (int i = 0; i < 10; ++i) {
            const double r = std::hypot(star[i].x() - 0.5, star[i].y() - 0.5);
            // Even corners lie on the outer radius and odd ones on the inner.
            QVERIFY(qAbs(r - (i % 2 ? double(0.15f) : double(0.3f))) < 1e-9);
        }
        QCOMPARE(stars.diamondPolygon().size(), 5);
        // Four corners and the first one again, which closes the outline.
        QCOMPARE(stars.diamondPolygon().first(), stars.diamondPolygon().last());
    }

    void starsOfAnUnselectedRow_data()
    {
        QTest::addColumn<int>("rating");
        for (int r = 0; r <= 5; ++r)
            QTest::addRow("%d stars", r) << r;
    }

    void starsOfAnUnselectedRow()
    {
        QFETCH(int, rating);
        DelegateFixture f;
        const QImage image = paintCell(f.stars(), f.ratingOf(rating), {});
        for (int i = 0; i < 5; ++i) {
            const QColor pixel = starCentre(image, i);
            // With a rating of 3 the positions 0 to 2 show the star colour, and 3 and 4 must be
            // untouched.
            if (i < rating)
                QVERIFY2(near(pixel, f.colours().starRatingColor), qPrintable(pixel.name()));
            else
                QCOMPARE(pixel.alpha(), 0); // no star, no dot
        }
        // With no stars the whole cell is searched, not just the five centres.
        if (rating == 0)
            QCOMPARE(pixelsNear(image, f.colours().starRatingColor), 0);
    }

    void starsOfASelectedRow_data()
    {
        QTest::addColumn<int>("rating");
        for (int r = 0; r <= 5; ++r)
            QTest::addRow("%d stars", r) << r;
    }

    // The rest of the five positions get white dots.
    void starsOfASelectedRow()
    {
        QFETCH(int, rating);
        DelegateFixture f;
        const QImage image = paintCell(f.stars(), f.ratingOf(rating), QStyle::State_Selected);
        for (int i = 0; i < 5; ++i) {
            const QColor pixel = starCentre(image, i);
            const QColor expected = i < rating ? f.colours().starRatingSelectedColor : QColor(Qt::white);
            QVERIFY2(near(pixel, expected), qPrintable(QStringLiteral("%1: %2").arg(i).arg(pixel.name())));
            // A dot is small: three pixels off its centre is background.
            const QColor beside = image.pixelColor(i * 20 + 10 + 3, 12 + 3);
            if (i >= rating)
                QVERIFY2(!near(beside, Qt::white), qPrintable(beside.name()));
        }
    }

    void nothingUnderAnOpenEditor()
    {
        DelegateFixture f;
        // Five stars make the strictest case: whatever the delegate painted would show at every
        // position. The open editor draws the stars itself.
        const QImage image = paintCell(f.stars(), f.ratingOf(5), QStyle::State_Editing);
        QCOMPARE(pixelsNear(image, f.colours().starRatingColor), 0);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(starCentre(image, i).alpha(), 0);
    }

    // Outside the comics table the stars keep their own colours.
    void colourWithoutTheTable()
    {
        TestComicsModel model;
        TestComicsModel::fill(model, 6);
        TessaryRatingDelegate delegate;
        const QImage plain = paintCell(&delegate, model.index(3, ComicsTable::ratingColumn), {});
        // Without a table there is no theme to ask, so the delegate uses its built-in yellow, and
        // white when selected.
        QVERIFY(near(starCentre(plain, 0), QColor(QStringLiteral("#E9BE0F"))));
        const QImage selected = paintCell(&delegate, model.index(3, ComicsTable::ratingColumn), QStyle::State_Selected);
        QVERIFY(near(starCentre(selected, 0), Qt::white));
    }

    void starSizeHint()
    {
        DelegateFixture f;
        QStyleOptionViewItem option;
        // The cell is far larger than the stars, which shows that the hint comes from their size,
        // five times 20 by 20, and not from the option.
        option.rect = QRect(0, 0, 300, 80);
        QCOMPARE(f.stars()->sizeHint(option, f.ratingOf(2)), QSize(100, 20));
    }

    void stateColumn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("marked");
        QTest::newRow("comic") << "Comic" << false;
        QTest::newRow("comic in a list") << "ComicInList" << false;
        QTest::newRow("deleted comic") << "DeletedComicInList" << true;
        QTest::newRow("placeholder in a list") << "PlaceholderInList" << true;
        // This kind shares its beginning with the one above but gets no mark, so a test for the
        // word Placeholder alone would not do.
        QTest::newRow("placeholder in a folder") << "PlaceholderInFolder" << false;
    }

    void stateColumn()
    {
        QFETCH(QString, kind);
        QFETCH(bool, marked);
        DelegateFixture f;
        // Row 1 takes the kind under test; row 0 stays an ordinary comic and serves as the
        // unmarked cell to compare with.
        f.model.rows[1].kind = kind;
        const QModelIndex index = f.model.index(1, ComicsTable::stateColumn);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 20, 24);
        QCOMPARE(f.state()->sizeHint(option, index).width(), 20);

        for (QStyle::State state : { QStyle::State_None, QStyle::State_Selected }) {
            const QImage image = paintCell(f.state(), index, state, QSize(20, 24));
            // Painted in the same state, so the selection's background cancels out and any
            // difference is the mark.
            const QImage empty = paintCell(f.state(), f.model.index(0, ComicsTable::stateColumn), state, QSize(20, 24));
            // The mark lies in the 12 x 12 square whose corner is the centre less (5, 5).
            bool differs = false;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 20; ++x)
                    if (image.pixel(x, y) != empty.pixel(x, y)) {
                        differs = true;
                        // QRect::center() of the 20 x 24 cell is (9, 11), so the square starts at
                        // (4, 6) and its last pixel is (15, 17).
                        QVERIFY2(x >= 4 && x < 16 && y >= 6 && y < 18, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                    }
            // For an unmarked kind the two cells must be equal pixel by pixel.
            QCOMPARE(differs, marked);
        }
    }

    void theStateMarkFollowsTheSelection()
    {
        DelegateFixture f;
        f.model.rows[1].kind = QStringLiteral("DeletedComicInList");
        const QModelIndex index = f.model.index(1, ComicsTable::stateColumn);
        QVERIFY(paintCell(f.state(), index, {}, QSize(20, 24))
                != paintCell(f.state(), index, QStyle::State_Selected, QSize(20, 24)).copy());
    }

    void noMarksOutsideTheTable()
    {
        TestComicsModel model;
        TestComicsModel::fill(model, 2);
        model.rows[1].kind = QStringLiteral("DeletedComicInList");
        TessaryComicStateDelegate delegate;
        // A deleted comic and an ordinary one must give the same picture here, as the delegate has
        // no table to take the icons from.
        QCOMPARE(paintCell(&delegate, model.index(1, ComicsTable::stateColumn), {}, QSize(20, 24)),
                 paintCell(&delegate, model.index(0, ComicsTable::stateColumn), {}, QSize(20, 24)));
    }
};

QTEST_MAIN(TestComicsTableDelegates)
#include "tst_comicstabledelegates.moc"
