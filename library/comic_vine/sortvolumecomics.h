#pragma once

#include "db/comicitem.h"

#include "gui/themes/themable.h"

#include <QList>
#include <QModelIndex>
#include <QStringList>
#include <QWidget>

#include <utility>

class LocalComicListModel;
class QLabel;
class ScraperCheckBox;
class ScraperResultsPaginator;
class ScraperTableView;
class ScrapperToolButton;
class VolumeComicsModel;

// The comics being tagged beside the issues of the chosen volume, lined up
// row by row by the user; the issues that face no comic can be added to the
// folder as missing comics.
class SortVolumeComics
    : public QWidget
    , protected Themable
{
    Q_OBJECT
public:
    explicit SortVolumeComics(QWidget *parent = nullptr);

    ScraperTableView *comicsTable() const { return m_tableFiles; }
    ScraperTableView *issuesTable() const { return m_tableVolumeComics; }
    ScraperCheckBox *missingIssuesCheck() const { return m_addMissingIssues; }
    ScraperResultsPaginator *paginator() const { return m_paginator; }
    LocalComicListModel *localComicsModel() const { return m_localComicsModel; }
    VolumeComicsModel *volumeComicsModel() const { return m_volumeComicsModel; }

signals:
    void loadPage(const QString &volumeId, int page);

public slots:
    void setData(const QList<ComicRecord> &comics, const QString &json, const QString &vID);
    QList<std::pair<ComicRecord, QString>> getMatchingInfo();
    void setMissingIssuesOption(bool visible);
    bool addsMissingIssues() const;
    QStringList getMissingIssues();

protected slots:
    void synchronizeScroll(int pos);
    void moveUpCL();
    void moveDownCL();
    void moveUpIL();
    void moveDownIL();
    void removeSelectedComics();
    void restoreAllComics();
    void showRemovedComicsSelector();

protected:
    void applyTheme(const Theme &current) override;

private slots:
    void loadNextPage();
    void updateMissingIssues();
    void loadPreviousPage();

private:
    void connectScrollBars();
    // The left table's selected rows, top to bottom, as the model's block operations take them.
    QModelIndexList selectedComicRows() const;

    QLabel *m_label;
    QLabel *m_sortLabel;
    ScraperTableView *m_tableFiles;
    ScraperTableView *m_tableVolumeComics;
    ScrapperToolButton *m_moveUpButtonCL;
    ScrapperToolButton *m_moveDownButtonCL;
    ScraperResultsPaginator *m_paginator;
    ScraperCheckBox *m_addMissingIssues;
    LocalComicListModel *m_localComicsModel = nullptr;
    VolumeComicsModel *m_volumeComicsModel = nullptr;
    QString m_currentVolumeId;
};
