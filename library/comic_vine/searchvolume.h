#pragma once

#include "scrapersearchpage.h"

// The search page for the volume of several comics.
class SearchVolume : public ScraperSearchPage
{
    Q_OBJECT
public:
    explicit SearchVolume(QWidget *parent = nullptr);
};
