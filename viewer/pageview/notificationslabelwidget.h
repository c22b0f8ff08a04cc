#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

// The short notice in the middle of the page view ("Last page!", "150%"):
// fully visible at once, then fading out to hidden.
class NotificationsLabelWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NotificationsLabelWidget(QWidget *parent = nullptr);

    QString text() const;

public slots:
    void flash();
    void setText(const QString &text);
    void updatePosition();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *textLabel = nullptr;
    QGraphicsOpacityEffect *effect = nullptr;
    QPropertyAnimation *anim = nullptr;
};
