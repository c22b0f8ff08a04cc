#pragma once

#include <QModelIndexList>
#include <QObject>
#include <QVariantMap>

class QAbstractItemModel;
class QItemSelectionModel;

// The comic selection of a QML comics view, kept on the widget side by row
// of the comic model's top level. The scene changes it through the row
// invokables and re-reads whatever depends on it when selectionRevision moves.
class TessaryComicsSelectionHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qulonglong selectionRevision READ selectionRevision NOTIFY selectionChanged)

public:
    explicit TessaryComicsSelectionHelper(QObject *parent = nullptr);

    // A new, empty selection over the model; null is ignored.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    QItemSelectionModel *selectionModel() const { return m_selectionModel; }
    qulonglong selectionRevision() const { return m_selectionRevision; }

    // Rows outside the model are ignored.
    Q_INVOKABLE void selectIndex(int index);
    Q_INVOKABLE void selectOnly(int index);
    Q_INVOKABLE void deselectIndex(int index);
    Q_INVOKABLE bool isSelectedIndex(int index) const;
    Q_INVOKABLE void clear();
    Q_INVOKABLE int numItemsSelected() const;
    // In selection order: the row selected last, -1 when none.
    Q_INVOKABLE int lastSelectedIndex() const;
    // In selection order: the row selected first, invalid when none.
    Q_INVOKABLE QModelIndex currentIndex() const;
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE QModelIndexList selectedIndexes() const;
    Q_INVOKABLE QModelIndexList selectedRows(int column) const;
    Q_INVOKABLE QModelIndexList selectedRows() const;

    // What the selected-comics panel shows: counts by reading state, pages,
    // size, series, the first three covers and the missing files.
    QVariantMap selectedComicsInfo() const;

signals:
    void selectionChanged();

private:
    QModelIndex rowIndex(int row) const;
    void bumpRevision();

    QAbstractItemModel *m_model = nullptr;
    QItemSelectionModel *m_selectionModel = nullptr;
    qulonglong m_selectionRevision = 0;
};
