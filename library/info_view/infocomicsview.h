#pragma once

#include "comics_views/comicsview.h"
#include "gui/themes/themable.h"

#include <QList>
#include <QPoint>
#include <QUrl>

class InfoScene;
class TessaryComicInfoHelper;
class TessaryComicsSelectionHelper;

// The comics view of a horizontal cover flow over the current comic's full
// information panel, both in one QML scene. This widget is the scene's back
// end: it keeps the selection, writes the marks through the comic-info
// helper, takes the scene's drops, context menus and openings, and pushes the
// theme's colours and info-panel pictures into the scene's root context.
//
// The scene's items are reached through InfoScene, which looks them up
// after every setModel; while the scene is not loaded everything that uses
// them is skipped. Main thread only.
class InfoComicsView
    : public ComicsView
    , public Themable
{
    Q_OBJECT

public:
    explicit InfoComicsView(QWidget *parent = nullptr);
    ~InfoComicsView() override;

    // --- ComicsView ----------------------------------------------------------
    // Below the scene; not owned. Null is ignored.
    void setToolBar(QWidget *toolBar) override;
    void removeToolBarActions() override { }
    void saveLayout() override { }
    // A null model is ignored. Row 0 becomes current when there is one.
    void setModel(ComicModel *model) override;
    // The list scrolls to the row, which becomes the only selected one.
    void setCurrentIndex(const QModelIndex &index) override;
    // The row selected first.
    void scrollTo(const QModelIndex &, QAbstractItemView::ScrollHint) override { }
    void updateConfig(QSettings *) override { }
    void setFilterMode(bool) override { }
    // Adds the row to the selection.
    void selectIndex(int row) override;
    void updateCurrentComicView() override { }
    void focusView(Qt::FocusReason reason) override;
    // The current comic by row identity, and its row.
    ContentViewState currentViewState() override;
    // The current comic again if it is still there, else the row it stood
    // on, clamped to the rows there are now.
    void restoreViewState(ContentViewState state) override;

    TessaryComicsSelectionHelper *selectionHelper() const { return m_selectionHelper; }
    TessaryComicInfoHelper *comicInfoHelper() const { return m_comicInfoHelper; }

public slots:
    void setShowMarks(bool show) override;
    void selectAll() override;

    // --- For the scene -------------------------------------------------------
    // The row becomes the only selected one.
    void setCurrentIndex(int index);
    // With the copy action: comic files (any case of suffix) or folders.
    bool canDropUrls(const QList<QUrl> &urls, Qt::DropAction action);
    // One readable image, while a comic is current to take it as cover.
    bool canDropImage(const QList<QUrl> &urls);
    void droppedFiles(const QList<QUrl> &urls, Qt::DropAction action);
    // Asks for the image as the current comic's cover.
    void droppedImage(const QList<QUrl> &urls);
    void requestedContextMenu(QPoint point);
    // The comic of the row is to be opened.
    void selectedItem(int index);

protected:
    void applyTheme(const Theme &theme) override;

private:
    void setViewContextProperties();

    InfoScene *m_scene = nullptr;
    TessaryComicInfoHelper *m_comicInfoHelper = nullptr;
};
