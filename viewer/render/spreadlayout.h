#pragma once

#include "pagestate.h"

#include <QList>
#include <QPair>
#include <QSet>

// Which pages of a comic are shown together in double-page mode: one page
// or two consecutive ones per spread. Reads the page kinds of the page
// buffer's page list, which it is built over, and is rebuilt lazily: whoever
// changes a kind marks it dirty. The page buffer holds one by value.
struct SpreadLayout
{
    explicit SpreadLayout(const QList<PageState> &pageStates)
        : pages(pageStates)
    {
    }

    const QList<PageState> &pages;
    bool coverIsSinglePage = true;
    int anchorPage = -1;
    QSet<int> forcedStarts;
    bool dirty = true;
    QList<int> spreadStart;
    int navDirection = 0; // 0 none, 1 forward, 2 backward
    int navTarget = -1;
    int shownFirst = -1;
    int shownLast = -1;

    int pageCount() const { return int(pages.size()); }
    // (first, last) of the page's spread, (-1, -1) outside the comic.
    QPair<int, int> spreadOf(int page);
    void rebuild();
    // The page a pending navigation should land on, fallback without one.
    int resolvedTarget(int fallback);
    // Keeps the pairing of the range on screen when later shapes would
    // pair it otherwise.
    void pinShownSpread();

private:
    bool isForcedStart(int page) const { return page == anchorPage || forcedStarts.contains(page); }
    PageKind kindOf(int page) const { return pages[page].kind; }
};
