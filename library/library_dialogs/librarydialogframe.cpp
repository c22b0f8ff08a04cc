/*
 * Builds the layouts that the library dialogs have in common. buildPathForm returns a form without
 * a parent, and buildLibraryDialogFrame places a form in the dialog, which then owns it, so the
 * form has to be built first. Of the pointers, only beforeButtons and progress may be null.
 */
#include "librarydialogframe.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QBoxLayout *buildLibraryDialogFrame(QDialog *dialog, QLabel *picture, QLayout *form, QPushButton *accept,
                                    QPushButton *cancel, QWidget *beforeButtons)
{
    auto *buttons = new QHBoxLayout;
    // The widget's stretch of 1 outweighs the stretch of 0 added after it, so it takes the free
    // width of the row.
    if (beforeButtons)
        buttons->addWidget(beforeButtons, 1);
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(cancel);

    auto *column = new QVBoxLayout;
    column->addLayout(form);
    column->addLayout(buttons);

    // Passing the dialog installs this as its layout, so the dialog must not have one yet.
    auto *frame = new QHBoxLayout(dialog);
    frame->addWidget(picture, 0, Qt::AlignTop);
    frame->addLayout(column, 1);
    dialog->setModal(true);
    return buttons;
}

QVBoxLayout *buildPathForm(QDialog *dialog, const QString &label, QLineEdit *field, QPushButton *choose,
                           const QString &chooseName, QProgressBar *progress, const QString &progressName)
{
    auto *caption = new QLabel(label, dialog);
    caption->setBuddy(field);
    // "Output folder: " becomes "Output folder:" and then "Output folder"; a label without a colon
    // is only trimmed.
    QString fieldName = label.trimmed();
    if (fieldName.endsWith(QLatin1Char(':')))
        fieldName = fieldName.chopped(1).trimmed();
    field->setAccessibleName(fieldName);
    choose->setAccessibleName(chooseName);
    choose->setToolTip(chooseName);

    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(field);
    row->addWidget(choose);
    auto *form = new QVBoxLayout;
    form->addLayout(row);
    form->addStretch();
    if (progress) {
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setAccessibleName(progressName);
        progress->hide();
        form->addWidget(progress);
    }
    return form;
}
