#pragma once

#include <QColor>
#include <QWidget>

// A one-pixel line between the side bar's sections, 5 pixels short of either
// edge, in the colour the side bar gives it.
class TessarySideBarSeparator : public QWidget
{
    Q_OBJECT

public:
    explicit TessarySideBarSeparator(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color { QStringLiteral("#575757") };
};
