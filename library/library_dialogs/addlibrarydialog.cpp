/*
 * Assembles the dialog from the parts its base class provides and, on accepting, emits the entered
 * folder and name without checking either.
 */
#include "addlibrarydialog.h"

#include "librarydialogframe.h"

#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddLibraryDialog::AddLibraryDialog(QWidget *parent)
    : LibraryFolderDialog(tr("Add an existing library"), tr("Library name: "), tr("Add"),
                          &DialogIconsTheme::openLibraryImage, parent)
{
    auto *form = new QVBoxLayout;
    form->addLayout(nameAndFolderRows());
    // Takes up spare height, so the rows stay together at the top.
    form->addStretch();
    buildLibraryDialogFrame(this, picture(), form, acceptButton(), cancelButton());
    setMinimumWidth(480);

    connect(acceptButton(), &QPushButton::clicked, this, &AddLibraryDialog::add);
    connect(cancelButton(), &QPushButton::clicked, this, &AddLibraryDialog::close);

    initTheme(this);
}

void AddLibraryDialog::add()
{
    // cleanPath() tidies the text only: "/a/b/../c/" becomes "/a/c".
    emit addLibrary(QDir::cleanPath(pathEdit()->text()), nameEdit()->text());
}
