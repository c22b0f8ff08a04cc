/*
 * Groups comic pages into spreads and finds the spread of a page. Queries go through spreadOf,
 * which rebuilds the start table when dirty; navigation and pinning use it, and pinning marks the
 * table dirty for the next query.
 */
#include "spreadlayout.h"

QPair<int, int> SpreadLayout::spreadOf(int page)
{
    if (page < 0 || page >= pageCount())
        return { -1, -1 };
    if (dirty)
        rebuild();
    const int first = spreadStart[page];
    const int last = (first + 1 < pageCount() && spreadStart[first + 1] == first) ? first + 1 : first;
    return { first, last };
}

// Works through runs of pages that may pair. Each page stores the first page of its spread, so
// both halves of a pair hold the same number.
void SpreadLayout::rebuild()
{
    if (!dirty)
        return;
    dirty = false;
    spreadStart.resize(pageCount());
    int c = 0;
    while (c < pageCount()) {
        if ((c == 0 && coverIsSinglePage) || kindOf(c) == Wide) {
            spreadStart[c] = c;
            ++c;
            continue;
        }
        int last = c;
        while (last + 1 < pageCount() && kindOf(last + 1) != Wide && !isForcedStart(last + 1))
            ++last;
        const int after = last + 1;
        // Before a forced start, pairs are counted from the run's end and an odd page is left at
        // its front: with a single cover and a forced start at 4, pages 1 to 3 become 1 and 2-3.
        const bool backwards
                = after < pageCount() && isForcedStart(after) && kindOf(after) != Wide && !isForcedStart(c);
        if (backwards) {
            int p = last;
            while (p - 1 >= c) {
                spreadStart[p - 1] = p - 1;
                spreadStart[p] = p - 1;
                p -= 2;
            }
            if (p == c)
                spreadStart[c] = c;
        } else {
            int p = c;
            while (p + 1 <= last) {
                spreadStart[p] = p;
                spreadStart[p + 1] = p;
                p += 2;
            }
            if (p == last)
                spreadStart[last] = last;
        }
        c = last + 1;
    }
}

int SpreadLayout::resolvedTarget(int fallback)
{
    if (navDirection == 0)
        return fallback;
    const QPair<int, int> spread = spreadOf(navTarget);
    if (spread.first < 0)
        return fallback;
    if (navDirection == 2)
        return spread.first;
    if (spread.first >= navTarget)
        return spread.first;
    const bool shownValid = shownFirst >= 0 && shownLast >= shownFirst;
    // With 3 on screen and 4 now paired to it, landing on 3 would not move forward, so 4 is
    // returned.
    if (shownValid && shownFirst <= spread.first && spread.first <= shownLast)
        return navTarget;
    return spread.first;
}

void SpreadLayout::pinShownSpread()
{
    if (shownFirst < 0 || shownLast < shownFirst || shownLast >= pageCount())
        return;
    const QPair<int, int> spread = spreadOf(shownFirst);
    const QPair<int, int> compared = spread.first == shownFirst ? spread : QPair<int, int>(shownFirst, shownFirst);
    if (compared == QPair<int, int>(shownFirst, shownLast))
        return;
    forcedStarts.insert(shownFirst);
    // Forcing only a lone page would still let the next one join it.
    if (shownFirst == shownLast && shownFirst + 1 < pageCount())
        forcedStarts.insert(shownFirst + 1);
    dirty = true;
}
