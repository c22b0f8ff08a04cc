#pragma once

#include <QSize>

// The shape of a page as far as pairing goes. A page that failed counts as
// portrait; a square page is wide.
enum PageKind { Unknown = 0, Single = 1, Wide = 2 };

// What the page buffer knows of one page of the open comic, from the moment
// the comic announces its page count.
struct PageState
{
    // The page's bytes have arrived from the comic.
    bool arrived = false;
    // The comic could not extract the page.
    bool failed = false;
    // Unrotated, (-1, -1) while unknown.
    QSize naturalSize { -1, -1 };
    PageKind kind = Unknown;
};
