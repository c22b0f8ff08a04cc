// The viewer's checkable tool-bar buttons as a screen reader uses them: its
// one action on such a button is "Toggle", and the command runs as it does
// for a click, once. On a real display, with a screenshot of each row for a
// person to judge.

#include "support/displaytest.h"

#include "commandsfixture.h"

#include "comic/bookmarks.h"
#include "comic/bookmarkstore.h"
#include "pageview/pagelabelwidget.h"
#include "widgets/toolbartwin.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using Tessary::MainWindowViewer;

namespace {

// How far the window is from what the command shows; empty when it shows it.
using Effect = std::function<QString(MainWindowViewer &)>;

// Returns an empty string only when two things hold together: the FITMODE read back from the
// settings equals fitMode, and the page label has the size that mode demands in the viewport. A
// page that merely looks right under another stored mode is still a problem. Otherwise the text
// gives the stored mode and both sizes, for the failure message.
QString fitProblem(MainWindowViewer &window, int fitMode)
{
    const int stored = CommandsFixture::readSetting(QStringLiteral("FITMODE")).toInt();
    const QSize page = window.pageView()->pageLabel()->size();
    const QSize view = window.pageView()->viewport()->size();
    bool shown = false;
    switch (fitMode) {
    case 1:
        shown = page.width() == view.width();
        break;
    case 2:
        shown = page.height() == view.height();
        break;
    case 3:
        // Full size is the pixel size of the pages that initTestCase writes, so the two must be
        // changed together.
        shown = page == QSize(600, 900);
        break;
    default:
        // The page must fit in both directions and touch the view on at least one side. In a view
        // of 1100x700 a page of 467x700 passes, 400x600 fails because it touches neither side, and
        // 600x900 fails because boundedTo cuts it to 600x700.
        shown = page.boundedTo(view) == page && (page.width() == view.width() || page.height() == view.height());
    }
    if (stored == fitMode && shown)
        return {};
    return QStringLiteral("fit mode %1, the page %2x%3 in a view of %4x%5")
            .arg(stored)
            .arg(page.width())
            .arg(page.height())
            .arg(view.width())
            .arg(view.height());
}

// The mode is captured by value, as the closure lives on in the static table after this call
// returns.
Effect fitted(int fitMode)
{
    return [fitMode](MainWindowViewer &window) { return fitProblem(window, fitMode); };
}

// The comparison is exact, so anything else in the label, such as the time that init() turns off,
// would make it fail.
Effect informationReads(const QString &expected)
{
    return [expected](MainWindowViewer &window) {
        const QString text = window.pageView()->informationLabel()->text();
        return text == expected ? QString() : QStringLiteral("the page information reads \"%1\"").arg(text);
    };
}

// One checkable button with what its command must achieve. The effect has to report a problem
// before the toggle and none after it, so a row whose starting state already satisfies its effect
// needs settings that change that state.
struct Row
{
    // Serves twice: as the text of the button in everyCheckableButtonHasARow and as the tag of the
    // data row, so it must match the tool bar's text exactly.
    const char *name;
    // The key that actionById looks the command up with.
    const char *id;
    // Settings of the window before the toggle, by key.
    QList<QPair<const char *, QVariant>> settings;
    Effect effect;
};

// Built once on the first call and handed out by reference, which is why a test can keep a
// reference to one row for its whole run.
const QList<Row> &rows()
{
    // Two rows need a different start. A window without settings begins with fit to page checked,
    // so that row stores fit mode 1 first. The manga row stores DOUBLE_PAGE first and then expects
    // the pair in reverse, "3-2/4" in place of "2-3/4".
    static const QList<Row> table {
        { "Fit Width", "ADJUST_WIDTH_T", {}, fitted(1) },
        { "Fit Height", "ADJUST_HEIGHT_T", {}, fitted(2) },
        { "Show full size", "ADJUST_TO_FULL_SIZE_ACTION_T", {}, fitted(3) },
        { "Fit to page", "FIT_TO_PAGE_ACTION_T", { { "FITMODE", 1 } }, fitted(4) },
        { "Continuous scroll",
          "CONTINUOUS_SCROLL_ACTION_T",
          {},
          [](MainWindowViewer &window) {
              return window.pageView()->isContinuous() ? QString() : QStringLiteral("one page at a time");
          } },
        { "Double page mode", "DOUBLE_PAGE_ACTION_T", {}, informationReads(QStringLiteral("2-3/4")) },
        { "Double page manga mode",
          "DOUBLE_MANGA_PAGE_ACTION_T",
          { { "DOUBLE_PAGE", true } },
          informationReads(QStringLiteral("3-2/4")) },
        { "Magnifying glass",
          "SHOW_MAGNIFYING_GLASS_ACTION_T",
          {},
          [](MainWindowViewer &window) {
              return window.pageView()->magnifyingGlassIsVisible() ? QString() : QStringLiteral("no glass");
          } },
        { "Set bookmark",
          "SET_BOOKMARK_ACTION_T",
          {},
          [](MainWindowViewer &window) {
              // Pages count from 0 here, so the 1 looked for below is the page shown as 2, the one
              // openAtSecondPage goes to.
              const QList<int> pages = window.pageView()->pageBuffer()->getBookmarks()->bookmarkPages();
              return pages.contains(1) ? QString() : QStringLiteral("no bookmark on page 2");
          } },
    };
    return table;
}

// The tool bar holds a twin of the action and not the action itself, so the lookup has to go
// through toolbarTwin. The result is null when the tool bar has no widget for the twin or the
// widget is not a QToolButton.
QToolButton *toolBarButton(MainWindowViewer &window, QAction *action)
{
    return qobject_cast<QToolButton *>(window.toolBar()->widgetForAction(toolbarTwin(action)));
}

} // namespace

// The tests share only the comic file. Each one builds its own window, after init() has cleared
// the settings and the bookmarks, so no state passes from one test or data row to the next.
class TestViewerToolBarToggles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString comicPath() const { return m_dir.filePath(QStringLiteral("Hero 001.cbz")); }

    // The window at page 2 of 4, with the comic thread settled.
    bool openAtSecondPage(MainWindowViewer &window)
    {
        // The steps depend on each other: the window is shown before the comic is opened, and
        // goTo(1) follows once the first page is there. A failure at any step returns false, which
        // the callers check before they touch a button.
        window.resize(1150, 760);
        window.move(20, 30);
        if (!DisplayTest::showAndWait(&window) || !CommandsFixture::openAtFirstPage(&window, comicPath()))
            return false;
        window.pageView()->goTo(1);
        return CommandsFixture::waitForPage(&window, 1) && CommandsFixture::waitForComicThread(&window);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class, so without a usable display none
        // of them runs.
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY(m_dir.isValid());
        CommandsFixture::prepare();
        // Four pages and 600x900 are relied on elsewhere: by the "/4" of the page information and
        // by the full size case of fitProblem.
        QVERIFY(ViewerFixtures::writeComic(comicPath(), 4, QSize(600, 900)));
    }

    void init()
    {
        // Runs before every data row too, so a setting written for one row is gone for the next.
        // Forgetting comes first, as it would otherwise take the time setting with it.
        CommandsFixture::forgetSettings();
        // The page information without the time of day, which moves on.
        CommandsFixture::writeSetting(QStringLiteral("SHOW_TIME_IN_INFO"), false);
        // A bookmark left on page 2 would have the bookmark row start with its effect already
        // shown.
        QFile::remove(BookmarkStore::filePath());
    }

    // Every checkable button of the tool bar has a row below.
    void everyCheckableButtonHasARow()
    {
        MainWindowViewer window;
        QStringList checkable;
        for (QAction *entry : window.toolBar()->actions()) {
            // Entries that are not shown by a QToolButton, such as separators, come out of the
            // cast as null and are passed over.
            auto *button = qobject_cast<QToolButton *>(window.toolBar()->widgetForAction(entry));
            if (button && button->isCheckable())
                checkable << entry->text();
        }
        QStringList named;
        for (const Row &row : rows())
            named << QLatin1String(row.name);
        // The order of the tool bar does not matter, only the set of names. Comparing whole lists
        // catches a button without a row as well as a row without a button.
        checkable.sort();
        named.sort();
        QCOMPARE(checkable, named);
    }

    void toggleRunsTheCommand_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < rows().size(); ++row)
            QTest::newRow(rows().at(row).name) << row;
    }

    void toggleRunsTheCommand()
    {
        QFETCH(int, row);
        const Row &test = rows().at(row);
        // Written before the window is built, so that it starts in the state the row asks for.
        for (const auto &[key, value] : test.settings)
            CommandsFixture::writeSetting(QLatin1String(key), value);
        MainWindowViewer window;
        QVERIFY(openAtSecondPage(window));
        QAction *action = window.actionById(QLatin1String(test.id));
        QToolButton *button = toolBarButton(window, action);
        QVERIFY(button && button->isCheckable() && button->isVisible());
        // These two checks make the later ones meaningful: the command is off and its effect is
        // absent, so what is found afterwards comes from the toggle.
        QVERIFY(!action->isChecked());
        QVERIFY(!test.effect(window).isEmpty());

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible && accessible->actionInterface());
        QCOMPARE(accessible->actionInterface()->actionNames().value(0), QAccessibleActionInterface::toggleAction());
        // Watching starts only now, so the count below covers the accessible action alone.
        QSignalSpy triggered(action, &QAction::triggered);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());

        QCOMPARE(triggered.size(), 1);
        QVERIFY(action->isChecked());
        QVERIFY(button->isChecked());
        QVERIFY(accessible->state().checked);
        // The effect may arrive after the event loop has run, so it is polled for up to ten
        // seconds. On failure the effect is asked once more for the message.
        QTRY_VERIFY2_WITH_TIMEOUT(test.effect(window).isEmpty(), qPrintable(test.effect(window)), 10000);
        QTest::qWait(300);
        // Row 4 is saved as toggle_04; an empty result means that no screenshot was kept.
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("toggle_%1").arg(row, 2, 10, QLatin1Char('0'))).isEmpty());
    }

    // A click on any of them still runs its command once.
    void clickRunsTheCommandOnce()
    {
        // A single window serves all rows here and their settings are not applied, so each click
        // starts from the state the earlier clicks left behind.
        MainWindowViewer window;
        QVERIFY(openAtSecondPage(window));
        for (const Row &row : rows()) {
            QAction *action = window.actionById(QLatin1String(row.id));
            QToolButton *button = toolBarButton(window, action);
            QVERIFY(button);
            // An earlier click can leave a later button disabled, and a click on that one would
            // trigger nothing.
            if (!button->isEnabled())
                continue;
            const bool before = action->isChecked();
            QSignalSpy triggered(action, &QAction::triggered);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY2(triggered.size() == 1, row.name);
            QCOMPARE(button->isChecked(), action->isChecked());
            // A fit already chosen stays chosen: the group keeps one checked.
            if (!before)
                QVERIFY2(action->isChecked(), row.name);
        }
    }

    // A toggle that unchecks a fit keeps it, as the group keeps one fit, and
    // the button shows it checked again.
    void checkedFitStaysChecked()
    {
        MainWindowViewer window;
        QVERIFY(openAtSecondPage(window));
        QAction *page = window.actionById(QStringLiteral("FIT_TO_PAGE_ACTION_T"));
        // Holds because init() cleared the settings. Without this check the toggle would check the
        // fit and not try to uncheck it.
        QVERIFY(page->isChecked());
        QToolButton *button = toolBarButton(window, page);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(page->isChecked());
        QVERIFY(button->isChecked());
        // The stored mode and the size of the page must also be untouched, not just the check
        // mark.
        QVERIFY(fitProblem(window, 4).isEmpty());
    }
};

QTEST_MAIN(TestViewerToolBarToggles)
#include "tst_viewertoolbartoggles.moc"
