/*
 * Fills the shared search form with a request text that names no comic.
 */
#include "searchvolume.h"

SearchVolume::SearchVolume(QWidget *parent)
    : ScraperSearchPage(tr("Please provide some additional information."), parent)
{
}
