#pragma once

#include "db/entrytable.h"

#include <QMetaType>
#include <QtGlobal>

// One item of a comics view, named so that it can be found again after the
// rows were reloaded: a comic by its row identity, a folder by its id, or the
// grid's header row.
struct ContentViewAnchor
{
    enum Kind : int {
        None = 0,
        Comic = 1,
        Folder = 2,
        Header = 3,
    };

    Kind kind = None;
    qulonglong folderId = 0; // when kind is Folder
    ComicRowId comicRowId; // when kind is Comic

    bool operator==(const ContentViewAnchor &) const = default;
};

// Where a comics view stood: the item at the leading edge of its viewport and
// how far it was scrolled past it, and the current item. Each view fills and
// reads it its own way; a view that cannot capture gives the default state.
struct ContentViewState
{
    ContentViewAnchor scrollAnchor;
    int scrollRow = -1; // comic-model row of the anchor, used when it is not found again
    double scrollOffset = 0; // pixels the anchor is scrolled past the leading edge
    double itemExtent = 0; // the anchor item's height in pixels
    ContentViewAnchor currentItem;

    bool operator==(const ContentViewState &) const = default;
};

Q_DECLARE_METATYPE(ContentViewAnchor)
Q_DECLARE_METATYPE(ContentViewState)
