#pragma once

#include "db/placeholder.h"

#include <QString>
#include <QTypeInfo>
#include <QVariant>

#include <variant>

// What the folder listings show of a comic, and no more: a folder of ten
// thousand comics is read without the sixty metadata columns of each. The
// comic_info values stay as the driver gives them, so that they convert as
// the same fields of a whole ComicInfo do.
struct ComicSummary
{
    quint64 id = 0;
    quint64 parentId = 0;
    quint64 comicInfoId = 0; // the id of the comic_info row
    QString fileName;
    QString path;
    QString hash;
    QVariant read;
    QVariant hasBeenOpened;
    QVariant currentPage;
    QVariant coverPage;
    QVariant numPages;
    QVariant lastTimeOpened;
    QVariant coverSizeRatio;
    QVariant originalCoverSize;
    QVariant added;
    QVariant type;
    QVariant title;
    QVariant number;
    // Read only for the listings that show them (API v3).
    QVariant series;
    QVariant volume;
};
// Its members all move as bytes, so a list of ten thousand grows without
// moving each one.
Q_DECLARE_TYPEINFO(ComicSummary, Q_RELOCATABLE_TYPE);

// An item of a folder in the v3 listings: a comic, or a placeholder that
// stands in the folder.
using FolderItemSummary = std::variant<ComicSummary, Placeholder>;
