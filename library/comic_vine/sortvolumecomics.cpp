/*
 * Lines up local comics with the issues of a volume, where the row number alone decides which
 * comic gets which issue. setData() builds both models, pads the shorter one with blank rows and
 * shows them side by side with coupled scroll bars. The user then moves, removes or restores
 * comics on the left, while the issues on the right keep their order. getMatchingInfo() reads off
 * the rows filled on both sides, and getMissingIssues() the issues that face no comic. Both work
 * only on the page of issues currently loaded.
 */
#include "sortvolumecomics.h"

#include "localcomiclistmodel.h"
#include "scrapercheckbox.h"
#include "scraperresultspaginator.h"
#include "scrapertableview.h"
#include "scrappertoolbutton.h"
#include "volumecomicsmodel.h"

#include "gui/themes/thememanager.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Puts the model into the view and lets the view's former selection model go.
void showModel(QAbstractItemView *view, QAbstractItemModel *model)
{
    // Setting a model gives the view a new selection model without deleting the former one, so the
    // pointer must be fetched first. It is null on the first call, and deleting null does nothing.
    QItemSelectionModel *oldSelection = view->selectionModel();
    view->setModel(model);
    delete oldSelection;
}

} // namespace

SortVolumeComics::SortVolumeComics(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(tr("Please sort the list of comics on the left until it matches the comics' information."),
                         this))
    , m_sortLabel(new QLabel(tr("sort comics to match comic information"), this))
    , m_tableFiles(new ScraperTableView(this))
    , m_tableVolumeComics(new ScraperTableView(this))
    , m_moveUpButtonCL(new ScrapperToolButton(ScrapperToolButton::Left, this))
    , m_moveDownButtonCL(new ScrapperToolButton(ScrapperToolButton::Right, this))
    , m_paginator(new ScraperResultsPaginator(this))
    , m_addMissingIssues(new ScraperCheckBox(QString(), this))
{
    m_tableFiles->setAccessibleName(tr("Comics to tag"));
    m_tableVolumeComics->setAccessibleName(tr("Issues of the volume"));
    m_tableFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The selected comics form one unbroken run of rows, which the move buttons shift as a block.
    m_tableFiles->setSelectionMode(QAbstractItemView::ContiguousSelection);

    m_tableFiles->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *removeItems = new QAction(tr("remove selected comics"), m_tableFiles);
    auto *restoreItems = new QAction(tr("restore all removed comics"), m_tableFiles);
    m_tableFiles->addAction(removeItems);
    m_tableFiles->addAction(restoreItems);
    connect(removeItems, &QAction::triggered, this, &SortVolumeComics::removeSelectedComics);
    connect(restoreItems, &QAction::triggered, this, &SortVolumeComics::restoreAllComics);

    // Holding a button down keeps moving the block, one click signal after another.
    m_moveUpButtonCL->setAutoRepeat(true);
    m_moveDownButtonCL->setAutoRepeat(true);
    m_moveUpButtonCL->setAccessibleName(tr("Move the selected comics up"));
    m_moveDownButtonCL->setAccessibleName(tr("Move the selected comics down"));
    m_moveUpButtonCL->setToolTip(tr("Move the selected comics up"));
    m_moveDownButtonCL->setToolTip(tr("Move the selected comics down"));
    connect(m_moveUpButtonCL, &QPushButton::clicked, this, &SortVolumeComics::moveUpCL);
    connect(m_moveDownButtonCL, &QPushButton::clicked, this, &SortVolumeComics::moveDownCL);

    m_paginator->setItemsLabel(tr("issues"));
    m_paginator->setMinimumWidth(422);
    connect(m_paginator, &ScraperResultsPaginator::loadNextPage, this, &SortVolumeComics::loadNextPage);
    connect(m_paginator, &ScraperResultsPaginator::loadPreviousPage, this, &SortVolumeComics::loadPreviousPage);

    // Stays hidden until setMissingIssuesOption() shows it, and while hidden addsMissingIssues()
    // answers false.
    m_addMissingIssues->hide();
    connectScrollBars();

    auto *separator = new QWidget(this);
    separator->setFixedWidth(1);
    separator->setStyleSheet(ThemeManager::instance().currentTheme().metadataScraperDialog.accentWidgetStyleSheet);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_moveUpButtonCL);
    buttons->addWidget(separator);
    buttons->addWidget(m_moveDownButtonCL);
    buttons->addSpacing(10);
    buttons->addWidget(m_sortLabel);
    buttons->addStretch();

    auto *grid = new QGridLayout;
    grid->addWidget(m_tableFiles, 0, 0);
    grid->addWidget(m_tableVolumeComics, 0, 1);
    grid->addLayout(buttons, 1, 0);
    grid->addWidget(m_paginator, 1, 1);
    grid->setRowStretch(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(15);
    layout->addWidget(m_label);
    layout->addSpacing(5);
    layout->addLayout(grid, 1);
    layout->addSpacing(10);
    layout->addWidget(m_addMissingIssues);

    initTheme(this);
}

// Both scroll bars report to the same slot, which finds out from sender() which of them moved.
void SortVolumeComics::connectScrollBars()
{
    connect(m_tableFiles->verticalScrollBar(), &QScrollBar::valueChanged, this, &SortVolumeComics::synchronizeScroll);
    connect(m_tableVolumeComics->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SortVolumeComics::synchronizeScroll);
}

void SortVolumeComics::setData(const QList<ComicRecord> &comics, const QString &json, const QString &vID)
{
    auto *localComics = new LocalComicListModel(this);
    localComics->load(comics);
    auto *volumeComics = new VolumeComicsModel(this);
    volumeComics->load(json);

    // Both counts are taken before padding. With 10 comics and 12 issues the comics get 2 blank
    // rows; with 12 comics and 10 issues the issues do. Equal row counts let every row have a
    // partner and both tables scroll over the same number of rows.
    const int issues = volumeComics->rowCount();
    const int local = localComics->rowCount();
    if (issues < local)
        volumeComics->addExtraRows(local - issues);
    else if (local < issues)
        localComics->addExtraRows(issues - local);

    // The views change to the new models before the old ones are deleted, so neither view is left
    // with a destroyed model.
    showModel(m_tableFiles, localComics);
    showModel(m_tableVolumeComics, volumeComics);
    m_tableVolumeComics->resizeColumnToContents(0);
    delete m_localComicsModel;
    delete m_volumeComicsModel;
    m_localComicsModel = localComics;
    m_volumeComicsModel = volumeComics;

    // Connected only after loading and padding, so the slot does not run on half-built lists; the
    // direct call below does the first count. The members must be set by then, since the count
    // reads them. Connections of the former model ended with its deletion.
    connect(m_localComicsModel, &QAbstractItemModel::rowsMoved, this, &SortVolumeComics::updateMissingIssues);
    connect(m_localComicsModel, &QAbstractItemModel::rowsRemoved, this, &SortVolumeComics::updateMissingIssues);
    connect(m_localComicsModel, &QAbstractItemModel::rowsInserted, this, &SortVolumeComics::updateMissingIssues);

    // The choice is not carried over to another page or volume; the user has to tick it again.
    m_addMissingIssues->setChecked(false);
    updateMissingIssues();
    m_currentVolumeId = vID;
    m_paginator->updateFromResponse(json);
}

QList<std::pair<ComicRecord, QString>> SortVolumeComics::getMatchingInfo()
{
    QList<std::pair<ComicRecord, QString>> matching;
    if (!m_localComicsModel || !m_volumeComicsModel)
        return matching;
    const auto &rows = m_localComicsModel->rows();
    for (int i = 0; i < rows.size(); ++i) {
        // Blank padding rows have no id. With 3 comics against 2 issues, the third comic faces
        // padding, gets an empty id and is left out; a blank row on the left is skipped in the
        // same way.
        const QString id = m_volumeComicsModel->getComicId(i);
        if (rows[i] && !id.isEmpty())
            matching.append({ *rows[i], id });
    }
    return matching;
}

void SortVolumeComics::setMissingIssuesOption(bool visible)
{
    m_addMissingIssues->setVisible(visible);
}

bool SortVolumeComics::addsMissingIssues() const
{
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false whenever
    // a parent is not on screen, and a ticked box would then be ignored.
    return !m_addMissingIssues->isHidden() && m_addMissingIssues->isEnabled() && m_addMissingIssues->isChecked();
}

QStringList SortVolumeComics::getMissingIssues()
{
    QStringList missing;
    if (!m_localComicsModel || !m_volumeComicsModel)
        return missing;
    const auto &rows = m_localComicsModel->rows();
    // Stops at the loaded issues, so padding is not counted as missing. With issues 1, 2 and 3 and
    // comics only in the first and third rows, the result is the JSON of issue 2. The size check
    // covers a comic list shorter than the issue list.
    for (int i = 0; i < m_volumeComicsModel->loadedRowCount(); ++i) {
        if (i >= rows.size() || !rows[i])
            missing.append(m_volumeComicsModel->getIssueJson(i));
    }
    return missing;
}

void SortVolumeComics::synchronizeScroll(int pos)
{
    // Depends on being called by a signal from one of the two scroll bars; anything but the left
    // bar is treated as the right one.
    auto *source = qobject_cast<QScrollBar *>(sender());
    QScrollBar *other = source == m_tableFiles->verticalScrollBar() ? m_tableVolumeComics->verticalScrollBar()
                                                                    : m_tableFiles->verticalScrollBar();
    // Without its own connection for the change, so the two never echo.
    disconnect(other, &QScrollBar::valueChanged, this, &SortVolumeComics::synchronizeScroll);
    other->setValue(pos);
    connect(other, &QScrollBar::valueChanged, this, &SortVolumeComics::synchronizeScroll);
}

QModelIndexList SortVolumeComics::selectedComicRows() const
{
    QModelIndexList selected
            = m_tableFiles->selectionModel() ? m_tableFiles->selectionModel()->selectedRows() : QModelIndexList();
    // The selection model promises no row order. Model indexes compare by row first, so sorting
    // gives top to bottom.
    std::sort(selected.begin(), selected.end());
    return selected;
}

void SortVolumeComics::moveUpCL()
{
    const QModelIndexList selected = selectedComicRows();
    if (selected.isEmpty() || !m_localComicsModel)
        return;
    m_localComicsModel->moveSelectionUp(selected);
    // The selection is read anew because the list above was taken before the move. value(0) gives
    // an invalid index if nothing is selected.
    m_tableFiles->scrollTo(selectedComicRows().value(0));
}

void SortVolumeComics::moveDownCL()
{
    const QModelIndexList selected = selectedComicRows();
    if (selected.isEmpty() || !m_localComicsModel)
        return;
    m_localComicsModel->moveSelectionDown(selected);
    const QModelIndexList moved = selectedComicRows();
    // Moving down, the last row of the block is the one that leaves the view first, so that one is
    // scrolled to. An empty list asks for position -1, for which value() returns an invalid index.
    m_tableFiles->scrollTo(moved.value(moved.size() - 1));
}

void SortVolumeComics::moveUpIL() { }

void SortVolumeComics::moveDownIL() { }

void SortVolumeComics::removeSelectedComics()
{
    if (m_localComicsModel)
        m_localComicsModel->removeComics(selectedComicRows());
}

void SortVolumeComics::restoreAllComics()
{
    if (m_localComicsModel)
        m_localComicsModel->restoreAll();
}

void SortVolumeComics::showRemovedComicsSelector() { }

void SortVolumeComics::loadNextPage()
{
    // Only the request goes out here; the tables and the paginator change when setData() receives
    // the new page.
    emit loadPage(m_currentVolumeId, m_paginator->currentPage() + 1);
}

void SortVolumeComics::updateMissingIssues()
{
    // Counts by building the whole list, so the number shown matches what getMissingIssues()
    // returns for the same arrangement.
    const int missing = int(getMissingIssues().size());
    m_addMissingIssues->setText(tr("Add the %n other issue(s) of this volume as missing comics", nullptr, missing));
    // With 0 missing the box is disabled, which makes addsMissingIssues() false even if the tick
    // is still there.
    m_addMissingIssues->setEnabled(missing > 0);
}

void SortVolumeComics::loadPreviousPage()
{
    emit loadPage(m_currentVolumeId, m_paginator->currentPage() - 1);
}

void SortVolumeComics::applyTheme(const Theme &current)
{
    const auto &scraper = current.metadataScraperDialog;
    m_label->setStyleSheet(scraper.labelStyleSheet);
    m_sortLabel->setStyleSheet(scraper.labelStyleSheet);
    m_moveUpButtonCL->setIcon(scraper.rowUpIcon.icon);
    m_moveUpButtonCL->setIconSize(scraper.rowUpIcon.size);
    m_moveDownButtonCL->setIcon(scraper.rowDownIcon.icon);
    m_moveDownButtonCL->setIconSize(scraper.rowDownIcon.size);
}
