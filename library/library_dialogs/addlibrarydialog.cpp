#include "addlibrarydialog.h"

#include "librarydialogframe.h"
#include "libraryformrules.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddLibraryDialog::AddLibraryDialog(QWidget *parent)
    : QDialog(parent)
    , m_picture(new QLabel(this))
    , m_nameEdit(new QLineEdit(this))
    , m_pathEdit(new QLineEdit(this))
    , m_findButton(new QPushButton(this))
    , m_acceptButton(new QPushButton(tr("Add"), this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Add an existing library"));
    auto *nameLabel = new QLabel(tr("Library name: "), this);
    nameLabel->setBuddy(m_nameEdit);
    auto *pathLabel = new QLabel(tr("Comics folder: "), this);
    pathLabel->setBuddy(m_pathEdit);
    m_nameEdit->setAccessibleName(tr("Library name"));
    m_pathEdit->setAccessibleName(tr("Comics folder"));
    m_findButton->setAccessibleName(tr("Choose the comics folder"));
    m_findButton->setToolTip(tr("Choose the comics folder"));

    auto *grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(pathLabel, 1, 0);
    grid->addWidget(m_pathEdit, 1, 1);
    grid->addWidget(m_findButton, 1, 2);
    auto *form = new QVBoxLayout;
    form->addLayout(grid);
    form->addStretch();
    buildLibraryDialogFrame(this, m_picture, form, m_acceptButton, m_cancelButton);
    setMinimumWidth(480);

    m_acceptButton->setEnabled(false);
    m_acceptButton->setDefault(true);
    connect(m_acceptButton, &QPushButton::clicked, this, &AddLibraryDialog::add);
    connect(m_cancelButton, &QPushButton::clicked, this, &AddLibraryDialog::close);
    connect(m_findButton, &QPushButton::clicked, this, &AddLibraryDialog::findPath);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &AddLibraryDialog::nameSetted);
    connect(m_pathEdit, &QLineEdit::textChanged, this, &AddLibraryDialog::pathSetted);

    initTheme(this);
}

void AddLibraryDialog::add()
{
    emit addLibrary(QDir::cleanPath(m_pathEdit->text()), m_nameEdit->text());
}

void AddLibraryDialog::findPath()
{
    LibraryFormRules::findFolder(nullptr, m_pathEdit, m_nameEdit, m_acceptButton);
}

void AddLibraryDialog::close()
{
    m_nameEdit->clear();
    m_pathEdit->clear();
    m_acceptButton->setEnabled(false);
    QWidget::close();
}

void AddLibraryDialog::nameSetted(const QString &text)
{
    LibraryFormRules::nameChanged(text, m_pathEdit, m_acceptButton);
}

void AddLibraryDialog::pathSetted(const QString &text)
{
    LibraryFormRules::pathChanged(text, m_nameEdit, m_acceptButton);
}

void AddLibraryDialog::applyTheme(const Theme &current)
{
    m_picture->setPixmap(current.dialogIcons.openLibraryImage);
    m_findButton->setIcon(current.dialogIcons.findFolderIcon);
}
