#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QtGlobal>

#include <compare>

// The identity of one entry of a reading list or a label. The entry tables do
// not hold the kind; the code that reads a row supplies it.
struct ListItemId
{
    static constexpr int readingListEntry = 0; // a reading_list_entry row
    static constexpr int labelEntry = 1; // a label_entry row

    int kind = readingListEntry;
    quint64 id = 0; // entry row id

    friend constexpr bool operator==(const ListItemId &, const ListItemId &) = default;
    friend constexpr auto operator<=>(const ListItemId &, const ListItemId &) = default;
};

inline size_t qHash(const ListItemId &item, size_t seed = 0) noexcept
{
    return qHashMulti(seed, item.kind, item.id);
}

Q_DECLARE_METATYPE(ListItemId)
