#pragma once

#include <QProxyStyle>
#include <QString>

class QAction;
class QColor;
class QToolButton;
class QWidget;

// The style of every header button: the application's, except that a pressed
// button keeps its icon where it is.
class HeaderButtonStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The one instance, made on first use and kept for the process.
    static HeaderButtonStyle *instance();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

private:
    HeaderButtonStyle() = default;
};

// A 28 x 28 flat button with an 18 x 18 icon that triggers the action.
QToolButton *createHeaderButton(QAction *action, QWidget *parent);

// A header button's sheet: transparent, rounded, the two colours on hover
// and press.
QString headerButtonStyleSheet(const QColor &hover, const QColor &pressed);
