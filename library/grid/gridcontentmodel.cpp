/*
 * Presents a folder model and a comic model as one flat list: folders first, then empty spacer
 * rows that fill up the last folder line, then comics. In list card mode it shows a list of cards
 * held here instead. Folder and comic values are not stored; data() turns a view row into a source
 * row by subtracting counts and reads through. Setters change the layout inside a reset, and
 * connectSources wires the sources' signals so that their changes pass on as row changes or
 * resets. Callers that exchange several things bracket them with beginSourceChange and
 * endSourceChange to get a single reset.
 */
#include "grid/gridcontentmodel.h"

#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "util/librarypaths.h"

#include <array>

namespace {

constexpr int firstRole = GridContentModel::ItemKindRole;
constexpr int lastRole = GridContentModel::IconPathRole;
// Roles are not negative, so -1 can mark a missing one.
constexpr int none = -1;

// Per grid role from 259 on: the folder model's and the comic model's role it
// reads, none where the row kind has no value.
struct SourceRoles
{
    int folder;
    int comic;
};

// Looked up by role number minus NumberRole, so the entries must keep the order of the roles from
// NumberRole to IconPathRole. A forgotten entry would still compile and leave zeros at the end,
// which read as Qt::DisplayRole instead of none.
constexpr std::array<SourceRoles, lastRole - GridContentModel::NumberRole + 1> sourceRoles { {
        { none, ComicModel::NumberRole }, // number
        { FolderModel::NameRole, ComicModel::TitleRole }, // title
        { FolderModel::NameRole, ComicModel::FileNameRole }, // file_name
        { none, ComicModel::NumPagesRole }, // num_pages
        { FolderModel::IdRole, ComicModel::IdRole }, // id
        { none, ComicModel::ReadColumnRole }, // read_column
        { none, ComicModel::CurrentPageRole }, // current_page
        { none, ComicModel::RatingRole }, // rating
        { none, ComicModel::HasBeenOpenedRole }, // has_been_opened
        { FolderModel::CoverPathRole, ComicModel::CoverPathRole }, // cover_path
        { FolderModel::AddedRole, ComicModel::AddedRole }, // added_date
        { FolderModel::TypeRole, ComicModel::TypeRole }, // type
        { FolderModel::ShowRecentRole, ComicModel::ShowRecentRole }, // show_recent
        { FolderModel::RecentRangeRole, ComicModel::RecentRangeRole }, // recent_range
        { FolderModel::UpdatedRole, none }, // updated
        { FolderModel::FinishedRole, none }, // is_finished
        { FolderModel::NameRole, ComicModel::ReadableTitleRole }, // readable_title
        { none, ComicModel::KindRole }, // kind
        { none, ComicModel::AvailableRole }, // available
        { none, ComicModel::LastKnownNameRole }, // last_known_name
        { none, ComicModel::ListItemIdRole }, // list_item_id
        { none, ComicModel::ListIdRole }, // list_id
        { none, none }, // card_kind
        { none, none }, // icon_path
} };

// The role must lie between NumberRole and lastRole; the position is not checked here. data()
// answers the roles outside this range before it comes to the table.
const SourceRoles &sourceRolesOf(int role)
{
    return sourceRoles[std::size_t(role - GridContentModel::NumberRole)];
}

} // namespace

GridContentModel::GridContentModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int GridContentModel::folderRowCount() const
{
    return folderRowCountFor(comicRowCount());
}

// Takes the comic count from the caller, so that one count can serve the whole layout. Without
// mixing, folders show only while there are no comics: 5 folders and 2 comics give 0, 5 folders
// and no comics give 5.
int GridContentModel::folderRowCountFor(int comics) const
{
    if (!m_folderModel || m_listCardMode)
        return 0;
    if (!m_mixFoldersAndComics && comics > 0)
        return 0;
    if (m_rootFolder)
        return m_folderModel->rowCount(QModelIndex());
    // A parent folder that went away shows nothing rather than the top level.
    if (m_parentFolder.isValid())
        return m_folderModel->rowCount(m_parentFolder);
    return 0;
}

int GridContentModel::comicRowCount() const
{
    return m_comicModel ? m_comicModel->rowCount() : 0;
}

// Fills the last line of folders so that the first comic starts a new one. With 4 columns, 5
// folders need (4 - 1) % 4 = 3 spacers; 8 folders fill two lines, and the outer modulo turns 4
// into 0. Without folders or comics there is nothing to separate.
int GridContentModel::spacerRowsFor(int folders, int comics) const
{
    if (!m_mixFoldersAndComics || !m_startComicsOnNewRow || folders <= 0 || comics <= 0 || m_columnCount <= 0)
        return 0;
    return (m_columnCount - folders % m_columnCount) % m_columnCount;
}

int GridContentModel::spacerRowCount() const
{
    if (m_listCardMode)
        return 0;
    return spacerRowsFor(folderRowCount(), comicRowCount());
}

// Hidden, the model claims no rows, whatever its sources hold. The comics are counted once, for
// the folder rule, the spacers and the sum.
int GridContentModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_shown)
        return 0;
    if (m_listCardMode)
        return listCardCount();
    const int comics = comicRowCount();
    const int folders = folderRowCountFor(comics);
    return folders + spacerRowsFor(folders, comics) + comics;
}

// Without spacers the range is empty and the answer is false for any row.
bool GridContentModel::isSpacerRow(int viewRow) const
{
    if (m_listCardMode)
        return false;
    const int folders = folderRowCount();
    return viewRow >= folders && viewRow < folders + spacerRowCount();
}

// With 5 folders and 3 spacers, comic 2 stands in view row 10. Only negative rows are refused; a
// row past the last comic yields a view row past the end.
int GridContentModel::viewRowForComicRow(int comicRow) const
{
    if (comicRow < 0)
        return -1;
    return comicRow + spacerRowCount() + folderRowCount();
}

// Folders come first, so the view row is also the row under the shown parent. The top level is
// addressed with an invalid parent index.
QModelIndex GridContentModel::folderSourceIndex(int viewRow) const
{
    if (!m_folderModel || m_listCardMode || viewRow < 0 || viewRow >= folderRowCount())
        return {};
    return m_folderModel->index(viewRow, 0, m_rootFolder ? QModelIndex() : QModelIndex(m_parentFolder));
}

// Folder records can be had only from a FolderModel. With another model or none, the cast gives
// null and a default Folder is returned.
Folder GridContentModel::folderAt(int viewRow) const
{
    const auto *folders = qobject_cast<const FolderModel *>(m_folderModel);
    if (!folders)
        return Folder();
    return folders->getFolder(folderSourceIndex(viewRow));
}

ListCard GridContentModel::listCardAt(int row) const
{
    if (!m_listCardMode || row < 0 || row >= listCardCount())
        return ListCard();
    return m_listCards.at(row);
}

// Sorts the row into folder, spacer or comic and passes the role on in the source's own numbering.
// With 5 folders and 3 spacers, row 4 is folder 4, row 6 a spacer and row 9 comic 1. Roles outside
// the grid's range, Qt's standard ones among them, get an empty value.
QVariant GridContentModel::data(const QModelIndex &index, int role) const
{
    if (role < firstRole || role > lastRole || !index.isValid() || index.model() != this || index.column() != 0
        || !m_shown)
        return {};
    const int row = index.row();
    if (m_listCardMode)
        return row < listCardCount() ? listCardData(row, role) : QVariant();
    // The scene asks every role of every visible card: what no source row
    // has is answered before any row is counted.
    if (role >= CardKindRole)
        return {};

    // The scene reads every role of a card in a row: the counts are taken
    // once for them and again after any change of a source's rows.
    if (!m_layoutKnown) {
        // The order matters: the folder count depends on the comic count, and the spacer count on
        // both.
        m_layoutComics = comicRowCount();
        m_layoutFolders = folderRowCountFor(m_layoutComics);
        m_layoutSpacers = spacerRowsFor(m_layoutFolders, m_layoutComics);
        m_layoutKnown = true;
    }
    const int comics = m_layoutComics;
    const int folders = m_layoutFolders;
    if (row < folders) {
        if (role == ItemKindRole)
            return int(FolderItem);
        if (role == SourceIndexRole)
            return row;
        return folderData(row, role);
    }
    // The first two grid roles have no entry in the table and are answered per row kind below. A
    // role without a comic source is empty for spacers as well, so both kinds leave here.
    const int comicRole = role <= SourceIndexRole ? none : sourceRolesOf(role).comic;
    if (role > SourceIndexRole && comicRole == none)
        return {};
    const int spacers = m_layoutSpacers;
    if (row < folders + spacers) {
        if (role == ItemKindRole)
            return int(SpacerItem);
        if (role == SourceIndexRole)
            return -1;
        return {};
    }
    const int comicRow = row - folders - spacers;
    // An index kept from before rows went away can point past the last comic.
    if (comicRow >= comics)
        return {};
    if (role == ItemKindRole)
        return int(ComicItem);
    if (role == SourceIndexRole)
        return comicRow;
    // The scene reads a card's roles one after the other: the comic model's
    // index of the row is made once per card. Its indexes carry the row
    // alone, so the one kept stands for the same row as a new one would.
    if (comicRow != m_cachedComicRow) {
        m_cachedComicIndex = m_comicModel->index(comicRow, 0);
        m_cachedComicRow = comicRow;
    }
    return m_comicModel->data(m_cachedComicIndex, comicRole);
}

// Roles such as the rating or the page count have no folder source and stay empty.
QVariant GridContentModel::folderData(int folderRow, int role) const
{
    const int sourceRole = sourceRolesOf(role).folder;
    if (sourceRole == none)
        return {};
    const QModelIndex parent = m_rootFolder ? QModelIndex() : QModelIndex(m_parentFolder);
    return m_folderModel->data(m_folderModel->index(folderRow, 0, parent), sourceRole);
}

QVariant GridContentModel::listCardData(int row, int role) const
{
    // The row is not checked again: data() has compared it with the card count, and a valid index
    // has no negative row.
    const ListCard &card = m_listCards.at(row);
    switch (role) {
    case ItemKindRole:
        return int(ListCardItem);
    case SourceIndexRole:
        return row;
    // A card has one name, which serves all three title roles, just as a folder's name does in the
    // table.
    case TitleRole:
    case FileNameRole:
    case ReadableTitleRole:
        return card.name;
    case IdRole:
        return card.id;
    case CoverPathRole:
        return card.coverUrl;
    case CardKindRole:
        switch (card.kind) {
        case ListCard::Folder:
            return QStringLiteral("folder");
        case ListCard::ReadingList:
            return QStringLiteral("readingList");
        case ListCard::SmartList:
            return QStringLiteral("smartList");
        default:
            return {};
        }
    case IconPathRole:
        return card.iconUrl;
    default:
        return {};
    }
}

// QML delegates bind to these names, so a renamed one breaks its bindings without a compile error.
QHash<int, QByteArray> GridContentModel::roleNames() const
{
    return {
        { ItemKindRole, "item_kind" },
        { SourceIndexRole, "source_index" },
        { NumberRole, "number" },
        { TitleRole, "title" },
        { FileNameRole, "file_name" },
        { NumPagesRole, "num_pages" },
        { IdRole, "id" },
        { ReadColumnRole, "read_column" },
        { CurrentPageRole, "current_page" },
        { RatingRole, "rating" },
        { HasBeenOpenedRole, "has_been_opened" },
        { CoverPathRole, "cover_path" },
        { AddedDateRole, "added_date" },
        { TypeRole, "type" },
        { ShowRecentRole, "show_recent" },
        { RecentRangeRole, "recent_range" },
        { UpdatedRole, "updated" },
        { IsFinishedRole, "is_finished" },
        { ReadableTitleRole, "readable_title" },
        { KindRole, "kind" },
        { AvailableRole, "available" },
        { LastKnownNameRole, "last_known_name" },
        { ListItemIdRole, "list_item_id" },
        { ListIdRole, "list_id" },
        { CardKindRole, "card_kind" },
        { IconPathRole, "icon_path" },
    };
}

// The hash is resolved against the database of the current comic model, so without a model the URL
// is empty.
QUrl GridContentModel::comicCoverUrlForHash(const QString &hash) const
{
    if (!m_comicModel)
        return {};
    return QUrl::fromLocalFile(coverPathForComicHash(m_comicModel->databasePath(), hash));
}

// Runs a change that may alter the number or meaning of rows between beginResetModel and
// endResetModel, so that views see the old rows until it starts and the new ones once it is over.
// The cached index and counts go before the reset ends, because views read again from inside
// endResetModel.
void GridContentModel::resetWith(const std::function<void()> &change)
{
    // Hidden, the scene has no rows to lose; within a source change the
    // reset is already under way.
    if (!m_shown || m_sourceChangeDepth > 0) {
        change();
        forgetComicIndex();
        return;
    }
    beginResetModel();
    change();
    forgetComicIndex();
    endResetModel();
}

// Showing and hiding switch the row count between 0 and the full layout, hence the reset. The
// sources are connected only while shown, which the closing connectSources call sees to.
void GridContentModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    if (m_sourceChangeDepth > 0) {
        // A source change begun while hidden has opened no reset. It is opened here, before the
        // rows appear, and endSourceChange closes it and connects the sources.
        if (!m_sourceChangeReset) {
            beginResetModel();
            m_sourceChangeReset = true;
        }
        m_shown = shown;
        return;
    }
    beginResetModel();
    m_shown = shown;
    forgetComicIndex();
    endResetModel();
    connectSources();
}

// Brackets several changes into one reset. Calls may nest: the outermost does the work, and each
// needs its endSourceChange, or the model stays inside the reset with its sources disconnected.
void GridContentModel::beginSourceChange()
{
    if (m_sourceChangeDepth++ > 0)
        return;
    if (m_shown) {
        beginResetModel();
        m_sourceChangeReset = true;
    }
    // The sources' own signals would reach a model in the middle of a reset.
    connectSources();
}

void GridContentModel::endSourceChange()
{
    // A call without a matching begin is ignored, and an inner one only counts down: going from
    // depth 2 to 1 closes nothing yet.
    if (m_sourceChangeDepth <= 0 || --m_sourceChangeDepth > 0)
        return;
    forgetComicIndex();
    if (m_sourceChangeReset) {
        // Cleared before endResetModel, whose listeners may call back into this model and start a
        // source change of their own.
        m_sourceChangeReset = false;
        endResetModel();
    }
    connectSources();
}

// Makes the next data() call count the sources and build its index afresh. This must happen
// whenever the comic model is exchanged, or the cached index would still belong to the old one.
void GridContentModel::forgetComicIndex()
{
    m_cachedComicRow = -1;
    m_cachedComicIndex = QModelIndex();
    m_layoutKnown = false;
}

void GridContentModel::setComicModel(ComicModel *model)
{
    // In list card mode even the same model goes on, since setting it is also a way back to the
    // folder and comic rows.
    if (model == m_comicModel && !m_listCardMode)
        return;
    resetWith([&] {
        m_comicModel = model;
        m_listCardMode = false;
        m_listCards.clear();
    });
    // The previous model's connections have to go, or its signals would still change rows here.
    connectSources();
}

// Shows the children of parent, or the top level when parent is invalid; a null model gives no
// folders. A call resets a shown grid even when nothing differs, and it ends list card mode.
void GridContentModel::setFolderSource(QAbstractItemModel *folderModel, const QModelIndex &parent)
{
    resetWith([&] {
        m_folderModel = folderModel;
        m_parentFolder = parent;
        // Kept apart from the parent index: a persistent index turns invalid when its folder is
        // removed and would then look like the top level.
        m_rootFolder = folderModel && !parent.isValid();
        m_listCardMode = false;
        m_listCards.clear();
    });
    connectSources();
}

// The comic model stays set, but in this mode rowCount and data look at the cards alone. The cards
// follow no source, so connectSources leaves nothing connected.
void GridContentModel::setListCards(const QList<ListCard> &cards)
{
    resetWith([&] {
        m_folderModel = nullptr;
        m_parentFolder = QPersistentModelIndex();
        m_rootFolder = false;
        m_listCardMode = true;
        m_listCards = cards;
    });
    connectSources();
}

// The sources stay the same, so no connections have to be renewed.
void GridContentModel::setMixFoldersAndComics(bool mix)
{
    if (mix == m_mixFoldersAndComics)
        return;
    resetWith([&] { m_mixFoldersAndComics = mix; });
}

void GridContentModel::setStartComicsOnNewRow(bool startOnNewRow)
{
    if (startOnNewRow == m_startComicsOnNewRow)
        return;
    resetWith([&] { m_startComicsOnNewRow = startOnNewRow; });
}

// Resets only when the number of spacers changes. With 6 folders ahead of the comics, going from 3
// to 2 columns leaves 0 spacers and just stores the count, while going from 4 to 5 turns 2 spacers
// into 4 and needs the reset.
void GridContentModel::setColumnCount(int columns)
{
    const int spacersBefore = spacerRowCount();
    const int previous = m_columnCount;
    m_columnCount = columns;
    m_layoutKnown = false;
    if (spacerRowCount() == spacersBefore)
        return;
    // The old count is put back first, so that views asking for rows as the reset begins still get
    // the old layout.
    m_columnCount = previous;
    resetWith([&] { m_columnCount = columns; });
}

// Tells whether folder changes can be passed on row by row. That needs a layout without spacers:
// at 4 columns a sixth folder turns 3 spacers into 2, which a single insert cannot describe. The
// begin and end handlers each ask this, so the answer must not change while the folder model does.
bool GridContentModel::folderChangesAreIncremental() const
{
    return comicRowCount() == 0 || (m_mixFoldersAndComics && !m_startComicsOnNewRow);
}

// Without mixing, the first comic hides the folders and removing the last one brings them back;
// with comics on a new line, spacers come and go in the same way. Only the plain mixed layout
// leaves the other rows alone.
bool GridContentModel::comicChangesAreIncremental() const
{
    return m_mixFoldersAndComics && !m_startComicsOnNewRow;
}

bool GridContentModel::isShownFolderParent(const QModelIndex &parent) const
{
    // A parent folder that went away compares equal to the top level; its
    // rows are not the ones shown.
    if (m_rootFolder)
        return !parent.isValid();
    return m_parentFolder.isValid() && parent == m_parentFolder;
}

// Climbs from the shown folder towards the top level and looks for the folder itself or an
// ancestor among rows first to last of parent. It has to be asked before the rows are removed,
// while the persistent index is still valid.
bool GridContentModel::parentFolderIsAmong(const QModelIndex &parent, int first, int last) const
{
    if (m_rootFolder || !m_parentFolder.isValid())
        return false;
    for (QModelIndex folder = m_parentFolder; folder.isValid(); folder = folder.parent()) {
        if (folder.parent() == parent && folder.row() >= first && folder.row() <= last)
            return true;
    }
    return false;
}

// Comics behind an inserted, removed or moved row keep their data but get a new source index. With
// 5 folders, no spacers and 10 comics, a change at comic 2 reports view rows 7 to 14.
void GridContentModel::notifySourceIndexChangedFrom(int comicRow)
{
    const int viewRow = viewRowForComicRow(comicRow);
    const int last = rowCount() - 1;
    // After the last comics were removed nothing follows them, and viewRow lies past the end.
    if (viewRow >= 0 && viewRow <= last)
        emit dataChanged(index(viewRow), index(last), { SourceIndexRole });
}

// Replaces the connections made last time with ones for the present sources. It has to follow each
// change of source, mode, visibility or outermost source change; a repeated call leaves no
// connection doubled.
void GridContentModel::connectSources()
{
    forgetComicIndex();
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    // Cards come from no source, a hidden model has no rows to report, and within a source change
    // the closing reset covers everything.
    if (m_listCardMode || !m_shown || m_sourceChangeDepth > 0)
        return;
    // First of all connections, so that no handler reads the old counts.
    for (QAbstractItemModel *source : { m_folderModel, static_cast<QAbstractItemModel *>(m_comicModel) }) {
        if (!source)
            continue;
        // Runs when a change starts and again when it is done, so that counts taken in between do
        // not outlive it.
        const auto forget = [this] { m_layoutKnown = false; };
        m_sourceConnections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forget)
                            << connect(source, &QAbstractItemModel::modelReset, this, forget)
                            << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, forget)
                            << connect(source, &QAbstractItemModel::rowsInserted, this, forget)
                            << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget)
                            << connect(source, &QAbstractItemModel::rowsRemoved, this, forget)
                            << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, forget)
                            << connect(source, &QAbstractItemModel::rowsMoved, this, forget)
                            << connect(source, &QAbstractItemModel::layoutChanged, this, forget);
    }
    if (m_folderModel)
        connectFolderModel();
    if (m_comicModel)
        connectComicModel();
}

void GridContentModel::connectFolderModel()
{
    QAbstractItemModel *source = m_folderModel;
    // The source has already changed when this runs, so the change itself is empty and only the
    // views have to be told.
    auto reset = [this] { resetWith([] {}); };
    m_sourceConnections << connect(source, &QAbstractItemModel::modelReset, this, reset);
    m_sourceConnections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                   [this](const QModelIndex &parent, int first, int last) {
                                       // Folders lead the list, so source rows serve as view rows
                                       // without an offset.
                                       if (isShownFolderParent(parent) && folderChangesAreIncremental())
                                           beginInsertRows(QModelIndex(), first, last);
                                   });
    m_sourceConnections << connect(source, &QAbstractItemModel::rowsInserted, this,
                                   [this, reset](const QModelIndex &parent) {
                                       if (!isShownFolderParent(parent))
                                           return;
                                       // The begin handler tested the same condition, which pairs
                                       // each endInsertRows with its begin. When comics hide the
                                       // folders, neither branch applies and nothing needs to be
                                       // done.
                                       if (folderChangesAreIncremental())
                                           endInsertRows();
                                       else if (m_mixFoldersAndComics)
                                           reset();
                                   });
    m_sourceConnections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                   [this](const QModelIndex &parent, int first, int last) {
                                       if (isShownFolderParent(parent) && folderChangesAreIncremental()) {
                                           beginRemoveRows(QModelIndex(), first, last);
                                       } else if (parentFolderIsAmong(parent, first, last)) {
                                           // The folder shown goes: its cards go with it.
                                           m_parentRemovalReset = true;
                                           beginResetModel();
                                       }
                                   });
    m_sourceConnections << connect(source, &QAbstractItemModel::rowsRemoved, this,
                                   [this, reset](const QModelIndex &parent) {
                                       // The persistent parent is invalid by now and
                                       // isShownFolderParent would say no, so the flag carries the
                                       // open reset over from the handler before the removal.
                                       if (m_parentRemovalReset) {
                                           m_parentRemovalReset = false;
                                           endResetModel();
                                           return;
                                       }
                                       if (!isShownFolderParent(parent))
                                           return;
                                       if (folderChangesAreIncremental())
                                           endRemoveRows();
                                       else if (m_mixFoldersAndComics)
                                           reset();
                                   });
    m_sourceConnections << connect(source, &QAbstractItemModel::dataChanged, this,
                                   [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                       // Without the count check, a folder's row number would fall
                                       // on a comic while comics hide the folders. The empty role
                                       // list stands for all roles.
                                       if (topLeft.isValid() && bottomRight.isValid() && folderRowCount() > 0
                                           && isShownFolderParent(topLeft.parent())
                                           && isShownFolderParent(bottomRight.parent()))
                                           emit dataChanged(index(topLeft.row()), index(bottomRight.row()), {});
                                   });
    // A renamed folder moves to its place among its siblings; the cards follow.
    m_sourceConnections << connect(
            source, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &sourceParent, int start, int end, const QModelIndex &destParent, int dest) {
                // beginMoveRows refuses a move that would leave the rows where they are, and
                // endMoveRows may follow only a begin that returned true. The flag keeps that
                // answer for the second handler.
                m_folderMoveForwarded = false;
                if (isShownFolderParent(sourceParent) && isShownFolderParent(destParent)
                    && folderChangesAreIncremental() && folderRowCount() > 0)
                    m_folderMoveForwarded = beginMoveRows(QModelIndex(), start, end, QModelIndex(), dest);
            });
    m_sourceConnections << connect(
            source, &QAbstractItemModel::rowsMoved, this,
            [this, reset](const QModelIndex &sourceParent, int, int, const QModelIndex &destParent) {
                if (m_folderMoveForwarded) {
                    m_folderMoveForwarded = false;
                    endMoveRows();
                } else if ((isShownFolderParent(sourceParent) || isShownFolderParent(destParent))
                           && (folderChangesAreIncremental() || m_mixFoldersAndComics)) {
                    // Covers folders moved into or out of the shown parent, which change the
                    // number of cards, and layouts with spacers.
                    reset();
                }
            });
}

void GridContentModel::connectComicModel()
{
    ComicModel *source = m_comicModel;
    auto reset = [this] { resetWith([] {}); };
    m_sourceConnections << connect(source, &QAbstractItemModel::modelReset, this, reset);
    // Comic rows inserted or removed pass on past the folder and spacer rows
    // while the layout allows it; else the grid resets once they are in.
    const auto forwardRows = [this, source, reset](auto aboutToChange, auto changed, auto beginChange, auto endChange) {
        // The signals and the begin and end methods come in as member pointers, so insertion and
        // removal share these two handlers.
        m_sourceConnections << connect(source, aboutToChange, this,
                                       [this, beginChange](const QModelIndex &parent, int first, int last) {
                                           if (parent.isValid() || !comicChangesAreIncremental())
                                               return;
                                           // The plain mixed layout has no spacers, so the folders
                                           // alone make the offset: with 5 folders, comics 2 to 3
                                           // become view rows 7 to 8.
                                           const int folders = folderRowCount();
                                           (this->*beginChange)(QModelIndex(), folders + first, folders + last);
                                       });
        m_sourceConnections << connect(source, changed, this,
                                       [this, reset, endChange](const QModelIndex &parent, int first) {
                                           if (parent.isValid())
                                               return;
                                           // The rule rests on two layout settings and not on the
                                           // number of comics, so the rows just added or removed
                                           // cannot change its answer between the two handlers.
                                           if (!comicChangesAreIncremental()) {
                                               reset();
                                               return;
                                           }
                                           (this->*endChange)();
                                           // Has to wait for the end call, since it works with the
                                           // new row count.
                                           notifySourceIndexChangedFrom(first);
                                       });
    };
    forwardRows(&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsInserted,
                &GridContentModel::beginInsertRows, &GridContentModel::endInsertRows);
    forwardRows(&QAbstractItemModel::rowsAboutToBeRemoved, &QAbstractItemModel::rowsRemoved,
                &GridContentModel::beginRemoveRows, &GridContentModel::endRemoveRows);
    m_sourceConnections << connect(
            source, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &sourceParent, int start, int end, const QModelIndex &destParent, int dest) {
                m_comicMoveForwarded = false;
                if (sourceParent.isValid() || destParent.isValid() || !comicChangesAreIncremental())
                    return;
                const int folders = folderRowCount();
                // The destination names the row to insert before and gets the same offset. With 5
                // folders, moving comic 0 in front of comic 3 becomes a move of view row 5 in
                // front of 8.
                m_comicMoveForwarded
                        = beginMoveRows(QModelIndex(), folders + start, folders + end, QModelIndex(), folders + dest);
            });
    m_sourceConnections << connect(
            source, &QAbstractItemModel::rowsMoved, this,
            [this, reset](const QModelIndex &sourceParent, int start, int, const QModelIndex &destParent, int dest) {
                if (sourceParent.isValid() || destParent.isValid())
                    return;
                // Spacers, an unmixed layout or a refused move leave the flag down, and a reset
                // takes the place of the move.
                if (!m_comicMoveForwarded) {
                    reset();
                    return;
                }
                m_comicMoveForwarded = false;
                endMoveRows();
                // Rows before both places keep their number. When comic 6 moves in front of comic
                // 2, the report starts at 2.
                notifySourceIndexChangedFrom(std::min(start, dest));
            });
    m_sourceConnections << connect(source, &QAbstractItemModel::dataChanged, this,
                                   [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                       // Comics are top-level rows; changes below them have no row
                                       // in the grid.
                                       if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid()
                                           || bottomRight.parent().isValid())
                                           return;
                                       // The source's role numbers mean other things here.
                                       emit dataChanged(index(viewRowForComicRow(topLeft.row())),
                                                        index(viewRowForComicRow(bottomRight.row())), {});
                                   });
}
