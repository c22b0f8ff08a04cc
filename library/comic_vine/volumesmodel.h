#pragma once

#include "jsonmodel.h"

#include <QList>

// The volumes of one volume-search reply: name, start year, issue count and
// publisher are shown; the cover address, the deck and the id are read by
// the volume page.
class VolumesModel : public JSONModel
{
    Q_OBJECT
public:
    enum Column { SeriesName = 0, Year, NumIssues, Publisher, CoverUrl, Deck, Id };

    using JSONModel::JSONModel;

    void load(const QString &json) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // One of the seven texts of a row; empty for a row that does not exist.
    QString text(int row, Column column) const;
    QString getVolumeId(int row) const { return text(row, Id); }
    QString getCoverURL(int row) const { return text(row, CoverUrl); }
    QString getDeck(int row) const { return text(row, Deck); }

private:
    QList<QStringList> m_rows;
};
