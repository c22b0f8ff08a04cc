/*
 * Checks the list of libraries on its own and then the side bar that holds it together with the
 * folders and reading lists trees. The list tests add names, change the current index by call,
 * rename, removal or click, and compare the order, the current library and the signals sent. The
 * side bar tests cover titles, structure, painting and the splitter sizes kept between two
 * instances. Those sizes go through a settings file on disk, so the tests concerned delete it
 * first. Tests that change the global theme set the light one again at the end.
 */
#include "librarywidgetstestsupport.h"

#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibraryitemwidget.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "gui/library_widgets/tessarysidebarseparator.h"
#include "gui/widgets/dropshadowlabel.h"
#include "gui/widgets/tessarytitledtoolbar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Gives the names in index order, the order that currentIndex() and removeItem() count in.
// shownNames() gives the order on screen, and the two have to agree.
QStringList namesOf(const TessaryLibraryListWidget &list)
{
    QStringList names;
    for (const TessaryLibraryItemWidget *item : list.items())
        names << item->name();
    return names;
}

// The items in the order the layout shows them, top to bottom.
QStringList shownNames(TessaryLibraryListWidget &list)
{
    // The list has to have a size and be shown first, as the items get their final positions from
    // the layout only then.
    list.resize(250, 200);
    list.show();
    QList<TessaryLibraryItemWidget *> items = list.items();
    std::sort(items.begin(), items.end(),
              [](const QWidget *a, const QWidget *b) { return a->geometry().top() < b->geometry().top(); });
    QStringList names;
    for (const TessaryLibraryItemWidget *item : items)
        names << item->name();
    return names;
}

// The path is built from the name at the time of adding, so a test can still recognise a library
// by its path after a rename: "Zeta" keeps "/comics/Zeta".
void addAll(TessaryLibraryListWidget &list, const QStringList &names)
{
    for (const QString &name : names)
        list.addItem(name, QStringLiteral("/comics/") + name);
}

QString sideBarSettingsPath()
{
    return ThemeTestSupport::localDataFolder() + QStringLiteral("/TessaryLibrary.ini");
}

} // namespace

class TestTessarySideBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LibraryWidgetsTest::startThemedTest(); }

    void naturalOrder_data()
    {
        QTest::addColumn<QStringList>("added");
        const QStringList names { QStringLiteral("Comics 10"), QStringLiteral("comics 2"), QStringLiteral("Comics 1") };
        QStringList order = names;
        // next_permutation() reaches every order only from the sorted one. Three names give 3! = 6
        // rows, each named after its order. This sort goes by character code, so "comics 2" comes
        // last here, unlike in the list.
        std::sort(order.begin(), order.end());
        do {
            QTest::newRow(qPrintable(order.join(QLatin1String(", ")))) << order;
        } while (std::next_permutation(order.begin(), order.end()));
    }

    void naturalOrder()
    {
        QFETCH(QStringList, added);
        TessaryLibraryListWidget list;
        addAll(list, added);
        // Case is ignored and digits count as a number, so 2 comes before 10. Plain text order
        // would put "Comics 10" before "comics 2".
        const QStringList expected { QStringLiteral("Comics 1"), QStringLiteral("comics 2"),
                                     QStringLiteral("Comics 10") };
        QCOMPARE(namesOf(list), expected);
        QCOMPARE(shownNames(list), expected);
        // Adding libraries doesn't make one current.
        QCOMPARE(list.currentIndex(), -1);
        QCOMPARE(list.items().at(0)->path(), QStringLiteral("/comics/Comics 1"));
    }

    void anEqualNameGoesAfter()
    {
        TessaryLibraryListWidget list;
        list.addItem(QStringLiteral("Marvel"), QStringLiteral("/first"));
        list.addItem(QStringLiteral("Marvel"), QStringLiteral("/second"));
        // DC goes to the front and pushes the two equal names to 1 and 2, where they must still be
        // in the order they were added.
        list.addItem(QStringLiteral("DC"), QStringLiteral("/third"));
        QCOMPARE(list.items().at(1)->path(), QStringLiteral("/first"));
        QCOMPARE(list.items().at(2)->path(), QStringLiteral("/second"));
    }

    void findTextIsExact()
    {
        TessaryLibraryListWidget list;
        addAll(list, { QStringLiteral("Comics 2"), QStringLiteral("Manga") });
        // Neither another case nor a mere beginning of the name is a match, and -1 stands for no
        // match.
        QCOMPARE(list.findText(QStringLiteral("comics 2")), -1);
        QCOMPARE(list.findText(QStringLiteral("Comics")), -1);
        QCOMPARE(list.findText(QStringLiteral("Comics 2")), 0);
        QCOMPARE(list.findText(QStringLiteral("Manga")), 1);
    }

    void settingTheCurrentIndex()
    {
        TessaryLibraryListWidget list;
        addAll(list, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
        QSignalSpy changed(&list, &TessaryLibraryListWidget::currentIndexChanged);
        // With three items the valid range is 0 to 2. The values 5, 3 and -1 are ignored without a
        // signal, and the list stays without a current library.
        list.setCurrentIndex(5);
        list.setCurrentIndex(3);
        list.setCurrentIndex(-1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(list.currentIndex(), -1);
        QCOMPARE(list.currentText(), QString());

        list.setCurrentIndex(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("B"));
        // Setting the index that is already current emits again. A click on the current library
        // does not, as clickingALibrary() shows.
        list.setCurrentIndex(1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("B"));
        // An index out of range doesn't clear the selection: B stays current.
        list.setCurrentIndex(7);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(list.currentIndex(), 1);
        QCOMPARE(list.currentText(), QStringLiteral("B"));

        // Exactly one item may be marked as selected, the one at the current index.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(list.items().at(i)->isSelected(), i == 1);
    }

    void theCurrentItemLooksSelected()
    {
        TessaryLibraryListWidget list;
        addAll(list, { QStringLiteral("A"), QStringLiteral("B") });
        // isVisible() is true only if all parents are shown too, so the button checks below would
        // fail on a hidden list.
        list.show();
        list.setCurrentIndex(0);
        const LibraryItemTheme &t = ThemeManager::instance().currentTheme().libraryItem;
        TessaryLibraryItemWidget *current = list.items().at(0);
        TessaryLibraryItemWidget *other = list.items().at(1);
        QVERIFY(current->styleSheet().contains(t.selectedBackgroundColor.name()));
        QVERIFY(current->styleSheet().contains(QLatin1String("font-weight:bold")));
        QVERIFY(other->styleSheet().contains(t.textColor.name()));
        QVERIFY(!other->styleSheet().contains(QLatin1String("bold")));
        QVERIFY(current->findChild<QToolButton *>()->isVisible());
        QVERIFY(!other->findChild<QToolButton *>()->isVisible());
        QCOMPARE(current->height(), 20);
        // The widget's own sheet paints its background.
        QCOMPARE(current->grab().toImage().pixelColor(2, 10).name(), t.selectedBackgroundColor.name());
        // The same spot seen through the list: the item's position plus (2, 10). This fails if the
        // item's background is painted only when it is grabbed alone.
        QCOMPARE(list.grab().toImage().pixelColor(current->geometry().topLeft() + QPoint(2, 10)).name(),
                 t.selectedBackgroundColor.name());

        // The options button goes with the selection: the former item has to hide its own again.
        list.setCurrentIndex(1);
        QVERIFY(!current->findChild<QToolButton *>()->isVisible());
        QVERIFY(other->findChild<QToolButton *>()->isVisible());
    }

    // Zeta becomes Alpha: it moves to the top and stays current, silently.
    void renamingMovesTheCurrentLibrary()
    {
        TessaryLibraryListWidget list;
        addAll(list, { QStringLiteral("Beta"), QStringLiteral("Zeta") });
        list.setCurrentIndex(1);
        // The spy is created after the first selection, so it counts only what the renaming itself
        // would send.
        QSignalSpy changed(&list, &TessaryLibraryListWidget::currentIndexChanged);
        list.renameCurrentLibrary(QStringLiteral("Alpha"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(namesOf(list), (QStringList { QStringLiteral("Alpha"), QStringLiteral("Beta") }));
        QCOMPARE(shownNames(list), (QStringList { QStringLiteral("Alpha"), QStringLiteral("Beta") }));
        QCOMPARE(list.currentIndex(), 0);
        QCOMPARE(list.currentText(), QStringLiteral("Alpha"));
        // Only the name changes. The path still tells that this is the library added as Zeta.
        QCOMPARE(list.items().at(0)->path(), QStringLiteral("/comics/Zeta"));
        QVERIFY(list.items().at(0)->isSelected());
    }

    // An added library that sorts before the current one leaves the same
    // library current.
    void addingKeepsTheCurrentLibrary()
    {
        TessaryLibraryListWidget list;
        addAll(list, { QStringLiteral("B"), QStringLiteral("D") });
        list.setCurrentIndex(0);
        QSignalSpy changed(&list, &TessaryLibraryListWidget::currentIndexChanged);
        // A goes in before B, so the current index moves from 0 to 1 while B stays current. C then
        // goes in after B and leaves the index alone. Neither sends a signal, as the current
        // library is the same.
        list.addItem(QStringLiteral("A"), QStringLiteral("/a"));
        QCOMPARE(list.currentIndex(), 1);
        QCOMPARE(list.currentText(), QStringLiteral("B"));
        list.addItem(QStringLiteral("C"), QStringLiteral("/c"));
        QCOMPARE(list.currentText(), QStringLiteral("B"));
        // The rename acts on B, at index 1 by now, and moves it past C and D to index 3. An index
        // not kept up to date would rename another library.
        list.renameCurrentLibrary(QStringLiteral("E"));
        QCOMPARE(namesOf(list),
                 (QStringList { QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E") }));
        QCOMPARE(list.items().at(3)->path(), QStringLiteral("/comics/B"));
        QCOMPARE(changed.count(), 0);
    }

    void removing()
    {
        TessaryLibraryListWidget list;
        addAll(list, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
        list.setCurrentIndex(2);
        QSignalSpy changed(&list, &TessaryLibraryListWidget::currentIndexChanged);
        // C is current at index 2 and B is removed. The list doesn't keep C but makes the first
        // library current, and says so with one signal carrying "A".
        list.removeItem(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("A"));
        QCOMPARE(namesOf(list), (QStringList { QStringLiteral("A"), QStringLiteral("C") }));
        QCOMPARE(list.currentIndex(), 0);
        // Out of range with two items left, so nothing is removed.
        list.removeItem(5);
        QCOMPARE(list.items().size(), 2);
        // Now the current library itself goes, and C moves up to index 0 and is announced.
        list.removeItem(0);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("C"));
        // Removing the last library sends no signal. A listener learns of the empty list only from
        // the index -1 and the empty text.
        list.removeItem(0);
        QCOMPARE(changed.count(), 2);
        QVERIFY(list.items().isEmpty());
        QCOMPARE(list.currentIndex(), -1);
        QCOMPARE(list.currentText(), QString());
        // With no current library there is nothing to rename, and no item may be created either.
        list.renameCurrentLibrary(QStringLiteral("nothing to rename"));
        QVERIFY(list.items().isEmpty());
    }

    void clickingALibrary()
    {
        TessaryLibraryListWidget list;
        addAll(list, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
        list.resize(250, 100);
        list.show();
        list.setCurrentIndex(0);
        QSignalSpy changed(&list, &TessaryLibraryListWidget::currentIndexChanged);
        // The click goes to the list itself at the centre of the item's geometry, so it is the
        // list that finds out which library lies under the point.
        QTest::mouseClick(&list, Qt::LeftButton, {}, list.items().at(2)->geometry().center());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("C"));
        QCOMPARE(list.currentIndex(), 2);
        // A second click on the same library is no change, so the count stays at 1.
        QTest::mouseClick(&list, Qt::LeftButton, {}, list.items().at(2)->geometry().center());
        QCOMPARE(changed.count(), 1);
        // Below the items: no library.
        QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(10, list.height() - 2));
        QCOMPARE(changed.count(), 1);
    }

    // The current library's options button opens the list's own actions
    // beside it.
    void theOptionsMenu()
    {
        TessaryLibraryListWidget list;
        addAll(list, { QStringLiteral("A"), QStringLiteral("B") });
        // Actions belong to the test, not to the list. They are destroyed before it, and a QAction
        // takes itself off its widgets when it goes.
        QAction rename(QStringLiteral("Rename library"));
        QAction remove(QStringLiteral("Remove library"));
        list.addAction(&rename);
        list.addAction(&remove);
        list.resize(250, 60);
        list.show();
        list.setCurrentIndex(1);
        TessaryLibraryItemWidget *current = list.items().at(1);
        auto *button = current->findChild<QToolButton *>();
        QVERIFY(button && button->isVisible());

        QStringList shown;
        QPoint shownAt;
        // Queued before the click, because click() doesn't return while the menu is open. The
        // menu's own event loop runs this function, which reads the menu and closes it. Without
        // the close the test would hang.
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (const QAction *action : menu->actions())
                    shown << action->text();
                shownAt = menu->pos();
                menu->close();
            }
        });
        button->click(); // returns once the menu is closed
        QCOMPARE(shown, (QStringList { QStringLiteral("Rename library"), QStringLiteral("Remove library") }));
        // The menu opens 8 pixels in from the item's right edge at half its height. For an item 20
        // pixels high that is y = 10, in global coordinates.
        QCOMPARE(shownAt, current->mapToGlobal(QPoint(current->width() - 8, current->height() / 2)));
    }

    void titles_data()
    {
        QTest::addColumn<bool>("uppercase");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("as written") << false
                                    << QStringList { QStringLiteral("Libraries"), QStringLiteral("Folders"),
                                                     QStringLiteral("Reading Lists") };
        QTest::newRow("upper case") << true
                                    << QStringList { QStringLiteral("LIBRARIES"), QStringLiteral("FOLDERS"),
                                                     QStringLiteral("READING LISTS") };
    }

    void titles()
    {
        QFETCH(bool, uppercase);
        QFETCH(QStringList, titles);
        // A copy of the light theme with one flag changed. It is set before the side bar is built,
        // so the first three checks cover construction.
        Theme changed = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
        changed.sidebar.uppercaseLabels = uppercase;
        ThemeManager::instance().setTheme(changed);
        TessarySideBar sideBar;
        QCOMPARE(sideBar.librariesTitle()->titleLabel()->text(), titles.at(0));
        QCOMPARE(sideBar.foldersTitle()->titleLabel()->text(), titles.at(1));
        QCOMPARE(sideBar.readingListsTitle()->titleLabel()->text(), titles.at(2));

        // And again on a theme change.
        changed.sidebar.uppercaseLabels = !uppercase;
        ThemeManager::instance().setTheme(changed);
        // Compares two truth values: the title is in upper case exactly when the flag just set is
        // true. In the row "as written" the flag goes from false to true, so "LIBRARIES" is
        // expected now.
        QCOMPARE(sideBar.librariesTitle()->titleLabel()->text() == QStringLiteral("LIBRARIES"), !uppercase);
        LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
    }

    void layout()
    {
        TessarySideBar sideBar;
        QCOMPARE(sideBar.sizeHint(), QSize(275, 200));
        QCOMPARE(sideBar.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
        QCOMPARE(sideBar.selectedLibrary()->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(sideBar.selectedLibrary()->focusPolicy(), Qt::NoFocus);
        QVERIFY(qobject_cast<TessaryTreeView *>(sideBar.foldersView()));
        QVERIFY(qobject_cast<TessaryTreeView *>(sideBar.readingListsView()));

        auto *splitter = sideBar.findChild<QSplitter *>();
        QVERIFY(splitter);
        QCOMPARE(splitter->orientation(), Qt::Vertical);
        // Two panes: the folders title and tree share the upper one, the reading lists tree is the
        // lower one by itself.
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(splitter->widget(1), sideBar.readingListsView());
        QVERIFY(splitter->widget(0)->isAncestorOf(sideBar.foldersView()));
        QVERIFY(splitter->widget(0)->isAncestorOf(sideBar.foldersTitle()));
        // The reading lists title sits on the handle between the two panes, not in a pane. Handle
        // 1 is the one before the second widget, as QSplitter keeps handle 0 hidden.
        QCOMPARE(sideBar.readingListsTitle()->parentWidget(), splitter->handle(1));
        const SidebarTheme &t = ThemeManager::instance().currentTheme().sidebar;
        QCOMPARE(splitter->styleSheet(), t.splitterStyleSheet);

        const QList<TessarySideBarSeparator *> separators = sideBar.findChildren<TessarySideBarSeparator *>();
        QCOMPARE(separators.size(), 5);
        for (const TessarySideBarSeparator *separator : separators) {
            QCOMPARE(separator->color(), t.sectionSeparatorColor);
            QCOMPARE(separator->height(), 1);
        }
    }

    void painting()
    {
        TessarySideBar sideBar;
        sideBar.resize(275, 500);
        sideBar.show();
        const SidebarTheme &t = ThemeManager::instance().currentTheme().sidebar;
        const QImage image = sideBar.grab().toImage();
        // rgb() leaves the alpha value out, so only the visible colour is compared.
        QCOMPARE(image.pixelColor(1, 1).rgb(), t.backgroundColor.rgb());

        addAll(*sideBar.selectedLibrary(), { QStringLiteral("A"), QStringLiteral("B") });
        sideBar.selectedLibrary()->setCurrentIndex(1);
        // The items were added to a bar already shown. The short wait lets the layout place them
        // before their positions are read.
        QTest::qWait(50);
        QWidget *current = sideBar.selectedLibrary()->items().at(1);
        // The item lies several widgets deep, so its point is mapped up to the side bar, whose
        // picture is examined.
        const QPoint inside = current->mapTo(&sideBar, QPoint(2, 10));
        QCOMPARE(sideBar.grab().toImage().pixelColor(inside).name(),
                 ThemeManager::instance().currentTheme().libraryItem.selectedBackgroundColor.name());

        TessarySideBarSeparator separator;
        separator.setColor(Qt::red);
        // On a width of 40 the line covers x 5 to 34, which leaves 5 pixels free at each end. The
        // checks take the first and last painted pixel and their neighbours outside.
        separator.resize(40, 1);
        const QImage line = separator.grab().toImage();
        QCOMPARE(line.pixelColor(5, 0), QColor(Qt::red));
        QCOMPARE(line.pixelColor(34, 0), QColor(Qt::red));
        QVERIFY(line.pixelColor(4, 0) != QColor(Qt::red));
        QVERIFY(line.pixelColor(35, 0) != QColor(Qt::red));
    }

    void theSplitIsKept()
    {
        // A file left by another test would restore its own split and spoil the comparison.
        QFile::remove(sideBarSettingsPath());
        QList<int> sizes;
        {
            TessarySideBar sideBar;
            sideBar.resize(275, 700);
            sideBar.show();
            auto *splitter = sideBar.findChild<QSplitter *>();
            const QList<int> before = splitter->sizes();
            splitter->setSizes({ 150, 300 });
            // Read back because QSplitter fits the requested sizes to the space it has, so the
            // result need not be 150 and 300.
            sizes = splitter->sizes();
            // If the sizes had not changed, the final comparison would pass without anything being
            // restored.
            QVERIFY(sizes != before);
            // Closing is what stores the split, as the next test shows by leaving it out.
            QVERIFY(sideBar.close());
        }
        {
            QSettings settings(sideBarSettingsPath(), QSettings::IniFormat);
            QVERIFY(settings.contains(QStringLiteral("libraryConfig/SIDEBAR_SPLITTER_STATUS")));
        }
        TessarySideBar again;
        // The same size as the first side bar, since splitter sizes can be compared only at equal
        // height.
        again.resize(275, 700);
        again.show();
        QCOMPARE(again.findChild<QSplitter *>()->sizes(), sizes);
    }

    void withoutAStoredSplitNothingIsRestored()
    {
        QFile::remove(sideBarSettingsPath());
        TessarySideBar first;
        first.resize(275, 700);
        first.show();
        const QList<int> natural = first.findChild<QSplitter *>()->sizes();
        // Moves the split of the first side bar so that a second one picking it up would differ
        // from the natural sizes.
        first.findChild<QSplitter *>()->setSizes({ 100, 350 });
        // Never closed: nothing stored.
        TessarySideBar second;
        second.resize(275, 700);
        second.show();
        QCOMPARE(second.findChild<QSplitter *>()->sizes(), natural);
    }
};

QTEST_MAIN(TestTessarySideBar)
#include "tst_tessarysidebar.moc"
