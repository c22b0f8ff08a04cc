/*
 * Shows one comic model twice, as slides in a cover flow and as rows in a table, with the model's
 * row number as the shared key: slide n stands for row n. setModel fills both halves and then
 * hangs the view on the model's signals, so later inserts, removals and changes are replayed on
 * the flow in an order that keeps the numbers matched. The header layout goes through
 * layOutHeader, which restores a stored state or builds a default one, with updateStateColumn
 * having the last word on column 20. Programmatic header changes run with the header's signals
 * blocked, because the view stores the layout on each move or resize it hears.
 */
#include "comics_views/classiccomicsview.h"

#include "comics_views/comicflowwidget.h"
#include "gui/library_widgets/tessarytableview.h"
#include "gui/shortcuts/shortcutsmanager.h"
#include "gui/themes/theme.h"
#include "models/comicitemaccessors.h"
#include "util/librarypaths.h"

#include <QAction>
#include <QCloseEvent>
#include <QElapsedTimer>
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
// A logical section number. The visual position differs, as updateStateColumnNow moves this
// section to the front.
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
    // Fixes how the lists, bits and hash below are decoded, whatever Qt version the program is
    // built with.
    in.setVersion(QDataStream::Qt_5_0);
    int marker = 0;
    int version = -1;
    in >> marker >> version;
    // An empty array, as read when nothing is stored yet, already fails in the first read and ends
    // here.
    if (in.status() != QDataStream::Ok || marker != 0xff || version != 0)
        return std::nullopt;
    // Only sectionCount is wanted, but the lists before it vary in length, so its place can be
    // found only by reading every field ahead of it in order.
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
    // A stream keeps its first error, so this one test covers the whole chain; a state cut off
    // anywhere before the count gives nothing.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return sectionCount;
}

// Blocks a header's signals for a scope, leaving them as they were after.
class HeaderSignalBlocker
{
public:
    // blockSignals returns the earlier setting, which makes nesting work: when setModel's blocker
    // is active, the one in updateStateColumnNow puts back "blocked", and the signals start again
    // only when the outer one ends.
    explicit HeaderSignalBlocker(QHeaderView *header)
        : m_header(header)
        , m_wasBlocked(header->blockSignals(true))
    {
    }
    ~HeaderSignalBlocker() { m_header->blockSignals(m_wasBlocked); }
    // A copy would restore the setting a second time, possibly in the middle of another blocker's
    // scope.
    HeaderSignalBlocker(const HeaderSignalBlocker &) = delete;
    HeaderSignalBlocker &operator=(const HeaderSignalBlocker &) = delete;

private:
    QHeaderView *m_header;
    bool m_wasBlocked;
};

} // namespace

ClassicComicsView::ClassicComicsView()
{
    m_settings = new QSettings(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                       + QStringLiteral("/TessaryLibrary.ini"),
                               QSettings::IniFormat, this);
    // The group is left open, so headersKey and splitterKey are read and written inside it for as
    // long as the view lives.
    m_settings->beginGroup(QStringLiteral("libraryConfig"));

    // Has to exist before buildLayout, which puts it in the stack and thereby gives it a parent.
    m_comicFlow = new ComicFlowWidget();
    m_comicFlow->updateConfig(m_settings);
    m_comicFlow->setFocusPolicy(Qt::StrongFocus);
    m_comicFlow->setShowMarks(true);
    setFocusProxy(m_comicFlow);
    m_comicFlow->setFocus(Qt::OtherFocusReason);
    m_comicFlow->setContextMenuPolicy(Qt::CustomContextMenu);

    buildLayout();
    connectWidgets();

    // Comes after buildLayout because a splitter state applies to the children the splitter
    // already has.
    if (m_settings->contains(splitterKey))
        m_splitter->restoreState(m_settings->value(splitterKey).toByteArray());

    m_hideComicFlowAction = new QAction(tr("Hide comic flow"), this);
    m_hideComicFlowAction->setData(QStringLiteral("HIDE_COMIC_VIEW_ACTION_TL"));
    m_hideComicFlowAction->setShortcut(
            ShortcutsManager::instance().shortcutFor(QStringLiteral("HIDE_COMIC_VIEW_ACTION_TL")));
    m_hideComicFlowAction->setCheckable(true);
    m_hideComicFlowAction->setChecked(false);
    connect(m_hideComicFlowAction, &QAction::toggled, this, &ClassicComicsView::hideComicFlow);

    // Last, because applyTheme uses the search page, the splitter and the hide action, which must
    // all exist by then.
    initTheme(this);
}

ClassicComicsView::~ClassicComicsView()
{
    // The children go in ~QWidget, after this part of the object: the header
    // resizes as they are hidden, and none of their signals may reach it.
    m_table->horizontalHeader()->disconnect(this);
    m_table->disconnect(this);
    // The selection model is an object of its own, so disconnecting the table does not silence it.
    if (m_table->selectionModel())
        m_table->selectionModel()->disconnect(this);
    m_comicFlow->disconnect(this);
    m_hideComicFlowAction->disconnect(this);
    if (m_comicModel)
        m_comicModel->disconnect(this);
}

void ClassicComicsView::buildLayout()
{
    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setAccessibleName(tr("Cover flow and comics"));

    // The stack lets setFilterMode swap the flow for the picture while the splitter keeps the same
    // two children.
    m_flowStack = new QStackedWidget();
    m_searchPicturePage = new QWidget();
    auto *searchLayout = new QHBoxLayout(m_searchPicturePage);
    m_searchPicture = new QLabel();
    m_searchPicture->setAccessibleName(tr("Searching"));
    searchLayout->addWidget(m_searchPicture, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    m_flowStack->addWidget(m_comicFlow);
    m_flowStack->addWidget(m_searchPicturePage);
    m_flowStack->setCurrentWidget(m_comicFlow);

    m_tableContainer = new QWidget();
    // setToolBar casts this layout to QVBoxLayout and inserts at position 0, so the type and the
    // vertical order matter there.
    auto *tableLayout = new QVBoxLayout(m_tableContainer);
    tableLayout->setSpacing(0);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    m_table = new TessaryTableView();
    m_table->setAccessibleName(tr("Comics"));
    m_table->verticalHeader()->hide();
    m_table->setFocusPolicy(Qt::StrongFocus);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    tableLayout->addWidget(m_table);

    // Flow area first, table second: focusView, hideComicFlow and setFilterMode all take size 0 as
    // the flow's and size 1 as the table's.
    m_splitter->addWidget(m_flowStack);
    m_splitter->addWidget(m_tableContainer);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
}

void ClassicComicsView::connectWidgets()
{
    // clicked comes from the mouse, not from setCurrentIndex, so when updateTableView moves the
    // table's current row, the change does not return to the flow through centerComicFlow.
    connect(m_table, &QAbstractItemView::clicked, this, &ClassicComicsView::centerComicFlow);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &ClassicComicsView::selectedComicForOpening);
    connect(m_comicFlow, &ComicFlowWidget::centerIndexChanged, this, &ClassicComicsView::updateTableView);
    connect(m_table, &TessaryTableView::comicRated, this, &ComicsView::comicRated);
    connect(m_table, &TessaryTableView::customCoverDropped, this,
            [this](const QString &path, const QModelIndex &index) {
                if (m_comicModel && index.isValid())
                    emitCoverRequestForRow(index.row(), path);
            });
    connect(m_comicFlow, &ComicFlowWidget::customCoverDropped, this,
            [this](const QString &path, int index) { emitCoverRequestForRow(index, path); });
    connect(m_comicFlow, &ComicFlowWidget::selected, this, &ComicsView::selected);

    QHeaderView *header = m_table->horizontalHeader();
    // Dropping section 1 at visual 0 pushes column 20 to visual 1; updateStateColumn then puts
    // column 20 back in front and section 1 ends at visual 1. Its own move is blocked and does not
    // come back here. Slots run in the order they were connected, so the save connected next
    // stores the corrected order.
    connect(header, &QHeaderView::sectionMoved, this, [this](int logicalIndex, int, int newVisualIndex) {
        if (logicalIndex == stateColumn || newVisualIndex == 0)
            updateStateColumn();
    });
    connect(header, &QHeaderView::sectionMoved, this, &ClassicComicsView::saveTableHeadersStatus);
    connect(header, &QHeaderView::sectionResized, this, &ClassicComicsView::saveTableHeadersStatus);

    connect(m_comicFlow, &QWidget::customContextMenuRequested, this, &ClassicComicsView::requestedViewContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &ClassicComicsView::requestedItemContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &ClassicComicsView::requestedHeaderContextMenu);
}

// Both cover drops, from the table and from the flow, end here. The row is turned into the comic's
// row id for the receiver, and a row outside the model is dropped without a signal.
void ClassicComicsView::emitCoverRequestForRow(int row, const QString &imagePath)
{
    if (m_comicModel && row >= 0 && row < m_comicModel->rowCount())
        emit customComicCoverRequested(comicRowIdOf(m_comicModel->items().at(row)), imagePath);
}

// --- ComicsView operations ---------------------------------------------------

void ClassicComicsView::setToolBar(QWidget *newToolBar)
{
    static_cast<QVBoxLayout *>(m_tableContainer->layout())->insertWidget(0, newToolBar);
    m_toolBar = newToolBar;
    // Separator and hide action are made once and reused; the contains tests keep them from being
    // added twice when the same toolbar is handed in again.
    if (!m_toolBarSeparator) {
        m_toolBarSeparator = new QAction(this);
        m_toolBarSeparator->setSeparator(true);
    }
    if (!m_toolBar->actions().contains(m_toolBarSeparator))
        m_toolBar->addAction(m_toolBarSeparator);
    if (!m_toolBar->actions().contains(m_hideComicFlowAction))
        m_toolBar->addAction(m_hideComicFlowAction);
}

void ClassicComicsView::removeToolBarActions()
{
    if (!m_toolBar)
        return;
    if (m_toolBarSeparator)
        m_toolBar->removeAction(m_toolBarSeparator);
    m_toolBar->removeAction(m_hideComicFlowAction);
}

void ClassicComicsView::saveLayout()
{
    saveTableHeadersStatus();
    saveSplitterStatus();
}

void ClassicComicsView::setCurrentIndex(const QModelIndex &index)
{
    m_table->setCurrentIndex(index);
    m_comicFlow->showSlide(index.row());
    m_comicFlow->setFocus(Qt::OtherFocusReason);
}

QModelIndex ClassicComicsView::currentIndex()
{
    return m_table->currentIndex();
}

QItemSelectionModel *ClassicComicsView::selectionModel()
{
    return m_table->selectionModel();
}

// Moves the flow, not the table, and ignores the hint.
void ClassicComicsView::scrollTo(const QModelIndex &index, QAbstractItemView::ScrollHint)
{
    m_comicFlow->showSlide(index.row());
}

void ClassicComicsView::toFullScreen()
{
    // The flow stays hidden while the table's space is handed over, so it reappears only when the
    // table container is gone. toNormal brackets the way back in the same manner.
    m_comicFlow->hide();
    m_comicFlow->setCenterIndexWithoutAnimation(m_comicFlow->centerIndex());
    m_tableContainer->hide();
    m_comicFlow->show();
    m_comicFlow->setFocus(Qt::OtherFocusReason);
}

void ClassicComicsView::toNormal()
{
    m_comicFlow->hide();
    m_comicFlow->setCenterIndexWithoutAnimation(m_comicFlow->centerIndex());
    m_comicFlow->render();
    m_tableContainer->show();
    m_comicFlow->show();
}

void ClassicComicsView::updateConfig(QSettings *newSettings)
{
    m_comicFlow->updateConfig(newSettings);
}

void ClassicComicsView::setFilterMode(bool on)
{
    // Only a search that was shown has a position to give back.
    if (!on && !m_filterModeOn)
        return;
    if (on) {
        // Switching the filter off does not refill the flow; the covers come with setModel.
        m_comicFlow->clear();
        // A second "on" keeps the position from before the first.
        if (m_savedSplitterState.isEmpty())
            m_savedSplitterState = m_splitter->saveState();
        // Splitter sizes count as weights when they do not fit: 1 part to 100,000 leaves the
        // picture as little height as its minimum allows. A size of 0 would collapse it instead.
        m_splitter->setSizes({ 100, 10000000 });
        m_flowStack->setCurrentWidget(m_searchPicturePage);
    } else {
        m_flowStack->setCurrentWidget(m_comicFlow);
        m_splitter->restoreState(m_savedSplitterState);
        // An empty state means "no position held", which is what the next "on" tests before
        // saving.
        m_savedSplitterState.clear();
    }
    m_filterModeOn = on;
}

void ClassicComicsView::selectIndex(int row)
{
    m_table->selectRow(row);
}

void ClassicComicsView::updateCurrentComicView() { }

void ClassicComicsView::focusView(Qt::FocusReason reason)
{
    // A flow collapsed by hideComicFlow still is the current page, so its size is tested too: with
    // sizes {0, 600} the table takes the focus.
    const QList<int> sizes = m_splitter->sizes();
    if (m_flowStack->currentWidget() == m_comicFlow && !sizes.isEmpty() && sizes.first() != 0)
        m_comicFlow->setFocus(reason);
    else
        m_table->setFocus(reason);
}

void ClassicComicsView::setShowMarks(bool show)
{
    m_comicFlow->setShowMarks(show);
}

void ClassicComicsView::selectAll()
{
    m_table->selectAll();
}

// --- Model -------------------------------------------------------------------

void ClassicComicsView::setModel(ComicModel *model)
{
    // The base call goes first, since layOutHeader and the slots work through m_comicModel and not
    // through the argument.
    ComicsView::setModel(model);
    if (!model) {
        m_comicFlow->clear();
        return;
    }

    // The connections are unique because setModel can be called again with the same model; doubled
    // ones would, for example, add each inserted row to the flow twice.
    connect(model, &QAbstractItemModel::dataChanged, this, &ClassicComicsView::applyModelChanges, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ClassicComicsView::removeItemsFromFlow,
            Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ClassicComicsView::addItemsToFlow, Qt::UniqueConnection);
    connect(model, &ComicModel::resortedIndexes, m_comicFlow, &ComicFlowWidget::resortCovers, Qt::UniqueConnection);
    connect(model, &ComicModel::newSelectedIndex, this, &ClassicComicsView::setCurrentIndex, Qt::UniqueConnection);

    {
        QElapsedTimer clock;
        clock.start();
        // lap counts from the start, so each part subtracts those before it. Laps of 4, 10 and 13
        // ms with 1 ms in the state column give table 4, flow 6, header 2 and state column 1.
        const auto lap = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
        // Setting the model and laying out the header would otherwise fire moves and resizes, each
        // saving a half-made layout over the stored one before layOutHeader has read it.
        HeaderSignalBlocker blocker(m_table->horizontalHeader());
        m_table->setModel(model);
        // Has to follow the table's setModel, which gives the table a new selection model.
        connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &ComicsView::comicSelectionChanged, Qt::UniqueConnection);
        connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &ComicsView::comicSelectionChanged, Qt::UniqueConnection);
        // Set after the connections, so that the choice of the first row is announced through
        // comicSelectionChanged.
        if (model->rowCount() > 0)
            m_table->setCurrentIndex(model->index(0, 0));

        m_setModelTimes.tableMs = lap();

        const QString libraryRoot = libraryFolderOfDataFolder(model->databasePath());
        // The previous folder's cover paths go before the new ones are made:
        // thousands of strings then reuse the memory just freed instead of
        // faulting in fresh pages, which took longer than making them.
        m_comicFlow->clear();
        m_comicFlow->setImagePaths(model->getCoverPaths(libraryRoot), model->getGrayscaleFlags());
        m_comicFlow->setMarks(model->getReadList());
        m_setModelTimes.flowMs = lap() - m_setModelTimes.tableMs;

        layOutHeader();
        m_setModelTimes.headerMs = lap() - m_setModelTimes.tableMs - m_setModelTimes.flowMs - m_stateColumnMs;
        m_setModelTimes.stateColumnMs = m_stateColumnMs;

        // A reset is dealt with at once. Inserts, removals and changes can come in long runs, so
        // the scans they ask for are put off and merged.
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

// Callers must hold a HeaderSignalBlocker, as setModel and followColumnCount do; every move and
// resize below would otherwise be saved.
void ClassicComicsView::layOutHeader()
{
    QHeaderView *header = m_table->horizontalHeader();
    // The header takes the model's column count.
    if (m_comicModel && header->count() != m_comicModel->columnCount())
        header->reset();
    m_layoutColumnCount = header->count();

    const QByteArray stored = m_settings->value(headersKey).toByteArray();
    // restoreState is reached only when the header and the stored state both have the full column
    // count. A header without columns, as for an empty model, therefore leaves the state unused,
    // and a failed restore falls through to the default layout.
    const bool restored = header->count() == ComicModel::columnTotal
            && savedHeaderSectionCount(stored) == ComicModel::columnTotal && header->restoreState(stored);
    if (!restored) {
        // The moves below are from the model's own order; a header laid out
        // before (the state column first, a user's order) goes back to it.
        for (int section = 0; section < header->count(); ++section) {
            // After each step the sections up to this one stand at their own number. From the
            // order 2, 0, 1, moving section 0 gives 0, 2, 1, and moving section 1 gives 0, 1, 2.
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
            // These are visual positions, and each move acts on the result of the one before. The
            // first gives 0, 1, 2, 9, 3, 4 and so on; the third turns the start into 0, 1, 2, 9,
            // 3, 19, 4. updateStateColumn later shifts all of this right by one.
            header->moveSection(9, 3);
            header->moveSection(10, 12);
            header->moveSection(19, 5);
        }
    }

    // Applies to a restored layout as well. The header menu leaves out untitled columns too, so
    // the user cannot bring them back. The state column is exempt because updateStateColumn
    // decides whether it shows.
    for (int section = 0; section < header->count(); ++section) {
        if (section != stateColumn
            && m_comicModel->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty())
            header->hideSection(section);
    }

    header->setDefaultAlignment(Qt::AlignLeft);
    header->setSectionsMovable(true);
    header->setStretchLastSection(true);
    // The rightmost visible section is stretched to the edge, so fitting it to its contents would
    // be wasted work. With everything hidden this stays -1 and matches no section.
    int lastVisible = -1;
    for (int visual = header->count() - 1; visual >= 0 && lastVisible < 0; --visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            lastVisible = header->logicalIndex(visual);
    }
    // Fitted to the first rows: Qt measures a thousand rows per column by
    // default, which for a large folder took four times what showing the
    // rows takes.
    header->setResizeContentsPrecision(contentsSampleRows);
    // Also runs after a restore: the stored state then supplies order and visibility, while these
    // widths are measured afresh.
    for (int section = 0; section < header->count(); ++section) {
        if (section != lastVisible && !header->isSectionHidden(section))
            m_table->resizeColumnToContents(section);
    }

    updateStateColumn();
}

void ClassicComicsView::updateStateColumn()
{
    QElapsedTimer clock;
    clock.start();
    updateStateColumnNow();
    m_stateColumnMs = double(clock.nsecsElapsed()) / 1e6;
}

void ClassicComicsView::updateStateColumnNow()
{
    QHeaderView *header = m_table->horizontalHeader();
    // Covers the header without columns that an empty model gives.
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
    if (m_comicModel) {
        // Stops at the first marked row; a model without one is scanned to the end, which is why
        // scheduleStateColumnUpdate merges requests.
        for (const ComicItem &item : m_comicModel->items()) {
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
    if (m_stateColumnUpdatePending)
        return;
    m_stateColumnUpdatePending = true;
    // If 300 rows change in one turn of the event loop, the first request starts the timer and the
    // other 299 return early. With this view as the context, the call is dropped if the view is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so a change arriving during it can schedule another.
        m_stateColumnUpdatePending = false;
        updateStateColumn();
    });
}

// --- Flow in step with the model -------------------------------------------

QString ClassicComicsView::coverPathOfRow(int row) const
{
    // Gives a path that file functions can open: qrc:/a/b.png becomes :/a/b.png and a file URL
    // becomes its local path. Any other URL gives an empty string.
    const QUrl url = m_comicModel->data(m_comicModel->index(row, 0), coverRole).toUrl();
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return url.toLocalFile();
}

// Like coverPathOfRow, uses m_comicModel without a test, so callers check it first. A row for
// which the model gives no value counts as unavailable.
bool ClassicComicsView::isRowAvailable(int row) const
{
    return m_comicModel->data(m_comicModel->index(row, 0), ComicModel::AvailableRole).toBool();
}

void ClassicComicsView::addItemsToFlow(const QModelIndex &, int from, int to)
{
    if (!m_comicModel)
        return;
    // Going upwards, each slide lands at its final number: rows 3 to 5 go in at 3, 4 and 5, each
    // after the ones below it are in place.
    for (int row = from; row <= to; ++row)
        m_comicFlow->add(coverPathOfRow(row), row, !isRowAvailable(row));
    followColumnCount();
}

void ClassicComicsView::followColumnCount()
{
    // The model has no columns while it has no rows. A merge that brings the
    // first rows announces no columns, and after a reset from no columns the
    // header makes fresh sections: either way the layout is laid out again.
    QHeaderView *header = m_table->horizontalHeader();
    // Both tests are needed. After a merge into an empty model, the header still has the 0
    // sections it was laid out with and only the model's count differs; after a reset the header
    // already matches the model and only m_layoutColumnCount is out of date.
    if (!m_comicModel || (header->count() == m_layoutColumnCount && header->count() == m_comicModel->columnCount()))
        return;
    HeaderSignalBlocker blocker(header);
    layOutHeader();
}

void ClassicComicsView::removeItemsFromFlow(const QModelIndex &, int from, int to)
{
    // Going downwards keeps the remaining numbers valid. Removing 3, 4, 5 in rising order would
    // take the old rows 3, 5 and 7, as each removal moves the later slides down by one.
    for (int row = to; row >= from; --row)
        m_comicFlow->remove(row);
}

void ClassicComicsView::applyModelChanges(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                          const QList<int> &roles)
{
    if (!m_comicModel)
        return;
    if (roles.contains(readRole))
        m_comicFlow->setMarks(m_comicModel->getReadList());
    if (roles.contains(coverRole)) {
        // Replacing a slide is a removal and an insertion, which can shift the centre, so the
        // centre is noted first and put back at the end. add is given no read mark, so the marks
        // are set again for all rows.
        const int centre = m_comicFlow->centerIndex();
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            m_comicFlow->remove(row);
            m_comicFlow->add(coverPathOfRow(row), row, !isRowAvailable(row));
        }
        m_comicFlow->setMarks(m_comicModel->getReadList());
        m_comicFlow->setCenterIndexWithoutAnimation(centre);
    }
}

void ClassicComicsView::updateTableView(int row)
{
    if (!m_comicModel)
        return;
    const QModelIndex index = m_comicModel->index(row, 2);
    m_table->setCurrentIndex(index);
    m_table->scrollTo(index);
}

// The focus moves from the table to the flow, so keys pressed after a click on a row go to the
// flow.
void ClassicComicsView::centerComicFlow(const QModelIndex &index)
{
    m_comicFlow->showSlide(index.row());
    m_comicFlow->setFocus(Qt::OtherFocusReason);
}

void ClassicComicsView::selectedComicForOpening(const QModelIndex &index)
{
    emit selected(unsigned(index.row()));
}

// --- Layout, persistence, menus --------------------------------------------

void ClassicComicsView::hideComicFlow(bool hide)
{
    // The earlier position is not remembered: from a total of 900, hiding gives {0, 900} and
    // showing gives {600, 300}. value() yields 0 for a missing size.
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (hide)
        m_splitter->setSizes({ 0, total });
    else
        m_splitter->setSizes({ total * 2 / 3, total / 3 });
}

void ClassicComicsView::saveTableHeadersStatus()
{
    // A model without rows has no columns, and saving then would replace the user's layout with
    // that of an empty header.
    if (m_comicModel && m_comicModel->rowCount() > 0)
        m_settings->setValue(headersKey, m_table->horizontalHeader()->saveState());
}

void ClassicComicsView::saveSplitterStatus()
{
    QMutexLocker locker(&m_settingsMutex);
    // While the filter is on, the splitter has the squeezed shape set by setFilterMode, which must
    // not replace the position the user chose.
    if (!m_filterModeOn)
        m_settings->setValue(splitterKey, m_splitter->saveState());
}

void ClassicComicsView::requestedViewContextMenu(QPoint point)
{
    // Each menu request is mapped to this view's coordinates, so receivers need not know which
    // child it came from.
    emit customContextMenuViewRequested(m_comicFlow->mapTo(this, point));
}

void ClassicComicsView::requestedItemContextMenu(QPoint point)
{
    // An item view reports the point in its viewport's coordinates.
    emit customContextMenuItemRequested(m_table->viewport()->mapTo(this, point));
}

void ClassicComicsView::requestedHeaderContextMenu(QPoint point)
{
    QHeaderView *header = m_table->horizontalHeader();
    QMenu menu;
    for (int section = 0; section < header->count(); ++section) {
        const QString title = header->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (title.isEmpty())
            continue;
        QAction *action = menu.addAction(title);
        action->setCheckable(true);
        // Set before the connection, so that showing the present state does not count as a change
        // by the user.
        action->setChecked(!header->isSectionHidden(section));
        connect(action, &QAction::toggled, this, [this, section](bool visible) {
            m_table->setColumnHidden(section, !visible);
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
    // Gives the search page the flow's background colour, so swapping the pages does not change
    // the colour of the area.
    m_searchPicturePage->setStyleSheet(QStringLiteral("QWidget {border: none; background-color: %1;}")
                                               .arg(current.comicFlow.backgroundColor.name()));
    m_searchPicture->setPixmap(current.emptyContainer.searchingImage);
    m_splitter->setStyleSheet(current.contentSplitter.verticalHandleStyleSheet);
    m_hideComicFlowAction->setIcon(current.comicsViewToolbar.hideComicFlowIcon);
}

// --- View state ----------------------------------------------------------------

ContentViewState ClassicComicsView::currentViewState()
{
    ContentViewState state;
    if (!m_comicModel)
        return state;
    // The topmost row that is at least partly visible; invalid when the table has no rows, which
    // leaves the anchor unset.
    const QModelIndex top = m_table->indexAt(QPoint(0, 0));
    if (top.isValid() && top.row() < m_comicModel->rowCount()) {
        state.scrollAnchor.kind = ContentViewAnchor::Comic;
        // The row id finds the comic again after a resort or reload; scrollRow is kept as the
        // fallback for a comic that is gone.
        state.scrollAnchor.comicRowId = comicRowIdOf(m_comicModel->items().at(top.row()));
        state.scrollRow = top.row();
        // A row scrolled 12 pixels out of view has its top at -12, which is stored as 12.
        state.scrollOffset = -m_table->visualRect(top).top();
        state.itemExtent = m_table->rowHeight(top.row());
    }
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid() && current.row() < m_comicModel->rowCount()) {
        state.currentItem.kind = ContentViewAnchor::Comic;
        state.currentItem.comicRowId = comicRowIdOf(m_comicModel->items().at(current.row()));
    }
    return state;
}

void ClassicComicsView::restoreViewState(ContentViewState state)
{
    if (!m_comicModel || m_comicModel->rowCount() == 0)
        return;
    // The current comic comes before the scroll position, because making a row current can scroll
    // the table; the anchor below then decides where it ends up.
    if (state.currentItem.kind == ContentViewAnchor::Comic) {
        const QModelIndex current = m_comicModel->indexForRowId(state.currentItem.comicRowId);
        if (current.isValid()) {
            m_table->setCurrentIndex(current);
            m_comicFlow->setCenterIndexWithoutAnimation(current.row());
        }
    }
    QModelIndex anchor;
    if (state.scrollAnchor.kind == ContentViewAnchor::Comic)
        anchor = m_comicModel->indexForRowId(state.scrollAnchor.comicRowId);
    // Without the anchor comic the old row number is used, held within the model: row 50 becomes
    // 19 in a model of 20 rows, and a negative row becomes 0.
    if (!anchor.isValid())
        anchor = m_comicModel->index(qMax(0, qMin(state.scrollRow, m_comicModel->rowCount() - 1)), 0);
    if (!anchor.isValid())
        return;
    m_table->scrollTo(anchor, QAbstractItemView::PositionAtTop);
    if (state.scrollOffset > 0) {
        QScrollBar *bar = m_table->verticalScrollBar();
        // Scrolls on by the part of the row that was out of view. The bar limits the value to its
        // range, so near the end the table simply stops at the bottom.
        bar->setValue(bar->value() + int(std::lround(state.scrollOffset)));
    }
}
