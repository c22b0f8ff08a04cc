// The empty-state pages: which picture and text each shows, what a theme
// change renews and what it keeps, and that the pages paint their theme's
// flat background.

#include "gui_library_widgets/librarywidgetstestsupport.h"

#include "empty_pages/comicsviewtransition.h"
#include "empty_pages/emptycontainerpages.h"

#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using PagePicture = std::function<QPixmap(const Theme &)>;
using PageFactory = std::function<EmptyContainerInfo *()>;

// Two null pictures count as different, so a picture missing from both the theme and the page
// cannot pass as a match. Both sides are converted to one format first, because QImage treats
// images of different formats as unequal even when they look the same.
bool samePixels(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull() && !b.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32)
            == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Every pixel of the image, or of the given strip, is `color`.
bool isFlat(const QImage &image, const QColor &color, const QRect &area)
{
    // QRect's bottom() and right() are the last row and column inside the area, hence <=: a height
    // of 40 starting at 0 ends at row 39. Only red, green and blue are compared; alpha is left
    // out.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() != color.rgb())
                return false;
    return true;
}

// Takes the theme by value, so the picture is removed from a copy and the caller's theme can still
// serve as the reference.
Theme themeWithout(Theme theme, Tessary::LabelColors color)
{
    theme.emptyContainer.emptyLabelImages.remove(color);
    return theme;
}

} // namespace

// Lets Qt Test keep these function types in data columns and fetch them again. The macro has to
// stand at global scope, outside the unnamed namespace that holds the aliases.
Q_DECLARE_METATYPE(PagePicture)
Q_DECLARE_METATYPE(PageFactory)

class TestEmptyPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeTestSupport::useLibraryApplicationNames(); }
    // The theme belongs to the shared ThemeManager and most tests leave it dark, so each test
    // function and each data row begins from light again.
    void init() { LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light")); }

    // The expected picture is a function of the theme and not a fixed pixmap, so that one row can
    // be checked against both the light and the dark theme.
    void fixedPages_data()
    {
        QTest::addColumn<PageFactory>("create");
        QTest::addColumn<QString>("text");
        QTest::addColumn<PagePicture>("picture");
        // The lambdas are wrapped by name because the row stores the exact type streamed into it,
        // and a bare lambda would not match the column's type.
        QTest::newRow("folder") << PageFactory([] { return new EmptyFolderWidget; })
                                << "This folder doesn't contain comics yet"
                                << PagePicture([](const Theme &t) { return t.emptyContainer.emptyFolderImage; });
        // Shares its picture with the "folder" row; only the text tells the two pages apart.
        QTest::newRow("list folder") << PageFactory([] { return new EmptyListFolderWidget; })
                                     << "This folder is empty"
                                     << PagePicture([](const Theme &t) { return t.emptyContainer.emptyFolderImage; });
        QTest::newRow("reading list")
                << PageFactory([] { return new EmptyReadingListWidget; })
                << "This reading list does not contain any comics yet"
                << PagePicture([](const Theme &t) { return t.emptyContainer.emptyReadingListImage; });
        QTest::newRow("no results")
                << PageFactory([] { return new NoSearchResultsWidget; }) << "No results"
                << PagePicture([](const Theme &t) { return t.emptyContainer.noSearchResultsImage; });
    }

    // Each page shows its picture and text at once, takes the new theme's
    // picture and title style on a change, and paints the theme's background.
    void fixedPages()
    {
        QFETCH(PageFactory, create);
        QFETCH(QString, text);
        QFETCH(PagePicture, picture);
        // Set before the page is built, so the page must take its first picture and title style
        // from the theme already in force.
        const Theme light = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
        std::unique_ptr<EmptyContainerInfo> page(create());
        QCOMPARE(page->titleLabel->text(), text);
        QVERIFY(samePixels(page->iconLabel->pixmap(), picture(light)));
        QCOMPARE(page->titleLabel->styleSheet(), light.emptyContainer.titleStyleSheet);

        // Nothing is called on the page itself: the new picture and style have to arrive through
        // the theme change alone.
        const Theme dark = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("dark"));
        QVERIFY(samePixels(page->iconLabel->pixmap(), picture(dark)));
        QCOMPARE(page->titleLabel->styleSheet(), dark.emptyContainer.titleStyleSheet);
        QCOMPARE(page->titleLabel->text(), text);

        // At a height of 560 the two strips cover rows 0 to 39 and 520 to 559. The middle is left
        // out because the picture and the title are drawn there.
        page->resize(700, 560);
        const QImage image = page->grab().toImage();
        QVERIFY(isFlat(image, dark.emptyContainer.backgroundColor, QRect(0, 0, 700, 40)));
        QVERIFY(isFlat(image, dark.emptyContainer.backgroundColor, QRect(0, 520, 700, 40)));
    }

    // Follows one page through four states: no colour chosen, a colour with a picture, a colour
    // the theme lacks, and a theme that has it again.
    void labelPage()
    {
        const Theme light = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
        // Without a blue picture the lookups below would give null pixmaps, and the comparison
        // would fail for a reason that has nothing to do with the page.
        QVERIFY(light.emptyContainer.emptyLabelImages.contains(Tessary::blue));
        EmptyLabelWidget page;
        QCOMPARE(page.titleLabel->text(), QStringLiteral("This label doesn't contain comics yet"));
        // No picture until the manager chooses the colour: never the red one.
        QVERIFY(page.iconLabel->pixmap().isNull());
        page.setColor(Tessary::blue);
        QVERIFY(samePixels(page.iconLabel->pixmap(), light.emptyContainer.emptyLabelImages.value(Tessary::blue)));
        QVERIFY(!samePixels(page.iconLabel->pixmap(), light.emptyContainer.emptyLabelImages.value(Tessary::red)));

        // A colour the theme has no picture for keeps the one shown.
        ThemeManager::instance().setTheme(themeWithout(light, Tessary::green));
        // The colour is stored even though no picture can be shown for it, so color() answers
        // green while the label still shows blue.
        page.setColor(Tessary::green);
        QCOMPARE(page.color(), Tessary::green);
        QVERIFY(samePixels(page.iconLabel->pixmap(), light.emptyContainer.emptyLabelImages.value(Tessary::blue)));

        // A theme that has it shows it for the stored colour.
        const Theme dark = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("dark"));
        // No second setColor() is made: the theme change looks up the stored green by itself.
        QVERIFY(samePixels(page.iconLabel->pixmap(), dark.emptyContainer.emptyLabelImages.value(Tessary::green)));
    }

    // Checks that a theme change renews the picture from the page's kind and leaves the text as it
    // was set.
    void specialListPage()
    {
        const Theme light = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
        EmptySpecialListWidget page;
        QVERIFY(page.iconLabel->pixmap().isNull());
        QVERIFY(page.titleLabel->text().isEmpty());
        // The cast is needed because kind is a plain int and QCOMPARE wants the same type on both
        // sides.
        QCOMPARE(page.kind, int(EmptySpecialListWidget::None));

        // Kind None: a theme change leaves the page alone.
        LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("dark"));
        QVERIFY(page.iconLabel->pixmap().isNull());

        // Back to light, so that the later switch to dark is a real change with a different
        // picture to load.
        LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
        // The test sets kind, picture and text by hand. On a theme change the page has only kind
        // to tell it which picture to fetch.
        page.kind = EmptySpecialListWidget::Reading;
        page.iconLabel->setPixmap(EmptySpecialListWidget::pictureForKind(light, page.kind));
        const QString text = QStringLiteral("You are not reading anything yet, come on!!");
        page.titleLabel->setText(text);
        const Theme dark = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("dark"));
        QCOMPARE(page.titleLabel->text(), text);
        QVERIFY(samePixels(page.iconLabel->pixmap(), dark.emptyContainer.emptyCurrentReadingsImage));
        // Confirms that the light picture is really gone, which also shows that the two themes
        // differ here and the check above could not pass on a stale picture.
        QVERIFY(!samePixels(page.iconLabel->pixmap(), light.emptyContainer.emptyCurrentReadingsImage));
    }

    // Kinds are given as plain numbers so that a value outside the known ones can be tried too: 9
    // must give a null picture, just as 0 does.
    void specialListPictures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<PagePicture>("picture");
        QTest::newRow("favorites") << 1 << PagePicture([](const Theme &t) { return t.emptyContainer.emptyFavoritesImage; });
        QTest::newRow("reading") << 2 << PagePicture([](const Theme &t) { return t.emptyContainer.emptyCurrentReadingsImage; });
        // The field names are easy to mix up: kind 2 takes emptyCurrentReadingsImage and kind 3
        // takes currentlyReadingListImage.
        QTest::newRow("recent") << 3 << PagePicture([](const Theme &t) { return t.emptyContainer.currentlyReadingListImage; });
        QTest::newRow("none") << 0 << PagePicture([](const Theme &) { return QPixmap(); });
        QTest::newRow("unknown") << 9 << PagePicture([](const Theme &) { return QPixmap(); });
    }

    void specialListPictures()
    {
        QFETCH(int, kind);
        QFETCH(PagePicture, picture);
        const Theme dark = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("dark"));
        const QPixmap expected = picture(dark);
        const QPixmap chosen = EmptySpecialListWidget::pictureForKind(dark, kind);
        // Null has to be checked apart, because samePixels() answers false for two null pictures.
        // For kind 9 the expected picture is null, so the chosen one must be null as well.
        if (expected.isNull())
            QVERIFY(chosen.isNull());
        else
            QVERIFY(samePixels(chosen, expected));
    }

    // Nothing but the grid's background colour, before and after a change.
    void transitionIsFlat()
    {
        const Theme light = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
        ComicsViewTransition page;
        page.resize(320, 200);
        // The whole 320 by 200 area is checked and not just strips, as this page has no picture or
        // title to leave out.
        QVERIFY(isFlat(page.grab().toImage(), light.gridAndInfoView.backgroundColor, QRect(0, 0, 320, 200)));
        const Theme dark = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("dark"));
        // If both themes had the same colour, the next check would pass even when the page ignored
        // the change.
        QVERIFY(light.gridAndInfoView.backgroundColor != dark.gridAndInfoView.backgroundColor);
        QVERIFY(isFlat(page.grab().toImage(), dark.gridAndInfoView.backgroundColor, QRect(0, 0, 320, 200)));
        // Pins the exact style text, with the colour written by name() in the form #rrggbb. It
        // must be the dark one, so the sheet was rebuilt on the change.
        QCOMPARE(page.styleSheet(),
                 QStringLiteral("QWidget {background:%1}").arg(dark.gridAndInfoView.backgroundColor.name()));
    }
};

QTEST_MAIN(TestEmptyPages)
#include "tst_emptypages.moc"
