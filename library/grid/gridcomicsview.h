#pragma once

#include "comics_views/comicsview.h"
#include "db/comicdb.h"
#include "db/folder.h"
#include "grid/gridscene.h"
#include "gui/themes/themable.h"

#include <QList>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

class ComicInfoObject;
class FolderModel;
class GridContentModel;
class QAction;
class QLabel;
class QQmlContext;
class QSlider;
class TessaryComicInfoHelper;
class TessaryComicsSelectionHelper;

// The grid of covers: folder cards followed by comic cards (or the list cards
// of a folder of lists) in one QML grid, under the continue-reading strip at
// the library root and the current-comic banner elsewhere, with an optional
// information panel. This widget is the scene's back end: it owns the merged
// rows, keeps the selection and the focused folder, runs drags and drops,
// builds the maps the information panel shows, keeps the grid's settings,
// pushes theme colours and cover sizes into the scene's root context, and
// captures and restores where the grid stood.
class GridComicsView
    : public ComicsView
    , public Themable
{
    Q_OBJECT
    Q_PROPERTY(
            ComicModel *rootContinueReadingModel READ rootContinueReadingModel NOTIFY rootContinueReadingModelChanged)
    Q_PROPERTY(bool rootFolder READ isRootFolder NOTIFY rootFolderChanged)
    Q_PROPERTY(bool globalContinueReadingEnabled READ isGlobalContinueReadingEnabled NOTIFY
                       globalContinueReadingEnabledChanged)
    Q_PROPERTY(bool currentComicBannerVisible READ isCurrentComicBannerVisible NOTIFY currentComicBannerVisibleChanged)
    Q_PROPERTY(int focusedFolderRow READ focusedFolderRow NOTIFY focusedFolderChanged)
    Q_PROPERTY(QVariantMap focusedFolderInfo READ focusedFolderInfo NOTIFY focusedFolderChanged)
    Q_PROPERTY(QVariantMap currentLocationInfo READ currentLocationInfo NOTIFY currentLocationInfoChanged)
    Q_PROPERTY(bool hasComicSelection READ hasComicSelection NOTIFY comicSelectionStateChanged)
    Q_PROPERTY(int selectedComicCount READ selectedComicCount NOTIFY selectedComicsInfoChanged)
    Q_PROPERTY(QVariantMap selectedComicsInfo READ selectedComicsInfo NOTIFY selectedComicsInfoChanged)

public:
    // The slider's range of cover widths.
    static constexpr int minimumCoverSize = 156;
    static constexpr int maximumCoverSize = 312;

    explicit GridComicsView(QWidget *parent = nullptr);
    ~GridComicsView() override;

    // --- ComicsView ----------------------------------------------------------
    void setToolBar(QWidget *toolBar) override;
    void removeToolBarActions() override;
    void saveLayout() override;
    // A null model is ignored.
    void setModel(ComicModel *model) override;
    void setCurrentIndex(const QModelIndex &index) override;
    void scrollTo(const QModelIndex &, QAbstractItemView::ScrollHint) override { }
    void updateConfig(QSettings *) override { }
    void setFilterMode(bool active) override;
    void selectIndex(int row) override;
    void updateCurrentComicView() override;
    void focusView(Qt::FocusReason reason) override;
    void reloadContent() override;
    ContentViewState currentViewState() override;
    // Applied in the next turn of the event loop, or at the scene's first
    // paint before that.
    void restoreViewState(ContentViewState state) override;

    // --- Locations (gridcomicsview_locations.cpp) ------------------------------
    // The sub-folders of folderIndex (the top-level folders for an invalid
    // index) and the location: the library with libraryInfo, or the folder.
    void setFolderSource(FolderModel *folderModel, const QModelIndex &folderIndex, const QString &libraryName,
                         const QVariantMap &libraryInfo);
    // No folders (the source is a list or a search); the location is left
    // for the caller to set.
    void clearFolderSource();
    // The location of an item of the reading-list model; a separator is none.
    void setListLocationInfo(const QModelIndex &listIndex);
    // Taken over; null removes the strip's model.
    void setRootContinueReadingModel(ComicModel *model);

    // --- Properties -----------------------------------------------------------
    ComicModel *rootContinueReadingModel() const { return m_rootContinueReadingModel; }
    bool isRootFolder() const { return m_rootFolder; }
    bool isGlobalContinueReadingEnabled() const { return m_globalContinueReadingEnabled; }
    bool isCurrentComicBannerVisible() const { return m_currentComicBannerVisible; }
    int focusedFolderRow() const;
    QVariantMap focusedFolderInfo() const { return m_focusedFolderInfo; }
    QVariantMap currentLocationInfo() const { return m_currentLocationInfo; }
    bool hasComicSelection() const;
    int selectedComicCount() const;
    QVariantMap selectedComicsInfo() const;

    GridContentModel *gridModel() const { return m_gridModel; }
    TessaryComicsSelectionHelper *selectionHelper() const { return m_selectionHelper; }
    TessaryComicInfoHelper *comicInfoHelper() const { return m_comicInfoHelper; }
    QAction *showInfoAction() const { return m_showInfoAction; }
    QSlider *coverSizeSlider() const { return m_coverSizeSlider; }
    // The comic the banner offers; an empty comic when none.
    const ComicDB &currentComic() const { return m_currentComic; }

    // --- For the scene ----------------------------------------------------------
    Q_INVOKABLE void requestOpenLibraryFolder();
    Q_INVOKABLE void openFolder(int viewRow);
    Q_INVOKABLE void openListCard(int viewRow);
    // Selects the comic or focuses the folder or list card of the row.
    Q_INVOKABLE void focusItem(int viewRow);
    Q_INVOKABLE void clearFolderFocus();
    // Adds the comics between the two rows to the selection.
    Q_INVOKABLE void selectComicRange(int from, int to);
    // -1 for a negative row.
    Q_INVOKABLE int viewRowForComicRow(int sourceRow) const;
    Q_INVOKABLE void setGridColumnCount(int columns);
    // A spacer row becomes the last folder (direction < 0) or the first comic.
    Q_INVOKABLE int nearestSelectableRow(int viewRow, int direction) const;
    Q_INVOKABLE void openContinueReadingComic(int sourceRow);
    Q_INVOKABLE void requestContinueReadingComicContextMenu(QPoint point, int sourceRow);

signals:
    // A folder card was opened (an index of the folder model).
    void folderSelected(const QModelIndex &index);
    void openFolderContextMenu(QPoint point, const Folder &folder);
    void listCardOpened(int listType, qulonglong id);
    void openContinueReadingComicContextMenu(QPoint point, const ComicDB &comic);
    void comicSelectionStateChanged(bool hasSelection);
    void selectedComicsInfoChanged();
    void rootContinueReadingModelChanged();
    void rootFolderChanged();
    void globalContinueReadingEnabledChanged();
    void currentComicBannerVisibleChanged();
    void focusedFolderChanged();
    void currentLocationInfoChanged();
    void openLibraryFolderRequested();

public slots:
    void setShowMarks(bool show) override;
    void selectAll() override;

    void triggerOpenCurrentComic();
    void updateSettings();
    void updateBannerSettings();
    void updateBackgroundConfig();
    void updateInfoPanelVisibility();
    void activateItem(int viewRow);
    void rate(int index, int rating);
    void startDrag();
    bool canDropUrls(const QList<QUrl> &urls, Qt::DropAction action);
    bool canDropImage(const QList<QUrl> &urls);
    bool canDropFormats(const QStringList &formats);
    void droppedFiles(const QList<QUrl> &urls, Qt::DropAction action);
    void droppedImageAt(const QList<QUrl> &urls, int viewRow);
    void droppedComicsForResortingAt(const QString &data, int index);
    void requestItemContextMenu(QPoint point, int viewRow);
    void setCoversSize(int width);
    void updateCoversSizeInContext(int width, QQmlContext *context);
    void updateCurrentComicBanner();
    void applyPendingViewState();

protected:
    void applyTheme(const Theme &theme) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *sceneItem(const char *objectName) const;
    void setHelperContextProperties();
    void createCoverSizeWidget();
    void setCurrentComicContext();
    void focusFolderRow(int viewRow);
    void onSelectionChanged();
    void onComicDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onFavoritesChanged(const QList<qulonglong> &comicIds);
    void onGridDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onGridReset();
    // The comic row of a view row; -1 for rows that are no comic.
    int comicRowForViewRow(int viewRow) const;
    std::optional<ComicDB> continueReadingComic(int sourceRow) const;
    // Locations (gridcomicsview_locations.cpp).
    void updateLocationIcon();
    int viewRowForAnchor(const ContentViewAnchor &anchor) const;

    QSettings m_settings;
    GridScene m_scene;
    GridContentModel *m_gridModel = nullptr;
    TessaryComicInfoHelper *m_comicInfoHelper = nullptr;
    // Until the first setModel: the empty model behind the helpers.
    ComicModel *m_emptyModel = nullptr;
    ComicModel *m_rootContinueReadingModel = nullptr;

    QWidget *m_coverSizeWidget = nullptr;
    QSlider *m_coverSizeSlider = nullptr;
    QLabel *m_smallSizeLabel = nullptr;
    QLabel *m_bigSizeLabel = nullptr;
    QAction *m_showInfoAction = nullptr;
    QAction *m_showInfoSeparator = nullptr;
    QAction *m_coverSizeSeparator = nullptr;
    QAction *m_coverSizeAction = nullptr;

    bool m_rootFolder = false;
    bool m_globalContinueReadingEnabled = true;
    bool m_currentComicBannerVisible = false;
    bool m_filterModeActive = false;
    QPersistentModelIndex m_focusedFolder;
    int m_focusedListCardRow = -1;
    QVariantMap m_focusedFolderInfo;
    QVariantMap m_currentLocationInfo;
    ComicDB m_currentComic;
    ComicInfoObject *m_currentComicInfo = nullptr;

    ContentViewState m_pendingViewState;
    bool m_viewStatePending = false;
    QTimer m_restoreTimer;
    QMetaObject::Connection m_modelDataConnection;
    QMetaObject::Connection m_modelFavoritesConnection;
};
