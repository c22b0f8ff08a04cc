#pragma once

#include "gui/library_widgets/ratingstars.h"

#include <QWidget>

// The editor of the rating column: lies over the cell while the pointer rests
// on the rating of a selected row, draws nothing (the stars under it stay
// visible) and turns a click into a new rating.
class StarEditor : public QWidget
{
    Q_OBJECT

public:
    explicit StarEditor(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    const RatingStars &starRating() const { return m_stars; }
    void setStarRating(const RatingStars &stars) { m_stars = stars; }
    // Whether a click picked a value other than the one shown.
    bool ratingChosen() const { return m_ratingChosen; }

signals:
    void editingFinished();
    void commitData();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    RatingStars m_stars { 1 };
    bool m_ratingChosen = false;
};
