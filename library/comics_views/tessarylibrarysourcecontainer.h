#pragma once

#include "comics_views/contentviewstate.h"

#include <QMetaType>
#include <QPersistentModelIndex>

// One entry of the navigation history: a folder or list of the side-bar
// source models with the view position to restore when the user comes back.
//
// The index is persistent: the folder and list models free their nodes when
// rows are reloaded or deleted, and a plain index kept in the history would
// then point at freed memory. A persistent index of a removed row becomes
// invalid instead, so a Folder entry whose folder is gone stands for the
// library root and a List entry whose list is gone names nothing.
struct TessaryLibrarySourceContainer
{
    enum SourceType : int {
        None = 0,
        Folder = 1,
        List = 2,
    };

    // A source-model index (FolderModel or ReadingListModel), never a proxy
    // index; invalid for the library root.
    QPersistentModelIndex sourceModelIndex;
    SourceType type = None;
    ContentViewState viewState;

    // The same source: equal indexes and types; the view states do not count.
    // Indexes that are no longer valid are equal however they became so (a
    // persistent index of a removed row is not equal to a default one).
    bool denotesSameSource(const TessaryLibrarySourceContainer &other) const
    {
        if (type != other.type)
            return false;
        if (!sourceModelIndex.isValid() || !other.sourceModelIndex.isValid())
            return !sourceModelIndex.isValid() && !other.sourceModelIndex.isValid();
        return sourceModelIndex == other.sourceModelIndex;
    }
};

Q_DECLARE_METATYPE(TessaryLibrarySourceContainer)
