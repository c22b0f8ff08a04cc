#include "comics_views/classiccomicsview.h"

#include "comics_views/comicflowwidget.h"
#include "gui/library_widgets/tessarytableview.h"
#include "gui/shortcuts/shortcutsmanager.h"
#include "gui/themes/theme.h"
#include "models/comicitemaccessors.h"
#include "util/librarypaths.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMutexLocker>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <QBitArray>
#include <QDataStream>

#include <cmath>
#include <optional>

namespace {

const QString headersKey = QStringLiteral("COMICS_VIEW_HEADERS_9.16.3");
const QString splitterKey = QStringLiteral("COMICS_VIEW_FLOW_SPLITTER_STATUS");
constexpr int stateColumn = 20;
constexpr int readRole = ComicModel::ReadColumnRole; // 265
constexpr int coverRole = ComicModel::CoverPathRole; // 269
constexpr int contentsSampleRows = 25;

// The section count a QHeaderView::saveState() recorded, in the layout Qt
// has written since 5.0 (marker 0xff, version 0, then the header's fields in
// order); nothing when the bytes are not such a state. Qt restores a state
// written for another column count by stretching or cutting it, which would
// give the table a layout made for other columns.
std::optional<int> savedHeaderSectionCount(const QByteArray &state)
{
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_5_0);
    int marker = 0;
    int version = -1;
    in >> marker >> version;
    if (in.status() != QDataStream::Ok || marker != 0xff || version != 0)
        return std::nullopt;
    int orientation = 0;
    int sortOrder = 0;
    int sortSection = 0;
    bool sortShown = false;
    QList<int> visualIndices;
    QList<int> logicalIndices;
    QBitArray hidden;
    QHash<int, int> hiddenSizes;
    int length = 0;
    int sectionCount = -1;
    in >> orientation >> sortOrder >> sortSection >> sortShown >> visualIndices >> logicalIndices >> hidden
            >> hiddenSizes >> length >> sectionCount;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return sectionCount;
}

// Blocks a header's signals for a scope, leaving them as they were after.
class HeaderSignalBlocker
{
public:
    explicit HeaderSignalBlocker(QHeaderView *header)
        : m_header(header)
        , m_wasBlocked(header->blockSignals(true))
    {
    }
    ~HeaderSignalBlocker() { m_header->blockSignals(m_wasBlocked); }
    HeaderSignalBlocker(const HeaderSignalBlocker &) = delete;
    HeaderSignalBlocker &operator=(const HeaderSignalBlocker &) = delete;

private:
    QHeaderView *m_header;
    bool m_wasBlocked;
};

} // namespace

ClassicComicsView::ClassicComicsView()
{
    settings = new QSettings(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                     + QStringLiteral("/TessaryLibrary.ini"),
                             QSettings::IniFormat, this);
    settings->beginGroup(QStringLiteral("libraryConfig"));

    comicFlow = new ComicFlowWidget();
    comicFlow->updateConfig(settings);
    comicFlow->setFocusPolicy(Qt::StrongFocus);
    comicFlow->setShowMarks(true);
    setFocusProxy(comicFlow);
    comicFlow->setFocus(Qt::OtherFocusReason);
    comicFlow->setContextMenuPolicy(Qt::CustomContextMenu);

    buildLayout();
    connectWidgets();

    if (settings->contains(splitterKey))
        splitter->restoreState(settings->value(splitterKey).toByteArray());

    hideComicFlowAction = new QAction(tr("Hide comic flow"), this);
    hideComicFlowAction->setData(QStringLiteral("HIDE_COMIC_VIEW_ACTION_TL"));
    hideComicFlowAction->setShortcut(
            ShortcutsManager::instance().shortcutFor(QStringLiteral("HIDE_COMIC_VIEW_ACTION_TL")));
    hideComicFlowAction->setCheckable(true);
    hideComicFlowAction->setChecked(false);
    connect(hideComicFlowAction, &QAction::toggled, this, &ClassicComicsView::hideComicFlow);

    initTheme(this);
}

ClassicComicsView::~ClassicComicsView()
{
    // The children go in ~QWidget, after this part of the object: the header
    // resizes as they are hidden, and none of their signals may reach it.
    table->horizontalHeader()->disconnect(this);
    table->disconnect(this);
    if (table->selectionModel())
        table->selectionModel()->disconnect(this);
    comicFlow->disconnect(this);
    hideComicFlowAction->disconnect(this);
    if (comicModel)
        comicModel->disconnect(this);
}

void ClassicComicsView::buildLayout()
{
    splitter = new QSplitter(Qt::Vertical);
    splitter->setAccessibleName(tr("Cover flow and comics"));

    flowStack = new QStackedWidget();
    searchPicturePage = new QWidget();
    auto *searchLayout = new QHBoxLayout(searchPicturePage);
    searchPicture = new QLabel();
    searchPicture->setAccessibleName(tr("Searching"));
    searchLayout->addWidget(searchPicture, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    flowStack->addWidget(comicFlow);
    flowStack->addWidget(searchPicturePage);
    flowStack->setCurrentWidget(comicFlow);

    tableContainer = new QWidget();
    auto *tableLayout = new QVBoxLayout(tableContainer);
    tableLayout->setSpacing(0);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    table = new TessaryTableView();
    table->setAccessibleName(tr("Comics"));
    table->verticalHeader()->hide();
    table->setFocusPolicy(Qt::StrongFocus);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    tableLayout->addWidget(table);

    splitter->addWidget(flowStack);
    splitter->addWidget(tableContainer);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

void ClassicComicsView::connectWidgets()
{
    connect(table, &QAbstractItemView::clicked, this, &ClassicComicsView::centerComicFlow);
    connect(table, &QAbstractItemView::doubleClicked, this, &ClassicComicsView::selectedComicForOpening);
    connect(comicFlow, &ComicFlowWidget::centerIndexChanged, this, &ClassicComicsView::updateTableView);
    connect(table, &TessaryTableView::comicRated, this, &ComicsView::comicRated);
    connect(table, &TessaryTableView::customCoverDropped, this, [this](const QString &path, const QModelIndex &index) {
        if (comicModel && index.isValid())
            emitCoverRequestForRow(index.row(), path);
    });
    connect(comicFlow, &ComicFlowWidget::customCoverDropped, this,
            [this](const QString &path, int index) { emitCoverRequestForRow(index, path); });
    connect(comicFlow, &ComicFlowWidget::selected, this, &ComicsView::selected);

    QHeaderView *header = table->horizontalHeader();
    connect(header, &QHeaderView::sectionMoved, this, [this](int logicalIndex, int, int newVisualIndex) {
        if (logicalIndex == stateColumn || newVisualIndex == 0)
            updateStateColumn();
    });
    connect(header, &QHeaderView::sectionMoved, this, &ClassicComicsView::saveTableHeadersStatus);
    connect(header, &QHeaderView::sectionResized, this, &ClassicComicsView::saveTableHeadersStatus);

    connect(comicFlow, &QWidget::customContextMenuRequested, this, &ClassicComicsView::requestedViewContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, &ClassicComicsView::requestedItemContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &ClassicComicsView::requestedHeaderContextMenu);
}

void ClassicComicsView::emitCoverRequestForRow(int row, const QString &imagePath)
{
    if (comicModel && row >= 0 && row < comicModel->rowCount())
        emit customComicCoverRequested(comicRowIdOf(comicModel->items().at(row)), imagePath);
}

// --- ComicsView operations ---------------------------------------------------

void ClassicComicsView::setToolBar(QWidget *newToolBar)
{
    static_cast<QVBoxLayout *>(tableContainer->layout())->insertWidget(0, newToolBar);
    toolBar = newToolBar;
    if (!toolBarSeparator) {
        toolBarSeparator = new QAction(this);
        toolBarSeparator->setSeparator(true);
    }
    if (!toolBar->actions().contains(toolBarSeparator))
        toolBar->addAction(toolBarSeparator);
    if (!toolBar->actions().contains(hideComicFlowAction))
        toolBar->addAction(hideComicFlowAction);
}

void ClassicComicsView::removeToolBarActions()
{
    if (!toolBar)
        return;
    if (toolBarSeparator)
        toolBar->removeAction(toolBarSeparator);
    toolBar->removeAction(hideComicFlowAction);
}

void ClassicComicsView::saveLayout()
{
    saveTableHeadersStatus();
    saveSplitterStatus();
}

void ClassicComicsView::setCurrentIndex(const QModelIndex &index)
{
    table->setCurrentIndex(index);
    comicFlow->showSlide(index.row());
    comicFlow->setFocus(Qt::OtherFocusReason);
}

QModelIndex ClassicComicsView::currentIndex()
{
    return table->currentIndex();
}

QItemSelectionModel *ClassicComicsView::selectionModel()
{
    return table->selectionModel();
}

void ClassicComicsView::scrollTo(const QModelIndex &index, QAbstractItemView::ScrollHint)
{
    comicFlow->showSlide(index.row());
}

void ClassicComicsView::toFullScreen()
{
    comicFlow->hide();
    comicFlow->setCenterIndexWithoutAnimation(comicFlow->centerIndex());
    tableContainer->hide();
    comicFlow->show();
    comicFlow->setFocus(Qt::OtherFocusReason);
}

void ClassicComicsView::toNormal()
{
    comicFlow->hide();
    comicFlow->setCenterIndexWithoutAnimation(comicFlow->centerIndex());
    comicFlow->render();
    tableContainer->show();
    comicFlow->show();
}

void ClassicComicsView::updateConfig(QSettings *newSettings)
{
    comicFlow->updateConfig(newSettings);
}

void ClassicComicsView::setFilterMode(bool on)
{
    if (on) {
        comicFlow->clear();
        // A second "on" keeps the position from before the first.
        if (savedSplitterState.isEmpty())
            savedSplitterState = splitter->saveState();
        splitter->setSizes({ 100, 10000000 });
        flowStack->setCurrentWidget(searchPicturePage);
    } else {
        flowStack->setCurrentWidget(comicFlow);
        splitter->restoreState(savedSplitterState);
        savedSplitterState.clear();
    }
    filterModeOn = on;
}

void ClassicComicsView::selectIndex(int row)
{
    table->selectRow(row);
}

void ClassicComicsView::updateCurrentComicView() { }

void ClassicComicsView::focusView(Qt::FocusReason reason)
{
    const QList<int> sizes = splitter->sizes();
    if (flowStack->currentWidget() == comicFlow && !sizes.isEmpty() && sizes.first() != 0)
        comicFlow->setFocus(reason);
    else
        table->setFocus(reason);
}

void ClassicComicsView::setShowMarks(bool show)
{
    comicFlow->setShowMarks(show);
}

void ClassicComicsView::selectAll()
{
    table->selectAll();
}

// --- Model -------------------------------------------------------------------

void ClassicComicsView::setModel(ComicModel *model)
{
    ComicsView::setModel(model);
    if (!model) {
        comicFlow->clear();
        return;
    }

    connect(model, &QAbstractItemModel::dataChanged, this, &ClassicComicsView::applyModelChanges, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ClassicComicsView::removeItemsFromFlow,
            Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ClassicComicsView::addItemsToFlow, Qt::UniqueConnection);
    connect(model, &ComicModel::resortedIndexes, comicFlow, &ComicFlowWidget::resortCovers, Qt::UniqueConnection);
    connect(model, &ComicModel::newSelectedIndex, this, &ClassicComicsView::setCurrentIndex, Qt::UniqueConnection);

    {
        HeaderSignalBlocker blocker(table->horizontalHeader());
        table->setModel(model);
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &ComicsView::comicSelectionChanged, Qt::UniqueConnection);
        connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this, &ComicsView::comicSelectionChanged,
                Qt::UniqueConnection);
        if (model->rowCount() > 0)
            table->setCurrentIndex(model->index(0, 0));

        const QString libraryRoot = libraryFolderOfDataFolder(model->databasePath());
        comicFlow->setImagePaths(model->getCoverPaths(libraryRoot), model->getGrayscaleFlags());
        comicFlow->setMarks(model->getReadList());

        layOutHeader();

        connect(model, &QAbstractItemModel::modelReset, this, &ClassicComicsView::updateStateColumn,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::modelReset, this, &ClassicComicsView::followColumnCount,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ClassicComicsView::scheduleStateColumnUpdate,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ClassicComicsView::scheduleStateColumnUpdate,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::dataChanged, this, &ClassicComicsView::scheduleStateColumnUpdate,
                Qt::UniqueConnection);
    }
}

void ClassicComicsView::layOutHeader()
{
    QHeaderView *header = table->horizontalHeader();
    // The header takes the model's column count.
    if (comicModel && header->count() != comicModel->columnCount())
        header->reset();
    layoutColumnCount = header->count();

    const QByteArray stored = settings->value(headersKey).toByteArray();
    const bool restored = header->count() == ComicModel::columnTotal
            && savedHeaderSectionCount(stored) == ComicModel::columnTotal && header->restoreState(stored);
    if (!restored) {
        // The moves below are from the model's own order; a header laid out
        // before (the state column first, a user's order) goes back to it.
        for (int section = 0; section < header->count(); ++section) {
            header->moveSection(header->visualIndex(section), section);
            header->hideSection(section);
        }
        for (int section :
             { int(ComicModel::Number), int(ComicModel::Title), int(ComicModel::FileName), int(ComicModel::NumPages),
               int(ComicModel::Size), int(ComicModel::ReadColumn), int(ComicModel::CurrentPage),
               int(ComicModel::PublicationDate), int(ComicModel::Rating) }) {
            if (section < header->count())
                header->showSection(section);
        }
        if (header->count() == ComicModel::columnTotal) {
            header->moveSection(9, 3);
            header->moveSection(10, 12);
            header->moveSection(19, 5);
        }
    }

    for (int section = 0; section < header->count(); ++section) {
        if (section != stateColumn
            && comicModel->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty())
            header->hideSection(section);
    }

    header->setDefaultAlignment(Qt::AlignLeft);
    header->setSectionsMovable(true);
    header->setStretchLastSection(true);
    int lastVisible = -1;
    for (int visual = header->count() - 1; visual >= 0 && lastVisible < 0; --visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            lastVisible = header->logicalIndex(visual);
    }
    // Fitted to the first rows: Qt measures a thousand rows per column by
    // default, which for a large folder took four times what showing the
    // rows takes.
    header->setResizeContentsPrecision(contentsSampleRows);
    for (int section = 0; section < header->count(); ++section) {
        if (section != lastVisible && !header->isSectionHidden(section))
            table->resizeColumnToContents(section);
    }

    updateStateColumn();
}

void ClassicComicsView::updateStateColumn()
{
    QHeaderView *header = table->horizontalHeader();
    if (header->count() <= stateColumn)
        return;
    HeaderSignalBlocker blocker(header);
    header->moveSection(header->visualIndex(stateColumn), 0);
    header->setSectionResizeMode(stateColumn, QHeaderView::Fixed);
    // The style's minimum section width is wider than the column.
    if (header->minimumSectionSize() > 20)
        header->setMinimumSectionSize(20);
    header->resizeSection(stateColumn, 20);
    bool marked = false;
    if (comicModel) {
        for (const ComicItem &item : comicModel->items()) {
            if (std::holds_alternative<ComicItemCase::DeletedComicInList>(item)
                || std::holds_alternative<ComicItemCase::PlaceholderInList>(item)
                || std::holds_alternative<ComicItemCase::PlaceholderInFolder>(item)) {
                marked = true;
                break;
            }
        }
    }
    header->setSectionHidden(stateColumn, !marked);
}

void ClassicComicsView::scheduleStateColumnUpdate()
{
    if (stateColumnUpdatePending)
        return;
    stateColumnUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        stateColumnUpdatePending = false;
        updateStateColumn();
    });
}

// --- Flow in step with the model -------------------------------------------

QString ClassicComicsView::coverPathOfRow(int row) const
{
    const QUrl url = comicModel->data(comicModel->index(row, 0), coverRole).toUrl();
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return url.toLocalFile();
}

bool ClassicComicsView::isRowAvailable(int row) const
{
    return comicModel->data(comicModel->index(row, 0), ComicModel::AvailableRole).toBool();
}

void ClassicComicsView::addItemsToFlow(const QModelIndex &, int from, int to)
{
    if (!comicModel)
        return;
    for (int row = from; row <= to; ++row)
        comicFlow->add(coverPathOfRow(row), row, !isRowAvailable(row));
    followColumnCount();
}

void ClassicComicsView::followColumnCount()
{
    // The model has no columns while it has no rows. A merge that brings the
    // first rows announces no columns, and after a reset from no columns the
    // header makes fresh sections: either way the layout is laid out again.
    QHeaderView *header = table->horizontalHeader();
    if (!comicModel || (header->count() == layoutColumnCount && header->count() == comicModel->columnCount()))
        return;
    HeaderSignalBlocker blocker(header);
    layOutHeader();
}

void ClassicComicsView::removeItemsFromFlow(const QModelIndex &, int from, int to)
{
    for (int row = to; row >= from; --row)
        comicFlow->remove(row);
}

void ClassicComicsView::applyModelChanges(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                          const QList<int> &roles)
{
    if (!comicModel)
        return;
    if (roles.contains(readRole))
        comicFlow->setMarks(comicModel->getReadList());
    if (roles.contains(coverRole)) {
        const int centre = comicFlow->centerIndex();
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            comicFlow->remove(row);
            comicFlow->add(coverPathOfRow(row), row, !isRowAvailable(row));
        }
        comicFlow->setMarks(comicModel->getReadList());
        comicFlow->setCenterIndexWithoutAnimation(centre);
    }
}

void ClassicComicsView::updateTableView(int row)
{
    if (!comicModel)
        return;
    const QModelIndex index = comicModel->index(row, 2);
    table->setCurrentIndex(index);
    table->scrollTo(index);
}

void ClassicComicsView::centerComicFlow(const QModelIndex &index)
{
    comicFlow->showSlide(index.row());
    comicFlow->setFocus(Qt::OtherFocusReason);
}

void ClassicComicsView::selectedComicForOpening(const QModelIndex &index)
{
    emit selected(unsigned(index.row()));
}

// --- Layout, persistence, menus --------------------------------------------

void ClassicComicsView::hideComicFlow(bool hide)
{
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (hide)
        splitter->setSizes({ 0, total });
    else
        splitter->setSizes({ total * 2 / 3, total / 3 });
}

void ClassicComicsView::saveTableHeadersStatus()
{
    if (comicModel && comicModel->rowCount() > 0)
        settings->setValue(headersKey, table->horizontalHeader()->saveState());
}

void ClassicComicsView::saveSplitterStatus()
{
    QMutexLocker locker(&settingsMutex);
    if (!filterModeOn)
        settings->setValue(splitterKey, splitter->saveState());
}

void ClassicComicsView::requestedViewContextMenu(QPoint point)
{
    emit customContextMenuViewRequested(comicFlow->mapTo(this, point));
}

void ClassicComicsView::requestedItemContextMenu(QPoint point)
{
    // An item view reports the point in its viewport's coordinates.
    emit customContextMenuItemRequested(table->viewport()->mapTo(this, point));
}

void ClassicComicsView::requestedHeaderContextMenu(QPoint point)
{
    QHeaderView *header = table->horizontalHeader();
    QMenu menu;
    for (int section = 0; section < header->count(); ++section) {
        const QString title = header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (title.isEmpty())
            continue;
        QAction *action = menu.addAction(title);
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(section));
        connect(action, &QAction::toggled, this, [this, section](bool visible) {
            table->setColumnHidden(section, !visible);
            saveTableHeadersStatus();
        });
    }
    menu.exec(header->mapToGlobal(point));
}

void ClassicComicsView::closeEvent(QCloseEvent *event)
{
    removeToolBarActions();
    saveLayout();
    ComicsView::closeEvent(event);
}

void ClassicComicsView::applyTheme(const Theme &current)
{
    searchPicturePage->setStyleSheet(QStringLiteral("QWidget {border: none; background-color: %1;}")
                                             .arg(current.comicFlow.backgroundColor.name()));
    searchPicture->setPixmap(current.emptyContainer.searchingImage);
    splitter->setStyleSheet(current.contentSplitter.verticalHandleStyleSheet);
    hideComicFlowAction->setIcon(current.comicsViewToolbar.hideComicFlowIcon);
}

// --- View state ----------------------------------------------------------------

ContentViewState ClassicComicsView::currentViewState()
{
    ContentViewState state;
    if (!comicModel)
        return state;
    const QModelIndex top = table->indexAt(QPoint(0, 0));
    if (top.isValid() && top.row() < comicModel->rowCount()) {
        state.scrollAnchor.kind = ContentViewAnchor::Comic;
        state.scrollAnchor.comicRowId = comicRowIdOf(comicModel->items().at(top.row()));
        state.scrollRow = top.row();
        state.scrollOffset = -table->visualRect(top).top();
        state.itemExtent = table->rowHeight(top.row());
    }
    const QModelIndex current = table->currentIndex();
    if (current.isValid() && current.row() < comicModel->rowCount()) {
        state.currentItem.kind = ContentViewAnchor::Comic;
        state.currentItem.comicRowId = comicRowIdOf(comicModel->items().at(current.row()));
    }
    return state;
}

void ClassicComicsView::restoreViewState(ContentViewState state)
{
    if (!comicModel || comicModel->rowCount() == 0)
        return;
    if (state.currentItem.kind == ContentViewAnchor::Comic) {
        const QModelIndex current = comicModel->indexForRowId(state.currentItem.comicRowId);
        if (current.isValid()) {
            table->setCurrentIndex(current);
            comicFlow->setCenterIndexWithoutAnimation(current.row());
        }
    }
    QModelIndex anchor;
    if (state.scrollAnchor.kind == ContentViewAnchor::Comic)
        anchor = comicModel->indexForRowId(state.scrollAnchor.comicRowId);
    if (!anchor.isValid())
        anchor = comicModel->index(qMax(0, qMin(state.scrollRow, comicModel->rowCount() - 1)), 0);
    if (!anchor.isValid())
        return;
    table->scrollTo(anchor, QAbstractItemView::PositionAtTop);
    if (state.scrollOffset > 0) {
        QScrollBar *bar = table->verticalScrollBar();
        bar->setValue(bar->value() + int(std::lround(state.scrollOffset)));
    }
}
