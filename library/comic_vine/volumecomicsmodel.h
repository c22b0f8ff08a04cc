#pragma once

#include "jsonmodel.h"

#include <QList>

// The issues of one volume in natural order of issue number, with as many
// blank rows after them as the line-up page asks for.
class VolumeComicsModel : public JSONModel
{
    Q_OBJECT
public:
    enum Column { Number = 0, Title, CoverUrl, Id, IssueJson };

    using JSONModel::JSONModel;

    void load(const QString &json) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // One of the five texts of a loaded row; empty for a blank or missing row.
    QString text(int row, Column column) const;
    QString getComicId(int row) const { return text(row, Id); }
    QString getCoverURL(int row) const { return text(row, CoverUrl); }
    QString getIssueJson(int row) const { return text(row, IssueJson); }
    int loadedRowCount() const { return int(m_rows.size()); }

public slots:
    void addExtraRows(int numRows);

private:
    QList<QStringList> m_rows;
    int m_extraRows = 0;
};
