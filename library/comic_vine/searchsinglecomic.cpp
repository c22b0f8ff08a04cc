/*
 * Fills the shared search form with the request text for one comic.
 */
#include "searchsinglecomic.h"

SearchSingleComic::SearchSingleComic(QWidget *parent)
    : ScraperSearchPage(tr("Please provide some additional information for this comic."), parent)
{
}
