// The main window's own action table: built with the window as parent and
// with the window's settings, its window actions on the window, its icons
// following the theme.

#include "actionstestsupport.h"

#include "window/librarywindow.h"

#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"

#include <QActionGroup>
#include <QSettings>
#include <QTest>

using namespace ActionsTest;

namespace {

Theme builtin(const QString &name)
{
    return themeFromJson(ThemeTestSupport::builtinThemeJson(name));
}

} // namespace

class TestWindowActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ThemeTestSupport::useLibraryApplicationNames();
        ThemeManager::instance().setTheme(builtin(QStringLiteral("light")));
    }

    void builtWithTheWindow()
    {
        forgetStoredShortcuts();
        {
            // The window's settings file is the shortcuts' file.
            QSettings settings(ShortcutsManager::settingsFilePath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("libraryConfig/DISPLAY_RECENTLY_INDICATOR"), false);
            settings.setValue(QStringLiteral("shortcuts/QUIT_ACTION_TL"), QStringLiteral("Ctrl+W"));
        }
        LibraryWindow window;
        LibraryWindowActions *actions = window.parts().actions;
        QCOMPARE(actions->quitAction->parent(), &window);
        QCOMPARE(actions->viewModeGroup->parent(), &window);
        // The table's window actions, and the view switch the tool bars add.
        QCOMPARE(window.QWidget::actions().size(), 33);
        QVERIFY(window.QWidget::actions().contains(actions->showEditShortcutsAction));
        QVERIFY(window.QWidget::actions().contains(actions->toggleComicsViewAction));
        QVERIFY(!actions->showHideRecentIndicatorAction->isChecked());
        QCOMPARE(actions->quitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        QVERIFY(!actions->updateLibraryAction->isEnabled());
        QCOMPARE(window.parts().settings->group(), QStringLiteral("libraryConfig"));
    }

    void iconsFollowTheTheme()
    {
        ThemeManager::instance().setTheme(builtin(QStringLiteral("light")));
        LibraryWindow window;
        QAction *trash = window.parts().actions->deleteComicsAction;
        QCOMPARE(trash->icon().cacheKey(),
                 ThemeManager::instance().currentTheme().comicsViewToolbar.trashIcon.cacheKey());
        ThemeManager::instance().setTheme(builtin(QStringLiteral("dark")));
        QCOMPARE(trash->icon().cacheKey(),
                 ThemeManager::instance().currentTheme().comicsViewToolbar.trashIcon.cacheKey());
        ThemeManager::instance().setTheme(builtin(QStringLiteral("light")));
    }
};

QTEST_MAIN(TestWindowActions)
#include "tst_windowactions.moc"
