#include "librarydialogframe.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QBoxLayout *buildLibraryDialogFrame(QDialog *dialog, QLabel *picture, QLayout *form, QPushButton *accept,
                                    QPushButton *cancel, QWidget *beforeButtons)
{
    auto *buttons = new QHBoxLayout;
    if (beforeButtons)
        buttons->addWidget(beforeButtons, 1);
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);

    auto *column = new QVBoxLayout;
    column->addLayout(form);
    column->addLayout(buttons);

    auto *frame = new QHBoxLayout(dialog);
    frame->addWidget(picture, 0, Qt::AlignTop);
    frame->addLayout(column, 1);
    dialog->setModal(true);
    return buttons;
}
