/*
 * Shows a main title above a sub title, with the two labels as the only storage for the texts that
 * the getters return and the setters replace.
 */
#include "titleheader.h"

#include <QLabel>
#include <QVBoxLayout>

TitleHeader::TitleHeader(QWidget *parent)
    : QWidget(parent)
    , m_mainTitleLabel(new QLabel(tr("SEARCH"), this))
    , m_subTitleLabel(new QLabel(this))
{
    // Keeps Qt from guessing the format: a sub title containing something like <b> is shown as
    // typed, not rendered as rich text.
    m_subTitleLabel->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mainTitleLabel);
    layout->addWidget(m_subTitleLabel);
    // Comes after both labels exist, because applyTheme() styles them.
    initTheme(this);
}

QString TitleHeader::title() const
{
    return m_mainTitleLabel->text();
}

QString TitleHeader::subTitle() const
{
    return m_subTitleLabel->text();
}

void TitleHeader::setTitle(const QString &title)
{
    m_mainTitleLabel->setText(title);
}

void TitleHeader::setSubTitle(const QString &title)
{
    m_subTitleLabel->setText(title);
}

void TitleHeader::showButtons(bool show)
{
    Q_UNUSED(show)
}

void TitleHeader::applyTheme(const Theme &current)
{
    m_mainTitleLabel->setStyleSheet(current.metadataScraperDialog.titleTextStyleSheet);
    m_subTitleLabel->setStyleSheet(current.metadataScraperDialog.labelStyleSheet);
}
