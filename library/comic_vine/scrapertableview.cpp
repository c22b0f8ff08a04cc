/*
 * Sets up a table for picking one whole row at a time, with rows fixed at 24 pixels and a themed
 * look.
 */
#include "scrapertableview.h"

#include <QHeaderView>

ScraperTableView::ScraperTableView(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setSectionsClickable(false);
    // The last column takes the leftover width, so no empty strip remains at the right of the
    // table.
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(85);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);

    initTheme(this);
}

void ScraperTableView::applyTheme(const Theme &current)
{
    setStyleSheet(current.metadataScraperDialog.tableStyleSheet);
}
