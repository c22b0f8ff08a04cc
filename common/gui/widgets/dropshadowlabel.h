#pragma once

#include <QColor>
#include <QLabel>

// A label whose text carries a one-pixel shadow below it. Both colours are
// the owner's to set (a theme's title colours); until then they are invalid.
class DropShadowLabel : public QLabel
{
    Q_OBJECT

public:
    explicit DropShadowLabel(const QString &text, QWidget *parent = nullptr);
    explicit DropShadowLabel(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    void setDropShadowColor(const QColor &color);
    QColor color() const { return m_textColor; }
    QColor dropShadowColor() const { return m_shadowColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawText(QPainter *painter, QPoint offset, const QColor &color);

    QColor m_shadowColor;
    QColor m_textColor;
};
