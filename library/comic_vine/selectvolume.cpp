/*
 * Shows one page of a volume search in a sortable, filterable table beside a panel with the cover
 * and description of the chosen row. load() swaps in a new model and picks the first visible row;
 * loadVolumeInfo() then maps that row through the proxy and asks for cover and detail, which come
 * back through setCover() and setDescription(). getSelectedVolumeInfo() joins the current row with
 * the description, provided both belong to the same volume. Turning a page only emits loadPage();
 * the table changes when the reply is given to load().
 */
#include "selectvolume.h"

#include "comicvineclient.h"
#include "gui/widgets/clearbutton.h"
#include "scrapercoverpanel.h"
#include "scraperlineedit.h"
#include "scraperresultspaginator.h"
#include "scrapertableview.h"
#include "volumesmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSortFilterProxyModel>

SelectVolume::SelectVolume(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(tr("Please select the right series for your comic."), this))
    , m_filterEdit(new ScraperLineEdit(tr("Filter:"), this))
    , m_proxyModel(new QSortFilterProxyModel(this))
    , m_volumesView(new ScraperTableView(this))
    , m_coverPanel(new ScraperCoverPanel(this))
    , m_paginator(new ScraperResultsPaginator(this))
{
    m_filterEdit->setMaximumWidth(200);
    enableClearButton(m_filterEdit);
    m_proxyModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // The proxy filters on its default key column 0, the series name, and takes the typed text
    // literally rather than as a pattern.
    connect(m_filterEdit, &QLineEdit::textChanged, m_proxyModel, &QSortFilterProxyModel::setFilterFixedString);

    m_volumesView->setAccessibleName(tr("Volumes"));
    m_volumesView->setModel(m_proxyModel);
    m_volumesView->setSortingEnabled(true);
    m_volumesView->horizontalHeader()->setSectionsClickable(true);
    connect(m_volumesView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, m_volumesView,
            qOverload<int, Qt::SortOrder>(&QTableView::sortByColumn));
    connect(m_volumesView, &QTableView::clicked, this, &SelectVolume::loadVolumeInfo);

    m_paginator->setItemsLabel(tr("volumes"));
    connect(m_paginator, &ScraperResultsPaginator::loadNextPage, this, &SelectVolume::loadNextPage);
    connect(m_paginator, &ScraperResultsPaginator::loadPreviousPage, this, &SelectVolume::loadPreviousPage);

    auto *top = new QHBoxLayout;
    top->addWidget(m_label);
    top->addStretch();
    top->addWidget(m_filterEdit);

    layOutSelectionPage(this, top, m_coverPanel, m_volumesView, m_paginator);

    initTheme(this);
}

void SelectVolume::load(const QString &json, const VolumeSearchQuery &query)
{
    auto *model = new VolumesModel(this);
    model->load(json);
    // The proxy takes the new model before the old one is deleted, so it never refers to a
    // destroyed source. On the first call m_model is null and the delete does nothing.
    m_proxyModel->setSourceModel(model);
    m_volumesView->sortByColumn(0, Qt::AscendingOrder);
    m_volumesView->resizeColumnsToContents();
    delete m_model;
    m_model = model;

    // The filter stays across pages, so the first row may be hidden.
    if (m_model->rowCount() > 0) {
        const QModelIndex first = m_proxyModel->index(0, 0);
        if (first.isValid())
            m_volumesView->selectRow(0);
        // When the filter hides every row, the index is invalid and the panel shows that nothing
        // was found. m_model must already be the new model here, because the cover address and
        // volume id are read from it.
        loadVolumeInfo(first);
    }
    // Has to follow resizeColumnsToContents(), which would otherwise replace this fixed width for
    // the name column.
    m_volumesView->setColumnWidth(0, 350);
    m_currentQuery = query;
    m_paginator->updateFromResponse(json);
}

void SelectVolume::clearFilter()
{
    m_filterEdit->clear();
}

void SelectVolume::forgetPendingReplies()
{
    m_coverPanel->forgetPendingReplies();
}

void SelectVolume::loadVolumeInfo(const QModelIndex &mi)
{
    // Dropped before anything else, so a late reply for the row clicked earlier cannot land on the
    // new one, nor on an empty panel.
    m_coverPanel->forgetPendingReplies();
    // The index comes from the view and so counts sorted and filtered rows; the model's getters
    // need the source row.
    const QModelIndex source = m_proxyModel->mapToSource(mi);
    if (!m_model || !source.isValid()) {
        m_coverPanel->showNothingFound();
        return;
    }
    m_coverPanel->showLoading();
    m_coverPanel->ask<const QByteArray &>(&ComicVineClient::getSeriesCover, &ComicVineClient::seriesCover,
                                          m_model->getCoverURL(source.row()),
                                          [this](const QByteArray &bytes) { setCover(bytes); });
    m_coverPanel->ask<const QString &>(&ComicVineClient::getSeriesDetail, &ComicVineClient::seriesDetail,
                                       m_model->getVolumeId(source.row()),
                                       [this](const QString &json) { setDescription(json); });
}

void SelectVolume::setCover(const QByteArray &bytes)
{
    m_coverPanel->setCover(bytes);
}

void SelectVolume::setDescription(const QString &jsonDetail)
{
    const std::optional<QString> description
            = m_coverPanel->setDescription(jsonDetail, tr("volume description unavailable"));
    // Without a value, the stored text and its volume id both stay as they were, so the pair
    // remains consistent.
    if (!description)
        return;
    m_description = *description;
    // The reply names the volume it describes; without that it is taken as
    // the selected one's, whose row asked for it.
    const QString id = QJsonDocument::fromJson(jsonDetail.toUtf8())
                               .object()
                               .value(QStringLiteral("results"))
                               .toObject()
                               .value(QStringLiteral("id"))
                               .toVariant()
                               .toString();
    // Going through a variant lets the id be a JSON number or a string: 796 and "796" both end up
    // as "796", comparable with the text from the model.
    m_descriptionVolumeId = id.isEmpty() ? getSelectedVolumeInfo().id : id;
}

SelectedVolumeInfo SelectVolume::getSelectedVolumeInfo()
{
    SelectedVolumeInfo info;
    // With no current row the mapped index is invalid, and the caller gets an info with an empty
    // id and 0 issues.
    const QModelIndex source = m_proxyModel->mapToSource(m_volumesView->currentIndex());
    if (!m_model || !source.isValid())
        return info;
    const int row = source.row();
    info.id = m_model->getVolumeId(row);
    info.numIssues = m_model->text(row, VolumesModel::NumIssues).toInt();
    info.publisher = m_model->text(row, VolumesModel::Publisher);
    // If the user moves from volume 12 to volume 34 before the new detail arrives,
    // m_descriptionVolumeId is still "12" and the description stays empty. The test for an empty
    // id keeps two unknown ids from counting as a match.
    if (!info.id.isEmpty() && m_descriptionVolumeId == info.id)
        info.description = m_description;
    return info;
}

void SelectVolume::loadNextPage()
{
    // The page is counted from the paginator, not from m_currentQuery.page; name and exact
    // matching carry over unchanged.
    emit loadPage({ m_currentQuery.volume, m_paginator->currentPage() + 1, m_currentQuery.exactMatch });
}

void SelectVolume::loadPreviousPage()
{
    emit loadPage({ m_currentQuery.volume, m_paginator->currentPage() - 1, m_currentQuery.exactMatch });
}

void SelectVolume::applyTheme(const Theme &current)
{
    m_label->setStyleSheet(current.metadataScraperDialog.labelStyleSheet);
}
