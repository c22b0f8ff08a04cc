#pragma once

#include <QLineEdit>

class QToolButton;

// Captures one key chord as its native text. Every key press replaces the
// text, Tab, Return and Escape included; a clear button empties it and an
// accept button finishes the edit.
class KeySequenceLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit KeySequenceLineEdit(QWidget *parent = nullptr);

    QToolButton *clearButton() const { return m_clearButton; }
    QToolButton *acceptButton() const { return m_acceptButton; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_clearButton;
    QToolButton *m_acceptButton;
};
