// The shortcut editor, the what's-new page and the three tabs of the help
// and about dialog on a real display, in a light and a dark theme of the
// viewer. The screenshots are kept as artefacts for a person to judge; the
// test checks what it can from outside: the windows, their accessible names,
// texts that fit, pages that are not empty.

#include "dialogstestsupport.h"

#include "support/darkpalette.h"
#include "support/displaytest.h"

#include "gui/dialogs/helpaboutdialog.h"
#include "gui/dialogs/whatsnewdialog.h"
#include "gui/shortcuts/actionsshortcutsmodel.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "gui/shortcuts/shortcutsmanager.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

namespace {

// The action belongs to the owner and is deleted with it, so the owner must outlive whatever shows
// the action. The id goes into the action's data, and an empty key sequence gives an action
// without a shortcut.
QAction *action(QObject *owner, const QString &id, const QString &text, const QIcon &icon, const QKeySequence &keys)
{
    auto *made = new QAction(icon, text, owner);
    made->setToolTip(text);
    made->setData(id);
    made->setShortcut(keys);
    return made;
}

// A pointer resting over a dialog could highlight a widget or bring up a tooltip and make the
// screenshots differ between runs.
void parkTheCursor()
{
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
}

// The wait runs the event loop, so pending layout and painting are done before the picture is
// taken. Callers treat an empty result as a failure.
QString save(const QString &name)
{
    QTest::qWait(300);
    return DisplayTest::saveScreenshot(name);
}

// Finds the window by its title, so the title must be the one on screen. If nothing is found, the
// reason goes to the log and the empty list makes the caller's check for an expected name fail.
QStringList accessibleNames(const QString &title)
{
    QString error;
    const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(title, &error);
    QStringList names;
    for (const DisplayTest::AccessibleNode &node : tree)
        names << node.name;
    if (names.isEmpty())
        qWarning("accessibility tree of %s: %s", qPrintable(title), qPrintable(error));
    return names;
}

} // namespace

class TestSharedDialogsScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString reason = DisplayTest::unavailableReason();
        // A skip in initTestCase skips the tests of the whole class, so a machine without a usable
        // display reports a skip and not failures.
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        DialogsTest::nameTheApplication();
    }

    // The row's text serves three purposes: it selects the desktop palette, names the built-in
    // theme and ends the file names of the screenshots.
    void dialogs_data()
    {
        QTest::addColumn<QString>("themeName");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void dialogs()
    {
        QFETCH(QString, themeName);
        // Palette and theme are set before a dialog is built, so the dialogs start out in the
        // right colours. The light row goes back to a default palette instead of relying on the
        // order of the rows.
        QApplication::setPalette(themeName == QLatin1String("dark") ? darkDesktopPalette() : QPalette());
        const Theme theme = DialogsTest::useBuiltinTheme(themeName);
        parkTheCursor();

        // A failed check returns from the helper it stands in, not from this function, so the
        // remaining dialogs are still opened and photographed while the test counts as failed.
        shortcutsEditor(theme, themeName);
        whatsNew(themeName);
        helpAbout(theme, themeName);
    }

private:
    // The helpers stay out of the private slots, because QTest would take a slot there for a test
    // of its own.
    void shortcutsEditor(const Theme &theme, const QString &themeName)
    {
        // Declared before the dialog, so it is destroyed after it: the actions exist for as long
        // as the dialog shows them.
        QObject owner;
        const auto &bar = theme.toolbar;
        // The order counts. Row 3, the action without a shortcut, is the one opened for editing
        // below, and the number of entries is compared with the model's row count.
        const QList<QAction *> comics = {
            action(&owner, "OPEN_ACTION_T", "Open a comic", bar.open.icon18, Qt::Key_O),
            action(&owner, "OPEN_FOLDER_ACTION_T", "Open a folder of images", bar.openFolder.icon18, Qt::CTRL | Qt::Key_O),
            action(&owner, "OPEN_LATEST_COMIC_T", "Open the comic read last", bar.openLatestComic.icon18, Qt::CTRL | Qt::Key_R),
            action(&owner, "SAVE_IMAGE_ACTION_T", "Save the current page", bar.saveImage.icon18, QKeySequence()),
            action(&owner, "OPEN_NEXT_COMIC_ACTION_T", "Open the next comic", bar.openNextComic.icon18, Qt::CTRL | Qt::Key_Right),
        };
        const QList<QAction *> general = {
            action(&owner, "OPTIONS_ACTION_T", "Options", bar.options.icon18, Qt::Key_C),
            action(&owner, "HELP_ABOUT_ACTION_T", "Help and about", bar.help.icon18, Qt::Key_F1),
            action(&owner, "CLOSE_ACTION_T", "Close", bar.close.icon18, Qt::Key_Escape),
        };
        ShortcutsManager::instance().registerActions(comics + general);

        EditShortcutsDialog dialog;
        const auto &icons = theme.shortcutsIcons;
        // The keys repeat the group names given to addActionsGroup below. Each function takes the
        // theme as an argument rather than capturing the current one, so it can be asked again for
        // another theme.
        dialog.setGroupIconProviders({
                { "Comics", [](const Theme &t) { return t.shortcutsIcons.comicsIcon; } },
                { "General", [](const Theme &t) { return t.shortcutsIcons.generalIcon; } },
                { "Magnifying glass", [](const Theme &t) { return t.shortcutsIcons.magnifyingGlassIcon; } },
                { "Page adjustment", [](const Theme &t) { return t.shortcutsIcons.pageIcon; } },
                { "Reading", [](const Theme &t) { return t.shortcutsIcons.readingIcon; } },
        });
        dialog.addActionsGroup("Comics", icons.comicsIcon, comics);
        dialog.addActionsGroup("General", icons.generalIcon, general);
        // These three groups hold no actions; they are here to fill the list of groups in the
        // picture.
        dialog.addActionsGroup("Magnifying glass", icons.magnifyingGlassIcon, {});
        dialog.addActionsGroup("Page adjustment", icons.pageIcon, {});
        dialog.addActionsGroup("Reading", icons.readingIcon, {});
        QVERIFY(DisplayTest::showAndWait(&dialog));
        // The selection may arrive after the window is shown, hence the retrying comparison. With
        // row 0 current, the model must list the five actions of the first group.
        QTRY_COMPARE(dialog.groupsView()->currentIndex().row(), 0);
        QCOMPARE(dialog.actionsModel()->rowCount(), comics.size());
        QVERIFY(!save(QStringLiteral("shortcuts_editor_") + themeName).isEmpty());

        // A cell being edited, as a double-click opens it.
        dialog.actionsView()->edit(dialog.actionsModel()->index(3, ActionsShortcutsModel::ShortcutColumn));
        QVERIFY(!save(QStringLiteral("shortcuts_editor_editing_") + themeName).isEmpty());

        // The cells of a column share one width, so row 0 can stand for the row with the long text
        // that is measured.
        const QRect rect = dialog.actionsView()->visualRect(dialog.actionsModel()->index(0, 1));
        QVERIFY(rect.width() >= dialog.fontMetrics().horizontalAdvance(QStringLiteral("Open the comic read last")));
        const QStringList names = accessibleNames(dialog.windowTitle());
        for (const char *expected : { "Groups", "Shortcuts", "Restore defaults" })
            QVERIFY2(names.contains(QLatin1String(expected)), expected);
        dialog.close();
        // Takes the actions out of the shared manager before the owner deletes them at the end of
        // this function.
        ShortcutsManager::instance().registerActions({});
    }

    void whatsNew(const QString &themeName)
    {
        // The dialog deletes itself after closing. The guarded pointer turns null at that moment,
        // which the last check waits for, since the deletion may happen in a later turn of the
        // event loop.
        QPointer<Tessary::WhatsNewDialog> dialog = Tessary::showWhatsNewDialog(nullptr);
        QVERIFY(DisplayTest::showAndWait(dialog.data()));
        const QRect screen = dialog->screen()->availableGeometry();
        // Puts the middle of the dialog on the middle of the usable screen: with a screen centre
        // of (960, 540) and a dialog centre of (400, 350), the top left corner goes to (560, 190).
        dialog->move(screen.center() - dialog->rect().center());
        QVERIFY(!save(QStringLiteral("whats_new_") + themeName).isEmpty());
        QVERIFY(dialog->contentLabel()->height() > 400);
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    void helpAbout(const Theme &theme, const QString &themeName)
    {
        HelpAboutDialog dialog;
        // A fixed text stands in for the real renderer's report, so this part of the system
        // information does not depend on the machine.
        dialog.renderingInfoProvider = [] { return QStringLiteral("\nRENDERING INFORMATION\nReader renderer: software\n"); };
        dialog.loadAboutInformation(QStringLiteral(":/files/about.html"));
        dialog.loadHelp(QStringLiteral(":/files/helpTessary.html"));
        QVERIFY(DisplayTest::showAndWait(&dialog));
        // The version macro has to be a string literal, because it is joined with its neighbours
        // when compiled.
        QVERIFY(dialog.aboutBrowser()->toPlainText().contains(QStringLiteral("Version " TESSARY_VERSION ".")));
        // The heading colour in the generated HTML shows that the theme reached the page; the
        // comparison ignores case because hex digits may be written either way.
        QVERIFY(dialog.aboutBrowser()->toHtml().contains(theme.helpAboutDialog.headingColor.name(), Qt::CaseInsensitive));
        // The names must follow the order of the tabs, since the same index picks both. For i = 2
        // in the dark row the picture is called help_about_system_info_dark.
        const QStringList tabs = { QStringLiteral("about"), QStringLiteral("help"), QStringLiteral("system_info") };
        for (int i = 0; i < tabs.size(); ++i) {
            dialog.tabs()->setCurrentIndex(i);
            auto *browser = qobject_cast<QTextBrowser *>(dialog.tabs()->currentWidget());
            // The cast gives null if the tab's page is not a text browser, and the check stops
            // there before using it.
            QVERIFY(browser && !browser->toPlainText().isEmpty());
            QVERIFY(!save(QStringLiteral("help_about_%1_%2").arg(tabs.at(i), themeName)).isEmpty());
        }
        // The line break after the 1 keeps a ratio such as 1.5 from matching, so this test needs a
        // display without scaling.
        QVERIFY(dialog.systemInfoBrowser()->toPlainText().contains(QLatin1String("Screen pixel ratio: 1\n")));
        // A button narrower than its minimum size hint would cut its label.
        QVERIFY(dialog.changelogButton()->width() >= dialog.changelogButton()->minimumSizeHint().width());
        const QStringList names = accessibleNames(dialog.windowTitle());
        for (const char *expected : { "About", "Help", "System info", "Changelog" })
            QVERIFY2(names.contains(QLatin1String(expected)), expected);
        dialog.close();
    }
};

QTEST_MAIN(TestSharedDialogsScreens)
#include "tst_shareddialogsscreens.moc"
