/*
 * Makes comic infos, comics, list entries and placeholders in memory, with fixed defaults for what
 * a test does not care about. An info is made first and handed to comic(), which copies it and
 * takes over its id; showItems() then puts the finished items into a model.
 */
#pragma once

// Rows built by hand for the comic model's tests.

#include "db/comicitem.h"
#include "models/comicmodel.h"


namespace ComicModelTest {

// 40 hexadecimal digits of n, then the file size.
inline QString hashOf(int n, quint64 size = 1000)
{
    // For n = 10 this gives 39 zeros, an "a" and then "1000".
    return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')) + QString::number(size);
}

inline ComicInfo info(quint64 infoId, const QString &title = {}, const QVariant &number = {})
{
    ComicInfo info;
    info.id = infoId;
    // Derived from the id, so infos with equal ids also share their hash.
    info.hash = hashOf(int(infoId));
    // An empty title leaves the field unset instead of storing an empty string.
    if (!title.isEmpty())
        info.title = title;
    info.number = number;
    info.numPages = 40;
    return info;
}

inline ComicDB comic(quint64 id, const QString &name, const ComicInfo &comicInfo)
{
    ComicDB comic;
    comic.id = id;
    comic.parentId = 3;
    comic.comicInfoId = comicInfo.id;
    comic.name = name;
    comic.path = QStringLiteral("/F/") + name;
    comic.info = comicInfo;
    return comic;
}

inline ListEntry entry(quint64 entryId, quint64 listId = 5, int ordering = 0, int kind = ListItemId::readingListEntry)
{
    ListEntry entry;
    entry.id = ListItemId{kind, entryId};
    entry.listId = listId;
    entry.ordering = ordering;
    return entry;
}

inline Placeholder placeholder(quint64 id, const QString &title, const std::optional<QString> &coverKey = {},
                               const QVariant &number = {})
{
    Placeholder placeholder;
    placeholder.id = id;
    if (!title.isEmpty())
        placeholder.title = title;
    placeholder.number = number;
    // Passed on as it is, so no key and an empty key stay different.
    placeholder.coverKey = coverKey;
    return placeholder;
}

// Shows the items as a search result (mode 6), whose rows come from no database.
inline void showItems(ComicModel &model, const QList<ComicItem> &items, const QString &databasePath = QString())
{
    model.setModelData(new QList<ComicItem>(items), databasePath);
}

} // namespace ComicModelTest
