#pragma once

#include <QMetaType>

struct ComicInfo;

namespace Tessary {

// The read mark of a comic, one per row of the comic models and per cover of
// the flow. The numbers are those the views compare and store.
enum TessaryComicReadStatus : int {
    Unread = 0,
    Read = 1,
    Opened = 2,
};

// Read when the record says so or its current page is its last one (of a
// known page count above 0), else opened when it has been opened, else unread.
TessaryComicReadStatus comicReadStatus(const ComicInfo &info);

} // namespace Tessary

Q_DECLARE_METATYPE(Tessary::TessaryComicReadStatus)
