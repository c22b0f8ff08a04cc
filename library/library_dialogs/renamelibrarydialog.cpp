/*
 * Asks for a name and sends it out in renameLibrary. The dialog stays open after that with its
 * text in place, so a name that is not accepted can be corrected. The button follows the field
 * through nameSetted, which runs on each change of the text.
 */
#include "renamelibrarydialog.h"

#include "librarydialogframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenameLibraryDialog::RenameLibraryDialog(QWidget *parent)
    : QDialog(parent)
    , m_picture(new QLabel(this))
    , m_nameEdit(new QLineEdit(this))
    , m_acceptButton(new QPushButton(tr("Rename"), this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Rename current library"));
    auto *nameLabel = new QLabel(tr("New Library Name: "), this);
    nameLabel->setBuddy(m_nameEdit);
    m_nameEdit->setAccessibleName(tr("New library name"));

    auto *row = new QHBoxLayout;
    row->addWidget(nameLabel);
    row->addWidget(m_nameEdit);
    auto *form = new QVBoxLayout;
    form->addLayout(row);
    form->addStretch();
    buildLibraryDialogFrame(this, m_picture, form, m_acceptButton, m_cancelButton);
    setMinimumWidth(420);

    m_acceptButton->setEnabled(false);
    // Enter in the name field presses this button while it is enabled.
    m_acceptButton->setDefault(true);
    connect(m_acceptButton, &QPushButton::clicked, this, &RenameLibraryDialog::rename);
    connect(m_cancelButton, &QPushButton::clicked, this, &RenameLibraryDialog::close);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &RenameLibraryDialog::nameSetted);

    initTheme(this);
}

void RenameLibraryDialog::rename()
{
    emit renameLibrary(m_nameEdit->text());
}

void RenameLibraryDialog::close()
{
    // Clearing a filled field calls nameSetted with an empty text, which disables the button, so
    // close() need not do it.
    m_nameEdit->clear();
    QWidget::close();
}

void RenameLibraryDialog::nameSetted(const QString &name)
{
    // Only an empty text disables the button; a name made of spaces enables it and is emitted
    // unchanged.
    m_acceptButton->setEnabled(!name.isEmpty());
}

void RenameLibraryDialog::applyTheme(const Theme &current)
{
    m_picture->setPixmap(current.dialogIcons.editImage);
}
