#include "gotodialog.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

void GoToDialog::goTo()
{
    bool ok = false;
    const uint page = pageEdit->text().toUInt(&ok, 10);
    if (!ok || page == 0 || page > uint(validator->top()))
        return;
    emit goToPage(page - 1);
    close();
}

void GoToDialog::setNumPages(uint numPages)
{
    numPagesLabel->setText(tr("Total pages: ") + QString::number(numPages));
    validator->setTop(int(qMin<uint>(numPages, uint(std::numeric_limits<int>::max()))));
}

void GoToDialog::open()
{
    pageEdit->clear();
    pageEdit->setFocus();
    QDialog::open();
}
