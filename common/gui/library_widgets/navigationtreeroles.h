#pragma once

#include <Qt>

// The roles of the folder and reading-list models that the side bar's trees
// paint with. The models live in the library manager; the numbers are theirs.
namespace NavigationTree {
inline constexpr int folderCompletedRole = Qt::UserRole + 2; // bool
inline constexpr int folderAddedRole = Qt::UserRole + 8; // seconds since the epoch
inline constexpr int folderUpdatedRole = Qt::UserRole + 9; // seconds since the epoch
inline constexpr int folderShowRecentRole = Qt::UserRole + 10; // bool
inline constexpr int folderRecentRangeRole = Qt::UserRole + 11; // seconds
inline constexpr int listItemTypeRole = Qt::UserRole + 1;
inline constexpr int listSeparatorType = 3;
inline constexpr int rowHeight = 20;
inline constexpr int separatorHeight = 7;
} // namespace NavigationTree
