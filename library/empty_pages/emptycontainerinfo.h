#pragma once

#include "gui/themes/themable.h"

#include <QWidget>

class QLabel;

// A picture above a one-line text on the theme's empty-container background:
// what the content area shows for a source without comics. The pages derive
// from it and choose the picture and the text.
class EmptyContainerInfo
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit EmptyContainerInfo(QWidget *parent = nullptr);

    QLabel *iconLabel;
    QLabel *titleLabel;

protected:
    // 100 pixels of space, the picture, 30 pixels, the text, then a stretch.
    void setUpDefaultLayout();

    void paintEvent(QPaintEvent *event) override;
    void applyTheme(const Theme &current) override;

    // The part of a theme change every page shares; the pages add their
    // picture after it.
    void applyTitleTheme(const Theme &current);

    // Called last by every page's constructor: applies the current theme and
    // follows its changes. During that first application
    // followingTheme() is still false, so pages whose picture the views
    // manager chooses can leave it unset.
    void followTheme();
    bool followingTheme() const { return m_followingTheme; }

private:
    bool m_followingTheme = false;
};
