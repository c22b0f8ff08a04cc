#include "operationpagehead.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

OperationPageHead::OperationPageHead(QWidget *parent)
    : QWidget(parent)
    , m_iconLabel(new QLabel(this))
    , m_titleLabel(new QLabel(this))
    , m_descriptionLabel(new QLabel(this))
{
    setFixedWidth(650);
    // The text column's stretches would make the block take a share of the
    // page's spare height, and move it down when a look hides the covers.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setMaximumWidth(330);

    auto *text = new QVBoxLayout;
    text->addStretch();
    text->addWidget(m_titleLabel);
    text->addSpacing(12);
    text->addWidget(m_descriptionLabel);
    text->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
    layout->addSpacing(30);
    layout->addLayout(text, 1);
    layout->addStretch();
}
