#pragma once

#include "comics_views/contentviewstate.h"
#include "db/comicdb.h"
#include "db/entrytable.h"
#include "models/comicmodel.h"

#include <QAbstractItemView>
#include <QColor>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <utility>

class ComicInfoObject;
class QDropEvent;
class QItemSelectionModel;
class QQuickView;
class QSettings;
class TessaryComicsSelectionHelper;

// The base of the three interchangeable comics views (the classic table with
// its cover flow, the grid and the information view): the interface through
// which the views manager, the navigation controller and the main window
// drive the current view, the signals through which a view reports what the
// user did, the QML scene host of the grid and information views with the
// current comic as context properties, and drops of comic files from outside.
//
// The scene's root context holds "comic" and "comicInfo" (the information
// object of the row shown, null when none) and "comic_info_index" (that row,
// -1 when none). Main thread only.
class ComicsView : public QWidget
{
    Q_OBJECT

public:
    explicit ComicsView(QWidget *parent = nullptr);
    ~ComicsView() override;

    virtual void setToolBar(QWidget *toolBar) = 0;
    virtual void removeToolBarActions() = 0;
    virtual void saveLayout();
    // Stores the model shown (not owned).
    virtual void setModel(ComicModel *model);
    virtual void setCurrentIndex(const QModelIndex &index) = 0;
    // The scene views' selection object's current row and selection model;
    // invalid and null without one.
    virtual QModelIndex currentIndex();
    virtual QItemSelectionModel *selectionModel();
    virtual void scrollTo(const QModelIndex &index, QAbstractItemView::ScrollHint hint) = 0;
    // Hide and show the scene views' tool bar, when there is one.
    virtual void toFullScreen();
    virtual void toNormal();
    virtual void updateConfig(QSettings *settings) = 0;
    virtual void setFilterMode(bool on) = 0;
    virtual void selectIndex(int row) = 0;
    virtual void updateCurrentComicView() = 0;
    virtual void focusView(Qt::FocusReason reason) = 0;
    // Reads the source again and shows the current row's information.
    virtual void reloadContent();
    // The default state: no anchors, scroll row -1, offsets 0.
    virtual ContentViewState currentViewState();
    virtual void restoreViewState(ContentViewState state);

    // Whether the drag brings what this view takes: rows of its own model
    // being resorted, or with the copy action comic files or folders.
    bool canDropComicFiles(QDropEvent *event) const;
    // Emits copyComicsToCurrentFolder for a copy drop of URLs and accepts
    // it; any other drop is left unaccepted.
    void dropComicFiles(QDropEvent *event);

signals:
    // The user chose the comic of this row for opening.
    void selected(unsigned int row);
    void comicSelectionChanged();
    void openComic(const ComicDB &comic, ComicModel::Mode mode);
    void comicRated(int rating, const QModelIndex &index);
    void customContextMenuViewRequested(QPoint point);
    void customContextMenuItemRequested(QPoint point);
    // (source path, path under the dropped item) per file.
    void copyComicsToCurrentFolder(QList<std::pair<QString, QString>> files);
    void moveComicsToCurrentFolder(QList<std::pair<QString, QString>> files);
    void customComicCoverRequested(ComicRowId row, QString imagePath);
    void customFolderCoverRequested(qulonglong folderId, QString imagePath);

public slots:
    // The information object of that row becomes the scene's current comic;
    // a row outside the model clears it.
    virtual void updateInfoForIndex(int index);
    virtual void setShowMarks(bool show) = 0;
    virtual void selectAll() = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The colour the scene's window shows from the moment it appears until
    // the scene's first frame: the background of the page the scene draws.
    void setSceneBackground(const QColor &color);
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    ComicModel *m_comicModel = nullptr;
    QQuickView *m_sceneView = nullptr;
    QWidget *m_sceneContainer = nullptr;
    ComicInfoObject *m_comicInfoObject = nullptr;
    // Set by the grid and information views: the selection object their
    // scene works on, and the comics tool bar below the scene (not owned).
    TessaryComicsSelectionHelper *m_selectionHelper = nullptr;
    QWidget *m_toolBar = nullptr;

private:
    void setSceneComic(ComicInfoObject *info, int index);
    void applyNativeSceneBackground();

    QColor m_sceneBackground;
};
