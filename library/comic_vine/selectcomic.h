#pragma once

#include "gui/themes/themable.h"

#include <QModelIndex>
#include <QWidget>

class QLabel;
class ScraperCoverPanel;
class ScraperResultsPaginator;
class ScraperTableView;
class VolumeComicsModel;

// The issues of the chosen volume, for tagging one comic, with the cover and
// description of the issue clicked.
class SelectComic
    : public QWidget
    , protected Themable
{
    Q_OBJECT
public:
    explicit SelectComic(QWidget *parent = nullptr);

    // Shows a volume's issue list, the volume it belongs to.
    void load(const QString &json, const QString &volumeId);
    // Cover and description replies still on their way change nothing any more.
    void forgetPendingReplies();

    ScraperTableView *table() const { return m_tableComics; }
    ScraperCoverPanel *coverPanel() const { return m_coverPanel; }
    ScraperResultsPaginator *paginator() const { return m_paginator; }

signals:
    void loadPage(const QString &volumeId, int page);

public slots:
    void loadComicInfo(const QModelIndex &mi);
    void setCover(const QByteArray &bytes);
    void setDescription(const QString &jsonDetail);
    QString getSelectedComicId();

protected:
    void applyTheme(const Theme &current) override;

private slots:
    void loadNextPage();
    void loadPreviousPage();

private:
    QLabel *m_label;
    ScraperCoverPanel *m_coverPanel;
    ScraperTableView *m_tableComics;
    ScraperResultsPaginator *m_paginator;
    VolumeComicsModel *m_model = nullptr;
    QString m_currentVolumeId;
};
