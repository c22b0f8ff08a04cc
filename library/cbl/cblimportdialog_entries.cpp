// The entries page of the import dialog: the name row, the filters, the entry
// list with its detail panels and context menu, and the way to the find-comic
// page and back.

#include "cbl/cblentriesaccessible.h"
#include "cbl/cblentriesview.h"
#include "cbl/cblentrydetail.h"
#include "cbl/cblfindcomicpage.h"
#include "cbl/cblimportdialog.h"
#include "cbl/cblimportfiltermodel.h"
#include "cbl/cblimportmodel.h"
#include "gui/widgets/clearbutton.h"
#include "util/librarypaths.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// Builds the entries page and runs what happens on it: filtering, expanding an entry into a detail
// panel, the context menu and the switch to the find-comic page. The view shows m_filterModel,
// while the entries are kept by row in m_model, so view indexes are mapped to source rows before
// an entry is read or changed. m_findRow links the pages: findComicForRow sets it, problemRow
// searches from it and showEntries returns to it. m_pages and m_filterModel have to exist before
// the page is created.
QWidget *CblImportDialog::createEntriesPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    m_nameRow = new QWidget(page);
    auto *nameRow = new QHBoxLayout(m_nameRow);
    nameRow->setContentsMargins(0, 0, 0, 0);
    auto *nameLabel = new QLabel(tr("&Name:"), m_nameRow);
    m_name = new QLineEdit(m_nameRow);
    m_name->setAccessibleName(tr("Name"));
    nameLabel->setBuddy(m_name);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);
    layout->addWidget(m_nameRow);
    m_nameClash = new QLabel(tr("A reading list with this name already exists. Import creates another one."), page);
    m_nameClash->setObjectName(QStringLiteral("nameClash"));
    m_nameClash->hide();
    layout->addWidget(m_nameClash);

    auto *filterRow = new QHBoxLayout;
    auto *buttons = new QWidget(page);
    buttons->setStyleSheet(QStringLiteral(
            "QPushButton {  border: 1px solid palette(mid);  border-radius: 4px;  padding: 4px 14px;  "
            "background-color: palette(button);  color: palette(button-text);}QPushButton:hover { background-color: "
            "palette(midlight); }QPushButton:checked {  background-color: palette(highlight);  color: "
            "palette(highlighted-text);  border-color: palette(highlight);}"));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_filters = new QButtonGroup(this);
    m_filters->setExclusive(true);
    // Id 4 comes first in the row and stands for no status filter; 0 to 3 are handed to the filter
    // model as the status to show.
    for (const int id : { 4, 0, 1, 2, 3 }) {
        auto *button = new QPushButton(buttons);
        button->setCheckable(true);
        // Push buttons in a dialog are auto-default otherwise, and Enter in a text field could
        // then press a filter.
        button->setAutoDefault(false);
        m_filters->addButton(button, id);
        buttonRow->addWidget(button);
    }
    // The toggle handler is connected further down, so this check does not reach the filter model.
    m_filters->button(4)->setChecked(true);
    filterRow->addWidget(buttons);
    filterRow->addStretch();
    m_filter = new QLineEdit(page);
    m_filter->setPlaceholderText(tr("Filter entries"));
    enableClearButton(m_filter);
    m_filter->setAccessibleName(tr("Filter entries"));
    filterRow->addWidget(m_filter);
    layout->addLayout(filterRow);

    // Before the view exists, so that its first interface is the one
    // that lists the detail panels.
    installCblEntriesAccessibility();
    m_view = new CblEntriesView;
    m_view->setParent(page);
    m_view->setModel(m_filterModel);
    m_view->setAccessibleName(tr("Entries"));
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = m_view->header();
    // Leaves the spare width to columns 1 and 2, which stretch, instead of the last one.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    layout->addWidget(m_view, 1);

    // The toggle, not the click: assistive technology toggles a checkable
    // button without clicking it.
    connect(m_filters, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Switching filters in an exclusive group toggles two buttons, one off and one on; only
        // the one switched on sets the filter.
        if (checked)
            m_filterModel->setStatusFilter(id == 4 ? std::nullopt : std::optional<int>(id));
    });
    connect(m_filter, &QLineEdit::textChanged, m_filterModel, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_name, &QLineEdit::textChanged, this, &CblImportDialog::updateNameClash);
    connect(m_view, &QTreeView::expanded, this, &CblImportDialog::showEntryDetail);
    connect(m_view, &CblEntriesView::findComicRequested, this,
            [this](const QModelIndex &index) { findComicForRow(m_filterModel->mapToSource(index).row()); });
    connect(m_view, &QWidget::customContextMenuRequested, this, &CblImportDialog::showEntryMenu);
    // The panels line up with the header's columns, so a change of any section's width moves their
    // grid too.
    connect(header, &QHeaderView::sectionResized, this, &CblImportDialog::alignAllDetails);
    return page;
}

void CblImportDialog::showEntries()
{
    m_pages->setCurrentIndex(1);
    m_bottomBar->show();
    // m_findRow is -1 until a comic has been looked for, and may lie beyond the end of a shorter
    // list.
    if (m_findRow < 0 || m_findRow >= m_model->entries().size())
        return;
    const QModelIndex index = m_filterModel->mapFromSource(m_model->index(m_findRow, 0));
    // The filter may hide the row, for example once its status has changed; the view then keeps
    // its position.
    if (!index.isValid())
        return;
    m_view->scrollTo(index);
    m_view->setCurrentIndex(index);
}

void CblImportDialog::findComicForRow(int row)
{
    if (!m_loaded || row < 0 || row >= m_model->entries().size())
        return;
    m_findRow = row;
    const QList<int> problems = m_model->unresolvedRows();
    // -1 when the row is not among the problems. The flags below still hold then, given ascending
    // rows: with problems 2, 5 and 9, row 5 has position 1 and row 6 has -1, yet both have a
    // previous and a next problem.
    const int position = int(problems.indexOf(row));
    const bool hasPrevious = !problems.isEmpty() && problems.first() < row;
    const bool hasNext = !problems.isEmpty() && row < problems.last();
    const CblImportEntry &entry = m_model->entries().at(row);
    m_findPage->showEntry(entry, row, int(m_model->entries().size()), m_model->status(row),
                          suggestedFolderPath(entry, *m_loaded->matcher), position, int(problems.size()), hasPrevious,
                          hasNext);
    m_pages->setCurrentIndex(2);
    m_bottomBar->hide();
}

// Compares row numbers instead of stepping through positions, so it works even if the current row
// has been settled and left the problems. With problems 2, 5 and 9 and m_findRow 6, forward gives
// 9 and backward 5; from 9, forward gives nothing.
std::optional<int> CblImportDialog::problemRow(bool forward) const
{
    const QList<int> problems = m_model->unresolvedRows();
    if (forward) {
        for (const int row : problems) {
            if (row > m_findRow)
                return row;
        }
        return std::nullopt;
    }
    for (auto row = problems.crbegin(); row != problems.crend(); ++row) {
        if (*row < m_findRow)
            return *row;
    }
    return std::nullopt;
}

void CblImportDialog::goToProblem(bool forward)
{
    if (const std::optional<int> row = problemRow(forward))
        findComicForRow(*row);
}

void CblImportDialog::showEntryDetail(const QModelIndex &index)
{
    // Only top-level rows are entries; a row with a parent holds a detail panel.
    if (!m_loaded || !index.isValid() || index.parent().isValid())
        return;
    const int row = m_filterModel->mapToSource(index).row();
    if (row < 0 || row >= m_model->entries().size())
        return;
    const CblImportEntry &entry = m_model->entries().at(row);
    QList<CblLibraryComic> closest;
    // The closest series are looked up only when there is neither a choice nor a candidate to
    // offer.
    if (!entry.chosen && entry.result.candidates.isEmpty())
        closest = m_loaded->matcher->closestSeries(entry.book);
    auto *detail = new CblEntryDetail(entry, row, int(m_model->entries().size()), closest,
                                      libraryDataFolderPath(m_libraryPath), m_amber);
    // Captures the source row, which sorting or filtering the view does not shift.
    connect(detail, &CblEntryDetail::candidateChosen, this,
            [this, row](const CblCandidate &candidate) { m_model->choose(row, candidate); });
    alignDetail(detail);
    const QModelIndex child = m_filterModel->index(0, 0, index.siblingAtColumn(0));
    m_view->setFirstColumnSpanned(0, index.siblingAtColumn(0), true);
    // The view takes ownership of the panel and deletes the one it replaces, so calling this again
    // for an open entry refreshes it.
    m_view->setIndexWidget(child, detail);
    m_view->doItemsLayout();
}

void CblImportDialog::alignDetail(CblEntryDetail *detail) const
{
    const int labelWidth = detail->labelColumnWidth();
    const int left = detail->layout()->contentsMargins().left();
    const int spacing = detail->gridLayout()->horizontalSpacing();
    const QHeaderView *header = m_view->header();
    // Width for grid column 1 that puts grid column 2 under the header's column 2. The panel sits
    // two indentations in, and subtracting column 0's position cancels horizontal scrolling. With
    // column 2 at 400, column 0 at 0, indentation 20, margin 10, labels 80 and spacing 6, it is
    // 400 - 40 - 0 - 10 - 80 - 12 = 258. A negative result becomes 0 below.
    const int fileColumn = header->sectionViewportPosition(2) - 2 * m_view->indentation()
            - header->sectionViewportPosition(0) - left - labelWidth - 2 * spacing;
    detail->gridLayout()->setColumnMinimumWidth(0, labelWidth);
    detail->gridLayout()->setColumnMinimumWidth(1, qMax(0, fileColumn));
}

void CblImportDialog::alignAllDetails() const
{
    // Index widgets are children of the viewport, so this finds the open panels without walking
    // the model.
    for (CblEntryDetail *detail : m_view->viewport()->findChildren<CblEntryDetail *>())
        alignDetail(detail);
}

// Takes indexes of m_model, not of the filter model, and rebuilds the panels of those changed rows
// that are visible and expanded.
void CblImportDialog::refreshOpenDetails(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!topLeft.isValid() || topLeft.parent().isValid())
        return;
    QList<QPersistentModelIndex> open;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = m_filterModel->mapFromSource(m_model->index(row, 0));
        if (index.isValid() && m_view->isExpanded(index))
            open.append(index);
    }
    if (open.isEmpty())
        return;
    // Rebuilding waits for the event loop, so no panel is replaced while the current change is
    // still being handled. Rows may be filtered out or collapsed by then, hence persistent indexes
    // and a second check.
    QTimer::singleShot(0, this, [this, open] {
        for (const QPersistentModelIndex &index : open) {
            if (index.isValid() && m_view->isExpanded(index))
                showEntryDetail(index);
        }
    });
}

// Returns rows of m_model, leaving out selected detail rows.
QList<int> CblImportDialog::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows(0)) {
        if (!index.parent().isValid())
            rows.append(m_filterModel->mapToSource(index).row());
    }
    return rows;
}

void CblImportDialog::showEntryMenu(const QPoint &position)
{
    // The menu acts on the selection; the position only decides where it opens.
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("entryMenu"));
    if (rows.size() == 1) {
        const int row = rows.first();
        menu.addAction(tr("Find comic..."), this, [this, row] { findComicForRow(row); });
        menu.addSeparator();
    }
    bool anyChanged = false;
    bool anyToMiss = false;
    for (const int row : rows) {
        const CblImportEntry &entry = m_model->entries().at(row);
        anyChanged = anyChanged || entry.changed;
        // An entry counts if something is chosen, or if it has candidates the user has not yet
        // acted on. One that was changed and has nothing chosen is already missing.
        anyToMiss = anyToMiss || entry.chosen || (!entry.changed && !entry.result.candidates.isEmpty());
    }
    QAction *original
            = menu.addAction(tr("Use the original match"), this, [this, rows] { m_model->useOriginalMatch(rows); });
    original->setEnabled(anyChanged);
    QAction *missing = menu.addAction(m_rematch ? tr("Make missing") : tr("Import as missing"), this,
                                      [this, rows] { m_model->importAsMissing(rows); });
    missing->setEnabled(anyToMiss);
    // A scroll area reports the menu position in viewport coordinates, so the viewport does the
    // mapping.
    menu.exec(m_view->viewport()->mapToGlobal(position));
}
