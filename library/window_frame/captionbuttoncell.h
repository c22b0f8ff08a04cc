#pragma once

#include <QAbstractButton>

// One cell of the caption buttons as assistive tools see it: a button with
// its name that they can press. It paints nothing and takes no mouse event;
// the caption buttons paint the cells and follow the mouse themselves.
class CaptionButtonCell : public QAbstractButton
{
    Q_OBJECT

public:
    CaptionButtonCell(const QString &accessibleName, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
