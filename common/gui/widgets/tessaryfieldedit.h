#pragma once

#include <QLineEdit>

class QAction;

// The editor of a field shared by several selected comics: it shows "Click to
// overwrite" until the user clicks into it, so a field left alone keeps each
// comic's own value. The owner connects the "Restore to default" action.
class TessaryFieldEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TessaryFieldEdit(QWidget *parent = nullptr);

    // Empties the text and brings the "Click to overwrite" hint back.
    void clear();

    QAction *restoreAction;

protected:
    void focusInEvent(QFocusEvent *event) override;
};
