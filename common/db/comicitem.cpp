/*
 * Gives uniform access to the different kinds of list row and record, and sorts rows. The
 * accessors look at which variant case is held and return its metadata, comic or file name.
 * sortComicItems() uses them to compute one ComicItemSortKey per item, sorts positions by
 * comparing those keys, then copies the items out in that order. compareComicItems() is a
 * separate, simpler order that ignores series and volume.
 */
#include "db/comicitem.h"

#include "util/naturalsort.h"

#include <algorithm>
#include <numeric>

namespace {

// Inherits the call operator of every lambda given to it, so std::visit picks the one whose
// parameter matches the held case.
template<typename... Cases> struct Overloaded : Cases...
{
    using Cases::operator()...;
};
// Lets the lambda types be deduced from the braced initialiser; they have no names to write out.
template<typename... Cases> Overloaded(Cases...) -> Overloaded<Cases...>;

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Exactly one empty: the empty one first unless emptyLast.
int compareTexts(const QString &a, const QString &b, bool emptyLast)
{
    // With a empty and b "X" the result is -1, or 1 when emptyLast is set. Two empty texts go on
    // to the natural comparison.
    if (a.isEmpty() != b.isEmpty()) {
        const int emptyFirst = a.isEmpty() ? -1 : 1;
        return emptyLast ? -emptyFirst : emptyFirst;
    }
    return sign(naturalCompare(a, b));
}

} // namespace

const DescriptiveComicMetadata &ComicItem::metadata() const
{
    // The explicit return types matter: a lambda with a deduced type would return a copy, and the
    // reference handed out would dangle. The result points into this item and lasts no longer than
    // the held case. A new case needs its own lambda, or this does not compile.
    return std::visit(
            Overloaded {
                    [](const ComicItemCase::Comic &c) -> const DescriptiveComicMetadata & { return c.comic.info; },
                    [](const ComicItemCase::ComicInList &c) -> const DescriptiveComicMetadata & {
                        return c.comic.info;
                    },
                    [](const ComicItemCase::DeletedComicInList &c) -> const DescriptiveComicMetadata & {
                        return c.info;
                    },
                    [](const ComicItemCase::PlaceholderInList &c) -> const DescriptiveComicMetadata & {
                        return c.placeholder;
                    },
                    [](const ComicItemCase::PlaceholderInFolder &c) -> const DescriptiveComicMetadata & {
                        return c.placeholder;
                    },
            },
            static_cast<const ComicItem::variant &>(*this));
}

const ComicDB *ComicItem::comicRecord() const
{
    if (const auto *comic = std::get_if<ComicItemCase::Comic>(this))
        return &comic->comic;
    if (const auto *comic = std::get_if<ComicItemCase::ComicInList>(this))
        return &comic->comic;
    // The pointers returned above refer to the comic inside this item, so they become invalid when
    // the item is destroyed or changes case.
    return nullptr;
}

QString ComicItem::fileName() const
{
    if (const ComicDB *comic = comicRecord())
        return comic->name;
    // The name comes from the list entry, since the deleted comic has no comic row left; it is
    // empty if the entry recorded none.
    if (const auto *deleted = std::get_if<ComicItemCase::DeletedComicInList>(this))
        return deleted->entry.lastKnown ? deleted->entry.lastKnown->name : QString();
    return QString();
}

QString comicRecordFileName(const ComicRecord &record)
{
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record)) {
        const QString &path = comic->comic.path;
        // Path "/a/b/01.cbz" gives "01.cbz"; the stored name is used only when there is no path.
        return path.isEmpty() ? comic->comic.name : path.section(QLatin1Char('/'), -1);
    }
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record))
        return deleted->lastKnown ? deleted->lastKnown->first : QString();
    return QString();
}

const DescriptiveComicMetadata &comicRecordMetadata(const ComicRecord &record)
{
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record))
        return comic->comic.info;
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record))
        return deleted->info;
    // The other two cases have returned already, so this std::get finds the placeholder. A further
    // case added to ComicRecord would make it throw.
    return std::get<ComicRecordCase::Placeholder>(record).placeholder;
}

ComicItemSortKey ComicItemSortKey::of(const ComicItem &item)
{
    const DescriptiveComicMetadata &metadata = item.metadata();
    ComicItemSortKey key;
    key.series = metadata.series.toString().trimmed();
    key.volume = metadata.volume.toString().trimmed();
    // A null number stays absent, while an empty but non-null one counts as a number and sorts
    // among the numbered items.
    if (!metadata.number.isNull())
        key.number = metadata.number.toString();
    key.fileName = item.fileName();
    // Other kinds of row keep an empty path, which puts them before comics when everything else is
    // equal.
    if (const ComicDB *comic = item.comicRecord())
        key.path = comic->path;
    return key;
}

int ComicItemSortKey::compare(const ComicItemSortKey &a, const ComicItemSortKey &b)
{
    // Comics with a series before those without.
    if (const int c = compareTexts(a.series, b.series, true))
        return c;
    // Volumes go the other way from series: items without one come first.
    if (const int c = compareTexts(a.volume, b.volume, false))
        return c;
    if (a.number.has_value() != b.number.has_value())
        return a.number.has_value() ? -1 : 1;
    // Both items have a number here or neither does; if neither, the file name decides next.
    if (a.number) {
        if (const int c = sign(naturalCompare(*a.number, *b.number)))
            return c;
    }
    if (const int c = compareTexts(a.fileName, b.fileName, false))
        return c;
    return compareTexts(a.path, b.path, false);
}

bool compareComicItems(const ComicItem &a, const ComicItem &b)
{
    return naturalVariantLessThan(a.metadata().number, a.fileName(), b.metadata().number, b.fileName());
}

QList<ComicItem> sortComicItems(const QList<ComicItem> &items)
{
    // keys[i] belongs to items[i], which lets the comparison below work on positions alone.
    QList<ComicItemSortKey> keys;
    keys.reserve(items.size());
    for (const ComicItem &item : items)
        keys.append(ComicItemSortKey::of(item));

    // Sort positions, not the large items, and copy each item once.
    QList<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Keys B, A, C turn the order 0, 1, 2 into 1, 0, 2. The stable sort keeps items with equal
    // keys in their incoming order.
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype i, qsizetype j) {
        return ComicItemSortKey::compare(keys.at(i), keys.at(j)) < 0;
    });

    QList<ComicItem> sorted;
    sorted.reserve(items.size());
    for (qsizetype i : std::as_const(order))
        sorted.append(items.at(i));
    return sorted;
}
