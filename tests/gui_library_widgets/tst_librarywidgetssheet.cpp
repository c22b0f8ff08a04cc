// The side bar with three libraries, a folder tree and the reading lists, the
// search field and the comics table with ratings, deleted comics and a
// placeholder, shown on a real display in a light and a dark library theme.
// The screenshots are kept as artefacts for a person to judge; the test checks
// what it can from outside (the window, the accessible names) and that the
// stars come out in the theme's colours.

#include "librarywidgetstestsupport.h"
#include "testcomicsmodel.h"

#include "support/displaytest.h"

#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysearchlineedit.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "gui/library_widgets/tessarytableview.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Builds one window from the side bar and a comics panel, fills both from in-memory models, and
// checks the result through its pixels and its accessible names. The helpers below supply the
// model contents, and the one test slot runs once for each theme row. The theme has to be in place
// first, because the models take their icons from it and the star colours are compared with it.
// The title is shared by the window and the accessibility lookup, so the two must stay the same
// string.
const QString windowTitle = QStringLiteral("Library widgets");

// Row order matters here: the test expands row 0 and makes its child at row 1 current, which is
// the folder with the read icon.
void fillFolders(QStandardItemModel &model, const Theme &theme)
{
    model.clear();
    const QIcon folder = theme.navigationTree.folderIcon;
    auto *marvel = new QStandardItem(folder, QStringLiteral("Marvel"));
    marvel->appendRow(new QStandardItem(folder, QStringLiteral("Amazing Spider-Man")));
    marvel->appendRow(new QStandardItem(theme.navigationTree.folderReadIcon, QStringLiteral("X-Men (1991)")));
    auto *dc = new QStandardItem(folder, QStringLiteral("DC"));
    dc->appendRow(new QStandardItem(folder, QStringLiteral("Batman")));
    model.appendRow(marvel);
    model.appendRow(dc);
    model.appendRow(new QStandardItem(folder, QStringLiteral("Manga")));
    model.appendRow(new QStandardItem(folder, QStringLiteral("Webcomics")));
}

void fillLists(QStandardItemModel &model, const Theme &theme)
{
    model.clear();
    const ReadingListIconsTheme &icons = theme.readingListIcons;
    model.appendRow(new QStandardItem(icons.favoritesIcon, QStringLiteral("Favorites")));
    model.appendRow(new QStandardItem(icons.currentlyReadingIcon, QStringLiteral("Reading")));
    // Calling first() on an empty list is not allowed, so a theme without label icons gets three
    // top-level rows instead of four.
    if (!icons.labelIcons.isEmpty())
        model.appendRow(new QStandardItem(icons.labelIcons.first(), QStringLiteral("To re-read")));
    auto *list = new QStandardItem(icons.readingListIcon, QStringLiteral("Crossovers"));
    list->appendRow(new QStandardItem(icons.listIcon, QStringLiteral("Secret Wars")));
    model.appendRow(list);
}

// Title and kind are read as Latin-1, so keep the literals to plain ASCII.
TestComicsModel::Row row(const char *title, int rating, const char *kind = "ComicInList")
{
    return { QLatin1String(title), rating, QLatin1String(kind) };
}

// Searches the whole image, so a hit tells that the colour occurs somewhere, not on which row.
bool containsColor(const QImage &image, const QColor &color)
{
    return LibraryWidgetsTest::containsColor(image, color, image.rect(), 16);
}

} // namespace

class TestLibraryWidgetsSheet : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first theme row loads its theme.
    void initTestCase() { ThemeTestSupport::useLibraryApplicationNames(); }

    void sheet_data() { LibraryWidgetsTest::addSheetThemeRows(); }

    void sheet()
    {
        // An empty reason means a display can be used; otherwise the theme row is skipped and does
        // not count as a failure.
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, themeName);
        const Theme theme = LibraryWidgetsTest::useBuiltinTheme(themeName);

        QWidget window;
        window.setWindowTitle(windowTitle);
        window.resize(1180, 620);
        // Widgets added to this layout become children of the window, so the ones made with new
        // are deleted along with it.
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        auto *sideBar = new TessarySideBar;
        sideBar->setFixedWidth(275);
        for (const char *name : { "Comics 10", "comics 2", "Comics 1" })
            sideBar->selectedLibrary()->addItem(QLatin1String(name), QStringLiteral("/comics"));
        // Index 1 is "comics 2" both in the order of insertion and in a natural, case-blind order
        // (1, 2, 10). A plain character sort would put "Comics 10" there and fail the currentText
        // check further down.
        sideBar->selectedLibrary()->setCurrentIndex(1);
        QStandardItemModel folders;
        QStandardItemModel lists;
        fillFolders(folders, theme);
        fillLists(lists, theme);
        sideBar->foldersView()->setModel(&folders);
        sideBar->readingListsView()->setModel(&lists);
        // Expansion and the current index refer to the model's rows, so both have to follow
        // setModel.
        sideBar->foldersView()->expand(folders.index(0, 0));
        sideBar->foldersView()->setCurrentIndex(folders.index(1, 0, folders.index(0, 0)));
        sideBar->readingListsView()->expandAll();
        layout->addWidget(sideBar);

        // The content side as the main window colours it.
        auto *content = new QWidget;
        // Without this a plain child widget leaves its palette's window colour unpainted and the
        // parent's background shows through.
        content->setAutoFillBackground(true);
        QPalette contentPalette = content->palette();
        contentPalette.setColor(QPalette::Window, theme.mainToolbar.backgroundColor);
        content->setPalette(contentPalette);
        auto *contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(8, 8, 0, 0);
        auto *search = new TessarySearchLineEdit;
        QMenu filters;
        filters.addAction(QStringLiteral("Titles"));
        search->setFiltersMenu(&filters);
        search->setText(QStringLiteral("bat"));
        contentLayout->addWidget(search);

        TestComicsModel comics;
        // Ratings run from 0 to 5, and the two unrated rows are the deleted comic and the
        // placeholder. The selection below goes by position: row 1 has four stars, row 3 is the
        // deleted comic.
        comics.rows = { row("Batman: Year One", 5),
                        row("The Dark Knight Returns", 4),
                        row("Batman: The Long Halloween", 3),
                        row("Batman: Hush", 0, "DeletedComicInList"),
                        row("Batman #404", 2),
                        row("Batman #405", 1),
                        row("Batman #406", 0, "PlaceholderInList"),
                        row("Batman #407", 5) };
        auto *table = new TessaryTableView;
        table->setModel(&comics);
        table->verticalHeader()->hide(); // as the classic comics view has it
        // Of columns 2 to 20 only the rating and the state stay visible; 0 and 1 are not touched.
        for (int column = 2; column < 21; ++column)
            table->setColumnHidden(column, column != ComicsTable::ratingColumn && column != ComicsTable::stateColumn);
        // moveSection works on visual positions, hence the visualIndex lookup. Logical column
        // numbers do not change, so the widths below still reach the right columns.
        table->horizontalHeader()->moveSection(table->horizontalHeader()->visualIndex(ComicsTable::stateColumn), 0);
        table->setColumnWidth(ComicsTable::stateColumn, 20);
        table->setColumnWidth(0, 300);
        table->setColumnWidth(1, 50);
        table->setColumnWidth(ComicsTable::ratingColumn, 110);
        // A rated row has to be selected, or the selected star colour would have nothing to appear
        // on. The Select flag adds to the selection, so the second call keeps this row.
        table->selectionModel()->select(comics.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        table->selectionModel()->select(comics.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        contentLayout->addWidget(table);
        layout->addWidget(content, 1);

        // Parks the pointer in the screen's corner to keep hover highlighting out of the pictures.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        QVERIFY(DisplayTest::showAndWait(&window));
        QTest::qWait(300);
        const QString name = QStringLiteral("library_widgets_") + themeName;
        // The theme is part of the name, so the rows do not overwrite each other's pictures. The
        // second file comes from the window's own rendering through grab().
        QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
        QVERIFY(window.grab().save(DisplayTest::artefactDir() + QLatin1Char('/') + name
                                   + QStringLiteral("_window.png")));

        // The star colours of both row states are on screen.
        const QImage tableImage = table->viewport()->grab().toImage();
        QVERIFY(containsColor(tableImage, theme.comicsViewTable.starRatingColor));
        QVERIFY(containsColor(tableImage, theme.comicsViewTable.starRatingSelectedColor));
        QCOMPARE(sideBar->selectedLibrary()->currentText(), QStringLiteral("comics 2"));

        QString error;
        const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(windowTitle, &error);
        QVERIFY2(!tree.isEmpty(), qPrintable(error));
        QStringList names;
        for (const DisplayTest::AccessibleNode &node : tree)
            names << node.name;
        // "comics 2" is the library chosen above; the name that is not found becomes the failure
        // message.
        for (const char *expected : { "Libraries", "Folders", "Reading Lists", "Comics", "Search", "comics 2" })
            QVERIFY2(names.contains(QLatin1String(expected)), expected);
    }
};

QTEST_MAIN(TestLibraryWidgetsSheet)
#include "tst_librarywidgetssheet.moc"
