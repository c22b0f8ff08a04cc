/*
 * Collects a folder and a name, then emits a creation request once both pass. There are two ways
 * in: open() takes a fresh list of libraries and waits for the user, while setDataAndStart() fills
 * the fields itself and goes straight on to create(). Both share m_recreatedName, the one listed
 * name that create() lets through.
 */
#include "createlibrarydialog.h"

#include "librarydialogframe.h"

#include "util/librarypaths.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

CreateLibraryDialog::CreateLibraryDialog(QWidget *parent)
    : LibraryFolderDialog(tr("Create new library"), tr("Library Name: "), tr("Create"),
                          &DialogIconsTheme::newLibraryImage, parent)
{
    auto *hint = new QLabel(tr("Creating a library could take several minutes. You can stop the process and update "
                               "the library later to complete the task."),
                            this);
    hint->setWordWrap(true);
    buildLibraryDialogFrame(this, picture(), nameAndFolderRows(), acceptButton(), cancelButton(), hint);
    setMinimumWidth(520);

    connect(acceptButton(), &QPushButton::clicked, this, &CreateLibraryDialog::create);
    connect(cancelButton(), &QPushButton::clicked, this, [this] {
        emit cancelCreate();
        close();
    });

    initTheme(this);
}

void CreateLibraryDialog::open(const TessaryLibraries &libraries)
{
    m_libraries = libraries;
    // Ends the exemption left by an earlier setDataAndStart(), so a listed name clashes again.
    m_recreatedName.clear();
    QDialog::open();
}

void CreateLibraryDialog::setDataAndStart(const QString &name, const QString &path)
{
    // The listed library itself, created again: its name is no clash.
    m_recreatedName = name;
    pathEdit()->setText(path);
    nameEdit()->setText(name);
    // QDialog::open() returns at once, so create() runs with the dialog showing. If a check fails,
    // the dialog stays up with the fields filled in.
    QDialog::open();
    create();
}

void CreateLibraryDialog::create()
{
    const QFileInfo folder(pathEdit()->text());
    if (!folder.exists() || !folder.isDir() || !folder.isWritable()) {
        QMessageBox::critical(nullptr, tr("Path not found"),
                              tr("The selected path does not exist or is not a valid path. Be sure that you have "
                                 "write access to this folder"),
                              QMessageBox::Ok);
        return;
    }
    const QString name = nameEdit()->text();
    // With "Comics" listed, typing "Comics" is refused, but after setDataAndStart("Comics", ...)
    // it passes.
    if (m_libraries.contains(name) && name != m_recreatedName) {
        emit libraryExists(name);
        return;
    }
    const QString source = QDir::cleanPath(pathEdit()->text());
    // The data folder's path is derived from the cleaned source, so both arguments agree on the
    // same folder.
    emit createLibrary(source, libraryDataFolderPath(source), name);
    close();
}
