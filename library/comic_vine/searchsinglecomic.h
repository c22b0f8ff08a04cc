#pragma once

#include "scrapersearchpage.h"

// The search page for one comic.
class SearchSingleComic : public ScraperSearchPage
{
    Q_OBJECT
public:
    explicit SearchSingleComic(QWidget *parent = nullptr);
};
