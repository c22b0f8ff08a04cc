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
    numPagesLabel = new QLabel(tr("Total pages: "), this);
    numPagesLabel->setAccessibleName(tr("Total pages"));
    textLabel = new QLabel(tr("Page: "), this);
    textLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    pageEdit = new QLineEdit(this);
    pageEdit->setAccessibleName(tr("Page"));
    validator = new QIntValidator(this);
    // Before the page count is known the top stays the validator's own
    // (the largest int); the page view ignores a page beyond the end.
    validator->setBottom(1);
    pageEdit->setValidator(validator);
    textLabel->setBuddy(pageEdit);
    // Says which numbers name a page, and why a number past the last one
    // does not move.
    rangeLabel = new QLabel(this);
    rangeLabel->setAccessibleName(tr("Page range"));
    rangeLabel->setWordWrap(true);
    rangeLabel->hide();
    connect(pageEdit, &QLineEdit::textEdited, this, &GoToDialog::showRange);

    accept = new QPushButton(tr("Go To"), this);
    cancel = new QPushButton(tr("Cancel"), this);
    connect(accept, &QPushButton::clicked, this, &GoToDialog::goTo);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(textLabel);
    pageRow->addWidget(pageEdit);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);

    auto *column = new QVBoxLayout;
    column->addWidget(numPagesLabel);
    column->addLayout(pageRow);
    column->addWidget(rangeLabel);
    column->addStretch();
    column->addLayout(buttons);

    // The themes carry no go-to image, so the dialog has no image column.
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(column);

    setWindowTitle(tr("Go to..."));
    setModal(true);
    pageEdit->setFocusPolicy(Qt::StrongFocus);
    pageEdit->setFocus();
}

QString GoToDialog::totalPagesText() const
{
    return numPagesLabel->text();
}

QString GoToDialog::rangeText() const
{
    return rangeLabel->isHidden() ? QString() : rangeLabel->text();
}

bool GoToDialog::pageCountKnown() const
{
    return validator->top() != std::numeric_limits<int>::max();
}

void GoToDialog::showRange()
{
    if (!pageCountKnown()) {
        rangeLabel->hide();
        return;
    }
    rangeLabel->setText(tr("Pages 1 to %1").arg(validator->top()));
    rangeLabel->show();
}

void GoToDialog::goTo()
{
    bool ok = false;
    const uint page = pageEdit->text().toUInt(&ok, 10);
    if (!ok || page == 0 || page > uint(validator->top())) {
        // The field keeps what was typed, so the reader can mend it.
        if (pageCountKnown() && !pageEdit->text().isEmpty()) {
            rangeLabel->setText(tr("There is no page %1: enter a page from 1 to %2.")
                                        .arg(pageEdit->text())
                                        .arg(validator->top()));
            rangeLabel->show();
        }
        pageEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    emit goToPage(page - 1);
    close();
}

void GoToDialog::setNumPages(uint numPages)
{
    numPagesLabel->setText(tr("Total pages: ") + QString::number(numPages));
    validator->setTop(int(qMin<uint>(numPages, uint(std::numeric_limits<int>::max()))));
    showRange();
}

void GoToDialog::open()
{
    pageEdit->clear();
    showRange();
    pageEdit->setFocus();
    QDialog::open();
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
