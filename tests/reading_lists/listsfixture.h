#pragma once

// A real library for the reading-list tests: comics made by the library
// creator, the side bar's model on it, lists made through that model, and
// entries written straight into the entry tables.

#include "../cbl/cblfixtures.h"

#include "models/comicmodel.h"
#include "models/readinglistmodel.h"
#include "reading_lists/readinglistmanagementcoordinator.h"
#include "util/librarypaths.h"

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace ListsFixture {

// Depth first; the first row whose display text is the name.
inline QModelIndex find(const QAbstractItemModel &model, const QString &name, const QModelIndex &parent = {})
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data(Qt::DisplayRole).toString() == name)
            return index;
        const QModelIndex below = find(model, name, index);
        if (below.isValid())
            return below;
    }
    return {};
}

inline qulonglong idOf(const QModelIndex &index)
{
    return index.data(ReadingListModel::IDRole).toULongLong();
}

// An entry of a comic (comic_info id) or a placeholder, with an optional
// imported source. False when the insert failed.
inline bool addEntry(const QString &library, const QString &table, quint64 listId, int ordering, quint64 comicInfoId,
                     quint64 placeholderId = 0, const QString &source = QString(),
                     const QString &sourceFormat = QString())
{
    const bool label = table == QLatin1String("label_entry");
    QString columns = QStringLiteral("%1, ordering, %2")
                              .arg(label ? QStringLiteral("label_id") : QStringLiteral("reading_list_id"),
                                   placeholderId ? QStringLiteral("placeholder_id") : QStringLiteral("comic_info_id"));
    QString values
            = QStringLiteral("%1, %2, %3").arg(listId).arg(ordering).arg(placeholderId ? placeholderId : comicInfoId);
    if (!source.isEmpty()) {
        columns += QStringLiteral(", source, source_format");
        values += QStringLiteral(", %1, %2").arg(CblFixtures::sqlText(source), CblFixtures::sqlText(sourceFormat));
    }
    return MaintenanceFixtures::sql(library,
                                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, values))
            .isEmpty();
}

// The library folder inside a temporary folder, with its comics and the
// side bar's model loaded on it.
struct Library
{
    bool create(const QList<CblFixtures::Comic> &comics)
    {
        path = dir.path() + QStringLiteral("/library");
        if (!dir.isValid() || !CblFixtures::createLibrary(path, comics))
            return false;
        model.setupReadingListsData(libraryDataFolderPath(path));
        return true;
    }
    QModelIndex item(const QString &name) const { return find(model, name); }

    QTemporaryDir dir;
    QString path;
    ReadingListModel model;
};

// The library with the coordinator on it as the window builds it; current
// stands for the side bar's selection.
struct CoordinatedLibrary : Library
{
    bool create(const QList<CblFixtures::Comic> &comics)
    {
        if (!Library::create(comics))
            return false;
        window = std::make_unique<QWidget>();
        coordinator = new ReadingListManagementCoordinator(
                window.get(), &model, &comicModel, [this] { return QModelIndex(current); }, [this] { return path; },
                nullptr);
        return true;
    }

    ComicModel comicModel;
    // Declared after the models: the coordinator goes with it, before them.
    std::unique_ptr<QWidget> window;
    ReadingListManagementCoordinator *coordinator = nullptr;
    QPersistentModelIndex current;
};

} // namespace ListsFixture
