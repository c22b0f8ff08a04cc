#pragma once

// The comic model's columns and roles the comics table paints by itself.
namespace ComicsTable {
inline constexpr int ratingColumn = 10;
inline constexpr int stateColumn = 20;
inline constexpr int ratingRole = 267; // the comic's rating, an int
inline constexpr int kindRole = 280; // the row's case: "Comic", "DeletedComicInList", ...
} // namespace ComicsTable
