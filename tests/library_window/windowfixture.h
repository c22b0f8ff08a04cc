#pragma once

// The real window on the fixture library: the library is registered as the
// only one, so that the window selects it and opens it on its root itself.
// The version the what's-new dialog would announce is marked as seen, so no
// dialog comes up over the window.

#include "library_navigation/navigationlibrary.h"

#include "actions/librarywindowactions.h"
#include "comics_views/comicsview.h"
#include "comics_views/tessaryhistorycontroller.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "empty_pages/emptycontainerpages.h"
#include "grid/gridcomicsview.h"
#include "grid/gridcontentmodel.h"
#include "gui/dialogs/whatsnewdialog.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "headers/headermodel.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "window/librarywindow.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

#include <memory>

struct WindowFixture : NavigationLibrary
{
    std::unique_ptr<LibraryWindow> window;
    TessaryContentViewsManager *manager = nullptr;
    TessaryNavigationController *navigation = nullptr;

    WindowFixture()
    {
        markWhatsNewSeen();
        // A library folder holding only its data folder opens read-only.
        QDir(library.path()).mkpath(QStringLiteral("Series/Vol 1"));
        window = std::make_unique<LibraryWindow>();
        manager = window->parts().contentViewsManager;
        navigation = window->parts().navigationController;
        // The window opened the library on its own.
        if (!QTest::qWaitFor([this] { return window->parts().context->treesShowLibraryModels(); }, 20000))
            qWarning("the window did not open the fixture library");
        window->resize(1100, 700);
    }

    static void markWhatsNewSeen()
    {
        QSettings common(Tessary::commonSettingsFilePath(), QSettings::IniFormat);
        common.setValue(QStringLiteral("LAST_VERSION_INSTALLED"), QStringLiteral(TESSARY_VERSION));
        common.sync();
    }

    QModelIndex folder(const char *name) const
    {
        return window->parts().folderModel->getIndexFromFolderId(ids.value(QLatin1String(name)));
    }
    QModelIndex proxyFolder(const char *name) const { return window->parts().folderProxy->mapFromSource(folder(name)); }
    QModelIndex list(int type, const char *name) const
    {
        return window->parts().readingListModel->indexOf(type, ids.value(QLatin1String(name)));
    }
    QModelIndex proxyList(int type, const char *name) const
    {
        return window->parts().readingListProxy->mapFromSource(list(type, name));
    }
    // As a click in the lists tree does.
    void chooseList(const QModelIndex &proxyIndex)
    {
        window->parts().sideBar->readingListsView()->setCurrentIndex(proxyIndex);
        navigation->selectedList(proxyIndex);
    }
    TessaryFoldersView *foldersTree() const { return window->parts().sideBar->foldersView(); }
    QWidget *page() const { return manager->comicsViewsStack()->currentWidget(); }
    GridComicsView *grid() const { return manager->gridView(); }
    // Selects these rows of the comics shown, and only them.
    void selectRows(const QList<int> &rows)
    {
        QItemSelectionModel *selection = manager->comicsView()->selectionModel();
        selection->clear();
        for (int row : rows)
            selection->select(window->parts().comicModel->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The row of the comic shown with this file name; -1 when none is.
    int rowOf(const QString &fileName) const
    {
        const ComicModel *model = window->parts().comicModel;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(ComicModel::FileNameRole).toString() == fileName)
                return row;
        return -1;
    }
    bool comicActionsEnabled() const { return window->parts().actions->selectAllComicsAction->isEnabled(); }
    QString title() const { return window->parts().headerModel->folderName(); }

    // What the content area shows, by kind.
    QString shown() const
    {
        if (page() == manager->comicsView())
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
