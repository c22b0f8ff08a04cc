#pragma once

#include <QDialog>
#include <QPersistentModelIndex>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ReadingListModel;

// Where a reading list, smart list or list folder goes: a list folder of the
// item's own kind, or the top level. Targets the model refuses are grey and
// cannot be chosen. Reads the model only; the caller moves the item.
class MoveToFolderDialog : public QDialog
{
    Q_OBJECT

public:
    MoveToFolderDialog(ReadingListModel *model, const QModelIndex &item, QWidget *parent = nullptr);

    // The folder of the first selected tree item; invalid for "Top level"
    // and when nothing is selected.
    QModelIndex selectedFolderIndex() const;

private:
    void addFolders(QTreeWidgetItem *treeParent, const QModelIndex &modelParent);
    void disableRefusedTargets(QTreeWidgetItem *item);

    ReadingListModel *m_model;
    QPersistentModelIndex m_movedItem;
    QTreeWidget *m_folderTree;
    QPushButton *m_okButton = nullptr;
};
