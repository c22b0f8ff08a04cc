#pragma once

#include "gui/themes/themable.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

// The page number badge of the page view: it rests in the parent's top-right
// corner, above the top edge while hidden, and slides down into view or back
// up. Hiding only moves it out of sight; the widget itself stays visible.
class PageLabelWidget
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit PageLabelWidget(QWidget *parent);

    // Text size by the height of the screen, and the margins around it.
    static int textSizeForScreenHeight(int height);
    static QMargins marginsForTextSize(int textSize);

    QString text() const;
    int textSize() const { return m_textSize; }
    bool isAnimating() const;

public slots:
    void show();
    void hide();
    void setText(const QString &text);
    void updatePosition();

protected:
    void paintEvent(QPaintEvent *event) override;
    void applyTheme(const Theme &theme) override;

private:
    QLabel *textLabel = nullptr;
    QPropertyAnimation *animation = nullptr;
    QColor backgroundColor;
    int m_textSize = 12;
};
