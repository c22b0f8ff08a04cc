// The viewer window's commands: the action table with its keys, the fit
// group, the tool bar twins, the recent-files menu, the page view's context
// menu, the keys reaching the page view, and the shortcut editor's groups.

#include "commandsfixture.h"

#include "gui/dialogs/helpaboutdialog.h"
#include "gui/dialogs/whatsnewdialog.h"
#include "gui/shortcuts/actionsgroupsmodel.h"
#include "gui/shortcuts/actionsshortcutsmodel.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "widgets/tessaryslider.h"
#include "widgets/toolbartwin.h"
#include "support/windowwait.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

using Tessary::MainWindowViewer;

// Drives the commands the way a reader does, through keys, clicks and triggered actions, and
// checks the window, the page view and the stored settings afterwards. A test first writes the
// settings it wants, then makes its window with newWindow() or windowWithComic(), since several of
// them check what a window takes over as it starts. action() and press() work on that window.
class TestViewerCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowViewer> m_window;

    // Makes the window active, because Qt runs the shortcuts of an active window only. If that
    // fails there is just a warning, and the key tests fail at their own checks.
    MainWindowViewer *newWindow()
    {
        // The old window goes first. Assigning directly would build the new window while the old
        // one still exists.
        m_window.reset();
        m_window = std::make_unique<MainWindowViewer>();
        m_window->show();
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get(), TestSupport::windowWaitMs))
            qWarning("the window did not become active");
        return m_window.get();
    }

    // Looks in the current window, so newWindow() must have been called before. The pointer is
    // good only as long as that window.
    QAction *action(const char *id) const { return m_window->actionById(QLatin1String(id)); }
    QString comicPath() const { return m_dir.filePath(QStringLiteral("Hero 001.cbz")); }

    MainWindowViewer *windowWithComic()
    {
        MainWindowViewer *window = newWindow();
        if (!CommandsFixture::openAtFirstPage(window, comicPath()))
            qWarning("the comic did not open");
        // Left and Right turn pages only while the page view has the focus.
        window->pageView()->setFocus();
        return window;
    }

    // Sends the key where a typed one would go, to the widget with the focus, and to the window if
    // no widget has it. What a key does can therefore depend on the focus a test has set before.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CommandsFixture::prepare();
        // Eight pages, so the last one has index 7.
        QVERIFY(ViewerFixtures::writeComic(comicPath(), 8, QSize(300, 450)));
    }

    void init()
    {
        CommandsFixture::forgetSettings();
        // The manager is one object for the whole run, while the windows and their actions come
        // and go. Registering an empty list keeps the actions of a destroyed window out of the
        // next test.
        ShortcutsManager::instance().registerActions({});
    }

    // Also called by hand in the middle of a test that needs a second start.
    void cleanup()
    {
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    // Every row with an id: its text, tool tip, check state and default key.
    void tableRows_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<QString>("key");
        // The id doubles as the name of the row, so a failure names its action. A null tip stands
        // for an action without a tool tip of its own and is filled with the text.
        const auto row = [](const char *id, const char *text, const char *tip, bool checkable, const char *key) {
            QTest::newRow(id) << QString::fromLatin1(id) << QString::fromLatin1(text)
                              << QString::fromLatin1(tip ? tip : text) << checkable << QString::fromLatin1(key);
        };
        row("OPEN_ACTION_T", "&Open", "Open a comic", false, "O");
        row("OPEN_FOLDER_ACTION_T", "Open Folder", "Open image folder", false, "Ctrl+O");
        row("OPEN_LATEST_COMIC_T", "Open latest comic", "Open the latest comic opened in the previous reading session",
            false, "Ctrl+R");
        // An empty key means that the action has no shortcut by default, not that the key is left
        // unchecked: tableRows() compares it as well.
        row("SAVE_IMAGE_ACTION_T", "Save", "Save current page", false, "");
        row("EXTRACT_PAGES_ACTION_T", "Extract page(s)", "Extract page(s) from the original source", false, "");
        row("OPEN_PREVIOUS_COMIC_ACTION_T", "Previous Comic", "Open previous comic", false, "Ctrl+Left");
        row("OPEN_NEXT_COMIC_ACTION_T", "Next Comic", "Open next comic", false, "Ctrl+Right");
        row("PREV_ACTION_T", "&Previous", "Go to previous page", false, "Left");
        row("NEXT_ACTION_T", "&Next", "Go to next page", false, "Right");
        row("ADJUST_HEIGHT_T", "Fit Height", "Fit image to height", true, "");
        row("ADJUST_WIDTH_T", "Fit Width", "Fit image to width", true, "");
        row("ADJUST_TO_FULL_SIZE_ACTION_T", "Show full size", nullptr, true, "W");
        row("FIT_TO_PAGE_ACTION_T", "Fit to page", nullptr, true, "");
        row("CONTINUOUS_SCROLL_ACTION_T", "Continuous scroll", "Switch to continuous scroll mode", true, "");
        row("RESET_ZOOM_ACTION_T", "Reset zoom", nullptr, false, "Ctrl+0");
        row("ZOOM_PLUS_ACTION_T", "Zoom+", nullptr, false, "+");
        row("ZOOM_MINUS_ACTION_T", "Zoom-", nullptr, false, "-");
        row("LEFT_ROTATION_ACTION_T", "Rotate image to the left", nullptr, false, "L");
        row("RIGHT_ROTATION_ACTION_T", "Rotate image to the right", nullptr, false, "R");
        row("DOUBLE_PAGE_ACTION_T", "Double page mode", "Switch to double page mode", true, "D");
        row("DOUBLE_MANGA_PAGE_ACTION_T", "Double page manga mode", "Reverse reading order in double page mode", true,
            "J");
        row("GO_TO_PAGE_ACTION_T", "Go To", "Go to page...", false, "G");
        row("OPTIONS_ACTION_T", "Options", "Tessary options", false, "C");
        row("HELP_ABOUT_ACTION_T", "Help", "Help, About Tessary", false, "F1");
        row("SHOW_MAGNIFYING_GLASS_ACTION_T", "Magnifying glass", "Switch Magnifying glass", true, "Z");
        row("SET_BOOKMARK_ACTION_T", "Set bookmark", "Set a bookmark on the current page", true, "Ctrl+M");
        row("SHOW_BOOKMARKS_ACTION_T", "Show bookmarks", "Show the bookmarks of the current comic", false, "M");
        row("SHOW_SHORCUTS_ACTION_T", "Show keyboard shortcuts", nullptr, false, "");
        row("SHOW_INFO_ACTION_T", "Show Info", nullptr, false, "I");
        row("CLOSE_ACTION_T", "Escape", "Escape key: quit, or cancel the active mode", false, "Esc");
        row("SHOW_DICTIONARY_ACTION_T", "Show Dictionary", nullptr, false, "T");
        row("SHOW_FLOW_ACTION_T", "Show go to flow", nullptr, false, "S");
        row("SHOW_EDIT_SHORTCUTS_ACTION_T", "Edit shortcuts", nullptr, false, "");
        // Those that exist only for their keys.
        row("TOGGLE_FULL_SCREEN_ACTION_T", "Toggle fullscreen mode", nullptr, false, "F");
        row("TOGGLE_TOOL_BARS_ACTION_T", "Hide/show toolbar", nullptr, false, "H");
        row("CHANGE_FIT_ACTION_T", "Toggle between fit to width and fit to height", nullptr, false, "A");
        row("SIZE_UP_MGLASS_ACTION_T", "Size up magnifying glass", nullptr, false, "]");
        row("RESET_MGLASS_ACTION_T", "Reset magnifying glass", nullptr, false, "/");
        row("AUTO_SCROLL_FORWARD_ACTION_T", "Autoscroll down", nullptr, false, "Space");
        row("MOVE_RIGHT_ACTION_T", "Move right", nullptr, false, "");
        row("GO_TO_LAST_PAGE_ACTION_T", "Go to the last page", nullptr, false, "End");
        row("OFFSET_DOUBLE_PAGE_TO_THE_RIGHT_T", "Offset double page to the right", nullptr, false, "Ctrl+Shift+Right");
    }

    void tableRows()
    {
        QFETCH(QString, id);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(bool, checkable);
        QFETCH(QString, key);
        // The settings were cleared in init(), so the window shows its default keys.
        newWindow();
        QAction *row = m_window->actionById(id);
        QVERIFY(row);
        // The id is carried in the action's data, which is also where the context menu and
        // shortcut group tests read it.
        QCOMPARE(row->data().toString(), id);
        QCOMPARE(row->text(), text);
        // Without a tool tip of its own, an action derives one from its text, and Qt strips the
        // mnemonic "&" from it. Rows whose tip equals the text are therefore not compared.
        if (toolTip != text)
            QCOMPARE(row->toolTip(), toolTip);
        QCOMPARE(row->isCheckable(), checkable);
        // The portable form spells key names the same on each platform and in each language.
        QCOMPARE(row->shortcut().toString(QKeySequence::PortableText), key);
    }

    void rowsWithoutId()
    {
        MainWindowViewer *window = newWindow();
        QCOMPARE(window->zoomSliderAction()->text(), QStringLiteral("Show zoom slider"));
        QCOMPARE(window->closeAction()->text(), QStringLiteral("Close"));
        QCOMPARE(window->clearRecentFilesAction()->toolTip(), QStringLiteral("Clear open recent list"));
        // The number of recent entries when recentSize is not stored;
        // recentMenuKeepsToRecentSize() sets it to 3.
        QCOMPARE(window->recentActions().size(), 25);
        // These have neither an id nor a key, so actionById() is not the way to reach them and the
        // window hands them out itself.
        for (QAction *row : { window->zoomSliderAction(), window->closeAction(), window->clearRecentFilesAction() })
            QVERIFY(row->data().isNull() && row->shortcut().isEmpty());
    }

    void fitCheckedAtStart_data()
    {
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<QString>("checked");
        // Fit mode 1 alone would check the width action, as the next row shows. With continuous
        // scroll on, that mode is stored but not shown as checked.
        QTest::newRow("continuous wins") << true << 1 << "CONTINUOUS_SCROLL_ACTION_T";
        QTest::newRow("width") << false << 1 << "ADJUST_WIDTH_T";
        QTest::newRow("height") << false << 2 << "ADJUST_HEIGHT_T";
        QTest::newRow("full size") << false << 3 << "ADJUST_TO_FULL_SIZE_ACTION_T";
        QTest::newRow("page") << false << 4 << "FIT_TO_PAGE_ACTION_T";
        // A number outside 1 to 4 is treated like 4.
        QTest::newRow("7 is page") << false << 7 << "FIT_TO_PAGE_ACTION_T";
    }

    void fitCheckedAtStart()
    {
        QFETCH(bool, continuous);
        QFETCH(int, fitMode);
        QFETCH(QString, checked);
        CommandsFixture::writeSetting(QStringLiteral("CONTINUOUS_SCROLL"), continuous);
        CommandsFixture::writeSetting(QStringLiteral("FITMODE"), fitMode);
        newWindow();
        for (const char *id : { "ADJUST_HEIGHT_T", "ADJUST_WIDTH_T", "ADJUST_TO_FULL_SIZE_ACTION_T",
                                "FIT_TO_PAGE_ACTION_T", "CONTINUOUS_SCROLL_ACTION_T" }) {
            // Compared for all five and not just for the expected one, so a second checked action
            // fails as well.
            QCOMPARE(action(id)->isChecked(), checked == QLatin1String(id));
            // The tool bar's twins show the same.
            QCOMPARE(toolbarTwin(action(id))->isChecked(), checked == QLatin1String(id));
        }
    }

    // The fit actions and continuous scroll form one choice: picking a fit ends continuous scroll,
    // resets the zoom and writes both settings.
    void fitWidthLeavesContinuousMode()
    {
        CommandsFixture::writeSetting(QStringLiteral("CONTINUOUS_SCROLL"), true);
        MainWindowViewer *window = windowWithComic();
        QVERIFY(window->pageView()->isContinuous());
        QSignalSpy zoom(window->pageView(), &Viewer::zoomUpdated);
        // Away from 100, so that going back to 100 is a real change.
        window->pageView()->setZoomFactor(150);
        // Drops what setZoomFactor() itself has reported; the count below is for the trigger
        // alone.
        zoom.clear();

        action("ADJUST_WIDTH_T")->trigger();
        QVERIFY(action("ADJUST_WIDTH_T")->isChecked());
        QVERIFY(!action("CONTINUOUS_SCROLL_ACTION_T")->isChecked());
        QVERIFY(!window->pageView()->isContinuous());
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("FITMODE")).toInt(), 1);
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("CONTINUOUS_SCROLL")).toBool(), false);
        QCOMPARE(window->pageView()->getZoomFactor(), 100);
        // One report of the final value, although the fit, the mode and the zoom change together.
        QCOMPARE(zoom.size(), 1);
        QCOMPARE(zoom.constFirst().constFirst().toInt(), 100);
    }

    void resetZoomKeepsTheFit()
    {
        // 2 is fit to height. The default would not do here, as a reset that touched the fit might
        // go unnoticed.
        CommandsFixture::writeSetting(QStringLiteral("FITMODE"), 2);
        MainWindowViewer *window = windowWithComic();
        window->pageView()->setZoomFactor(200);
        action("RESET_ZOOM_ACTION_T")->trigger();
        QCOMPARE(window->pageView()->getZoomFactor(), 100);
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("FITMODE")).toInt(), 2);
        QVERIFY(action("ADJUST_HEIGHT_T")->isChecked());
    }

    // From width the command goes to height, from the three other modes to width. Full size, for
    // example, goes 3, 1 and then 2 on the second call.
    void toggleWidthHeight_data()
    {
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("written");
        QTest::newRow("from width") << 1 << "ADJUST_HEIGHT_T" << 2;
        QTest::newRow("from height") << 2 << "ADJUST_WIDTH_T" << 1;
        QTest::newRow("from full size") << 3 << "ADJUST_WIDTH_T" << 1;
        QTest::newRow("from page") << 4 << "ADJUST_WIDTH_T" << 1;
    }

    void toggleWidthHeight()
    {
        QFETCH(int, fitMode);
        QFETCH(QString, chosen);
        QFETCH(int, written);
        CommandsFixture::writeSetting(QStringLiteral("FITMODE"), fitMode);
        MainWindowViewer *window = windowWithComic();
        // A: the key of the command, wherever the focus is in the window.
        press(Qt::Key_A);
        QVERIFY(m_window->actionById(chosen)->isChecked());
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("FITMODE")).toInt(), written);
        // The second toggle starts from what the first one wrote, so 1 becomes 2 and 2 becomes 1.
        window->toggleWidthHeight();
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("FITMODE")).toInt(), written == 1 ? 2 : 1);
    }

    // A click on a twin is one trigger of the action it stands for.
    void twinClickRunsTheActionOnce()
    {
        MainWindowViewer *window = windowWithComic();
        QAction *doublePage = action("DOUBLE_PAGE_ACTION_T");
        QAction *twin = toolbarTwin(doublePage);
        QVERIFY(twin && twin != doublePage);
        // The bar holds the twin in place of the action, so a click reaches the action only by way
        // of the twin.
        QVERIFY(window->toolBar()->actions().contains(twin));
        QVERIFY(!window->toolBar()->actions().contains(doublePage));
        QSignalSpy triggered(doublePage, &QAction::triggered);
        QSignalSpy toggled(doublePage, &QAction::toggled);

        // The button the tool bar made for the twin; clicking it goes the way of a real mouse
        // click.
        QWidget *button = window->toolBar()->widgetForAction(twin);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // Both counts matter. A twin that triggers the action and then also passes on its own
        // check state would toggle it twice, and the double page would be off again.
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(toggled.size(), 1);
        QVERIFY(doublePage->isChecked() && twin->isChecked());
        QVERIFY(window->pageView()->isDoublePage());
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("DOUBLE_PAGE")).toBool(), true);

        // And the other way: the action's key moves the twin along.
        window->pageView()->setFocus();
        press(Qt::Key_D);
        QVERIFY(!doublePage->isChecked() && !twin->isChecked());
        QVERIFY(!window->pageView()->isDoublePage());
    }

    void twinFollowsStateNotText()
    {
        MainWindowViewer *window = newWindow();
        QAction *save = action("SAVE_IMAGE_ACTION_T");
        QAction *twin = toolbarTwin(save);
        QCOMPARE(twin->text(), QStringLiteral("Save"));
        // No comic is open, so saving is disabled, and the twin has taken that over.
        QVERIFY(!twin->isEnabled());
        save->setEnabled(true);
        QVERIFY(twin->isEnabled());
        save->setEnabled(false);
        QVERIFY(!twin->isEnabled());
        // The enabled state is passed on but the wording is not: the twin keeps the text and tool
        // tip it has.
        save->setText(QStringLiteral("Keep"));
        save->setToolTip(QStringLiteral("Keep the page"));
        QCOMPARE(twin->text(), QStringLiteral("Save"));
        QVERIFY(twin->toolTip() != QStringLiteral("Keep the page"));
        // The twins carry no keys: a key runs its action once, not twice.
        for (QAction *entry : window->toolBar()->actions())
            QVERIFY2(entry->shortcut().isEmpty(), qPrintable(entry->text()));
    }

    void toolBarLayout()
    {
        MainWindowViewer *window = newWindow();
        QToolBar *bar = window->toolBar();
        // The bar stays in its place, and a reader cannot drag it elsewhere.
        QVERIFY(!bar->isMovable());
        QCOMPARE(bar->iconSize(), QSize(18, 18));

        QStringList layout;
        // Turns the bar into a list of words that can be compared in one go: separators, the
        // stretching widget and the open button get a word of their own, the rest go by their
        // text.
        for (QAction *entry : bar->actions()) {
            // Has to be asked first: Qt gives separators a widget too, one that is not a tool
            // button, and the next branch would take them for the stretch. The widget named in
            // that branch's condition is still in scope in the branches after it.
            if (entry->isSeparator())
                layout << QStringLiteral("|");
            else if (QWidget *widget = bar->widgetForAction(entry); widget && !qobject_cast<QToolButton *>(widget))
                layout << QStringLiteral("stretch");
            else if (widget == window->openButton())
                layout << QStringLiteral("open");
            else
                layout << entry->text();
        }
        // Texts keep their "&". Fit Width stands before Fit Height here, while the context menu
        // has them the other way round, so the two lists cannot be derived from each other.
        const QStringList expected = {
            "open", "Save", "Extract page(s)", "Previous Comic", "Next Comic", "|", "&Previous", "&Next", "Go To", "|",
            "Fit Width", "Fit Height", "Show full size", "Fit to page", "Continuous scroll", "|", "Show zoom slider",
            "Rotate image to the left", "Rotate image to the right", "Double page mode", "Double page manga mode", "|",
            "Magnifying glass", "|", "Set bookmark", "Show bookmarks", "|", "Show Dictionary", "Show go to flow",
            "Show Info", "stretch", "Show keyboard shortcuts", "Options", "Help",
        };
        QCOMPARE(layout, expected);

        QToolButton *open = window->openButton();
        // The button has two parts: a click on the face runs the default action, the arrow opens
        // the menu with the entries checked below.
        QCOMPARE(open->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(open->defaultAction(), toolbarTwin(action("OPEN_ACTION_T")));
        QStringList openEntries;
        for (QAction *entry : open->actions())
            openEntries << entry->text();
        QCOMPARE(openEntries, QStringList({ "&Open", "Open latest comic", "Open Folder", "Open recent" }));
    }

    void contextMenuList()
    {
        MainWindowViewer *window = newWindow();
        QStringList entries;
        // Listed by id and not by text, as these are the rows of the action table. A separator has
        // no id and gets a "|".
        for (QAction *entry : window->pageView()->actions())
            entries << (entry->isSeparator() ? QStringLiteral("|") : entry->data().toString());
        const QStringList expected = {
            "OPEN_ACTION_T", "OPEN_FOLDER_ACTION_T", "SAVE_IMAGE_ACTION_T", "EXTRACT_PAGES_ACTION_T",
            "OPEN_PREVIOUS_COMIC_ACTION_T", "OPEN_NEXT_COMIC_ACTION_T", "|", "PREV_ACTION_T", "NEXT_ACTION_T",
            "GO_TO_PAGE_ACTION_T", "|", "ADJUST_HEIGHT_T", "ADJUST_WIDTH_T", "ADJUST_TO_FULL_SIZE_ACTION_T",
            "FIT_TO_PAGE_ACTION_T", "CONTINUOUS_SCROLL_ACTION_T", "|", "LEFT_ROTATION_ACTION_T",
            "RIGHT_ROTATION_ACTION_T", "DOUBLE_PAGE_ACTION_T", "DOUBLE_MANGA_PAGE_ACTION_T", "|",
            "SHOW_MAGNIFYING_GLASS_ACTION_T", "ZOOM_PLUS_ACTION_T", "ZOOM_MINUS_ACTION_T", "RESET_ZOOM_ACTION_T", "|",
            "SET_BOOKMARK_ACTION_T", "SHOW_BOOKMARKS_ACTION_T", "|", "SHOW_DICTIONARY_ACTION_T", "SHOW_FLOW_ACTION_T",
            "SHOW_INFO_ACTION_T", "|", "SHOW_SHORCUTS_ACTION_T", "SHOW_EDIT_SHORTCUTS_ACTION_T", "OPTIONS_ACTION_T",
            "HELP_ABOUT_ACTION_T", "|", "CLOSE_ACTION_T",
        };
        QCOMPARE(entries, expected);
        // With this policy Qt builds the context menu from the widget's own actions, so the list
        // compared above is the menu, in the same order.
        QCOMPARE(window->pageView()->contextMenuPolicy(), Qt::ActionsContextMenu);
    }

    void recentMenuKeepsToRecentSize()
    {
        // Has to be stored before the window is made, since the window creates as many recent
        // actions as this says.
        CommandsFixture::writeSetting(QStringLiteral("recentSize"), 3);
        QStringList files;
        // Six files for three places, so a list that is not cut short would be noticed.
        for (int i = 0; i < 6; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("recent %1.cbz").arg(i));
            QVERIFY(ViewerFixtures::writeComic(path, 1, QSize(60, 90)));
            files << path;
        }
        CommandsFixture::writeSetting(QStringLiteral("recentFiles"), files);
        MainWindowViewer *window = newWindow();
        // Counts the visible recent entries. The menu may hold other actions as well, so an entry
        // counts only if it is one of recentActions(); the condition adds 1 or 0.
        const auto shownRecent = [window] {
            int shown = 0;
            for (QAction *entry : window->recentMenu()->actions())
                shown += window->recentActions().contains(entry) && entry->isVisible();
            return shown;
        };
        QCOMPARE(window->recentActions().size(), 3);
        QCOMPARE(shownRecent(), 3);
        // A comic not in the list so far goes to the front, and another entry makes room for it,
        // so the count stays at 3.
        window->openComicFromPath(comicPath());
        QCOMPARE(shownRecent(), 3);
        QCOMPARE(window->recentActions().constFirst()->text(), QStringLiteral("Hero 001.cbz"));
        window->clearRecentFilesAction()->trigger();
        // Clearing leaves no recent entry visible in the menu.
        QCOMPARE(shownRecent(), 0);
    }

    // The keys of the default table, sent to the window as a reader types them.
    void defaultKeysTurnPages()
    {
        MainWindowViewer *window = windowWithComic();
        // The page is waited for after each key, so the next key starts from a known page. The
        // path is 0, 1, 2, 1, then 7 for the last of eight pages, and back to 0.
        press(Qt::Key_Right);
        QVERIFY(CommandsFixture::waitForPage(window, 1));
        press(Qt::Key_Right);
        QVERIFY(CommandsFixture::waitForPage(window, 2));
        press(Qt::Key_Left);
        QVERIFY(CommandsFixture::waitForPage(window, 1));
        press(Qt::Key_End);
        QVERIFY(CommandsFixture::waitForPage(window, 7));
        press(Qt::Key_Home);
        QVERIFY(CommandsFixture::waitForPage(window, 0));
    }

    // Left and Right turn pages only from the page view; the other keys act
    // from anywhere in the window.
    void pageKeysWantThePageView()
    {
        MainWindowViewer *window = windowWithComic();
        // Takes the focus away from the page view but leaves it inside the window.
        window->openButton()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->openButton());
        press(Qt::Key_Right);
        // The key should do nothing, so there is no event to wait for. The pause gives a wrong
        // page turn the time to show.
        QTest::qWait(100);
        QCOMPARE(window->pageView()->pageBuffer()->getIndex(), 0);
        // The same window and the same focus: End works from here, so the missing turn before was
        // not caused by an inactive window.
        press(Qt::Key_End);
        QVERIFY(CommandsFixture::waitForPage(window, 7));
    }

    // The page view carries the commands: hiding the tool bar keeps the keys.
    void keysWorkWithTheToolBarHidden()
    {
        MainWindowViewer *window = windowWithComic();
        press(Qt::Key_H);
        // The key takes effect at once, so there is no waiting here.
        QVERIFY(!window->toolBar()->isVisible());
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("SHOW_TOOLBARS")).toBool(), false);
        press(Qt::Key_Right);
        QVERIFY(CommandsFixture::waitForPage(window, 1));
        press(Qt::Key_Plus);
        // One step is 10, from 100 to 110.
        QCOMPARE(window->pageView()->getZoomFactor(), 110);
        press(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(window->pageView()->getZoomFactor(), 100);
        // The key that hid the bar has to work while the bar is hidden, or there would be no way
        // back by keyboard.
        press(Qt::Key_H);
        QVERIFY(window->toolBar()->isVisible());
    }

    // The release notes come up over a window of a version seen first.
    void whatsNewAtTheFirstStartOfAVersion()
    {
        // The file shared by the programs, not the viewer's own that
        // CommandsFixture::writeSetting() is used for elsewhere.
        QSettings common(Tessary::commonSettingsFilePath(), QSettings::IniFormat);
        common.setValue(QStringLiteral("LAST_VERSION_INSTALLED"), QStringLiteral("10.4.0"));
        // Puts the older version on disk before the window is made; until then it may exist only
        // in this object.
        common.sync();
        newWindow();
        // Searches the top-level widgets, as the window offers no access to this dialog. Both
        // returns need the same type for the lambda to compile, hence the cast of the null
        // pointer.
        const auto shown = [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<Tessary::WhatsNewDialog *>(widget) && widget->isVisible())
                    return qobject_cast<Tessary::WhatsNewDialog *>(widget);
            }
            return static_cast<Tessary::WhatsNewDialog *>(nullptr);
        };
        // The dialog may come up some time after the window, so it is waited for.
        QTRY_VERIFY(shown());
        QCOMPARE(shown()->parentWidget(), m_window.get());
        // Reads the file again, because the window has written the new version through another
        // settings object.
        common.sync();
        QCOMPARE(common.value(QStringLiteral("LAST_VERSION_INSTALLED")).toString(), QStringLiteral(TESSARY_VERSION));
        shown()->close();
        // Ends the first window as between two tests, but keeps the settings, so that the next
        // window is a second start of the same version.
        cleanup();
        newWindow();
        // Time for a dialog that comes up late; without it the check would pass too early.
        QTest::qWait(100);
        QVERIFY(!shown());
    }

    void modeKeysWriteTheirSettings()
    {
        MainWindowViewer *window = windowWithComic();
        press(Qt::Key_D);
        QVERIFY(window->pageView()->isDoublePage());
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("DOUBLE_PAGE")).toBool(), true);
        // Pressed while the double page is on, the state in which the manga order matters.
        press(Qt::Key_J);
        QVERIFY(action("DOUBLE_MANGA_PAGE_ACTION_T")->isChecked());
        QVERIFY(window->pageView()->getIsMangaMode());
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("DOUBLE_MANGA_PAGE")).toBool(), true);
    }

    void storedKeyReplacesTheDefault()
    {
        CommandsFixture::writeSetting(QStringLiteral("shortcuts/NEXT_ACTION_T"), QStringLiteral("N"));
        // A stored empty key is a choice, namely no key at all. That differs from a missing entry,
        // which gives the default.
        CommandsFixture::writeSetting(QStringLiteral("shortcuts/GO_TO_LAST_PAGE_ACTION_T"), QString());
        MainWindowViewer *window = windowWithComic();
        QCOMPARE(action("NEXT_ACTION_T")->shortcut(), QKeySequence(Qt::Key_N));
        QVERIFY(action("GO_TO_LAST_PAGE_ACTION_T")->shortcut().isEmpty());
        // The two default keys must be dead now: Right because N has replaced it, End because its
        // command has no key left. Either one working would move away from page 0.
        press(Qt::Key_Right);
        press(Qt::Key_End);
        QTest::qWait(100);
        QCOMPARE(window->pageView()->pageBuffer()->getIndex(), 0);
        // The same page view and focus as for Right above, now with the stored key, and the page
        // turns.
        press(Qt::Key_N);
        QVERIFY(CommandsFixture::waitForPage(window, 1));
    }

    void enablingRules()
    {
        MainWindowViewer *window = newWindow();
        // A selection of commands that need a comic. They are checked twice, disabled without one
        // and enabled once one is open.
        const char *const comicIds[] = { "SAVE_IMAGE_ACTION_T", "NEXT_ACTION_T", "GO_TO_PAGE_ACTION_T",
                                         "SHOW_MAGNIFYING_GLASS_ACTION_T", "ZOOM_PLUS_ACTION_T",
                                         "SHOW_BOOKMARKS_ACTION_T", "SHOW_FLOW_ACTION_T", "SHOW_DICTIONARY_ACTION_T" };
        for (const char *id : comicIds)
            QVERIFY2(!action(id)->isEnabled(), id);
        QVERIFY(!window->zoomSliderAction()->isEnabled());
        for (QAction *entry : window->readingCommands() + window->magnifyingGlassCommands())
            QVERIFY(!entry->isEnabled());
        // These do not need a comic and work in an empty window.
        for (const char *id : { "OPTIONS_ACTION_T", "HELP_ABOUT_ACTION_T", "SHOW_SHORCUTS_ACTION_T",
                                "SHOW_EDIT_SHORTCUTS_ACTION_T", "CLOSE_ACTION_T", "TOGGLE_FULL_SCREEN_ACTION_T",
                                "CHANGE_FIT_ACTION_T" })
            QVERIFY2(action(id)->isEnabled(), id);

        QVERIFY(CommandsFixture::openAtFirstPage(window, comicPath()));
        for (const char *id : comicIds)
            QVERIFY2(action(id)->isEnabled(), id);
        QVERIFY(window->zoomSliderAction()->isEnabled());
        // The count guards the loop below, which would pass on an empty list without checking a
        // thing.
        QCOMPARE(window->readingCommands().size(), 14);
        for (QAction *entry : window->readingCommands())
            QVERIFY(entry->isEnabled());
        // An open comic is not enough for these: they stay off until the magnifying glass is
        // shown.
        QCOMPARE(window->magnifyingGlassCommands().size(), 5);
        for (QAction *entry : window->magnifyingGlassCommands())
            QVERIFY(!entry->isEnabled());
        // Sent by hand, as the window goes by this signal. No glass has to be on screen for the
        // test.
        emit window->pageView()->magnifyingGlassVisibilityChanged(true);
        for (QAction *entry : window->magnifyingGlassCommands())
            QVERIFY(entry->isEnabled());
    }

    void glassKeysReachThePageView()
    {
        MainWindowViewer *window = windowWithComic();
        // Enables the glass commands. A disabled action ignores both trigger() and its key, and
        // the two spies would stay empty.
        emit window->pageView()->magnifyingGlassVisibilityChanged(true);
        QSignalSpy up(window->pageView(), &Viewer::magnifyingGlassSizeUp);
        QSignalSpy reset(window->pageView(), &Viewer::resetMagnifyingGlass);
        action("SIZE_UP_MGLASS_ACTION_T")->trigger();
        // The default key of the reset command. One command is triggered directly and the other
        // typed, so both ways to the page view are covered.
        press(Qt::Key_Slash);
        QCOMPARE(up.size(), 1);
        QCOMPARE(reset.size(), 1);
    }

    void shortcutGroups()
    {
        MainWindowViewer *window = newWindow();
        const QList<ActionsGroup> &groups = window->shortcutsDialog()->groupsModel()->groups();
        QStringList names;
        QList<int> sizes;
        for (const ActionsGroup &group : groups) {
            names << group.name;
            sizes << int(group.actions.size());
        }
        QCOMPARE(names, QStringList({ "Comics", "General", "Magnifying glass", "Page adjustment", "Reading" }));
        // 7 + 10 + 6 + 13 + 19 makes 55, the number of registered actions checked below. An action
        // added to a group changes both places.
        QCOMPARE(sizes, QList<int>({ 7, 10, 6, 13, 19 }));
        // Spot checks of the order inside two groups: the last entry of Reading and the third of
        // Page adjustment.
        QCOMPARE(groups.at(4).actions.constLast()->data().toString(), QStringLiteral("GO_TO_PAGE_ACTION_T"));
        QCOMPARE(groups.at(3).actions.at(2)->data().toString(), QStringLiteral("CHANGE_FIT_ACTION_T"));

        const QList<QAction *> registered = ShortcutsManager::instance().getActions();
        QCOMPARE(registered.size(), 55);
        QSet<QString> ids;
        for (QAction *entry : registered)
            ids.insert(entry->data().toString());
        // A set drops duplicates, so 55 ids for 55 actions means that no two share one. Stored
        // keys are looked up by id, and a shared id would mix them up.
        QCOMPARE(ids.size(), 55);
        // The other direction: a default key whose id belongs to no registered action would be a
        // key for nothing.
        for (const QString &id : ShortcutsManager::instance().defaultShortcuts().keys())
            QVERIFY2(ids.contains(id), qPrintable(id));
    }

    // Both actions are registered, so the editor refuses the second one a
    // key the first already has; the file keeps nothing of the attempt.
    void changeFitRefusesTheKeyOfFitWidth()
    {
        MainWindowViewer *window = newWindow();
        QAction *fitWidth = action("ADJUST_WIDTH_T");
        // Q is given to Fit Width first, so that the model has a conflict to find.
        fitWidth->setShortcut(QKeySequence(Qt::Key_Q));
        ShortcutsManager::instance().saveShortcut(fitWidth);
        ActionsShortcutsModel *model = window->shortcutsDialog()->actionsModel();
        // Leaves the model with one row, so row 0 below is the command under test. Column 2 is the
        // one that takes the key.
        model->resetActions({ action("CHANGE_FIT_ACTION_T") });
        QSignalSpy conflict(model, &ActionsShortcutsModel::conflict);
        // A refusal shows in four ways: setData() returns false, one conflict signal is sent, the
        // action keeps its default A, and the settings hold no entry for it.
        QVERIFY(!model->setData(model->index(0, 2), QStringLiteral("Q")));
        QCOMPARE(conflict.size(), 1);
        QCOMPARE(action("CHANGE_FIT_ACTION_T")->shortcut(), QKeySequence(Qt::Key_A));
        QVERIFY(!CommandsFixture::readSetting(QStringLiteral("shortcuts/CHANGE_FIT_ACTION_T")).isValid());

        // A key of nobody's is taken, stored in the viewer's file only.
        QVERIFY(model->setData(model->index(0, 2), QStringLiteral("Ctrl+K")));
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("shortcuts/CHANGE_FIT_ACTION_T")).toString(),
                 QStringLiteral("Ctrl+K"));
        // The library's settings would lie in the same folder as the viewer's. The file must not
        // exist after a key was stored.
        const QString libraryFile = QFileInfo(Tessary::viewerSettingsFilePath()).absolutePath()
                + QStringLiteral("/TessaryLibrary.ini");
        QVERIFY(!QFileInfo::exists(libraryFile));
    }

    void dialogsOpenFromTheirCommands()
    {
        MainWindowViewer *window = newWindow();
        // Both commands open the same dialog. It is closed in between, as otherwise the second
        // check would pass on the dialog left over from the first.
        action("SHOW_EDIT_SHORTCUTS_ACTION_T")->trigger();
        QTRY_VERIFY(window->shortcutsDialog()->isVisible());
        window->shortcutsDialog()->close();
        action("SHOW_SHORCUTS_ACTION_T")->trigger();
        QTRY_VERIFY(window->shortcutsDialog()->isVisible());
        window->shortcutsDialog()->close();
        press(Qt::Key_F1);
        QTRY_VERIFY(window->helpDialog()->isVisible());
        // The report is asked for while the dialog is on screen.
        QVERIFY(window->helpDialog()->systemReport().contains(QStringLiteral("RENDERING INFORMATION")));
        window->helpDialog()->close();
    }

    void zoomSliderFollowsTheZoom()
    {
        MainWindowViewer *window = windowWithComic();
        TessarySlider *slider = window->zoomSlider();
        QVERIFY(!slider->isVisible());
        window->zoomSliderAction()->trigger();
        QVERIFY(slider->isVisible());
        // The popup sits 250 pixels from the left edge, directly below the tool bar, so its place
        // depends on the height of the bar.
        QCOMPARE(slider->pos(), QPoint(250, window->toolBar()->frameGeometry().height()));
        // Waited for, because the end of this test relies on the popup losing a focus that it must
        // have had.
        QTRY_VERIFY(slider->hasFocus());

        QSignalSpy fromSlider(slider, &TessarySlider::zoomRatioChanged);
        action("ZOOM_PLUS_ACTION_T")->trigger();
        QCOMPARE(slider->slider()->value(), 110);
        // Following the zoom must not send the slider's own signal, or page view and slider would
        // keep answering each other.
        QCOMPARE(fromSlider.size(), 0);
        // The opposite direction: a change at the slider itself is passed on once and sets the
        // zoom.
        slider->slider()->setValue(250);
        QCOMPARE(window->pageView()->getZoomFactor(), 250);
        QCOMPARE(fromSlider.size(), 1);

        // Another widget taking the focus closes the popup.
        window->pageView()->setFocus();
        QTRY_VERIFY(!slider->isVisible());
        // With the popup open, the same action closes it again, so it works as a toggle.
        window->zoomSliderAction()->trigger();
        QVERIFY(slider->isVisible());
        window->zoomSliderAction()->trigger();
        QVERIFY(!slider->isVisible());
    }
};

QTEST_MAIN(TestViewerCommands)
#include "tst_viewercommands.moc"
