/*
 * Drives a search line edit as a user and a theme would, then reads back its signals, child
 * buttons and style sheet. The buttons are reached by object name, and a signal spy records the
 * text sent with each filter change. The paddings in the sheet are tied to the buttons: when a
 * filter menu is set, the clear button moves left and the right padding grows by the same amount.
 * Expected positions are computed from the style's frame width, so they don't depend on one
 * platform style.
 */
#include "librarywidgetstestsupport.h"

#include "gui/library_widgets/tessarysearchlineedit.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace {

// The lookup is by object name, so renaming the button in the widget makes this return null.
QToolButton *clearButton(const TessarySearchLineEdit &edit)
{
    return edit.findChild<QToolButton *>(QStringLiteral("clearButton"));
}

QToolButton *filtersButton(const TessarySearchLineEdit &edit)
{
    return edit.findChild<QToolButton *>(QStringLiteral("filtersButton"));
}

// Must match the sheet character for character, spaces included, as the tests look for it as a
// substring. With a frame width of 1 and no menu the text is "padding-left: 27px; padding-right:
// 23px;".
QString paddingText(int left, int right)
{
    return QStringLiteral("padding-left: %1px; padding-right: %2px;").arg(left).arg(right);
}

} // namespace

class TestTessarySearchLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LibraryWidgetsTest::startThemedTest(); }

    void typingAndClearing()
    {
        TessarySearchLineEdit edit;
        edit.show();
        QSignalSpy filter(&edit, &TessarySearchLineEdit::filterChanged);
        QToolButton *clear = clearButton(edit);
        QVERIFY(clear);
        QVERIFY(clear->isHidden());

        // Each key gives one signal that carries the whole text so far, not just the new
        // character.
        QTest::keyClicks(&edit, QStringLiteral("x"));
        QVERIFY(!clear->isHidden());
        QCOMPARE(filter.count(), 1);
        QCOMPARE(filter.at(0).at(0).toString(), QStringLiteral("x"));

        QTest::keyClicks(&edit, QStringLiteral("y"));
        QCOMPARE(filter.count(), 2);
        QCOMPARE(filter.at(1).at(0).toString(), QStringLiteral("xy"));

        // Clearing counts as a change too: a third signal goes out with an empty text, which lets
        // a listener drop its filter.
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(edit.text(), QString());
        QVERIFY(clear->isHidden());
        QCOMPARE(filter.count(), 3);
        QCOMPARE(filter.at(2).at(0).toString(), QString());
    }

    void settingTheTextEmitsToo()
    {
        TessarySearchLineEdit edit;
        QSignalSpy filter(&edit, &TessarySearchLineEdit::filterChanged);
        edit.setText(QStringLiteral("batman"));
        QCOMPARE(filter.count(), 1);
        QCOMPARE(filter.at(0).at(0).toString(), QStringLiteral("batman"));
        // The edit is never shown here, so isVisible() would be false for any child. isHidden()
        // tells only whether the button itself was hidden.
        QVERIFY(!clearButton(edit)->isHidden());
    }

    // The theme's sheet keeps numbered placeholders other than %1 and %2: the
    // paddings reach it whatever their numbers are.
    void paddingsFillTheThemeSheet()
    {
        TessarySearchLineEdit edit;
        const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        QVERIFY2(edit.styleSheet().contains(paddingText(frame + 26, frame + 22)), qPrintable(edit.styleSheet()));
        // A percent sign left in the sheet would mean that a placeholder was not filled.
        QVERIFY(!edit.styleSheet().contains(QLatin1Char('%')));
        QCOMPARE(edit.placeholderText(), QStringLiteral("type to search"));
    }

    void aFilterMenuMovesTheClearButton()
    {
        TessarySearchLineEdit edit;
        edit.resize(240, 26);
        edit.show();
        QToolButton *clear = clearButton(edit);
        QToolButton *filters = filtersButton(edit);
        QVERIFY(filters->isHidden());
        QCOMPARE(filters->size(), QSize(18, 18));
        QCOMPARE(filters->toolTip(), QStringLiteral("Search filters"));
        // Taken while no menu is set, as the reference for both the move and the return.
        const int clearX = clear->x();
        const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);

        QMenu menu;
        menu.addAction(QStringLiteral("Title"));
        edit.setFiltersMenu(&menu);
        QVERIFY(!filters->isHidden());
        QCOMPARE(filters->menu(), &menu);
        QCOMPARE(filters->popupMode(), QToolButton::InstantPopup);
        // With the 18 pixel button checked above, the shift is 18 + 2 = 20 pixels, and the right
        // padding goes from frame + 22 to frame + 42.
        QCOMPARE(clear->x(), clearX - (filters->width() + 2));
        QVERIFY(clear->x() + clear->sizeHint().width() <= filters->x());
        QVERIFY(edit.styleSheet().contains(paddingText(frame + 26, frame + 22 + filters->width() + 2)));
        QVERIFY(!filters->icon().isNull());

        // A null menu undoes it all: the filters button hides, and position and padding return to
        // their first values.
        edit.setFiltersMenu(nullptr);
        QVERIFY(filters->isHidden());
        QCOMPARE(filters->menu(), nullptr);
        QCOMPARE(clear->x(), clearX);
        QVERIFY(edit.styleSheet().contains(paddingText(frame + 26, frame + 22)));
    }

    void sizeLimits()
    {
        TessarySearchLineEdit edit;
        QCOMPARE(edit.maximumWidth(), 255);
        QCOMPARE(edit.minimumHeight(), 26);
        QCOMPARE(edit.maximumHeight(), 26);
        // Requests beyond the limits are clamped: 1000 x 100 becomes 255 x 26. The small request
        // below keeps the height at 26 and leaves the clear button room plus 2 pixels.
        edit.resize(1000, 100);
        QCOMPARE(edit.size(), QSize(255, 26));
        edit.resize(10, 10);
        QVERIFY(edit.width() >= clearButton(edit)->sizeHint().width() + 2);
        QCOMPARE(edit.height(), 26);
    }

    void aThemeChangeReachesTheIcons()
    {
        TessarySearchLineEdit edit;
        // The theme changes after the edit is built, so this checks the update and not the
        // construction.
        const Theme dark = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("dark"));
        const auto *label = edit.findChild<QLabel *>(QStringLiteral("searchLabel"));
        QVERIFY(label);
        // Equal cache keys mean that the label shows the theme's own pixmap data and not a scaled
        // or repainted copy.
        QCOMPARE(label->pixmap().cacheKey(), dark.searchLineEdit.searchImage.cacheKey());
        // Only the first 20 characters are compared, as the edit's sheet has its paddings filled
        // in and so differs from the theme's further on.
        QVERIFY(edit.styleSheet().startsWith(dark.searchLineEdit.lineEditStyleSheet.left(20)));
        LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
    }
};

QTEST_MAIN(TestTessarySearchLineEdit)
#include "tst_tessarysearchlineedit.moc"
