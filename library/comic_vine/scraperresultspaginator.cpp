/*
 * Shows the result count and page position of a reply, with buttons to the neighbouring pages.
 * Clicks are only passed on as signals; the page number changes when updateFromResponse is given
 * another reply. The items label has to be set before that call, since the count text is put
 * together there.
 */
#include "scraperresultspaginator.h"

#include "responseparser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ScraperResultsPaginator::ScraperResultsPaginator(QWidget *parent)
    : QWidget(parent)
    , m_numElements(new QLabel(tr("Number of volumes found: %1"), this))
    , m_numPages(new QLabel(tr("page %1 of %2"), this))
    , m_previousPage(new QToolButton(this))
    , m_nextPage(new QToolButton(this))
{
    m_previousPage->setAccessibleName(tr("Previous page"));
    m_nextPage->setAccessibleName(tr("Next page"));
    m_previousPage->setToolTip(tr("Previous page"));
    m_nextPage->setToolTip(tr("Next page"));
    connect(m_nextPage, &QToolButton::clicked, this, &ScraperResultsPaginator::loadNextPage);
    connect(m_previousPage, &QToolButton::clicked, this, &ScraperResultsPaginator::loadPreviousPage);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(15);
    layout->addWidget(m_numElements);
    layout->addStretch();
    layout->addWidget(m_numPages);
    layout->addWidget(m_previousPage);
    layout->addWidget(m_nextPage);

    initTheme(this);
}

void ScraperResultsPaginator::setItemsLabel(const QString &label)
{
    // Only stored: the count shows the new word from the next reply on.
    m_itemsLabel = label;
}

void ScraperResultsPaginator::updateFromResponse(const QString &json)
{
    // A fresh parser for each reply starts its count and pages at -1, so nothing carries over from
    // the reply before.
    ResponseParser parser;
    parser.loadJSONResponse(json);
    // SelectComic adds or subtracts one from this to name the page it asks for, so it must be the
    // page of the reply on show.
    m_currentPage = parser.currentPage();
    const int pages = parser.totalPages();

    m_numElements->setText(tr("Number of %1 found: %2").arg(m_itemsLabel).arg(parser.numResults()));
    m_numPages->setText(tr("page %1 of %2").arg(m_currentPage).arg(pages));
    // Page 1 of 3 disables only the previous button, page 3 of 3 only the next one.
    m_previousPage->setDisabled(m_currentPage == 1);
    m_nextPage->setDisabled(pages == m_currentPage);

    // With exactly one page there is nowhere to go, so just the count stays visible.
    const bool severalPages = pages != 1;
    m_numPages->setVisible(severalPages);
    m_previousPage->setVisible(severalPages);
    m_nextPage->setVisible(severalPages);
}

void ScraperResultsPaginator::applyTheme(const Theme &current)
{
    const auto &scraper = current.metadataScraperDialog;
    m_numElements->setStyleSheet(scraper.labelStyleSheet);
    m_numPages->setStyleSheet(scraper.labelStyleSheet);
    m_previousPage->setStyleSheet(scraper.toolButtonStyleSheet);
    m_nextPage->setStyleSheet(scraper.toolButtonStyleSheet);
    m_previousPage->setIcon(scraper.previousPageIcon.icon);
    m_previousPage->setIconSize(scraper.previousPageIcon.size);
    m_nextPage->setIcon(scraper.nextPageIcon.icon);
    m_nextPage->setIconSize(scraper.nextPageIcon.size);
}
