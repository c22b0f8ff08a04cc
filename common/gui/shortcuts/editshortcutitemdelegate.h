#pragma once

#include <QItemDelegate>

// Edits the key column of the shortcut editor with a KeySequenceLineEdit.
// Key presses reach the edit untouched, so Tab, Return and Escape are keys
// like any other; the edit is committed by its accept button or when it
// loses the focus.
class EditShortcutItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit EditShortcutItemDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private slots:
    void closeShortcutEditor();
};
