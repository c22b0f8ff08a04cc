/*
 * Builds the form both search pages use: a request text, a series field and an exact-match check
 * box. The accessors read and write the widgets directly and no second copy of the values is kept,
 * so callers get what the user sees. Clearing the page empties the series only.
 */
#include "scrapersearchpage.h"

#include "gui/widgets/clearbutton.h"
#include "scrapercheckbox.h"
#include "scraperlineedit.h"

#include <QLabel>
#include <QVBoxLayout>

ScraperSearchPage::ScraperSearchPage(const QString &request, QWidget *parent)
    : QWidget(parent)
    , m_requestLabel(new QLabel(request, this))
    , m_volume(new ScraperLineEdit(tr("Series:"), this))
    , m_exactMatch(new ScraperCheckBox(tr("Use exact match search. Disable if you want to find volumes that match some "
                                          "of the words in the name."),
                                       this))
{
    enableClearButton(m_volume);
    // Set only on construction, so a page that is used again keeps the user's last choice.
    m_exactMatch->setChecked(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(35);
    layout->addWidget(m_requestLabel);
    layout->addWidget(m_volume);
    layout->addWidget(m_exactMatch);
    layout->addStretch();
    initTheme(this);
}

QString ScraperSearchPage::getVolumeInfo() const
{
    // Handed out as typed, with any spaces around it.
    return m_volume->text();
}

void ScraperSearchPage::setVolumeInfo(const QString &volume)
{
    m_volume->setText(volume);
}

bool ScraperSearchPage::getExactMatch() const
{
    return m_exactMatch->isChecked();
}

void ScraperSearchPage::setExactMatch(bool exact)
{
    m_exactMatch->setChecked(exact);
}

void ScraperSearchPage::clean()
{
    m_volume->clear();
}

void ScraperSearchPage::applyTheme(const Theme &current)
{
    m_requestLabel->setStyleSheet(current.metadataScraperDialog.labelStyleSheet);
}
