#pragma once

#include <QWidget>

class QLabel;

// The head block both full-window pages share: an icon at the left of a
// title over a word-wrapped description, 650 pixels wide, centred.
class OperationPageHead : public QWidget
{
    Q_OBJECT

public:
    explicit OperationPageHead(QWidget *parent = nullptr);

    QLabel *icon() const { return m_iconLabel; }
    QLabel *title() const { return m_titleLabel; }
    QLabel *description() const { return m_descriptionLabel; }

private:
    QLabel *m_iconLabel;
    QLabel *m_titleLabel;
    QLabel *m_descriptionLabel;
};
