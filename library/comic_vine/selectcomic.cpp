/*
 * Lists the issues of a volume and shows the cover and description of the one picked. Loading a
 * reply builds a new model, selects the first row and asks for its details; a click on another row
 * takes the same path through loadComicInfo. The two answers arrive separately and go on to the
 * cover panel. The page buttons load nothing here: they emit loadPage with the stored volume id
 * and the neighbouring page number, and the new page shows once load is called with its reply.
 */
#include "selectcomic.h"

#include "comicvineclient.h"
#include "scrapercoverpanel.h"
#include "scraperresultspaginator.h"
#include "scrapertableview.h"
#include "volumecomicsmodel.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>

SelectComic::SelectComic(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(tr("Please select the right comic info."), this))
    , m_coverPanel(new ScraperCoverPanel(this))
    , m_tableComics(new ScraperTableView(this))
    , m_paginator(new ScraperResultsPaginator(this))
{
    m_tableComics->setAccessibleName(tr("Issues"));
    connect(m_tableComics, &QTableView::clicked, this, &SelectComic::loadComicInfo);
    m_paginator->setItemsLabel(tr("comics"));
    connect(m_paginator, &ScraperResultsPaginator::loadNextPage, this, &SelectComic::loadNextPage);
    connect(m_paginator, &ScraperResultsPaginator::loadPreviousPage, this, &SelectComic::loadPreviousPage);

    auto *top = new QHBoxLayout;
    top->addWidget(m_label);
    layOutSelectionPage(this, top, m_coverPanel, m_tableComics, m_paginator);

    initTheme(this);
}

void SelectComic::load(const QString &json, const QString &volumeId)
{
    auto *model = new VolumeComicsModel(this);
    model->load(json);
    // setModel gives the view a new selection model and leaves the old one alive, so it is fetched
    // before the switch and deleted after it.
    QItemSelectionModel *oldSelection = m_tableComics->selectionModel();
    m_tableComics->setModel(model);
    delete oldSelection;
    // The old model goes only after the view has moved to the new one, so the view is not left
    // pointing at a deleted model.
    delete m_model;
    m_model = model;

    if (m_model->rowCount() > 0) {
        m_tableComics->selectRow(0);
        // Selecting a row from code does not emit clicked, so the first row's details are asked
        // for directly.
        loadComicInfo(m_model->index(0, 0));
    }
    m_tableComics->resizeColumnToContents(0);
    m_currentVolumeId = volumeId;
    m_paginator->updateFromResponse(json);
}

void SelectComic::forgetPendingReplies()
{
    m_coverPanel->forgetPendingReplies();
}

void SelectComic::loadComicInfo(const QModelIndex &mi)
{
    // Must come before the two requests, since each remembers the serial that is current when it
    // starts. Standing before the check, it also drops the last row's answers when the index is
    // invalid.
    m_coverPanel->forgetPendingReplies();
    if (!m_model || !mi.isValid())
        return;
    m_coverPanel->showLoading();
    m_coverPanel->ask<const QByteArray &>(&ComicVineClient::getComicCover, &ComicVineClient::comicCover,
                                          m_model->getCoverURL(mi.row()),
                                          [this](const QByteArray &bytes) { setCover(bytes); });
    m_coverPanel->ask<const QString &>(&ComicVineClient::getComicDetailAsync, &ComicVineClient::comicDetail,
                                       m_model->getComicId(mi.row()),
                                       [this](const QString &json) { setDescription(json); });
}

void SelectComic::setCover(const QByteArray &bytes)
{
    m_coverPanel->setCover(bytes);
}

void SelectComic::setDescription(const QString &jsonDetail)
{
    m_coverPanel->setDescription(jsonDetail, tr("comic description unavailable"));
}

QString SelectComic::getSelectedComicId()
{
    const QModelIndex current = m_tableComics->currentIndex();
    // Empty when nothing has been loaded yet or the table has no current row.
    return m_model && current.isValid() ? m_model->getComicId(current.row()) : QString();
}

void SelectComic::loadNextPage()
{
    // From page 2 this asks for page 3. No bound is checked here: the paginator disables its next
    // button on the last page.
    emit loadPage(m_currentVolumeId, m_paginator->currentPage() + 1);
}

void SelectComic::loadPreviousPage()
{
    emit loadPage(m_currentVolumeId, m_paginator->currentPage() - 1);
}

void SelectComic::applyTheme(const Theme &current)
{
    m_label->setStyleSheet(current.metadataScraperDialog.labelStyleSheet);
}
