// The sidebar and content headers: where the children go for a header width
// (the search field's clamps, its floor, the title's elision), the search
// text between model and field, the hit test the window frame asks, the
// theme colours in the style sheets and the application icon fallback.

#include "headerstestsupport.h"

#include "headers/headerbuttons.h"
#include "headers/headercolors.h"
#include "headers/viewselector.h"

#include "gui/library_widgets/tessarysearchlineedit.h"
#include "support/windowwait.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace HeadersTest;

namespace {

// Reads a pixel well inside the picture, (10, 10) for a 20 x 20 icon, so that smoothed edges
// cannot affect the result.
QColor pixelAtCentre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Finds the button by its object name and returns null if no child has that name, so renaming it
// in the field means changing this too.
QToolButton *clearButtonOf(TessarySearchLineEdit *field)
{
    return field->findChild<QToolButton *>(QStringLiteral("clearButton"));
}

} // namespace

// Each test builds its own Window, but the theme and the application icon belong to the whole
// process. A test that changes the theme ends with the light one again, and the icon test ends
// with an empty icon, so the tests do not depend on their order. The geometry tests take a header
// out of its window with setParent(nullptr), which also makes it theirs to delete.
class TestLibraryHeaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ThemeTestSupport::useLibraryApplicationNames();
        useBuiltinTheme(QStringLiteral("light"));
    }

    // Expected positions for a 44-pixel header; the view selector is 94 x 28.
    void contentLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("reserved");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<int>("selectorX");
        QTest::addColumn<int>("searchX");
        QTest::addColumn<int>("searchWidth");
        // A third of the stretch would be (1058 - 98) / 3 = 320, so the upper limit of 300
        // applies.
        QTest::newRow("wide: at most 300") << 1200 << 0 << true << 1058 << 431 << 300;
        // The right side is worked out first: the full-screen button is at 800 - 12 - 28 = 760,
        // and a gap of 8 and the 94-pixel selector before it give 658. The field gets a third of
        // the stretch from 98 to the selector: (658 - 98) / 3 = 186, rounded down.
        QTest::newRow("a third of the free stretch") << 800 << 0 << true << 658 << 288 << 186;
        // Here a third is only (458 - 98) / 3 = 120, which is raised to 160.
        QTest::newRow("narrow: at least 160") << 600 << 0 << true << 458 << 201 << 160;
        // Staying 16 pixels clear of the selector would put the field at 258 - 16 - 160 = 82. The
        // floor of 98 wins over that gap, and the field's right edge reaches the selector at 258.
        QTest::newRow("too narrow: floor 98, overlapping") << 400 << 0 << true << 258 << 98 << 160;
        // The reserved width moves the button and the selector left by 138, and the field shrinks
        // with the stretch: (920 - 98) / 3 = 274.
        QTest::newRow("caption buttons reserved") << 1200 << 138 << true << 920 << 409 << 274;
        // The gap to the selector decides the position here: 458 - 16 - 160 = 282.
        QTest::newRow("kept 16 from the selector") << 1000 << 400 << true << 458 << 282 << 160;
        // With no full-screen button the selector itself ends 12 pixels from the right edge: 1000
        // - 12 - 94 = 894.
        QTest::newRow("without full-screen button") << 1000 << 0 << false << 894 << 358 << 265;
    }

    void contentLayout()
    {
        QFETCH(int, width);
        QFETCH(int, reserved);
        QFETCH(bool, fullScreen);
        QFETCH(int, selectorX);
        QFETCH(int, searchX);
        QFETCH(int, searchWidth);
        Window w(fullScreen);
        ContentHeader *content = w.header->contentHeader();
        content->setReservedRightWidth(reserved);
        // As a window of its own the header takes the size set here; inside the test window the
        // layout would decide it. Changing the parent also hides a widget, so show() has to come
        // after.
        content->setParent(nullptr);
        content->resize(width, 44);
        content->show();
        QVERIFY(QTest::qWaitForWindowExposed(content, TestSupport::windowWaitMs));
        // A window system may give a window another size than the one asked for. Checking that
        // first keeps such a case from looking like a layout error below.
        QCOMPARE(content->size(), QSize(width, 44));

        // Everything is centred in the height of 44: the 28-pixel buttons start at (44 - 28) / 2 =
        // 8, the 26-pixel search field at 9.
        QCOMPARE(content->backButton()->geometry(), QRect(10, 8, 28, 28));
        QCOMPARE(content->forwardButton()->geometry(), QRect(42, 8, 28, 28));
        if (fullScreen)
            QCOMPARE(content->fullScreenButton()->geometry(), QRect(width - 12 - reserved - 28, 8, 28, 28));
        else
            QCOMPARE(content->fullScreenButton(), nullptr);
        QCOMPARE(content->viewSelector()->geometry(), QRect(selectorX, 8, 94, 28));
        QCOMPARE(content->searchField()->geometry(), QRect(searchX, 9, searchWidth, 26));
        delete content;
    }

    void titleWidthAndElision_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("elided");
        QTest::newRow("fits") << 1200 << "Marvel" << false;
        QTest::newRow("longer than the space")
                << 600 << "The Amazing Spider-Man and his friends, collected edition" << true;
        // At 400 pixels the search field sits on its floor of 98, so the title's space is 98 - 98
        // = 0.
        QTest::newRow("no room at all") << 400 << "Marvel" << true;
    }

    void titleWidthAndElision()
    {
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(bool, elided);
        Window w;
        ContentHeader *content = w.header->contentHeader();
        content->setParent(nullptr);
        content->resize(width, 44);
        content->show();
        QVERIFY(QTest::qWaitForWindowExposed(content, TestSupport::windowWaitMs));
        w.model->setFolderName(title);
        // The header keeps the full title even when the label shows a shortened one, so that it
        // can be fitted again at another width.
        QCOMPARE(content->title(), title);

        QLabel *label = content->titleLabel();
        const int searchLeft = content->searchField()->x();
        const int natural = label->fontMetrics().horizontalAdvance(title) + 2;
        // The title starts at 82 and stays 16 pixels clear of the search field, hence the 98. With
        // the field at 201 in a 600-pixel header, it gets at most 103 pixels; a shorter title
        // takes only its own width plus 2.
        const int expectedWidth = qMax(0, qMin(natural, searchLeft - 98));
        QCOMPARE(label->geometry(), QRect(82, 0, expectedWidth, 44));
        QVERIFY(label->font().bold());
        if (!elided) {
            QCOMPARE(label->text(), title);
        } else if (expectedWidth == 0) {
            QCOMPARE(searchLeft, 98);
            // With no room, the label may hold no text or text without width; both show nothing.
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) == 0 || label->text().isEmpty());
        } else {
            QVERIFY(label->text().endsWith(QChar(0x2026)));
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= expectedWidth);
        }
        delete content;
    }

    void sidebarLayout()
    {
        Window w;
        SidebarHeader *sidebar = w.header->sidebarHeader();
        sidebar->setParent(nullptr);
        sidebar->setFixedSize(275, 44);
        sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(sidebar, TestSupport::windowWaitMs));
        const QList<QWidget *> &buttons = sidebar->buttons();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(static_cast<QToolButton *>(buttons.at(0))->defaultAction(), w.actions.optionsAction);
        QCOMPARE(static_cast<QToolButton *>(buttons.at(2))->defaultAction(), w.actions.helpAboutAction);

        // The buttons are placed from the right: the last ends 8 pixels before the edge (239 + 28
        // = 267 of 275), and each one before it starts 30 pixels further left. The title takes
        // what remains between 40 and 10 pixels before the first button: 179 - 10 - 40 = 129.
        QCOMPARE(buttons.at(0)->geometry(), QRect(179, 8, 28, 28));
        QCOMPARE(buttons.at(1)->geometry(), QRect(209, 8, 28, 28));
        QCOMPARE(buttons.at(2)->geometry(), QRect(239, 8, 28, 28));
        QCOMPARE(sidebar->iconLabel()->geometry(), QRect(12, 12, 20, 20));
        QCOMPARE(sidebar->titleLabel()->geometry(), QRect(40, 0, 129, 44));
        QCOMPARE(sidebar->titleLabel()->text(), QStringLiteral("Tessary Library"));
        QCOMPARE(sidebar->titleLabel()->font().weight(), QFont::Weight(600));

        // Without the title, the buttons line up from the left.
        sidebar->setTitleVisible(false);
        QVERIFY(!sidebar->titleLabel()->isVisible());
        QVERIFY(!sidebar->iconLabel()->isVisible());
        QCOMPARE(buttons.at(0)->pos(), QPoint(8, 8));
        QCOMPARE(buttons.at(2)->pos(), QPoint(68, 8));
        sidebar->setTitleVisible(true);
        QVERIFY(sidebar->titleLabel()->isVisible());

        // A narrow header elides the title, and one narrower still gives it no room.
        sidebar->setFixedSize(180, 44);
        // The first button is now at 84, which leaves 84 - 10 - 40 = 34 pixels for the title.
        QCOMPARE(sidebar->titleLabel()->width(), 34);
        QVERIFY(sidebar->titleLabel()->text().endsWith(QChar(0x2026)));
        sidebar->setFixedSize(120, 44);
        // At 120 the same sum is 24 - 10 - 40 = -26, and the width stops at 0.
        QCOMPARE(sidebar->titleLabel()->width(), 0);
        delete sidebar;
    }

    void searchTextFromTheWindow()
    {
        Window w;
        TessarySearchLineEdit *field = w.header->contentHeader()->searchField();
        QSignalSpy set(w.model, &HeaderModel::searchTextSet);
        QSignalSpy changed(w.model, &HeaderModel::searchChanged);

        w.model->setSearchText(QStringLiteral("batman"), true);
        w.model->setSearchText(QStringLiteral("batman"), true);
        // The second call brings the text the model already has, so neither signal is sent again
        // and the search does not run twice.
        QCOMPARE(set.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("batman"));
        QCOMPARE(field->text(), QStringLiteral("batman"));

        // Shown, not searched: the field's own change is not reported back.
        w.model->setSearchText(QString(), false);
        QCOMPARE(set.size(), 2);
        QCOMPARE(changed.size(), 1);
        QVERIFY(field->text().isEmpty());
        QVERIFY(w.model->searchText().isEmpty());
    }

    void typingSearches()
    {
        Window w;
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get(), TestSupport::windowWaitMs));
        TessarySearchLineEdit *field = w.header->contentHeader()->searchField();
        QSignalSpy set(w.model, &HeaderModel::searchTextSet);
        QSignalSpy changed(w.model, &HeaderModel::searchChanged);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("xmen"));
        // Each key reports a search at once, one signal per character, with no delay to gather
        // them.
        QCOMPARE(changed.size(), 4);
        QCOMPARE(changed.last().first().toString(), QStringLiteral("xmen"));
        QCOMPARE(w.model->searchText(), QStringLiteral("xmen"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(changed.size(), 5);
        QCOMPARE(w.model->searchText(), QStringLiteral("xme"));
        // searchTextSet stands for text coming from the window. Typing must not send it, or the
        // field would be given back its own text while the user is still writing.
        QCOMPARE(set.size(), 0);

        // The same text put back by the window now does nothing.
        w.model->setSearchText(QStringLiteral("xme"), true);
        QCOMPARE(set.size(), 0);
        QCOMPARE(changed.size(), 5);
    }

    void searchFieldFollowsTheModel()
    {
        Window w;
        w.widget->show();
        // Waits for an active window, not just a visible one, because a widget gets the keyboard
        // focus only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(w.widget.get(), TestSupport::windowWaitMs));
        TessarySearchLineEdit *field = w.header->contentHeader()->searchField();
        QCOMPARE(field->maximumWidth(), 300);
        auto *filters = field->findChild<QToolButton *>(QStringLiteral("filtersButton"));
        QVERIFY(filters);
        QVERIFY(!filters->isVisible());
        QMenu menu;
        w.model->setSearchMenu(&menu);
        QVERIFY(filters->isVisible());
        QCOMPARE(filters->menu(), &menu);
        // The menu is a local created after the window and so goes away before it; the field has
        // to let go of it first.
        w.model->setSearchMenu(nullptr);
        QVERIFY(!filters->isVisible());

        w.model->setSearchEnabled(false);
        QVERIFY(!field->isEnabled());
        w.model->setSearchEnabled(true);
        QVERIFY(field->isEnabled());

        // Moves the focus elsewhere first, so that the check below cannot pass on a focus the
        // field already had.
        w.body->setFocus();
        w.model->requestSearchFocus();
        QTRY_VERIFY(field->hasFocus());

        w.model->setEnabled(false);
        QVERIFY(!w.header->sidebarHeader()->isEnabled());
        QVERIFY(!w.header->contentHeader()->isEnabled());
        w.model->setEnabled(true);
        QVERIFY(w.header->contentHeader()->isEnabled());
    }

    // Window coordinates: the side bar header is 0..274, the content header
    // from 275 on, both 44 high.
    void hitTest_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("expected");
        // The expected values are 0 outside the headers, 1 on a control and 2 on free header
        // space. This point lies in the gap between the title, which ends at 169, and the first
        // button at 179.
        QTest::newRow("sidebar background") << QPoint(174, 3) << 2;
        // Labels are not controls, so the title counts as free space too.
        QTest::newRow("sidebar title") << QPoint(60, 22) << 2;
        QTest::newRow("options button") << QPoint(193, 22) << 1;
        // 76 is between the forward button, which ends at 70, and the title, which starts at 82.
        QTest::newRow("content background") << QPoint(275 + 76, 40) << 2;
        QTest::newRow("back button") << QPoint(275 + 24, 22) << 1;
        // The negative points with these exact values are markers. The position of these children
        // is known only once the window is laid out, so hitTest() swaps in the real point.
        QTest::newRow("search field") << QPoint(-1, 22) << 1; // its centre
        QTest::newRow("clear button") << QPoint(-2, 0) << 1;
        // The selector is 4 pixels wider than its three 30-pixel buttons together. A point beside
        // the buttons still belongs to the control and must not count as free space.
        QTest::newRow("view selector margin") << QPoint(-3, 0) << 1;
        QTest::newRow("full-screen button") << QPoint(1100 - 12 - 14, 22) << 1;
        QTest::newRow("below the headers") << QPoint(500, 100) << 0;
        QTest::newRow("outside the window") << QPoint(-50, 10) << 0;
    }

    void hitTest()
    {
        QFETCH(QPoint, point);
        QFETCH(int, expected);
        Window w;
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get(), TestSupport::windowWaitMs));
        ContentHeader *content = w.header->contentHeader();
        content->searchField()->setText(QStringLiteral("bat"));
        // mapTo adds up the offsets through all the parents, so it also works for the clear
        // button, which sits inside the search field.
        const auto inWindow = [&](QWidget *child, const QPoint &local) { return child->mapTo(w.widget.get(), local); };
        if (point == QPoint(-1, 22))
            point = inWindow(content->searchField(), content->searchField()->rect().center());
        else if (point == QPoint(-2, 0))
            point = inWindow(clearButtonOf(content->searchField()), QPoint(3, 3));
        else if (point == QPoint(-3, 0))
            point = inWindow(content->viewSelector(), QPoint(1, 14));
        QCOMPARE(w.header->hitTest(point), expected);
    }

    void hiddenHeaderIsNotHit()
    {
        Window w;
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get(), TestSupport::windowWaitMs));
        // Shows that the point is hit while the header is visible, so the 0 below can come only
        // from hiding it.
        QCOMPARE(w.header->hitTest(QPoint(174, 3)), 2);
        w.header->sidebarHeader()->hide();
        QCOMPARE(w.header->hitTest(QPoint(174, 3)), 0);
    }

    void themeColours()
    {
        // The theme has to be set before the window is built, since the first checks are about the
        // colours the headers start with.
        const Theme dark = useBuiltinTheme(QStringLiteral("dark"));
        Window w;
        const HeaderColors colors = headerColorsFromTheme(dark);
        QCOMPARE(colors.sidebarButtonHover.alpha(), 26);
        QCOMPARE(colors.sidebarButtonPressed.alpha(), 16);
        // rgb() leaves out the alpha, so this compares the colour alone; the pressed state differs
        // from the icon colour only in how transparent it is.
        QCOMPARE(colors.sidebarButtonPressed.rgb(), dark.mainToolbar.sidebarIconColor.rgb());
        QCOMPARE(colors.viewSelectorChecked.alpha(), 48);
        QCOMPARE(colors.viewSelectorBackground.alpha(), 20);

        const QColor icon = dark.mainToolbar.iconColor;
        // The style sheets hold the icon colour with different alphas, written as #AARRGGBB.
        const auto argb = [&](int alpha) {
            QColor c = icon;
            c.setAlpha(alpha);
            return c.name(QColor::HexArgb);
        };
        ContentHeader *content = w.header->contentHeader();
        // The whole string is compared, so any change to the rules or their spacing in the style
        // sheet has to be made here as well.
        QCOMPARE(content->backButton()->styleSheet(),
                 QStringLiteral("QToolButton { border: none; border-radius: 6px; background: transparent; }"
                                "QToolButton:hover { background: %1; }QToolButton:pressed { background: %2; }")
                         .arg(argb(26), argb(16)));
        QCOMPARE(content->titleLabel()->styleSheet(),
                 QStringLiteral("color: %1;").arg(dark.mainToolbar.folderNameColor.name()));
        QCOMPARE(w.header->sidebarHeader()->titleLabel()->styleSheet(),
                 QStringLiteral("color: %1;").arg(dark.sidebar.titleTextColor.name()));
        QCOMPARE(content->backgroundColor(), dark.mainToolbar.backgroundColor);
        QCOMPARE(w.header->sidebarHeader()->backgroundColor(), dark.sidebar.backgroundColor);
        QCOMPARE(content->viewSelector()->backgroundColor(), colors.viewSelectorBackground);
        QCOMPARE(content->viewSelector()->buttons().at(1)->styleSheet(),
                 QStringLiteral("QToolButton { border: none; border-radius: 4px; background: transparent; }"
                                "QToolButton:hover { background: %1; }QToolButton:pressed { background: %2; }"
                                "QToolButton:checked { background: %3; }QToolButton:focus { border: 1px solid %4; }")
                         .arg(argb(26), argb(16), argb(48), icon.name(QColor::HexArgb)));

        // A theme change restyles.
        const Theme light = useBuiltinTheme(QStringLiteral("light"));
        QCOMPARE(content->backgroundColor(), light.mainToolbar.backgroundColor);
        // If both themes had the same background, the check above would pass without any
        // restyling.
        QVERIFY(content->backgroundColor() != dark.mainToolbar.backgroundColor);
    }

    void applicationIconFallback()
    {
        QApplication::setWindowIcon(QIcon());
        {
            // A new window for each icon, so the result does not depend on whether an existing
            // header follows a later change of the icon.
            Window w;
            const QPixmap shown = w.header->sidebarHeader()->iconLabel()->pixmap();
            QVERIFY(!shown.isNull());
            const QPixmap resource = QIcon(QStringLiteral(":/icon.ico")).pixmap(20, 20);
            // Without this, two empty pictures would count as equal and the comparison below would
            // prove nothing.
            QVERIFY(!resource.isNull());
            // Images in different formats do not compare as equal even if they look the same, so
            // both are converted first.
            QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                     resource.toImage().convertToFormat(QImage::Format_ARGB32));
        }
        QPixmap red(20, 20);
        red.fill(Qt::red);
        QApplication::setWindowIcon(QIcon(red));
        {
            Window w;
            QCOMPARE(pixelAtCentre(w.header->sidebarHeader()->iconLabel()->pixmap()), QColor(Qt::red));
        }
        QApplication::setWindowIcon(QIcon());
    }

    void headerButtons()
    {
        Window w;
        QToolButton *back = w.header->contentHeader()->backButton();
        QCOMPARE(back->defaultAction(), w.actions.backAction);
        QCOMPARE(back->size(), QSize(28, 28));
        QCOMPARE(back->iconSize(), QSize(18, 18));
        // The button can be reached with the Tab key, but a click on it does not take the focus
        // away from where the user was.
        QCOMPARE(back->focusPolicy(), Qt::TabFocus);
        QVERIFY(back->autoRaise());
        // No shift of a pressed button's icon, also under the button's style sheet.
        QCOMPARE(HeaderButtonStyle::instance()->pixelMetric(QStyle::PM_ButtonShiftHorizontal), 0);
        QCOMPARE(back->style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal), 0);
        QCOMPARE(back->style()->pixelMetric(QStyle::PM_ButtonShiftVertical), 0);
        // Only the shift is overridden; another metric still comes from the application's style.
        QCOMPARE(back->style()->pixelMetric(QStyle::PM_ToolBarIconSize),
                 QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize));
        // Named for a screen reader: the tool tip, or the arrow's meaning.
        QCOMPARE(w.header->sidebarHeader()->buttons().at(0)->accessibleName(), QStringLiteral("Show options dialog"));
        QCOMPARE(back->accessibleName(), QStringLiteral("Back"));
        QCOMPARE(w.header->contentHeader()->forwardButton()->accessibleName(), QStringLiteral("Forward"));

        const QList<QWidget *> modes = w.header->contentHeader()->viewSelector()->buttons();
        QCOMPARE(modes.size(), 3);
        QCOMPARE(modes.at(0)->accessibleName(), QStringLiteral("Grid view"));
        QCOMPARE(modes.at(2)->size(), QSize(30, 24));
        QCOMPARE(w.header->contentHeader()->viewSelector()->sizeHint(), QSize(94, 28));
        // The action is changed, not the button, to show that the selector follows the window's
        // actions.
        w.actions.flowViewAction->setChecked(true);
        QVERIFY(static_cast<QToolButton *>(modes.at(1))->isChecked());
        QVERIFY(!static_cast<QToolButton *>(modes.at(0))->isChecked());

        const QList<QWidget *> controls = w.header->contentHeader()->interactiveWidgets();
        // The count includes the full-screen button, which Window adds by default.
        QCOMPARE(controls.size(), 5);
        QCOMPARE(controls.last(), w.header->contentHeader()->fullScreenButton());
    }
};

QTEST_MAIN(TestLibraryHeaders)
#include "tst_libraryheaders.moc"
