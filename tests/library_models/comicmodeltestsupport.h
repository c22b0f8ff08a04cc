#pragma once

// Rows built by hand and a record of a model's signals, for the comic model's tests.

#include "db/comicitem.h"
#include "models/comicmodel.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>

namespace ComicModelTest {

// 40 hexadecimal digits of n, then the file size.
inline QString hashOf(int n, quint64 size = 1000)
{
    return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')) + QString::number(size);
}

inline ComicInfo info(quint64 infoId, const QString &title = {}, const QVariant &number = {})
{
    ComicInfo info;
    info.id = infoId;
    info.hash = hashOf(int(infoId));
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
    placeholder.coverKey = coverKey;
    return placeholder;
}

// Each signal of the model as one line: "inserted 3 3", "removed 0 0",
// "changed 2,0 2,0 []", "reset", and any move or layout change.
class SignalLog : public QObject
{
public:
    explicit SignalLog(QAbstractItemModel *model)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            lines.append(QStringLiteral("inserted %1 %2").arg(first).arg(last));
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            lines.append(QStringLiteral("removed %1 %2").arg(first).arg(last));
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    QStringList roleTexts;
                    for (int role : roles)
                        roleTexts.append(QString::number(role));
                    lines.append(QStringLiteral("changed %1,%2 %3,%4 [%5]")
                                         .arg(topLeft.row())
                                         .arg(topLeft.column())
                                         .arg(bottomRight.row())
                                         .arg(bottomRight.column())
                                         .arg(roleTexts.join(QLatin1Char(','))));
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { lines.append(QStringLiteral("reset")); });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this] { lines.append(QStringLiteral("moved")); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { lines.append(QStringLiteral("layout")); });
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { lines.append(QStringLiteral("columns")); });
    }
    QStringList take()
    {
        QStringList taken = lines;
        lines.clear();
        return taken;
    }

    QStringList lines;
};

// Shows the items as a search result (mode 6), whose rows come from no database.
inline void showItems(ComicModel &model, const QList<ComicItem> &items, const QString &databasePath = QString())
{
    model.setModelData(new QList<ComicItem>(items), databasePath);
}

} // namespace ComicModelTest
