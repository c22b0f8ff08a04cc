// The viewer's commands on a real display, in the light and the dark theme:
// the tool bar with a comic open, the zoom popup, the open button's menu,
// the page view's context menu, and the dialogs the window opens (shortcut
// editor, help and about, what's new, bookmarks). Screenshots go to the
// artefacts for a person to judge; the checks are on state.

#include "support/displaytest.h"

#include "commandsfixture.h"

#include "comic/bookmarkstore.h"
#include "comic/comic.h"
#include "dialogs/bookmarksdialog.h"
#include "gui/dialogs/helpaboutdialog.h"
#include "gui/dialogs/whatsnewdialog.h"
#include "gui/shortcuts/actionsshortcutsmodel.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "gui/themes/programtheme.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themerepository.h"
#include "widgets/tessaryslider.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

using Tessary::MainWindowViewer;

namespace {

// Gives the dark row its widget colours. The calls without a group set a role for the active,
// inactive and disabled groups at once, so the three Disabled lines must stay last: placed
// earlier, they would be overwritten by the general Text, ButtonText and WindowText colours.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xa8));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe6, 0xe6));
    // No etched shadow under disabled texts.
    palette.setColor(QPalette::Light, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return palette;
}

// A fixed wait that keeps the event loop running, so pending layout and painting reach the screen
// before a screenshot. It proves nothing by itself, so state is checked separately with
// QTRY_VERIFY or the fixture's waits.
void settle()
{
    QTest::qWait(400);
}

} // namespace

class TestViewerCommandsDisplay : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Name of the current theme row, set at the start of commands(). It keeps the two rows from
    // writing the same screenshot names: "01_toolbar" becomes "light_01_toolbar" or
    // "dark_01_toolbar".
    QString m_prefix;

    QString shot(const QString &name) { return DisplayTest::saveScreenshot(m_prefix + QLatin1Char('_') + name); }

    // Menus run their own loop: the screenshot is taken from inside it, then
    // the menu is closed as a person pressing Escape would.
    void shootWhileOpen(const QString &name, const std::function<void()> &open)
    {
        bool taken = false;
        QTimer::singleShot(700, [&] {
            taken = !shot(name).isEmpty();
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        open();
        QTRY_VERIFY(taken);
    }

    // Applies both halves of a theme: the program's own JSON, then the palette that plain Qt
    // widgets draw with. The name picks the file, so "dark" reads builtin_dark.json, and any name
    // other than "dark" gets the style's standard palette. Both are application-wide, so windows
    // made afterwards start with them.
    void applyTheme(const char *name)
    {
        const QJsonObject json = readJsonObjectFromFile(programBuiltinThemesFolder() + "/builtin_" + QLatin1String(name)
                                                        + ".json");
        QVERIFY(!json.isEmpty());
        ThemeManager::instance().applyThemeJson(json);
        QApplication::setPalette(QLatin1String(name) == QLatin1String("dark") ? darkPalette()
                                                                            : QApplication::style()->standardPalette());
    }

private slots:
    void initTestCase()
    {
        // A skip here, in initTestCase, skips the whole class, so a machine without a usable
        // display reports a reason rather than failures.
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY(m_dir.isValid());
        CommandsFixture::prepare();
        // Eight pages leave room for the page indexes used below, up to 4.
        QVERIFY(ViewerFixtures::writeComic(m_dir.filePath(QStringLiteral("Hero 001.cbz")), 8, QSize(600, 900)));
        QVERIFY(ViewerFixtures::writeComic(m_dir.filePath(QStringLiteral("Hero 002.cbz")), 4, QSize(600, 900)));
    }

    void commands_data()
    {
        // The column is read by QFETCH in commands(), which runs once per row. The value serves as
        // theme file name, palette choice and screenshot prefix, so a new row needs a built-in
        // theme of that name.
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void commands()
    {
        QFETCH(QString, theme);
        m_prefix = theme;
        // Settings and stored bookmarks are cleared before any window exists, so neither session
        // of this row can pick up what the previous row left.
        CommandsFixture::forgetSettings();
        // Reading positions and bookmarks too: each theme's row starts with
        // the comic as the first row found it.
        QFile::remove(BookmarkStore::filePath());
        applyTheme(qPrintable(theme));
        const QString comic = m_dir.filePath(QStringLiteral("Hero 001.cbz"));

        // A first session leaves the comic at page 5: the next one offers it
        // as the latest page.
        {
            // The inner scope destroys this window before the second one is built, so the two
            // sessions never overlap. Page indexes count from 0: goTo(4) shows page 5.
            MainWindowViewer first;
            QVERIFY(DisplayTest::showAndWait(&first));
            QVERIFY(CommandsFixture::openAtFirstPage(&first, comic));
            first.pageView()->goTo(4);
            QVERIFY(CommandsFixture::waitForPage(&first, 4));
            first.close();
        }

        MainWindowViewer window;
        window.resize(1150, 760);
        window.move(20, 30);
        QVERIFY(DisplayTest::showAndWait(&window));
        // Repeated after showing, since a window manager may choose its own position when the
        // window first appears.
        window.move(20, 30);
        window.openComicFromPath(comic);
        // No goTo() comes before this wait: arriving at index 4 shows that the position of the
        // first session was restored.
        QVERIFY(CommandsFixture::waitForPage(&window, 4));
        // Moves off the restored page, so that the bookmark set below lands on page 2 and stays
        // distinct from the latest page, 5.
        window.pageView()->goTo(1);
        QVERIFY(CommandsFixture::waitForPage(&window, 1));
        QVERIFY(CommandsFixture::waitForComicThread(&window));
        QAction *setBookmark = window.actionById(QStringLiteral("SET_BOOKMARK_ACTION_T"));
        QVERIFY(setBookmark->isEnabled());
        QVERIFY(!setBookmark->isChecked());
        // The spy must exist before the trigger, or a signal emitted straight away would be
        // missed. The checked state is tested on both sides of the wait: at once after the
        // trigger, and again after the update, which must not undo it.
        QSignalSpy stored(window.pageView()->pageBuffer(), &Render::bookmarksUpdated);
        setBookmark->trigger();
        QVERIFY(setBookmark->isChecked());
        QVERIFY(stored.wait(10000));
        QVERIFY(setBookmark->isChecked());
        window.actionById(QStringLiteral("DOUBLE_PAGE_ACTION_T"))->trigger();
        window.pageView()->setFocus();
        settle();
        QVERIFY(!shot(QStringLiteral("01_toolbar")).isEmpty());
        QVERIFY(window.toolBar()->isVisible());
        // Only real tool buttons need an icon. Separators, the open button and entries shown
        // through another kind of widget are passed over.
        for (QAction *entry : window.toolBar()->actions()) {
            if (!entry->isSeparator() && window.toolBar()->widgetForAction(entry) != window.openButton()
                && qobject_cast<QToolButton *>(window.toolBar()->widgetForAction(entry)))
                QVERIFY2(!entry->icon().isNull(), qPrintable(entry->text()));
        }

        window.zoomSliderAction()->trigger();
        QTRY_VERIFY(window.zoomSlider()->hasFocus());
        window.zoomSlider()->updateZoomRatio(180);
        settle();
        QVERIFY(!shot(QStringLiteral("02_zoom_slider")).isEmpty());
        // Moving the focus back to the page view is what hides the zoom popup, so no explicit
        // close is needed.
        window.pageView()->setFocus();
        QTRY_VERIFY(!window.zoomSlider()->isVisible());

        shootWhileOpen(QStringLiteral("03_open_menu"), [&] { window.openButton()->showMenu(); });
        shootWhileOpen(QStringLiteral("04_context_menu"), [&] {
            // Where a right click lands: the page view's viewport.
            QWidget *viewport = window.pageView()->viewport();
            const QPoint at(120, 120);
            // The event carries the same point twice, in viewport and in global coordinates.
            // sendEvent() delivers it synchronously, so a menu run by the handler blocks here
            // until the timer in shootWhileOpen() closes it.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &event);
        });

        window.actionById(QStringLiteral("SHOW_EDIT_SHORTCUTS_ACTION_T"))->trigger();
        EditShortcutsDialog *editor = window.shortcutsDialog();
        QTRY_VERIFY(editor->isVisible());
        // An exact count: adding or removing a shortcut group means changing this number. The
        // actions list is polled instead, and has to fill without a group being clicked here.
        QCOMPARE(editor->groupsModel()->rowCount(), 5);
        QTRY_VERIFY(editor->actionsModel()->rowCount() > 0);
        for (int row = 0; row < editor->groupsModel()->rowCount(); ++row)
            QVERIFY(!editor->groupsModel()->groups().at(row).icon.isNull());
        settle();
        QVERIFY(!shot(QStringLiteral("05_shortcuts_editor")).isEmpty());
        QVERIFY2(DisplayTest::clippedTexts(editor).isEmpty(), qPrintable(DisplayTest::clippedTexts(editor).join('\n')));
        editor->close();

        window.actionById(QStringLiteral("HELP_ABOUT_ACTION_T"))->trigger();
        HelpAboutDialog *help = window.helpDialog();
        QTRY_VERIFY(help->isVisible());
        // The order must match the dialog's tabs, as the index picks both the tab and the
        // screenshot name. The loop bound of 3 is the length of this array.
        const char *const tabs[] = { "06_help_about", "07_help_help", "08_help_system" };
        for (int tab = 0; tab < 3; ++tab) {
            help->tabs()->setCurrentIndex(tab);
            settle();
            QVERIFY(!shot(QLatin1String(tabs[tab])).isEmpty());
        }
        QVERIFY(help->systemReport().contains(QStringLiteral("Reader renderer")));
        help->close();

        Tessary::WhatsNewDialog *notes = Tessary::showWhatsNewDialog(&window);
        QVERIFY(notes);
        QTRY_VERIFY(notes->isVisible());
        settle();
        QVERIFY(!shot(QStringLiteral("09_whats_new")).isEmpty());
        notes->close();

        window.actionById(QStringLiteral("SHOW_BOOKMARKS_ACTION_T"))->trigger();
        BookmarksDialog *bookmarks = window.pageView()->bookmarksDialog();
        QTRY_VERIFY(bookmarks->isVisible());
        // The latest page of the first session, and the new bookmark.
        QTRY_VERIFY(!bookmarks->imageLabel(0)->pixmap().isNull());
        // Entry 0 is the latest page and entry 1 the bookmark. The label counts from 1, so the
        // bookmark set at index 1 reads "2". The images are polled because they may arrive after
        // the dialog is shown.
        QCOMPARE(bookmarks->textLabel(1)->text(), QStringLiteral("2"));
        QTRY_VERIFY(!bookmarks->imageLabel(1)->pixmap().isNull());
        settle();
        QVERIFY(!shot(QStringLiteral("10_bookmarks")).isEmpty());
        bookmarks->close();
        window.close();
    }

    // The palette belongs to the application and outlives each window, so the dark row's colours
    // are put back to the style's standard here.
    void cleanupTestCase() { QApplication::setPalette(QApplication::style()->standardPalette()); }
};

QTEST_MAIN(TestViewerCommandsDisplay)
#include "tst_viewercommandsdisplay.moc"
