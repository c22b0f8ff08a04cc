#pragma once

#include <QPlainTextEdit>

class QAction;

// The multi-line editor of a field shared by several selected comics: it holds
// the text "Click to overwrite" until the user clicks or tabs into it. The
// owner connects the "Restore to default" action.
class TessaryFieldPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TessaryFieldPlainTextEdit(QWidget *parent = nullptr);

    // Empties the text, clears the modified flag, and shows the hint again.
    void clear();

    QAction *restoreAction;

protected:
    void focusInEvent(QFocusEvent *event) override;
};
