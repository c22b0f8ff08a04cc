/*
 * Wraps a QItemSelectionModel for a scene that knows comics by row number, and sums up the
 * selected comics for display. Row calls pass through rowIndex, which turns a bad row or an absent
 * model into an invalid index, and then change the selection model. Its change signal comes back
 * to bumpRevision, which tells the scene to read again. The queries and the summary are built on
 * selectedRows, so they share its order and its handling of duplicates. setModel has to come
 * first; until then changes do nothing and queries give empty results.
 */
#include "comics_views/tessarycomicsselectionhelper.h"

#include "models/comicmodel.h"

#include <QItemSelectionModel>
#include <QLocale>
#include <QSet>
#include <QUrl>

#include <algorithm>

TessaryComicsSelectionHelper::TessaryComicsSelectionHelper(QObject *parent)
    : QObject(parent)
{
}

void TessaryComicsSelectionHelper::setModel(QAbstractItemModel *model)
{
    if (!model)
        return;
    m_model = model;
    // The old selection model dies here, so pointers obtained earlier from selectionModel() must
    // be fetched again. Passing the same model again also empties the selection.
    delete m_selectionModel;
    m_selectionModel = new QItemSelectionModel(model, this);
    connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this,
            &TessaryComicsSelectionHelper::bumpRevision);
    // A newly made selection model emits nothing by itself, so the scene is told here that the old
    // selection is gone.
    bumpRevision();
}

void TessaryComicsSelectionHelper::bumpRevision()
{
    // The number moves before the signal, so a binding that reacts to the signal already reads the
    // new value.
    ++m_selectionRevision;
    emit selectionChanged();
}

// A valid result also proves that m_selectionModel exists, which is why the callers use that
// pointer without a test of their own.
QModelIndex TessaryComicsSelectionHelper::rowIndex(int row) const
{
    if (!m_selectionModel || !m_model || row < 0 || row >= m_model->rowCount())
        return {};
    return m_model->index(row, 0);
}

void TessaryComicsSelectionHelper::selectIndex(int index)
{
    const QModelIndex row = rowIndex(index);
    if (row.isValid())
        m_selectionModel->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// ClearAndSelect swaps the selection in one step; a clear() followed by selectIndex() would also
// announce an empty selection in between.
void TessaryComicsSelectionHelper::selectOnly(int index)
{
    const QModelIndex row = rowIndex(index);
    if (row.isValid())
        m_selectionModel->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TessaryComicsSelectionHelper::deselectIndex(int index)
{
    const QModelIndex row = rowIndex(index);
    if (row.isValid())
        m_selectionModel->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

bool TessaryComicsSelectionHelper::isSelectedIndex(int index) const
{
    const QModelIndex row = rowIndex(index);
    return row.isValid() && m_selectionModel->isSelected(row);
}

void TessaryComicsSelectionHelper::clear()
{
    if (m_selectionModel)
        m_selectionModel->clear();
}

// Builds the whole row list to count it, so the cost grows with the selection.
int TessaryComicsSelectionHelper::numItemsSelected() const
{
    return int(selectedRows().size());
}

int TessaryComicsSelectionHelper::lastSelectedIndex() const
{
    const QModelIndexList rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.last().row();
}

// This is the first selected row, not the current index that the selection model keeps for itself;
// the two can differ.
QModelIndex TessaryComicsSelectionHelper::currentIndex() const
{
    const QModelIndexList rows = selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

void TessaryComicsSelectionHelper::selectAll()
{
    if (!m_selectionModel || !m_model)
        return;
    const int rows = m_model->rowCount();
    if (rows <= 0)
        return;
    // Two corners make one range however many rows there are, and the Rows flag widens it from
    // column 0 to the full width.
    const QItemSelection all(m_model->index(0, 0), m_model->index(rows - 1, 0));
    m_selectionModel->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Holds an index per selected cell, so a row selected across six columns appears six times; use
// selectedRows() to count comics.
QModelIndexList TessaryComicsSelectionHelper::selectedIndexes() const
{
    return m_selectionModel ? m_selectionModel->selectedIndexes() : QModelIndexList();
}

// Walks the ranges in the order they are stored and the rows of a range from top to bottom: ranges
// 4 to 6 and then 1 give rows 4, 5, 6, 1. Callers that need row order must sort.
QModelIndexList TessaryComicsSelectionHelper::selectedRows(int column) const
{
    if (!m_selectionModel)
        return {};
    // Every selection made here spans whole rows, so the rows are read off
    // the ranges; the selection model would test each row column by column.
    const QItemSelection selection = m_selectionModel->selection();
    const int lastColumn = m_model->columnCount() - 1;
    for (const QItemSelectionRange &range : selection) {
        // Code holding selectionModel() can select single cells or nested rows. One such range
        // makes the shortcut wrong for the whole selection, so Qt's own test decides instead.
        if (range.left() != 0 || range.right() != lastColumn || range.parent().isValid())
            return m_selectionModel->selectedRows(column);
    }
    QModelIndexList rows;
    QSet<int> seen;
    // A single range cannot repeat a row, so the set is used just for several ranges. A repeated
    // row would count its comic twice in the totals.
    const bool overlapping = selection.size() > 1;
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (overlapping) {
                if (seen.contains(row))
                    continue;
                seen.insert(row);
            }
            rows.append(m_model->index(row, column));
        }
    }
    return rows;
}

QModelIndexList TessaryComicsSelectionHelper::selectedRows() const
{
    return selectedRows(0);
}

namespace {

// Comics, comics in a list and deleted comics have a reading state;
// placeholders do not.
bool hasReadingState(const QVariant &kind)
{
    const QString name = kind.toString();
    return name == QLatin1String("Comic") || name == QLatin1String("ComicInList")
            || name == QLatin1String("DeletedComicInList");
}

// The file size a comic hash carries after its 40 hexadecimal digits.
qulonglong fileSizeOfHash(const QString &hash)
{
    // A hash with nothing after the 40 digits has no size, and a suffix that is not a decimal
    // number gives 0 too. A suffix of 1048576 gives 1048576 bytes.
    if (hash.size() <= 40)
        return 0;
    bool ok = false;
    const qulonglong size = QStringView(hash).mid(40).toULongLong(&ok);
    return ok ? size : 0;
}

} // namespace

// Without a model the map has no keys at all; with a model and nothing selected it has its usual
// keys with zero counts and empty cover lists.
QVariantMap TessaryComicsSelectionHelper::selectedComicsInfo() const
{
    if (!m_selectionModel || !m_model)
        return {};
    QModelIndexList rows = selectedRows();
    const auto byRow = [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); };
    // Row order makes the covers independent of the order of selection: rows 7, 2, 5 show the
    // covers of 2, 5, 7. The list is often in order already, and then the sort is skipped.
    if (!std::is_sorted(rows.cbegin(), rows.cend(), byRow))
        std::sort(rows.begin(), rows.end(), byRow);

    int readCount = 0;
    int inProgressCount = 0;
    int unreadCount = 0;
    qlonglong pageCount = 0;
    int unknownPageCount = 0;
    int missingCount = 0;
    qulonglong size = 0;
    QSet<QString> series;
    QString lastSeries;
    QVariantList covers;
    QVariantList coversGrayscale;

    for (const QModelIndex &row : std::as_const(rows)) {
        // Rows without a reading state skip the page counts as well, so the three state counts can
        // add up to less than "count".
        if (hasReadingState(row.data(ComicModel::KindRole))) {
            // Read wins over in progress, and an opened comic still at page 0 counts as unread.
            const bool read = row.data(ComicModel::ReadColumnRole).toBool();
            if (read)
                ++readCount;
            else if (row.data(ComicModel::HasBeenOpenedRole).toBool()
                     && row.data(ComicModel::CurrentPageRole).toInt() >= 1)
                ++inProgressCount;
            else
                ++unreadCount;
            const QVariant pages = row.data(ComicModel::NumPagesRole);
            bool ok = false;
            const int pageNumber = pages.toInt(&ok);
            // A page number that is absent, not numeric or below 1 is counted as unknown, so
            // pageCount covers just the comics whose length is known.
            if (pages.isValid() && ok && pageNumber >= 1)
                pageCount += pageNumber;
            else
                ++unknownPageCount;
        }
        const bool available = row.data(ComicModel::AvailableRole).toBool();
        // A missing file adds nothing to the size, even when its hash carries one.
        if (available)
            size += fileSizeOfHash(row.data(ComicModel::HashRole).toString());
        else
            ++missingCount;
        const QString seriesName = row.data(ComicModel::SeriesRole).toString().trimmed();
        // Comics of one series mostly come together: hashed once per run.
        if (!seriesName.isEmpty() && seriesName != lastSeries) {
            // The set still settles the number when a series comes back later: A, A, B, A is
            // inserted three times and counts as two.
            series.insert(seriesName);
            lastSeries = seriesName;
        }
        if (covers.size() < 3) {
            covers.append(row.data(ComicModel::CoverPathRole));
            // Both lists grow together, so an entry here belongs to the cover at the same
            // position.
            coversGrayscale.append(!available);
        }
    }

    QVariantMap info {
        { QStringLiteral("count"), int(rows.size()) },
        { QStringLiteral("readCount"), readCount },
        { QStringLiteral("inProgressCount"), inProgressCount },
        { QStringLiteral("unreadCount"), unreadCount },
        { QStringLiteral("pageCount"), pageCount },
        { QStringLiteral("unknownPageCount"), unknownPageCount },
        { QStringLiteral("size"), QLocale().formattedDataSize(qint64(size), 2, QLocale::DataSizeTraditionalFormat) },
        { QStringLiteral("seriesCount"), int(series.size()) },
        { QStringLiteral("covers"), covers },
        { QStringLiteral("coversGrayscale"), coversGrayscale },
        { QStringLiteral("missingCount"), missingCount },
    };
    // lastSeries takes no empty names, so with one series in the set it holds that name, even if
    // some selected comics have no series.
    if (series.size() == 1)
        info.insert(QStringLiteral("seriesName"), lastSeries);
    return info;
}
