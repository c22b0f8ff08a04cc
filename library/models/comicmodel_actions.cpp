/*
 * Decides which actions apply to which rows by crossing the action with the kind of item a row
 * holds, using a fixed table. supportsAction checks the index and the action, then settles
 * conditional table entries against the item or the model's mode. indexesSupportingAction runs a
 * whole selection through it.
 */
#include "models/comicmodel.h"

#include <array>

namespace {

// Per item case (Comic, ComicInList, DeletedComicInList, PlaceholderInList,
// PlaceholderInFolder): whether the action applies.
enum Support : char { no, yes, withCoverKey, inSpecialLists };

// The table row is action - firstAction, so the actions in this range must stay consecutive and in
// the order of the table.
constexpr int firstAction = ComicModel::ManageFiles;
constexpr int lastAction = ComicModel::RemoveFromFolder;

// item.index() picks the column, so the columns must follow the order of the alternatives in the
// ComicItem variant.
constexpr std::array<std::array<Support, 5>, lastAction - firstAction + 1> supportTable { {
        { yes, yes, no, no, no }, // ManageFiles
        { yes, yes, yes, withCoverKey, withCoverKey }, // SaveCovers
        { yes, yes, yes, no, no }, // ReadingState
        { yes, yes, yes, no, no }, // SetType
        { yes, yes, yes, yes, yes }, // EditProperties
        { yes, yes, yes, no, no }, // DeleteMetadata
        { yes, yes, yes, yes, yes }, // DownloadTags
        { yes, yes, yes, yes, yes }, // AssignNumbers
        { yes, yes, yes, yes, yes }, // CustomCover
        { yes, yes, no, no, no }, // AddToFavorites
        { yes, yes, yes, yes, yes }, // AddToList
        { inSpecialLists, yes, yes, yes, inSpecialLists }, // RemoveFromList
        { no, no, no, no, yes }, // RemoveFromFolder
} };

// False for rows that are not placeholders, whose table entries never ask for a cover key.
bool hasCoverKey(const ComicItem &item)
{
    if (const auto *inList = std::get_if<ComicItemCase::PlaceholderInList>(&item))
        return inList->placeholder.coverKey.has_value();
    if (const auto *inFolder = std::get_if<ComicItemCase::PlaceholderInFolder>(&item))
        return inFolder->placeholder.coverKey.has_value();
    return false;
}

} // namespace

bool ComicModel::supportsAction(const QModelIndex &index, int action) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= m_items.size()
        || index.column() < 0)
        return false;
    if (action < firstAction || action > lastAction)
        return false;
    const bool inSpecialList = m_mode == Favorites || m_mode == Reading;
    // Answered before the table is read, so in these two modes the kind of item makes no
    // difference.
    if (action == RemoveFromList && inSpecialList)
        return true;
    const ComicItem &item = m_items.at(index.row());
    switch (supportTable[std::size_t(action - firstAction)][item.index()]) {
    case yes:
        return true;
    case withCoverKey:
        return hasCoverKey(item);
    case inSpecialLists:
        return inSpecialList;
    case no:
        break;
    }
    return false;
}

// Keeps the order of the input and any repeated indexes.
QModelIndexList ComicModel::indexesSupportingAction(const QModelIndexList &indexes, int action) const
{
    QModelIndexList supporting;
    for (const QModelIndex &mi : indexes) {
        if (supportsAction(mi, action))
            supporting.append(mi);
    }
    return supporting;
}
