#pragma once

#include "gui/themes/themable.h"

#include <QTableView>

// The result tables of the scraper's pages: whole rows, one at a time, fixed
// row height, no grid, themed.
class ScraperTableView
    : public QTableView
    , protected Themable
{
    Q_OBJECT
public:
    explicit ScraperTableView(QWidget *parent);

protected:
    void applyTheme(const Theme &current) override;
};
