#pragma once

#include "gui/themes/themable.h"

#include <QWidget>

// The blank page that covers the content area while the views manager builds
// and binds the next comics view: one flat colour, the grid's background.
class ComicsViewTransition
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit ComicsViewTransition(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void applyTheme(const Theme &current) override;
};
