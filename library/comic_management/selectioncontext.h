#pragma once

#include "db/entrytable.h"
#include "models/comicmodel.h"

#include <QList>
#include <QModelIndexList>
#include <QString>

class FolderModel;

// What a selection of the comics view was taken from, for the operations that
// keep it across a modal dialog: the library, the source the comic model
// showed and the rows themselves by their ComicRowId (never by model index,
// which a reload turns into another row). After the dialog the rows are found
// again only while the models still show that library and source and every
// row is still there; otherwise the operation is dropped. GUI thread only.
struct SelectionContext
{
    QString libraryPath; // the library root when the selection was taken
    ComicModel::Mode mode = ComicModel::Folder;
    qulonglong sourceId = ComicModel::noSourceId;

    // The library root given and the source the comic model shows now.
    static SelectionContext of(const QString &libraryPath, const ComicModel &comicModel);

    // Whether the folder model holds the data folder of this library.
    bool isSameLibrary(const FolderModel &folderModel) const;
    // Whether the folder model still holds the data folder of this library
    // and the comic model still shows the same source.
    bool isCurrent(const ComicModel &comicModel, const FolderModel &folderModel) const;

    bool operator==(const SelectionContext &) const = default;
};

// The ComicRowId of every index, in the order given.
QList<ComicRowId> rowIdsOf(const ComicModel &comicModel, const QModelIndexList &indexes);

// The rows again, sorted by ascending row: empty when the context is no longer
// current or when any of the rows is gone, so that an operation never acts on
// a part of what the user chose.
QModelIndexList resolveRowIds(const QList<ComicRowId> &rowIds, const SelectionContext &context,
                              const ComicModel &comicModel, const FolderModel &folderModel);
