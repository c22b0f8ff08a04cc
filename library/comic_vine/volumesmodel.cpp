/*
 * Turns a volume search reply into rows of seven texts, of which the view shows four: name, year,
 * number of issues and publisher. load() filters and stores the rows, data() hands out the visible
 * cells with the numeric ones converted, and text() gives any stored field as it was received.
 * Rows are added without notice to views, so loading belongs before the model is attached.
 */
#include "volumesmodel.h"

#include "log/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// Accepts a number as well as a string, so 1987 and "1987" give the same text. A null or missing
// value gives an empty one.
QString jsonText(const QJsonValue &value)
{
    return value.toVariant().toString();
}

} // namespace

void VolumesModel::load(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        QLOG_DEBUG() << "Error detected";
        return;
    }
    const QJsonObject reply = document.object();
    // The reply's total caps the rows: an element it counts but that is empty
    // still uses up its place.
    int remaining = reply.value(QStringLiteral("number_of_total_results")).toVariant().toInt();
    const QJsonArray results = reply.value(QStringLiteral("results")).toArray();
    for (const QJsonValue &value : results) {
        const QJsonObject volume = value.toObject();
        // Positions must agree with the Column values, because every later access uses those as
        // indexes into the row.
        const QStringList row {
            jsonText(volume.value(QStringLiteral("name"))),
            jsonText(volume.value(QStringLiteral("start_year"))),
            jsonText(volume.value(QStringLiteral("count_of_issues"))),
            jsonText(volume.value(QStringLiteral("publisher")).toObject().value(QStringLiteral("name"))),
            jsonText(volume.value(QStringLiteral("image")).toObject().value(QStringLiteral("medium_url"))),
            jsonText(volume.value(QStringLiteral("deck"))),
            jsonText(volume.value(QStringLiteral("id"))),
        };
        // Publisher, deck and id do not count: an element with nothing but these is still treated
        // as empty and dropped.
        const bool empty = row[SeriesName].isEmpty() && row[Year].isEmpty() && row[NumIssues].isEmpty()
                && row[CoverUrl].isEmpty();
        // With a total of 2 and the elements empty, A, B, the empty one lowers the count to 1, A
        // is stored and lowers it to 0, and B is left out. A reply without a total reads as 0 and
        // yields no rows.
        if (remaining > 0 && !empty)
            m_rows.append(row);
        --remaining;
    }
}

int VolumesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int VolumesModel::columnCount(const QModelIndex &parent) const
{
    // Cover address, deck and id lie beyond these four columns and are reached through text().
    return parent.isValid() || m_rows.isEmpty() ? 0 : 4;
}

QVariant VolumesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int column = index.column();
    // A year or count that is blank or not a number converts to 0, so it is shown as 0 and sorts
    // before positive numbers. text() still returns the original string.
    if (role == Qt::DisplayRole) {
        // Numbers, so that a sorting proxy orders years and counts as numbers.
        if (column == Year || column == NumIssues)
            return m_rows[index.row()][column].toInt();
        if (column == SeriesName || column == Publisher)
            return m_rows[index.row()][column];
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment horizontal = column == Year || column == NumIssues ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    return {};
}

QVariant VolumesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case SeriesName:
            return QStringLiteral("series");
        case Year:
            return tr("year");
        case NumIssues:
            return tr("issues");
        case Publisher:
            return tr("publisher");
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment horizontal = section == Year || section == NumIssues ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    return {};
}

QString VolumesModel::text(int row, Column column) const
{
    // A row outside the list gives an empty string, so callers need no range check of their own.
    return row >= 0 && row < m_rows.size() ? m_rows[row].value(column) : QString();
}
