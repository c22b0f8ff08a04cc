#include "createlibrarydialog.h"

#include "librarydialogframe.h"
#include "libraryformrules.h"

#include "util/librarypaths.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

CreateLibraryDialog::CreateLibraryDialog(QWidget *parent)
    : QDialog(parent)
    , m_picture(new QLabel(this))
    , m_nameEdit(new QLineEdit(this))
    , m_pathEdit(new QLineEdit(this))
    , m_findButton(new QPushButton(this))
    , m_acceptButton(new QPushButton(tr("Create"), this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Create new library"));
    auto *nameLabel = new QLabel(tr("Library Name: "), this);
    nameLabel->setBuddy(m_nameEdit);
    auto *pathLabel = new QLabel(tr("Comics folder: "), this);
    pathLabel->setBuddy(m_pathEdit);
    m_nameEdit->setAccessibleName(tr("Library name"));
    m_pathEdit->setAccessibleName(tr("Comics folder"));
    m_findButton->setAccessibleName(tr("Choose the comics folder"));
    m_findButton->setToolTip(tr("Choose the comics folder"));
    auto *hint = new QLabel(tr("Creating a library could take several minutes. You can stop the process and update "
                               "the library later to complete the task."),
                            this);
    hint->setWordWrap(true);

    auto *form = new QGridLayout;
    form->addWidget(nameLabel, 0, 0);
    form->addWidget(m_nameEdit, 0, 1);
    form->addWidget(pathLabel, 1, 0);
    form->addWidget(m_pathEdit, 1, 1);
    form->addWidget(m_findButton, 1, 2);
    buildLibraryDialogFrame(this, m_picture, form, m_acceptButton, m_cancelButton, hint);
    setMinimumWidth(520);

    m_acceptButton->setEnabled(false);
    m_acceptButton->setDefault(true);
    connect(m_acceptButton, &QPushButton::clicked, this, &CreateLibraryDialog::create);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        emit cancelCreate();
        close();
    });
    connect(m_findButton, &QPushButton::clicked, this, &CreateLibraryDialog::findPath);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &CreateLibraryDialog::nameSetted);
    connect(m_pathEdit, &QLineEdit::textChanged, this, &CreateLibraryDialog::pathSetted);

    initTheme(this);
}

void CreateLibraryDialog::open(const TessaryLibraries &libraries)
{
    m_libraries = libraries;
    QDialog::open();
}

void CreateLibraryDialog::setDataAndStart(const QString &name, const QString &path)
{
    m_pathEdit->setText(path);
    m_nameEdit->setText(name);
    QDialog::open();
    create();
}

void CreateLibraryDialog::create()
{
    const QFileInfo folder(m_pathEdit->text());
    if (!folder.exists() || !folder.isDir() || !folder.isWritable()) {
        QMessageBox::critical(nullptr, tr("Path not found"),
                              tr("The selected path does not exist or is not a valid path. Be sure that you have "
                                 "write access to this folder"),
                              QMessageBox::Ok);
        return;
    }
    const QString name = m_nameEdit->text();
    if (m_libraries.contains(name)) {
        emit libraryExists(name);
        return;
    }
    const QString source = QDir::cleanPath(m_pathEdit->text());
    emit createLibrary(source, libraryDataFolderPath(source), name);
    close();
}

void CreateLibraryDialog::findPath()
{
    LibraryFormRules::findFolder(nullptr, m_pathEdit, m_nameEdit, m_acceptButton);
}

void CreateLibraryDialog::close()
{
    m_nameEdit->clear();
    m_pathEdit->clear();
    m_acceptButton->setEnabled(false);
    QWidget::close();
}

void CreateLibraryDialog::nameSetted(const QString &text)
{
    LibraryFormRules::nameChanged(text, m_pathEdit, m_acceptButton);
}

void CreateLibraryDialog::pathSetted(const QString &text)
{
    LibraryFormRules::pathChanged(text, m_nameEdit, m_acceptButton);
}

void CreateLibraryDialog::applyTheme(const Theme &current)
{
    m_picture->setPixmap(current.dialogIcons.newLibraryImage);
    m_findButton->setIcon(current.dialogIcons.findFolderIcon);
}
