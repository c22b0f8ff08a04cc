/*
 * Keeps the hint as real document text, so toPlainText() returns it while it is shown.
 */
#include "gui/widgets/tessaryfieldplaintextedit.h"

#include <QAction>
#include <QFocusEvent>

TessaryFieldPlainTextEdit::TessaryFieldPlainTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
    , restoreAction(new QAction(tr("Restore to default"), this))
{
    addAction(restoreAction);
    document()->setModified(false);
    setPlainText(tr("Click to overwrite"));
}

void TessaryFieldPlainTextEdit::clear()
{
    QPlainTextEdit::clear();
    document()->setModified(false);
    setPlainText(tr("Click to overwrite"));
}

void TessaryFieldPlainTextEdit::focusInEvent(QFocusEvent *event)
{
    // The hint is recognised by comparing text, so the wording here must match the constructor and
    // clear(). Text that differs from it is kept.
    if ((event->reason() == Qt::MouseFocusReason || event->reason() == Qt::TabFocusReason)
        && toPlainText() == tr("Click to overwrite"))
        setPlainText(QString());
    QPlainTextEdit::focusInEvent(event);
}
