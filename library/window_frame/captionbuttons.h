#pragma once

#include <QColor>
#include <QWidget>

#include <array>

class CaptionButtonCell;
class QVariantAnimation;

// The seven colours the caption buttons paint with.
struct CaptionButtonColors
{
    QColor glyph;
    QColor inactiveGlyph;
    QColor hoverBackground;
    QColor pressedBackground;
    QColor closeHoverBackground = QColor(196, 43, 28, 255);
    QColor closePressedBackground = QColor(196, 43, 28, 152);
    QColor closeGlyphHighlight = QColor(Qt::white);
};

// Minimise, maximise or restore, and close, painted at the top right of a
// window that has no title bar of its own: three cells of 46 pixels, as high
// as the widget. A hover shows at once and fades out in 150 ms; the close
// cell turns red. A click is a press and a release on the same cell, so a
// press dragged to another cell does nothing and a double-click is two
// clicks. Each cell is also a button that assistive tools can name and press.
class CaptionButtons : public QWidget
{
    Q_OBJECT

public:
    enum Button { NoButton = -1, Minimize = 0, Maximize = 1, Close = 2 };
    static constexpr int cellWidth = 46;
    static constexpr int buttonCount = 3;
    static constexpr int fadeOutMs = 150;

    explicit CaptionButtons(QWidget *parent);

    // The cell under the point (the widget's coordinates), NoButton outside.
    int buttonAt(const QPoint &point) const;
    void setHoveredButton(int index);
    void setPressedButton(int index);
    void setWindowActive(bool active);
    void setMaximized(bool maximized);
    void setCaptionColors(const CaptionButtonColors &colors);

    int hoveredButton() const { return m_hoveredButton; }
    int pressedButton() const { return m_pressedButton; }
    bool isWindowActive() const { return m_windowActive; }
    bool isMaximized() const { return m_maximized; }
    // 1.0 while hovered, falling to 0.0 after.
    qreal hoverProgress(int index) const;
    const CaptionButtonColors &captionColors() const { return m_colors; }
    // The cell as assistive tools see it.
    CaptionButtonCell *cell(int index) const;

signals:
    // A click on the cell, by the mouse or by an assistive tool.
    void buttonClicked(int button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect cellRect(int index) const;
    void press(const QPoint &point);
    void updateMaximizeName();

    CaptionButtonColors m_colors;
    int m_hoveredButton = NoButton;
    int m_pressedButton = NoButton;
    bool m_windowActive = true;
    bool m_maximized = false;
    std::array<qreal, buttonCount> m_hoverProgress {};
    std::array<QVariantAnimation *, buttonCount> m_hoverAnimations {};
    std::array<CaptionButtonCell *, buttonCount> m_cells {};
};
