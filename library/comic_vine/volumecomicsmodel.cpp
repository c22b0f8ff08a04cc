/*
 * Turns a reply listing a volume's issues into rows of five texts, sorted by issue number. The
 * view sees the first two as columns, and the others are reached through text(). Blank rows are
 * only a number added to rowCount(), so every access by row checks against the loaded rows.
 * Neither load() nor addExtraRows() announces its changes to views, so both belong before the
 * model is shown.
 */
#include "volumecomicsmodel.h"

#include "log/logger.h"
#include "util/naturalsort.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

void VolumeComicsModel::load(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // A reply that cannot be parsed adds no rows. One that parses but has no results array also
    // adds none, since the missing value reads as an empty array.
    if (error.error != QJsonParseError::NoError) {
        QLOG_DEBUG() << "Error detected";
        return;
    }
    const QJsonArray results = document.object().value(QStringLiteral("results")).toArray();
    for (const QJsonValue &value : results) {
        const QJsonObject issue = value.toObject();
        const QJsonValue name = issue.value(QStringLiteral("name"));
        // The order must follow the Column enum, whose values are the positions used for reading.
        // A null or absent name becomes "-", while an empty string stays empty.
        m_rows.append(QStringList {
                issue.value(QStringLiteral("issue_number")).toVariant().toString(),
                name.isNull() || name.isUndefined() ? QStringLiteral("-") : name.toVariant().toString(),
                issue.value(QStringLiteral("image")).toObject().value(QStringLiteral("medium_url")).toString(),
                issue.value(QStringLiteral("id")).toVariant().toString(),
                QString::fromUtf8(QJsonDocument(issue).toJson(QJsonDocument::Compact)),
        });
    }
    // Natural order puts issue 2 before issue 10, where plain text comparison would put "10"
    // first.
    std::sort(m_rows.begin(), m_rows.end(),
              [](const QStringList &a, const QStringList &b) { return naturalCompare(a[Number], b[Number]) < 0; });
}

int VolumeComicsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size()) + m_extraRows;
}

int VolumeComicsModel::columnCount(const QModelIndex &parent) const
{
    // Without a loaded issue there are no columns, even if blank rows were asked for.
    return parent.isValid() || m_rows.isEmpty() ? 0 : 2;
}

QVariant VolumeComicsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        if (index.row() >= m_rows.size() || index.column() > Title)
            return {};
        return m_rows[index.row()][index.column()];
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((index.column() == Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QVariant VolumeComicsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        if (section == Number)
            return QStringLiteral("issue");
        if (section == Title)
            return tr("title");
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section == Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QString VolumeComicsModel::text(int row, Column column) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].value(column) : QString();
}

void VolumeComicsModel::addExtraRows(int numRows)
{
    // Replaces the earlier number rather than adding to it; a negative one counts as 0.
    m_extraRows = std::max(0, numRows);
}
