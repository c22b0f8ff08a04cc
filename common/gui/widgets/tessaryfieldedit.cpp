/*
 * Shows the overwrite hint as a placeholder, so text() stays empty while the hint is visible.
 */
#include "gui/widgets/tessaryfieldedit.h"

#include <QAction>
#include <QFocusEvent>

TessaryFieldEdit::TessaryFieldEdit(QWidget *parent)
    : QLineEdit(parent)
    , restoreAction(new QAction(tr("Restore to default"), this))
{
    addAction(restoreAction);
    setPlaceholderText(tr("Click to overwrite"));
    setModified(false);
}

void TessaryFieldEdit::clear()
{
    setPlaceholderText(tr("Click to overwrite"));
    QLineEdit::clear();
    // Reset after the clearing, which can itself count as an edit; the field then reads as
    // untouched.
    setModified(false);
}

void TessaryFieldEdit::focusInEvent(QFocusEvent *event)
{
    // Tabbing through the dialog keeps the hint; a click means "overwrite".
    if (event->reason() == Qt::MouseFocusReason)
        setPlaceholderText(QString());
    QLineEdit::focusInEvent(event);
}
