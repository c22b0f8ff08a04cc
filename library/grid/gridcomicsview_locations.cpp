// Where the grid is (the library root, a folder or a list) and where it
// stood: the scroll anchor and current item captured by stable ids and
// restored after the rows were reloaded.

#include "grid/gridcomicsview.h"

#include "comics_views/tessarycomicsselectionhelper.h"
#include "grid/gridcontentmodel.h"
#include "grid/gridlocationinfo.h"
#include "models/comicitemaccessors.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/readinglistmodel.h"
#include "util/labelcolors.h"
#include "util/librarypaths.h"

#include <QBuffer>
#include <QQuickView>

// Switches the grid to a folder's contents and rebuilds the location map to match. The folder
// focus is dropped first, since it refers to the rows about to be replaced. rootFolderChanged is
// emitted only when the value flips, currentLocationInfoChanged on every call.
void GridComicsView::setFolderSource(FolderModel *folderModel, const QModelIndex &folderIndex,
                                     const QString &libraryName, const QVariantMap &libraryInfo)
{
    clearFolderFocus();
    m_gridModel->setFolderSource(folderModel, folderIndex);
    const bool root = !folderIndex.isValid();
    if (root != m_rootFolder) {
        m_rootFolder = root;
        emit rootFolderChanged();
    }
    if (root) {
        // The two inserts come after the copy, so they override a kind or name already present in
        // libraryInfo.
        m_currentLocationInfo = libraryInfo;
        m_currentLocationInfo.insert(QStringLiteral("kind"), QStringLiteral("library"));
        m_currentLocationInfo.insert(QStringLiteral("name"), libraryName);
    } else {
        const Folder folder = folderModel ? folderModel->getFolder(folderIndex) : Folder();
        QUrl cover;
        // A custom image takes precedence; otherwise the cover is the one stored under the hash of
        // the folder's first child. Without a model the folder is a default one and the cover URL
        // stays empty.
        if (!folder.customImage.isEmpty())
            cover = folderModel->getCoverUrlPathForFolderId(folder.id);
        else if (folderModel)
            cover = QUrl::fromLocalFile(coverPathForComicHash(folderModel->dataPath(), folder.firstChildHash));
        m_currentLocationInfo = folderInfoMap(folder, cover);
    }
    emit currentLocationInfoChanged();
}

void GridComicsView::clearFolderSource()
{
    clearFolderFocus();
    m_gridModel->setFolderSource(nullptr, QModelIndex());
    // The invalid index passed above does not mean the library root here, as it does in the other
    // setFolderSource, so the root flag has to be taken back separately.
    if (m_rootFolder) {
        m_rootFolder = false;
        emit rootFolderChanged();
    }
}

void GridComicsView::setListLocationInfo(const QModelIndex &listIndex)
{
    const int type = listIndex.data(ReadingListModel::TypeListsRole).toInt();
    // Leaves before anything is changed, so the previous location stays and no signal goes out.
    if (type == ReadingListModel::SeparatorType)
        return;
    QString kind;
    // Stays -1 for every kind but a tag.
    int labelColor = -1;
    int sublistCount = 0;
    switch (type) {
    case ReadingListModel::SpecialListType:
        switch (listIndex.data(ReadingListModel::SpecialListTypeRole).toInt()) {
        case ReadingListModel::Reading:
            kind = QStringLiteral("reading");
            break;
        case ReadingListModel::Favorites:
            kind = QStringLiteral("favorites");
            break;
        case ReadingListModel::Recent:
            kind = QStringLiteral("recent");
            break;
        default:
            break;
        }
        break;
    case ReadingListModel::LabelType:
        kind = QStringLiteral("tag");
        labelColor = listIndex.data(ReadingListModel::LabelColorRole).toInt();
        break;
    case ReadingListModel::ReadingListType:
        kind = QStringLiteral("readingList");
        // The direct children of the list in the model, not those further down.
        sublistCount = listIndex.model() ? listIndex.model()->rowCount(listIndex) : 0;
        break;
    case ReadingListModel::SmartListType:
        kind = QStringLiteral("smartList");
        break;
    case ReadingListModel::ReadingListFolderType:
    case ReadingListModel::SmartListFolderType:
        kind = QStringLiteral("listFolder");
        break;
    default:
        break;
    }
    // Only the recent list depends on this setting, which counts as 1 day when it was never
    // stored; other kinds carry 0.
    const int recentDays = kind == QLatin1String("recent")
            ? m_settings.value(QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT"), 1).toInt()
            : 0;
    m_currentLocationInfo = {
        { QStringLiteral("kind"), kind },
        { QStringLiteral("name"), listIndex.data(Qt::DisplayRole).toString() },
        { QStringLiteral("labelColor"), labelColor },
        { QStringLiteral("recentDays"), recentDays },
        { QStringLiteral("sublistCount"), sublistCount },
    };
    // Showing a folder of lists leaves the comic model as the previous source
    // had it: its rows are no count of this folder's, which has none.
    if (kind != QLatin1String("listFolder"))
        m_currentLocationInfo.insert(QStringLiteral("itemCount"), m_comicModel ? m_comicModel->rowCount() : 0);
    // Must follow the assignment of the new map, which would discard the icon, and precede the
    // signal, so that listeners read a map with the icon already in it.
    updateLocationIcon();
    emit currentLocationInfoChanged();
}

// Adds the icon for the current kind to the existing location map, taken from the current theme.
// It emits nothing, so the caller has to announce the change. Kinds not handled here, such as the
// library, leave the map as it was.
void GridComicsView::updateLocationIcon()
{
    const QString kind = m_currentLocationInfo.value(QStringLiteral("kind")).toString();
    const ReadingListIconsTheme &icons = theme.readingListIcons;
    QIcon icon;
    if (kind == QLatin1String("favorites"))
        icon = icons.favoritesIcon;
    else if (kind == QLatin1String("reading"))
        icon = icons.readingListIcon;
    else if (kind == QLatin1String("recent"))
        icon = icons.currentlyReadingIcon;
    else if (kind == QLatin1String("readingList"))
        icon = icons.listIcon;
    else if (kind == QLatin1String("smartList"))
        icon = icons.smartListIcon;
    else if (kind == QLatin1String("listFolder"))
        icon = theme.navigationTree.folderIcon;
    else if (kind == QLatin1String("tag")) {
        const auto color = Tessary::LabelColors(m_currentLocationInfo.value(QStringLiteral("labelColor")).toInt());
        // The icons are keyed by the lower-case colour name. A name without an entry gives a null
        // icon, which ends in the empty string below.
        icon = icons.labelIcons.value(labelColorName(color).toLower());
    } else
        return;

    const QPixmap pixmap = icon.pixmap(QSize(32, 32));
    // Storing an empty string replaces an icon left from an earlier call instead of keeping it.
    if (pixmap.isNull()) {
        m_currentLocationInfo.insert(QStringLiteral("icon"), QString());
        return;
    }
    // The picture is written as PNG into memory and stored as a data URL, so the scene can use it
    // as an image source straight from the map.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    m_currentLocationInfo.insert(
            QStringLiteral("icon"),
            QString(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())));
}

void GridComicsView::setRootContinueReadingModel(ComicModel *model)
{
    ComicModel *previous = m_rootContinueReadingModel;
    m_rootContinueReadingModel = model;
    // As a child of this widget the model is destroyed along with it, unless it is replaced
    // earlier.
    if (model)
        model->setParent(this);
    // Passing the model already in use must not delete it, hence the comparison.
    if (previous != model)
        delete previous;
    emit rootContinueReadingModelChanged();
}

// --- View state ------------------------------------------------------------------

ContentViewState GridComicsView::currentViewState()
{
    ContentViewState state;
    // Without a scroller there is no position to read, and the state keeps its defaults.
    if (!m_scene.hasScroller())
        return state;
    const QVariantMap position = m_scene.capturePosition();
    const int viewRow = position.value(QStringLiteral("viewRow"), -1).toInt();
    state.scrollOffset = position.value(QStringLiteral("offset")).toDouble();
    state.itemExtent = position.value(QStringLiteral("itemExtent")).toDouble();

    const int folders = m_gridModel->folderRowCount();
    const int spacers = m_gridModel->spacerRowCount();
    const int comics = m_comicModel ? m_comicModel->rowCount() : 0;
    // A fallback by position, for when the anchor's id can no longer be found. With 4 folders, 2
    // spacers and 10 comics, view row 9 gives 3 and view row 2, a folder, gives 0. The check for
    // comics is required: with none, the upper bound of the clamp would be -1, below the lower
    // one.
    if (comics > 0)
        state.scrollRow = std::clamp(viewRow - folders - spacers, 0, comics - 1);

    // The header takes precedence over the row. Otherwise the anchor is the id of the folder or
    // comic at that row, because ids survive a reload and row numbers may not. Rows of other
    // kinds, such as spacers, set no anchor.
    if (position.value(QStringLiteral("header")).toBool()) {
        state.scrollAnchor.kind = ContentViewAnchor::Header;
    } else if (viewRow >= 0 && viewRow < m_gridModel->rowCount()) {
        const QModelIndex row = m_gridModel->index(viewRow);
        switch (row.data(GridContentModel::ItemKindRole).toInt()) {
        case GridContentModel::FolderItem:
            state.scrollAnchor.kind = ContentViewAnchor::Folder;
            state.scrollAnchor.folderId = row.data(GridContentModel::IdRole).toULongLong();
            break;
        case GridContentModel::ComicItem: {
            const int comicRow = viewRow - folders - spacers;
            if (m_comicModel && comicRow >= 0 && comicRow < comics) {
                state.scrollAnchor.kind = ContentViewAnchor::Comic;
                state.scrollAnchor.comicRowId = comicRowIdOf(m_comicModel->items().at(comicRow));
            }
            break;
        }
        default:
            break;
        }
    }

    const QModelIndex current = currentIndex();
    // A focused folder wins over the current comic, so at most one of them is recorded. The
    // persistent index turns invalid when its row is removed, and the comic is used then.
    if (m_focusedFolder.isValid()) {
        state.currentItem.kind = ContentViewAnchor::Folder;
        state.currentItem.folderId = m_focusedFolder.data(FolderModel::IdRole).toULongLong();
    } else if (current.isValid() && m_comicModel && current.row() < m_comicModel->rowCount()) {
        state.currentItem.kind = ContentViewAnchor::Comic;
        state.currentItem.comicRowId = comicRowIdOf(m_comicModel->items().at(current.row()));
    }
    return state;
}

// Only stores the state and starts the timer; applyPendingViewState does the work. A second call
// before that replaces the first state.
void GridComicsView::restoreViewState(ContentViewState state)
{
    m_pendingViewState = state;
    m_viewStatePending = true;
    m_restoreTimer.start();
}

// Looks up an anchor's id among the rows as they are now. The result is -1 when the comic or
// folder is gone, and also for a header or an unset anchor, so callers must check the kind to tell
// these apart.
int GridComicsView::viewRowForAnchor(const ContentViewAnchor &anchor) const
{
    switch (anchor.kind) {
    case ContentViewAnchor::Comic: {
        if (!m_comicModel)
            return -1;
        const QModelIndex index = m_comicModel->indexForRowId(anchor.comicRowId);
        return index.isValid() ? m_gridModel->viewRowForComicRow(index.row()) : -1;
    }
    case ContentViewAnchor::Folder:
        for (int row = 0; row < m_gridModel->folderRowCount(); ++row) {
            if (m_gridModel->index(row).data(GridContentModel::IdRole).toULongLong() == anchor.folderId)
                return row;
        }
        return -1;
    default:
        return -1;
    }
}

void GridComicsView::applyPendingViewState()
{
    // Returns with the pending flag still set, so a later call can apply the state once the
    // scroller exists.
    if (!m_scene.hasScroller())
        return;
    // With nothing to restore, the grid goes back to its start.
    if (!m_viewStatePending) {
        m_scene.scrollToOrigin();
    } else {
        // The flag is cleared and the state copied before any item is focused, so that a restore
        // requested meanwhile is neither lost nor mixed into this one.
        m_viewStatePending = false;
        const ContentViewState state = m_pendingViewState;
        // The current item comes before the scroll position, so that the restored position has the
        // last word on where the view stands.
        if (state.currentItem.kind != ContentViewAnchor::None) {
            const int row = viewRowForAnchor(state.currentItem);
            if (row >= 0)
                focusItem(row);
        }
        int anchorRow = viewRowForAnchor(state.scrollAnchor);
        // The anchor was not found, so the saved comic row is used, limited to the rows there are:
        // row 7 with 5 comics left becomes row 4. Without comics it starts from view row 0. The
        // step to a selectable row keeps the anchor off a spacer. A header anchor keeps its -1 on
        // purpose.
        if (state.scrollAnchor.kind != ContentViewAnchor::Header && anchorRow < 0 && m_gridModel->rowCount() > 0) {
            const int comics = m_comicModel ? m_comicModel->rowCount() : 0;
            const int row = comics > 0 && state.scrollRow >= 0
                    ? viewRowForComicRow(std::max(0, std::min(state.scrollRow, comics - 1)))
                    : 0;
            anchorRow = nearestSelectableRow(row, +1);
        }
        m_scene.restorePosition(anchorRow, state.scrollOffset, state.itemExtent);
    }
    m_sceneView->requestUpdate();
}
