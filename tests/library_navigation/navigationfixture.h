#pragma once

// The fixture library of the navigation and window tests, with the real
// window on it: registered as the only library, so that the window selects
// it and opens on its root.

#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "library_comics_views/gldriver.h"
#include "library_models/listlibrary.h"

#include "actions/librarywindowactions.h"
#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "empty_pages/emptycontainerpages.h"
#include "grid/gridcomicsview.h"
#include "grid/gridcontentmodel.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "headers/headermodel.h"
#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "window/librarywindow.h"

#include <QStackedWidget>

#include <memory>

inline const QString libraryName = QStringLiteral("Comics");

// What a test case on the real window starts from: the program's names and
// light theme, the GL driver kept loaded, and the library list that database
// access reads.
inline void startWindowTestCase()
{
    LibraryWidgetsTest::startThemedTest();
    keepGlDriverLoaded();
    installLibraryListForDatabaseAccess();
}

// The library, registered as the only one so that the window selects it:
//   root: root 01
//   Empty
//   Many: issue 00 .. issue 59
//   Parents (only sub-folders): Child (child 01)
//   Series: Vol 1 (vol 1 01, vol 1 02)
// Lists: an empty label, an empty smart list "Nothing", and a reading-list
// folder "Arcs" holding the reading lists "Alpha" (vol 1 01) and "Beta"
// (empty) and the folder "More".
struct NavigationFixture
{
    ListLibrary library;
    std::unique_ptr<LibraryWindow> window;
    TessaryContentViewsManager *manager = nullptr;
    TessaryNavigationController *navigation = nullptr;
    QMap<QString, quint64> ids;

    NavigationFixture()
    {
        ids["Series"] = library.addFolder(1, QStringLiteral("Series"));
        ids["Vol 1"] = library.addFolder(ids["Series"], QStringLiteral("Vol 1"));
        ids["Parents"] = library.addFolder(1, QStringLiteral("Parents"));
        ids["Child"] = library.addFolder(ids["Parents"], QStringLiteral("Child"));
        ids["Empty"] = library.addFolder(1, QStringLiteral("Empty"));
        ids["Many"] = library.addFolder(1, QStringLiteral("Many"));
        const quint64 vol1 = library.addComic(ids["Vol 1"], QStringLiteral("vol 1 01.cbz"), 1);
        library.addComic(ids["Vol 1"], QStringLiteral("vol 1 02.cbz"), 2);
        library.addComic(ids["Child"], QStringLiteral("child 01.cbz"), 3);
        library.addComic(1, QStringLiteral("root 01.cbz"), 4);
        for (int n = 0; n < 60; ++n)
            library.addComic(ids["Many"], QStringLiteral("issue %1.cbz").arg(n, 2, 10, QLatin1Char('0')), 100 + n);
        ids["label"] = library.addLabel(QStringLiteral("Later"), Tessary::green);
        ids["smart"] = library.insert(
                QStringLiteral("INSERT INTO smart_list (name, query, ordering) VALUES ('Nothing', 'filename:zzz', 0)"));
        ids["Arcs"] = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("Arcs"));
        ids["More"] = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("More"), ids["Arcs"]);
        ids["Alpha"] = library.addReadingList(QStringLiteral("Alpha"), ids["Arcs"]);
        ids["Beta"] = library.addReadingList(QStringLiteral("Beta"), ids["Arcs"]);
        const QVariant vol1Info = library.scalar(QStringLiteral("SELECT comicInfoId FROM comic WHERE id = %1").arg(vol1));
        library.insert(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) "
                                      "VALUES (?, 0, ?)"),
                       { qint64(ids["Alpha"]), vol1Info });

        TessaryLibraries libraries;
        libraries.load();
        for (const QString &name : libraries.getNames())
            libraries.remove(name);
        libraries.addLibrary(libraryName, library.path());
        libraries.save();

        window = std::make_unique<LibraryWindow>();
        manager = window->contentViewsManager();
        navigation = window->navigationController();
        window->sideBar()->selectedLibrary->setCurrentIndex(0);
        window->historyController()->clear();
        window->loadLibraryModels(library.dataFolder(), false);
        window->resize(1100, 700);
    }

    QModelIndex folder(const char *name) const
    {
        return window->folderModel()->getIndexFromFolderId(ids.value(QLatin1String(name)));
    }
    QModelIndex proxyFolder(const char *name) const { return window->folderProxy()->mapFromSource(folder(name)); }
    QModelIndex list(int type, const char *name) const
    {
        return window->readingListModel()->indexOf(type, ids.value(QLatin1String(name)));
    }
    QModelIndex proxyList(int type, const char *name) const
    {
        return window->readingListProxy()->mapFromSource(list(type, name));
    }
    // As a click in the lists tree does.
    void chooseList(const QModelIndex &proxyIndex)
    {
        window->sideBar()->readingListsView->setCurrentIndex(proxyIndex);
        navigation->selectedList(proxyIndex);
    }
    TessaryFoldersView *foldersTree() const { return window->sideBar()->foldersView; }
    QWidget *page() const { return manager->comicsViewsStack->currentWidget(); }
    GridComicsView *grid() const { return manager->gridView(); }
    bool comicActionsEnabled() const { return window->actions()->selectAllComicsAction->isEnabled(); }
    QString title() const { return window->headerModel()->folderName(); }

    // What the content area shows, by kind.
    QString shown() const
    {
        if (page() == manager->comicsView)
            return QStringLiteral("comics");
        if (page() == grid())
            return QStringLiteral("folders grid");
        if (qobject_cast<EmptyFolderWidget *>(page()))
            return QStringLiteral("empty folder");
        if (qobject_cast<EmptyLabelWidget *>(page()))
            return QStringLiteral("empty label");
        if (qobject_cast<EmptyReadingListWidget *>(page()))
            return QStringLiteral("empty reading list");
        if (qobject_cast<EmptyListFolderWidget *>(page()))
            return QStringLiteral("empty list folder");
        if (qobject_cast<NoSearchResultsWidget *>(page()))
            return QStringLiteral("no results");
        if (qobject_cast<EmptySpecialListWidget *>(page()))
            return QStringLiteral("empty special list");
        return QStringLiteral("other");
    }

    QStringList cardNames() const
    {
        QStringList names;
        const GridContentModel *cards = grid()->gridModel();
        for (int row = 0; row < cards->rowCount(); ++row)
            names << cards->listCardAt(row).name;
        return names;
    }
};

