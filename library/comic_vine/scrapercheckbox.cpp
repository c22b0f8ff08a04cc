/*
 * A check box that takes its style sheet from the scraper section of the theme.
 */
#include "scrapercheckbox.h"

ScraperCheckBox::ScraperCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    initTheme(this);
}

void ScraperCheckBox::applyTheme(const Theme &current)
{
    setStyleSheet(current.metadataScraperDialog.checkBoxStyleSheet);
}
