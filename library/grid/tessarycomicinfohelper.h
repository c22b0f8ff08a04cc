#pragma once

#include <QModelIndex>
#include <QObject>

class ComicModel;

// Marks of one comic row written from a QML scene through the comic model.
// Rows outside the model are ignored.
class TessaryComicInfoHelper : public QObject
{
    Q_OBJECT

public:
    explicit TessaryComicInfoHelper(QObject *parent = nullptr);

    void setModel(ComicModel *model) { m_model = model; }
    ComicModel *model() const { return m_model; }

    Q_INVOKABLE void rate(int index, int rating);
    Q_INVOKABLE void setRead(int index, bool read);
    Q_INVOKABLE void addToFavorites(int index);
    Q_INVOKABLE void removeFromFavorites(int index);

private:
    QModelIndex rowIndex(int row) const;

    ComicModel *m_model = nullptr;
};
