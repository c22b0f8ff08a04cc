#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPixmap;
class QPropertyAnimation;

// The endlessly pulsing line of the operation progress page: a glow line over
// a plain one fades out and in, one cycle every two seconds, for as long as
// the widget lives. The owner gives it both pictures.
class TessaryActivityIndicatorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TessaryActivityIndicatorWidget(QWidget *parent = nullptr);

    // The plain line in the layout; the glow over it at (4, 4), its own size.
    void setPictures(const QPixmap &line, const QPixmap &glow);

    QLabel *baseLine() const { return m_baseLineLabel; }
    QLabel *glowLine() const { return m_glowLineLabel; }
    QGraphicsOpacityEffect *glowEffect() const { return m_glowEffect; }

private:
    QLabel *m_baseLineLabel;
    QLabel *m_glowLineLabel;
    QGraphicsOpacityEffect *m_glowEffect;
    QPropertyAnimation *m_fadeOutAnimation;
    QPropertyAnimation *m_fadeInAnimation;
};
