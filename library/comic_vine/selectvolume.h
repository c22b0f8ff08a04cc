#pragma once

#include "selectedvolumeinfo.h"
#include "volumesearchquery.h"

#include "gui/themes/themable.h"

#include <QModelIndex>
#include <QWidget>

class QLabel;
class QSortFilterProxyModel;
class ScraperCoverPanel;
class ScraperLineEdit;
class ScraperResultsPaginator;
class ScraperTableView;
class VolumesModel;

// The volumes a search found, with the cover and description of the one
// clicked, a filter on their names and the pages of the search.
class SelectVolume
    : public QWidget
    , protected Themable
{
    Q_OBJECT
public:
    explicit SelectVolume(QWidget *parent = nullptr);

    // Shows a search reply with results, the query that brought it.
    void load(const QString &json, const VolumeSearchQuery &query);
    void clearFilter();
    // Cover and description replies still on their way change nothing any more.
    void forgetPendingReplies();

    ScraperLineEdit *filterEdit() const { return m_filterEdit; }
    ScraperTableView *table() const { return m_volumesView; }
    ScraperCoverPanel *coverPanel() const { return m_coverPanel; }
    ScraperResultsPaginator *paginator() const { return m_paginator; }
    QSortFilterProxyModel *proxyModel() const { return m_proxyModel; }

signals:
    void loadPage(VolumeSearchQuery query);

public slots:
    void loadVolumeInfo(const QModelIndex &mi);
    void setCover(const QByteArray &bytes);
    void setDescription(const QString &jsonDetail);
    SelectedVolumeInfo getSelectedVolumeInfo();

protected:
    void applyTheme(const Theme &current) override;

private slots:
    void loadNextPage();
    void loadPreviousPage();

private:
    QLabel *m_label;
    ScraperLineEdit *m_filterEdit;
    QSortFilterProxyModel *m_proxyModel;
    ScraperTableView *m_volumesView;
    ScraperCoverPanel *m_coverPanel;
    ScraperResultsPaginator *m_paginator;
    VolumesModel *m_model = nullptr;
    VolumeSearchQuery m_currentQuery;
    // The description last received and the volume it belongs to; only the
    // selected volume's own goes into the selected-volume info.
    QString m_description;
    QString m_descriptionVolumeId;
};
