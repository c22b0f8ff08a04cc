/*
 * Shows the comics of a ComicModel, and folders beside them, in a QML scene held by a widget. The
 * widget talks to the scene through properties of its root context, and reaches into loaded items
 * by object name. setModel gives one model to the base view, the selection helper, the info helper
 * and the grid model, then resets selection, info panel and background. Rows of the comic model
 * and rows of the grid differ, so they are mapped before they reach the scene. Settings, theme and
 * cover size are written to the same context, and a single-shot timer or the first paint restores
 * the view state.
 */
#include "grid/gridcomicsview.h"

#include "comics_views/comicinfoobject.h"
#include "comics_views/tessarycomicsselectionhelper.h"
#include "grid/gridcontentmodel.h"
#include "grid/tessarycomicinfohelper.h"
#include "log/logger.h"
#include "models/comicmodel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSlider>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The location depends on the application and organization names, so it is worked out when a view
// is built and not during static initialization.
QString settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/TessaryLibrary.ini");
}

const QUrl sceneUrl(QStringLiteral("qrc:/qml/GridComicsView.qml"));

} // namespace

// The order matters: models, helpers and context properties come first, then the scene is loaded,
// and only then can its items be looked up and changed.
GridComicsView::GridComicsView(QWidget *parent)
    : ComicsView(parent)
    , m_settings(settingsFilePath(), QSettings::IniFormat)
    , m_scene(m_sceneView)
{
    m_gridModel = new GridContentModel(this);
    // Uncreatable means the scene may use the type's name and enums but cannot make an instance;
    // the one it works with is m_gridModel, handed over as comicsList.
    qmlRegisterUncreatableType<GridContentModel>("com.tessary.GridContentModel", 1, 0, "GridContentModel",
                                                 QStringLiteral("GridContentModel is provided by GridComicsView"));
    // The group stays open, so the keys used through m_settings in the other methods are all
    // relative to libraryConfig.
    m_settings.beginGroup(QStringLiteral("libraryConfig"));

    m_selectionHelper = new TessaryComicsSelectionHelper(this);
    connect(m_selectionHelper, &TessaryComicsSelectionHelper::selectionChanged, this,
            &GridComicsView::onSelectionChanged);
    m_comicInfoHelper = new TessaryComicInfoHelper(this);

    QQmlContext *context = m_sceneView->rootContext();
    const QFont font = QApplication::font();
    // Qt reports a point size of -1 for a font whose size was set in pixels. A font set to 13
    // pixels therefore passes 13 here and not -1.
    context->setContextProperty(QStringLiteral("fontSize"),
                                font.pointSize() == -1 ? font.pixelSize() : font.pointSize());
    context->setContextProperty(QStringLiteral("fontFamily"), font.family());
    context->setContextProperty(QStringLiteral("fontSpacing"), 0.5);
    context->setContextProperty(QStringLiteral("backgroundImage"), QUrl());
    context->setContextProperty(QStringLiteral("backgroundBlurOpacity"), 0);
    context->setContextProperty(QStringLiteral("backgroundBlurRadius"), 0);
    context->setContextProperty(QStringLiteral("backgroundBlurVisible"), false);

    // An empty model stands in until setModel is called, so the selection helper and the grid
    // model have something to work on when the scene loads.
    m_emptyModel = new ComicModel(this);
    m_selectionHelper->setModel(m_emptyModel);
    m_gridModel->setComicModel(m_emptyModel);
    connect(m_gridModel, &QAbstractItemModel::modelReset, this, &GridComicsView::onGridReset);
    connect(m_gridModel, &QAbstractItemModel::dataChanged, this, &GridComicsView::onGridDataChanged);

    setHelperContextProperties();
    m_rootContinueReadingModel = new ComicModel(this);

    m_globalContinueReadingEnabled
            = m_settings.value(QStringLiteral("DISPLAY_GLOBAL_CONTINUE_READING_IN_GRID_VIEW"), true).toBool();
    m_gridModel->setMixFoldersAndComics(
            m_settings.value(QStringLiteral("COMICS_GRID_MIX_FOLDERS_AND_COMICS"), true).toBool());
    m_gridModel->setStartComicsOnNewRow(
            m_settings.value(QStringLiteral("COMICS_GRID_START_COMICS_ON_NEW_ROW"), false).toBool());

    // With a zero interval the timer fires once control is back in the event loop. Starting it
    // again before that only restarts it, so several setModel calls in a row lead to one restore.
    m_restoreTimer.setSingleShot(true);
    m_restoreTimer.setInterval(0);
    connect(&m_restoreTimer, &QTimer::timeout, this, &GridComicsView::applyPendingViewState);

    const bool showInfo = m_settings.value(QStringLiteral("COMICS_GRID_SHOW_INFO"), false).toBool();
    context->setContextProperty(QStringLiteral("showInfo"), showInfo);
    // Publishes an object for the still empty current comic, so that the names currentComic and
    // currentComicInfo exist when the scene is loaded.
    setCurrentComicContext();
    m_showInfoAction = new QAction(tr("Show info"), this);
    m_showInfoAction->setCheckable(true);
    // The state is set before the signal is connected, so restoring the saved value does not run
    // updateInfoPanelVisibility during construction.
    m_showInfoAction->setChecked(showInfo);
    connect(m_showInfoAction, &QAction::toggled, this, &GridComicsView::updateInfoPanelVisibility);

    // Gives the scene valid sizes to load with. The saved cover size replaces them in
    // createCoverSizeWidget or in showEvent.
    updateCoversSizeInContext(minimumCoverSize, context);
    initTheme(this);

    // Bindings are evaluated during this load, and a context name not yet set would be undefined
    // to them. The items that sceneItem looks for exist only after it.
    m_sceneView->setSource(sceneUrl);
    if (QObject *infoContainer = sceneItem("infoContainer"))
        infoContainer->setProperty("width", m_settings.value(QStringLiteral("COMICS_GRID_INFO_WIDTH"), 350).toInt());
    context->setContextProperty(QStringLiteral("show_marks"), true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_sceneContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
    QLOG_TRACE() << "GridComicsView";
}

GridComicsView::~GridComicsView()
{
    // The scene goes first: its bindings read the models and helpers of the
    // context, which are freed with this widget before the scene window.
    disconnect(m_selectionHelper, nullptr, this, nullptr);
    disconnect(m_gridModel, nullptr, this, nullptr);
    // An empty URL makes the view delete its root item, after which sceneItem returns null.
    m_sceneView->setSource(QUrl());
}

// Searches by object name at the time of the call and keeps no pointer, so a reloaded scene cannot
// leave a stale one behind. The result is null while no scene is loaded or when no descendant has
// the name; the root item itself is not searched.
QObject *GridComicsView::sceneItem(const char *objectName) const
{
    QQuickItem *root = m_sceneView->rootObject();
    if (!root)
        return nullptr;
    return root->findChild<QObject *>(QString::fromLatin1(objectName));
}

void GridComicsView::setHelperContextProperties()
{
    QQmlContext *context = m_sceneView->rootContext();
    context->setContextProperty(QStringLiteral("comicsList"), m_gridModel);
    // This one object answers under all six names, so what the scene calls on them must be
    // invokable on this class.
    for (const char *name : { "contextMenuHelper", "currentIndexHelper", "comicRatingHelper", "dragManager",
                              "dropManager", "comicOpener" })
        context->setContextProperty(QString::fromLatin1(name), this);
    context->setContextProperty(QStringLiteral("comicsSelectionHelper"), m_selectionHelper);
    // The info helper is published only once there is a comic model. That is why setModel calls
    // this method again; setting a name that exists replaces its value.
    if (m_comicModel)
        context->setContextProperty(QStringLiteral("comicInfoHelper"), m_comicInfoHelper);
}

// --- ComicsView --------------------------------------------------------------

void GridComicsView::setToolBar(QWidget *toolBar)
{
    if (!toolBar)
        return;
    m_toolBar = toolBar;
    // The cast relies on the QVBoxLayout made in the constructor. The scene container is at index
    // 0, so index 1 puts the tool bar below it.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, toolBar);
    if (!m_coverSizeWidget)
        createCoverSizeWidget();
    // The separators and the slider's action are made once, with the first tool bar, and used
    // again for later ones.
    if (!m_showInfoSeparator) {
        m_showInfoSeparator = new QAction(this);
        m_showInfoSeparator->setSeparator(true);
        m_coverSizeSeparator = new QAction(this);
        m_coverSizeSeparator->setSeparator(true);
        auto *widgetAction = new QWidgetAction(this);
        // The action takes ownership of the widget from here on.
        widgetAction->setDefaultWidget(m_coverSizeWidget);
        m_coverSizeAction = widgetAction;
    }
    const QList<QAction *> present = toolBar->actions();
    for (QAction *action : { m_showInfoSeparator, m_showInfoAction, m_coverSizeSeparator, m_coverSizeAction }) {
        // Adding an action that is already there would move it to the end, so a repeated call
        // leaves the present ones in place.
        if (!present.contains(action))
            toolBar->addAction(action);
    }
}

// The actions are only taken off the bar, not deleted: they belong to this view, and setToolBar
// can put them back.
void GridComicsView::removeToolBarActions()
{
    if (!m_toolBar)
        return;
    for (QAction *action : { m_showInfoSeparator, m_showInfoAction, m_coverSizeSeparator, m_coverSizeAction }) {
        if (action)
            m_toolBar->removeAction(action);
    }
}

// Called from setToolBar, so the slider and the two labels are null until a tool bar has been
// given. Code that uses them elsewhere has to check.
void GridComicsView::createCoverSizeWidget()
{
    m_coverSizeWidget = new QWidget(this);
    m_coverSizeWidget->setObjectName(QStringLiteral("coverSizeWidget"));
    m_coverSizeWidget->setFixedWidth(200);
    auto *sizeLayout = new QHBoxLayout(m_coverSizeWidget);
    sizeLayout->setContentsMargins(0, 0, 5, 0);
    m_smallSizeLabel = new QLabel(m_coverSizeWidget);
    m_smallSizeLabel->setAccessibleName(tr("Smaller covers"));
    m_coverSizeSlider = new QSlider(Qt::Horizontal, m_coverSizeWidget);
    m_coverSizeSlider->setAccessibleName(tr("Cover size"));
    m_coverSizeSlider->setRange(minimumCoverSize, maximumCoverSize);
    m_bigSizeLabel = new QLabel(m_coverSizeWidget);
    m_bigSizeLabel->setAccessibleName(tr("Bigger covers"));
    m_smallSizeLabel->setPixmap(theme.comicsViewToolbar.smallSizeGridZoomIcon.pixmap(18, 18));
    m_bigSizeLabel->setPixmap(theme.comicsViewToolbar.bigSizeGridZoomIcon.pixmap(18, 18));
    sizeLayout->addWidget(m_smallSizeLabel);
    sizeLayout->addWidget(m_coverSizeSlider, 0, Qt::AlignVCenter);
    sizeLayout->addWidget(m_bigSizeLabel);

    // The slider clamps the stored value to its range, so a saved size outside minimumCoverSize
    // and maximumCoverSize does not reach the scene from here.
    m_coverSizeSlider->setValue(m_settings.value(QStringLiteral("COMICS_GRID_COVER_SIZES"), minimumCoverSize).toInt());
    connect(m_coverSizeSlider, &QSlider::valueChanged, this, &GridComicsView::setCoversSize);
    // Applied by hand because the signal was not connected when the value was set. The clamped
    // value is read back from the slider, not from the settings.
    setCoversSize(m_coverSizeSlider->value());
}

void GridComicsView::saveLayout()
{
    // Without a slider the size saved earlier is left as it is.
    if (m_coverSizeSlider)
        m_settings.setValue(QStringLiteral("COMICS_GRID_COVER_SIZES"), m_coverSizeSlider->value());
    m_settings.setValue(QStringLiteral("COMICS_GRID_SHOW_INFO"), m_showInfoAction->isChecked());
    const QObject *infoContainer = sceneItem("infoContainer");
    m_settings.setValue(QStringLiteral("COMICS_GRID_INFO_WIDTH"),
                        infoContainer ? infoContainer->property("width").toInt() : 0);
}

// Null is ignored and the present model stays. The helpers must have the new model before the
// banner, the background and the info panel are refreshed, since these read from them.
void GridComicsView::setModel(ComicModel *model)
{
    if (!model)
        return;
    clearFolderFocus();
    // The two connections are kept as handles so that only they are dropped; otherwise the former
    // model would go on updating a view that no longer shows it.
    disconnect(m_modelDataConnection);
    disconnect(m_modelFavoritesConnection);
    ComicsView::setModel(model);

    m_modelDataConnection = connect(model, &QAbstractItemModel::dataChanged, this, &GridComicsView::onComicDataChanged);
    m_modelFavoritesConnection
            = connect(model, &ComicModel::favoritesChanged, this, &GridComicsView::onFavoritesChanged);

    m_selectionHelper->setModel(model);
    m_comicInfoHelper->setModel(model);
    m_gridModel->setComicModel(model);

    // Runs after the grid model has its new source, because the banner's visibility depends on
    // isListCardMode.
    updateCurrentComicBanner();
    // A folder source makes sense only while a folder is shown; a reading list or another mode
    // must not keep the folders of the last one.
    if (model->mode() != ComicModel::Folder)
        clearFolderSource();

    setHelperContextProperties();

    // The old index would point at an unrelated item of the new model; -1 stands for no current
    // item.
    if (QObject *grid = sceneItem("grid"))
        grid->setProperty("currentIndex", -1);
    updateBackgroundConfig();
    if (QItemSelectionModel *selection = m_selectionHelper->selectionModel())
        selection->clear();
    updateInfoForIndex(-1);

    // A restore asked for before this call belonged to the former model and is dropped. The timer
    // still starts, and applyPendingViewState runs at the next turn of the event loop or at the
    // first paint, whichever is sooner.
    m_viewStatePending = false;
    m_restoreTimer.start();
}

void GridComicsView::setCurrentIndex(const QModelIndex &index)
{
    clearFolderFocus();
    m_selectionHelper->selectOnly(index.row());
    // The index counts comics only, while the grid may hold folders too, so the row is translated
    // before it is given to the scene.
    if (QObject *grid = sceneItem("grid"))
        grid->setProperty("currentIndex", viewRowForComicRow(index.row()));
    // The background follows the current comic only with this setting on; otherwise it uses the
    // first comic's cover and need not be redone.
    if (m_settings.value(QStringLiteral("USE_SELECTED_COMIC_COVER_AS_BACKGROUND_IMAGE_IN_GRID_VIEW"), false).toBool())
        updateBackgroundConfig();
    // A hidden panel is not filled here. updateInfoPanelVisibility fills it when it is shown.
    if (m_showInfoAction->isChecked())
        updateInfoForIndex(index.row());
}

void GridComicsView::setFilterMode(bool active)
{
    // Stored first, because updateCurrentComicBanner reads it to decide whether the banner may be
    // seen.
    m_filterModeActive = active;
    if (!active) {
        updateCurrentComicBanner();
        return;
    }
    if (m_currentComicBannerVisible) {
        m_currentComicBannerVisible = false;
        emit currentComicBannerVisibleChanged();
    }
    // A typed null pointer reaches the scene as null; an invalid QVariant would be undefined
    // there. The comic object itself is kept, and the next setCurrentComicContext replaces it.
    m_sceneView->rootContext()->setContextProperty(QStringLiteral("currentComic"),
                                                   QVariant::fromValue<QObject *>(nullptr));
}

void GridComicsView::selectIndex(int row)
{
    // Folder focus is given up before comics are selected, as in setCurrentIndex and selectAll.
    // The scene's currentIndex is not written here.
    clearFolderFocus();
    m_selectionHelper->selectIndex(row);
}

void GridComicsView::updateCurrentComicView()
{
    updateCurrentComicBanner();
}

void GridComicsView::focusView(Qt::FocusReason reason)
{
    m_sceneContainer->setFocus(reason);
}

void GridComicsView::reloadContent()
{
    if (m_comicModel) {
        m_comicModel->reload();
        // With no current comic the row is -1, the same value setModel uses to empty the panel.
        updateInfoForIndex(currentIndex().row());
    }
    updateCurrentComicView();
}

void GridComicsView::setShowMarks(bool show)
{
    m_sceneView->rootContext()->setContextProperty(QStringLiteral("show_marks"), show);
}

void GridComicsView::selectAll()
{
    clearFolderFocus();
    m_selectionHelper->selectAll();
}

// --- Properties --------------------------------------------------------------

int GridComicsView::focusedFolderRow() const
{
    // A focused list card wins over a focused folder; -1 means that neither has the focus.
    if (m_focusedListCardRow >= 0)
        return m_focusedListCardRow;
    return m_focusedFolder.isValid() ? m_focusedFolder.row() : -1;
}

bool GridComicsView::hasComicSelection() const
{
    return m_selectionHelper->numItemsSelected() > 0;
}

int GridComicsView::selectedComicCount() const
{
    return m_selectionHelper->numItemsSelected();
}

QVariantMap GridComicsView::selectedComicsInfo() const
{
    return m_selectionHelper->selectedComicsInfo();
}

// --- Settings, banner, background and cover sizes ----------------------------

void GridComicsView::triggerOpenCurrentComic()
{
    // Opens the comic that updateCurrentComicBanner last stored, which is the first unread one and
    // not the selected one.
    if (m_comicModel)
        emit openComic(m_currentComic, m_comicModel->mode());
}

void GridComicsView::updateSettings()
{
    m_gridModel->setMixFoldersAndComics(
            m_settings.value(QStringLiteral("COMICS_GRID_MIX_FOLDERS_AND_COMICS"), true).toBool());
    m_gridModel->setStartComicsOnNewRow(
            m_settings.value(QStringLiteral("COMICS_GRID_START_COMICS_ON_NEW_ROW"), false).toBool());
    // Only the "recent" location carries a number of days. The map is changed in place, so the
    // signal is needed for the scene to read it again.
    if (m_currentLocationInfo.value(QStringLiteral("kind")).toString() == QLatin1String("recent")) {
        m_currentLocationInfo.insert(QStringLiteral("recentDays"),
                                     m_settings.value(QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT"), 1).toInt());
        emit currentLocationInfoChanged();
    }
    updateBannerSettings();
    updateBackgroundConfig();
}

void GridComicsView::updateBannerSettings()
{
    const bool enabled
            = m_settings.value(QStringLiteral("DISPLAY_GLOBAL_CONTINUE_READING_IN_GRID_VIEW"), true).toBool();
    if (enabled != m_globalContinueReadingEnabled) {
        m_globalContinueReadingEnabled = enabled;
        emit globalContinueReadingEnabledChanged();
    }
    // The banner of the current list has a setting of its own, so it is checked even when the
    // global one has not changed.
    updateCurrentComicBanner();
}

void GridComicsView::updateBackgroundConfig()
{
    if (!m_comicModel)
        return;
    QQmlContext *context = m_sceneView->rootContext();
    // The image is the cover of a comic, so an empty model falls back to the plain background
    // whatever the setting says.
    const bool useImage = m_settings.value(QStringLiteral("USE_BACKGROUND_IMAGE_IN_GRID_VIEW"), true).toBool()
            && m_comicModel->rowCount() > 0;
    if (useImage) {
        const float opacity = m_settings.value(QStringLiteral("OPACITY_BACKGROUND_IMAGE_IN_GRID_VIEW"), 0.2).toFloat();
        const int radius = m_settings.value(QStringLiteral("BLUR_RADIUS_BACKGROUND_IMAGE_IN_GRID_VIEW"), 75).toInt();
        const bool useSelected
                = m_settings.value(QStringLiteral("USE_SELECTED_COMIC_COVER_AS_BACKGROUND_IMAGE_IN_GRID_VIEW"), false)
                          .toBool();
        const QModelIndex current = currentIndex();
        // Without a valid current comic, or with the setting off, the cover of row 0 is used.
        const int row = useSelected && current.isValid() ? current.row() : 0;
        context->setContextProperty(QStringLiteral("backgroundImage"),
                                    m_comicModel->index(row, 0).data(ComicModel::CoverPathRole));
        context->setContextProperty(QStringLiteral("backgroundBlurOpacity"), opacity);
        context->setContextProperty(QStringLiteral("backgroundBlurRadius"), qreal(radius));
        context->setContextProperty(QStringLiteral("backgroundBlurVisible"), true);
    } else {
        context->setContextProperty(QStringLiteral("backgroundImage"), QUrl());
        context->setContextProperty(QStringLiteral("backgroundBlurOpacity"), 0);
        context->setContextProperty(QStringLiteral("backgroundBlurRadius"), 0);
        context->setContextProperty(QStringLiteral("backgroundBlurVisible"), false);
    }
    const GridAndInfoViewTheme &colors = theme.gridAndInfoView;
    // Over an image, backgroundColor carries the colour of the overlay, and the cells take the
    // variant meant for that background.
    context->setContextProperty(QStringLiteral("backgroundColor"),
                                useImage ? colors.backgroundBlurOverlayColor : colors.backgroundColor);
    context->setContextProperty(QStringLiteral("cellColor"),
                                useImage ? colors.cellColorWithBackground : colors.cellColor);
    context->setContextProperty(QStringLiteral("cellSelectedColor"), colors.cellSelectedColor);
}

void GridComicsView::updateInfoPanelVisibility()
{
    m_sceneView->rootContext()->setContextProperty(QStringLiteral("showInfo"), m_showInfoAction->isChecked());
    // While a folder has the focus, the panel is not refilled from the comic row, which would
    // replace the folder's details.
    if (!m_focusedFolder.isValid())
        updateInfoForIndex(currentIndex().row());
}

// Takes the first unread comic in model order: with the first two read and the third and fourth
// unread, the third is chosen. If none is unread, m_currentComic stays empty and the banner is
// hidden.
void GridComicsView::updateCurrentComicBanner()
{
    if (!m_comicModel)
        return;
    m_currentComic = ComicDB();
    bool found = false;
    for (const ComicItem &item : m_comicModel->items()) {
        // An item without a comic record gives null here and is passed over.
        const ComicDB *comic = item.comicRecord();
        if (comic && !comic->info.read) {
            m_currentComic = *comic;
            found = true;
            break;
        }
    }
    const ComicModel::Mode mode = m_comicModel->mode();
    const bool visible = found && !m_filterModeActive && !m_gridModel->isListCardMode()
            && (mode == ComicModel::Folder || mode == ComicModel::ReadingList)
            && m_settings.value(QStringLiteral("DISPLAY_CONTINUE_READING_IN_GRID_VIEW"), true).toBool();
    // The new comic is published before the visibility signal, so a banner that appears already
    // has its data.
    setCurrentComicContext();
    if (visible != m_currentComicBannerVisible) {
        m_currentComicBannerVisible = visible;
        emit currentComicBannerVisibleChanged();
    }
}

void GridComicsView::setCurrentComicContext()
{
    ComicInfoObject *previous = m_currentComicInfo;
    m_currentComicInfo = new ComicInfoObject(ComicRecordCase::Comic { m_currentComic }, false, this);
    QQmlContext *context = m_sceneView->rootContext();
    context->setContextProperty(QStringLiteral("currentComic"), m_currentComicInfo);
    context->setContextProperty(QStringLiteral("currentComicInfo"), m_currentComicInfo);
    // The old object is deleted only after both context names point to the new one, so the scene's
    // bindings are never left with a freed object.
    delete previous;
}

void GridComicsView::setCoversSize(int width)
{
    // The same integer formula gives cellCustomWidth in updateCoversSizeInContext, and the two
    // must agree: a cover 200 wide gives 200 * 185 / 156 = 237.
    m_scene.calculateCellWidths(width * 185 / 156);
    updateCoversSizeInContext(width, m_sceneView->rootContext());
    m_settings.setValue(QStringLiteral("COMICS_GRID_COVER_SIZES"),
                        m_coverSizeSlider ? m_coverSizeSlider->value() : width);
}

void GridComicsView::updateCoversSizeInContext(int width, QQmlContext *context)
{
    if (!context)
        return;
    // A negative width becomes 0 before the cast, which would otherwise turn it into a huge
    // number.
    const unsigned w = unsigned(std::max(width, 0));
    const unsigned h = w * 236 / 156;
    // The extra cell height grows with the cover: it is -8 at width 156, -24 at 312, and about
    // -12.5 at 200, which the cast to int cuts to -12.
    const float growth = -8.0f * (2.0f * (1.0f - float(312 - int(w)) / 156.0f) + 1.0f);
    const unsigned t = unsigned(int(growth));
    context->setContextProperty(QStringLiteral("coverWidth"), w);
    context->setContextProperty(QStringLiteral("itemWidth"), w);
    context->setContextProperty(QStringLiteral("coverHeight"), h);
    context->setContextProperty(QStringLiteral("itemHeight"), h + 56);
    context->setContextProperty(QStringLiteral("cellCustomWidth"), w * 185 / 156);
    // For widths above 78, t is a negative number wrapped to unsigned, and subtracting it wraps
    // back to an addition. At width 156 the height is 236 + 56 + 8 = 300; at 312 it is 472 + 56 +
    // 24 = 552.
    context->setContextProperty(QStringLiteral("cellCustomHeight"), h + 56 - t);
}

// --- Theme and events ----------------------------------------------------------

void GridComicsView::applyTheme(const Theme &newTheme)
{
    const GridAndInfoViewTheme &c = newTheme.gridAndInfoView;
    setSceneBackground(c.backgroundColor);
    QQmlContext *context = m_sceneView->rootContext();
    // The names on the left are those the scene binds to, so renaming one means changing the QML
    // as well.
    const QList<std::pair<const char *, QColor>> colors {
        { "continueReadingBackgroundColor", c.continueReadingBackgroundColor },
        { "continueReadingTextColor", c.continueReadingTextColor },
        { "backgroundColor", c.backgroundColor },
        { "backgroundBlurOverlayColor", c.backgroundBlurOverlayColor },
        { "cellColor", c.cellColor },
        { "cellSelectedColor", c.cellSelectedColor },
        { "cellSelectedBorderColor", c.cellSelectedBorderColor },
        { "borderColor", c.borderColor },
        { "itemTitleColor", c.itemTitleColor },
        { "itemDetailsColor", c.itemDetailsColor },
        { "infoBackgroundColor", c.infoBackgroundColor },
        { "infoMetadataTextColor", c.infoMetadataTextColor },
        { "infoTextColor", c.infoTextColor },
        { "ratingUnselectedColor", c.ratingUnselectedColor },
        { "ratingSelectedColor", c.ratingSelectedColor },
        { "favUncheckedColor", c.favUncheckedColor },
        { "favCheckedColor", c.favCheckedColor },
        { "readTickUncheckedColor", c.readTickUncheckedColor },
        { "readTickCheckedColor", c.readTickCheckedColor },
        { "currentComicBackgroundColor", c.currentComicBackgroundColor },
        { "newItemColor", c.newItemColor },
        { "buttonColor", c.buttonColor },
        { "buttonTextColor", c.buttonTextColor },
        { "themeLinkColor", c.linkColor },
        { "scrollbarColor", c.scrollbarColor },
        { "scrollbarBorderColor", c.scrollbarBorderColor },
        { "infoScrollbarColor", c.infoScrollbarColor },
        { "comicCoverBorderColor", c.comicCoverBorderColor },
        { "folderCoverBorderColor", c.folderCoverBorderColor },
        { "placeholderFolder1Color", c.placeholderFolder1Color },
        { "placeholderFolder1BorderColor", c.placeholderFolder1BorderColor },
        { "placeholderFolder2Color", c.placeholderFolder2Color },
        { "placeholderFolder2BorderColor", c.placeholderFolder2BorderColor },
        { "currentComicCoverShadowColor", c.currentComicCoverShadowColor },
        { "buttonShadowColor", c.buttonShadowColor },
    };
    for (const auto &[name, color] : colors)
        context->setContextProperty(QString::fromLatin1(name), color);
    context->setContextProperty(QStringLiteral("showDropShadow"), c.showDropShadow);
    context->setContextProperty(QStringLiteral("themeLinkColorStr"), c.linkColor.name());

    // Must follow the loop, which has just written the plain backgroundColor and cellColor: with a
    // background image in use, this puts the overlay variants back.
    updateBackgroundConfig();
    // Used without a check, so the constructor makes the action before it calls initTheme.
    m_showInfoAction->setIcon(newTheme.comicsViewToolbar.showComicInfoIcon);
    // The labels may not exist yet; createCoverSizeWidget then takes their icons from the theme
    // itself.
    if (m_smallSizeLabel)
        m_smallSizeLabel->setPixmap(newTheme.comicsViewToolbar.smallSizeGridZoomIcon.pixmap(18, 18));
    if (m_bigSizeLabel)
        m_bigSizeLabel->setPixmap(newTheme.comicsViewToolbar.bigSizeGridZoomIcon.pixmap(18, 18));
    static const QStringList iconKinds { QStringLiteral("favorites"), QStringLiteral("reading"),
                                         QStringLiteral("recent"), QStringLiteral("tag"),
                                         QStringLiteral("readingList") };
    // Only these kinds have their icon renewed on a theme change; for other locations the stored
    // information stays as it is.
    if (iconKinds.contains(m_currentLocationInfo.value(QStringLiteral("kind")).toString())) {
        updateLocationIcon();
        emit currentLocationInfoChanged();
    }
}

void GridComicsView::showEvent(QShowEvent *event)
{
    ComicsView::showEvent(event);
    const int size = m_settings.value(QStringLiteral("COMICS_GRID_COVER_SIZES"), minimumCoverSize).toInt();
    if (m_coverSizeSlider)
        m_coverSizeSlider->setValue(size);
    // Called directly because the slider sends no signal when its value does not change, and
    // because there may be no slider. If the signal did fire, the same size is just applied again.
    setCoversSize(m_coverSizeSlider ? m_coverSizeSlider->value() : size);
}

void GridComicsView::closeEvent(QCloseEvent *event)
{
    removeToolBarActions();
    // The panel width is read from the loaded scene, so this has to happen before the destructor
    // unloads it.
    saveLayout();
    event->accept();
    ComicsView::closeEvent(event);
}

bool GridComicsView::eventFilter(QObject *watched, QEvent *event)
{
    // The first paint of the scene must not show the old position first.
    if (watched == m_sceneView && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)
        && m_restoreTimer.isActive()) {
        // Stopped first so that the timeout does not apply the state a second time. The event
        // still goes to the base class, and the paint continues with the restored position.
        m_restoreTimer.stop();
        applyPendingViewState();
    }
    return ComicsView::eventFilter(watched, event);
}
