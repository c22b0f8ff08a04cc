/*
 * Takes a key cell's editor from opening to commit. createEditor ties the edit's editingFinished
 * to closeShortcutEditor, which emits commitData, answered by the view with setModelData, and then
 * closeEditor. Closing marks the editor, and whatever signals or events still arrive for it are
 * passed over.
 */
#include "gui/shortcuts/editshortcutitemdelegate.h"

#include "gui/shortcuts/keysequencelineedit.h"

#include <QEvent>

namespace {
// Set on an editor once it has been committed and closed: the accept button
// and the loss of focus that follows it would commit it a second time.
const char closedProperty[] = "shortcutEditorClosed";

bool isClosed(const QObject *editor)
{
    return editor && editor->property(closedProperty).toBool();
}
} // namespace

EditShortcutItemDelegate::EditShortcutItemDelegate(QObject *parent)
    : QItemDelegate(parent)
{
    // Connected in the constructor, before a view can connect to the delegate, so the mark is set
    // before the view reacts to the signal. It also covers closings that the base class's event
    // filter starts.
    connect(this, &QAbstractItemDelegate::closeEditor, this,
            [](QWidget *editor) { editor->setProperty(closedProperty, true); });
}

QWidget *EditShortcutItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                const QModelIndex &) const
{
    auto *editor = new KeySequenceLineEdit(parent);
    connect(editor, &QLineEdit::editingFinished, this, &EditShortcutItemDelegate::closeShortcutEditor);
    return editor;
}

void EditShortcutItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<KeySequenceLineEdit *>(editor))
        edit->setText(index.data(Qt::DisplayRole).toString());
}

void EditShortcutItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<KeySequenceLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void EditShortcutItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                    const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool EditShortcutItemDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The base filter would take Tab, Return and Escape as commit or cancel. Other events, loss of
    // focus among them, still go to it.
    if (event->type() == QEvent::KeyPress || isClosed(object))
        return false;
    return QItemDelegate::eventFilter(object, event);
}

void EditShortcutItemDelegate::closeShortcutEditor()
{
    auto *editor = qobject_cast<QWidget *>(sender());
    if (!editor || isClosed(editor))
        return;
    // The commit comes first because the view lets go of the editor, and the text in it, on
    // closeEditor.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
