/*
 * Keeps the entries in one list and derives status, text, font and colour from them on request,
 * with running counts held beside them. A change to an entry takes the same steps each time:
 * uncount it, alter its choice and changed flag, count it again, then signal the row. The tree has
 * two levels, told apart by the index's internal id: 0 for an entry, and the entry's row plus one
 * for its detail row.
 */
#include "cbl/cblimportmodel.h"

#include "cbl/cblimportstatus.h"

#include <QFont>

namespace {

// The changed flag is tested first, so an entry the user set to missing is Changed, although
// nothing is chosen.
int statusOf(const CblImportEntry &entry)
{
    if (entry.changed)
        return CblChanged;
    if (entry.chosen)
        return CblMatched;
    if (!entry.result.candidates.isEmpty())
        return CblAmbiguous;
    return CblMissing;
}

QString statusText(int status)
{
    switch (status) {
    case CblChanged:
        return CblImportModel::tr("Changed");
    case CblMatched:
        return CblImportModel::tr("Matched");
    case CblAmbiguous:
        return CblImportModel::tr("Ambiguous");
    default:
        return CblImportModel::tr("Missing");
    }
}

// Null for no choice, for a candidate of another kind and for a library comic without a file. The
// pointer leads into the candidate passed in, so it must not be kept past a change of that entry.
const CblLibraryComic *comicWithFile(const std::optional<CblCandidate> &candidate)
{
    if (!candidate)
        return nullptr;
    const auto *comic = std::get_if<CblLibraryComic>(&*candidate);
    return comic && comic->hasFile ? comic : nullptr;
}

} // namespace

QString cblBookLabel(const CblBook &book)
{
    if (book.series.isEmpty())
        return book.fileName;
    QString label = book.series;
    if (!book.number.isEmpty())
        label += QStringLiteral(" #") + book.number;
    // The volume wins over the year: series "Saga", number "1", no volume and year "2012" give
    // "Saga #1 (2012)".
    if (!book.volume.isEmpty())
        label += QStringLiteral(" (") + book.volume + u')';
    else if (!book.year.isEmpty())
        label += QStringLiteral(" (") + book.year + u')';
    return label;
}

CblImportModel::CblImportModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void CblImportModel::setEntries(QList<CblImportEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    // Counted before the reset ends, so that whoever reacts to the reset reads counts that fit the
    // new entries.
    recount();
    endResetModel();
}

void CblImportModel::setWarningColor(const QColor &color)
{
    m_warningColor = color;
    // Without entries the last row would be -1, which has no valid index.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, 3), index(int(m_entries.size()) - 1, 3), { Qt::ForegroundRole });
}

void CblImportModel::choose(int row, const CblCandidate &candidate)
{
    if (row < 0 || row >= m_entries.size())
        return;
    CblImportEntry &entry = m_entries[row];
    // Must come before the fields change: the status to subtract is worked out from the entry as
    // it still is.
    uncount(entry);
    entry.chosen = candidate;
    // Choosing the very candidate that was matched at first is no change, so the entry goes back
    // to Matched.
    entry.changed = !(entry.result.match && *entry.result.match == candidate);
    count(entry);
    rowChanged(row);
}

void CblImportModel::useOriginalMatch(const QList<int> &rows)
{
    for (const int row : rows) {
        if (row < 0 || row >= m_entries.size())
            continue;
        CblImportEntry &entry = m_entries[row];
        uncount(entry);
        // The first match may be none; the entry is then Ambiguous or Missing again, depending on
        // its candidates.
        entry.chosen = entry.result.match;
        entry.changed = false;
        count(entry);
        rowChanged(row);
    }
}

void CblImportModel::importAsMissing(const QList<int> &rows)
{
    for (const int row : rows) {
        if (row < 0 || row >= m_entries.size())
            continue;
        CblImportEntry &entry = m_entries[row];
        uncount(entry);
        entry.chosen.reset();
        // An entry with neither a match nor candidates was missing anyway, so it stays Missing
        // instead of becoming Changed.
        entry.changed = entry.result.match.has_value() || !entry.result.candidates.isEmpty();
        count(entry);
        rowChanged(row);
    }
}

int CblImportModel::status(int row) const
{
    return row >= 0 && row < m_entries.size() ? statusOf(m_entries.at(row)) : CblMissing;
}

int CblImportModel::countWithStatus(int status) const
{
    // Other numbers, such as the 4 that stands for all entries, give 0.
    return status >= 0 && status < 4 ? m_counts[status] : 0;
}

QList<int> CblImportModel::unresolvedRows() const
{
    QList<int> rows;
    for (int row = 0; row < m_entries.size(); ++row) {
        const CblImportEntry &entry = m_entries.at(row);
        // An entry the user set to missing has no choice either, but counts as decided and is left
        // out.
        if (!entry.chosen && !entry.changed)
            rows.append(row);
    }
    return rows;
}

void CblImportModel::recount()
{
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    m_withComic = 0;
    for (const CblImportEntry &entry : m_entries)
        count(entry);
}

void CblImportModel::uncount(const CblImportEntry &entry)
{
    --m_counts[statusOf(entry)];
    m_withComic -= comicWithFile(entry.chosen) ? 1 : 0;
}

void CblImportModel::count(const CblImportEntry &entry)
{
    ++m_counts[statusOf(entry)];
    m_withComic += comicWithFile(entry.chosen) ? 1 : 0;
}

void CblImportModel::rowChanged(int row)
{
    // The empty role list means that any role may differ: a new status can alter text, font and
    // colour at once.
    emit dataChanged(index(row, 0), index(row, columnCountValue - 1), {});
}

QModelIndex CblImportModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= columnCountValue || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row < m_entries.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // Only an entry has a child, and only at row 0. The child of entry row 4 gets id 5, from which
    // parent() gets back row 4; without the added one, the child of row 0 would look like an
    // entry.
    if (parent.internalId() == 0 && row == 0 && parent.row() < m_entries.size())
        return createIndex(0, column, quintptr(parent.row() + 1));
    return QModelIndex();
}

QModelIndex CblImportModel::parent(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return QModelIndex();
    return createIndex(int(index.internalId() - 1), 0, quintptr(0));
}

int CblImportModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_entries.size());
    // Children hang under column 0 only, which matches the column parent() returns.
    return parent.internalId() == 0 && parent.column() == 0 ? 1 : 0;
}

int CblImportModel::columnCount(const QModelIndex &) const
{
    return columnCountValue;
}

Qt::ItemFlags CblImportModel::flags(const QModelIndex &index) const
{
    // Enabled but not selectable, so a selection holds entry rows only.
    if (index.isValid() && index.internalId() != 0)
        return Qt::ItemIsEnabled;
    return QAbstractItemModel::flags(index);
}

QVariant CblImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("#");
    case 1:
        return tr("In the file");
    case 2:
        return tr("Comic in your library");
    case 3:
        return tr("Status");
    case 4:
        return QString();
    default:
        return QVariant();
    }
}

QVariant CblImportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.internalId() != 0 || index.row() >= m_entries.size())
        return QVariant();
    const CblImportEntry &entry = m_entries.at(index.row());
    const int column = index.column();
    if (role == statusRole)
        return statusOf(entry);
    if (role == Qt::FontRole && column == 2) {
        if (comicWithFile(entry.chosen))
            return QVariant();
        QFont font;
        font.setItalic(true);
        return font;
    }
    if (role == Qt::ForegroundRole && column == 3) {
        const int status = statusOf(entry);
        if (m_warningColor.isValid() && (status == CblAmbiguous || status == CblMissing))
            return m_warningColor;
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case 0:
        return uint(index.row() + 1);
    case 1:
        return cblBookLabel(entry.book);
    case 2:
        if (const CblLibraryComic *comic = comicWithFile(entry.chosen))
            return comic->path.section(u'/', -1);
        // Something is chosen, but it is no library comic with a file.
        if (entry.chosen)
            return tr("Already missing in your library");
        // Once the user has set the entry to missing, its candidates are no longer offered here.
        if (!entry.changed && !entry.result.candidates.isEmpty())
            return tr("%n possible comic(s)", nullptr, int(entry.result.candidates.size()));
        return tr("Not in library");
    case 3:
        return statusText(statusOf(entry));
    default:
        return QVariant();
    }
}
