#pragma once

#include "gui/themes/themable.h"

#include <QColor>
#include <QPushButton>

// The small move buttons of the line-up page, with an accent stripe on the
// side that faces the other button.
class ScrapperToolButton
    : public QPushButton
    , protected Themable
{
    Q_OBJECT
public:
    enum Appearance { Default = 0, Left = 1, Right = 2 };

    explicit ScrapperToolButton(Appearance appearance = Default, QWidget *parent = nullptr);

    Appearance appearance() const { return m_appearance; }
    QColor fillColor() const { return m_fillColor; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void applyTheme(const Theme &current) override;

private:
    Appearance m_appearance;
    QColor m_fillColor;
};
