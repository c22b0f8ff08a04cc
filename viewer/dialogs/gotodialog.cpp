#include "gotodialog.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

GoToDialog::GoToDialog(QWidget *parent)
    : QDialog(parent)
{
    m_numPagesLabel = new QLabel(tr("Total pages: "), this);
    m_numPagesLabel->setObjectName(QStringLiteral("totalPages"));
    m_textLabel = new QLabel(tr("Page: "), this);
    m_textLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_pageEdit = new QLineEdit(this);
    m_pageEdit->setAccessibleName(tr("Page"));
    m_validator = new QIntValidator(this);
    // Before the page count is known the top stays the validator's own
    // (the largest int); the page view ignores a page beyond the end.
    m_validator->setBottom(1);
    m_pageEdit->setValidator(m_validator);
    m_textLabel->setBuddy(m_pageEdit);
    // Says which numbers name a page, and why a number past the last one
    // does not move.
    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setObjectName(QStringLiteral("pageRange"));
    m_rangeLabel->setWordWrap(true);
    m_rangeLabel->hide();
    connect(m_pageEdit, &QLineEdit::textEdited, this, &GoToDialog::showRange);

    m_accept = new QPushButton(tr("Go To"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    connect(m_accept, &QPushButton::clicked, this, &GoToDialog::goTo);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);

    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(m_textLabel);
    pageRow->addWidget(m_pageEdit);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);

    auto *column = new QVBoxLayout;
    column->addWidget(m_numPagesLabel);
    column->addLayout(pageRow);
    column->addWidget(m_rangeLabel);
    column->addStretch();
    column->addLayout(buttons);

    // The themes carry no go-to image, so the dialog has no image column.
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(column);

    setWindowTitle(tr("Go to..."));
    setModal(true);
    m_pageEdit->setFocusPolicy(Qt::StrongFocus);
    m_pageEdit->setFocus();
}

QString GoToDialog::totalPagesText() const
{
    return m_numPagesLabel->text();
}

QString GoToDialog::rangeText() const
{
    return m_rangeLabel->isHidden() ? QString() : m_rangeLabel->text();
}

bool GoToDialog::pageCountKnown() const
{
    return m_validator->top() != std::numeric_limits<int>::max();
}

void GoToDialog::showRange()
{
    if (!pageCountKnown()) {
        m_rangeLabel->hide();
        return;
    }
    m_rangeLabel->setText(tr("Pages 1 to %1").arg(m_validator->top()));
    m_rangeLabel->show();
    growToFitRange();
}

void GoToDialog::growToFitRange()
{
    // The line wraps, and a window's layout only asks for the height of one
    // line of it: without this the rest of the text is cut off. An open
    // dialog only grows, so a size the reader gave it stays; a hidden one is
    // sized to its contents when it is shown.
    if (!isVisible())
        return;
    layout()->activate();
    resize(size().expandedTo(sizeHint()));
}

void GoToDialog::goTo()
{
    bool ok = false;
    const uint page = m_pageEdit->text().toUInt(&ok, 10);
    if (!ok || page == 0 || page > uint(m_validator->top())) {
        // The field keeps what was typed, so the reader can mend it.
        if (pageCountKnown() && !m_pageEdit->text().isEmpty()) {
            m_rangeLabel->setText(tr("There is no page %1: enter a page from 1 to %2.")
                                          .arg(m_pageEdit->text())
                                          .arg(m_validator->top()));
            m_rangeLabel->show();
            growToFitRange();
        }
        m_pageEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    emit goToPage(page - 1);
    close();
}

void GoToDialog::setNumPages(uint numPages)
{
    m_numPagesLabel->setText(tr("Total pages: ") + QString::number(numPages));
    m_validator->setTop(int(qMin<uint>(numPages, uint(std::numeric_limits<int>::max()))));
    showRange();
}

void GoToDialog::open()
{
    m_pageEdit->clear();
    showRange();
    m_pageEdit->setFocus();
    QDialog::open();
    growToFitRange();
}

void GoToDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A closed dialog keeps its native window, and assistive tools go on
    // listing it among the program's windows: it is given back once the
    // dialog is hidden, and made anew when it is shown again. A hide that
    // comes with the parent window (minimised) keeps it.
    QTimer::singleShot(0, this, [this] {
        if (isHidden() && windowHandle())
            destroy();
    });
}
