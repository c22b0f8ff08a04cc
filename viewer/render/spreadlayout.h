#pragma once

#include <QList>
#include <QPair>
#include <QSet>

// The shape of a page as far as pairing goes. A page that failed counts as
// portrait; a square page is wide.
enum PageKind { Unknown = 0, Single = 1, Wide = 2 };

// Which pages of a comic are shown together in double-page mode: one page
// or two consecutive ones per spread. Learns page shapes as they arrive and
// is rebuilt lazily; the page buffer holds one by value.
struct SpreadLayout
{
    int pageCount = 0;
    bool coverIsSinglePage = true;
    QList<int> pageKinds;
    int anchorPage = -1;
    QSet<int> forcedStarts;
    bool dirty = true;
    QList<int> spreadStart;
    int navDirection = 0; // 0 none, 1 forward, 2 backward
    int navTarget = -1;
    int shownFirst = -1;
    int shownLast = -1;

    void setPageKind(int page, int kind);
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
};
