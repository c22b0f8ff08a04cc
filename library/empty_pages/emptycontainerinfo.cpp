/*
 * Builds the two centred labels and the painting that the empty pages share; a derived constructor
 * arranges them with setUpDefaultLayout() and ends with followTheme().
 */
#include "empty_pages/emptycontainerinfo.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

EmptyContainerInfo::EmptyContainerInfo(QWidget *parent)
    : QWidget(parent)
    , iconLabel(new QLabel(this))
    , titleLabel(new QLabel(this))
{
    iconLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
}

void EmptyContainerInfo::followTheme()
{
    // Not called in this class's constructor, where a virtual call would not yet reach the derived
    // page's applyTheme().
    initTheme(this);
    m_followingTheme = true;
}

void EmptyContainerInfo::setUpDefaultLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->addSpacing(100);
    layout->addWidget(iconLabel);
    layout->addSpacing(30);
    layout->addWidget(titleLabel);
    layout->addStretch();
}

void EmptyContainerInfo::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme.emptyContainer.backgroundColor);
    QWidget::paintEvent(event);
}

void EmptyContainerInfo::applyTheme(const Theme &current)
{
    applyTitleTheme(current);
}

void EmptyContainerInfo::applyTitleTheme(const Theme &current)
{
    titleLabel->setStyleSheet(current.emptyContainer.titleStyleSheet);
    // The background is painted by hand in paintEvent(), so the page needs a repaint besides the
    // label's new style sheet.
    update();
}
