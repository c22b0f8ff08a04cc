/*
 * Holds the name and folder fields and passes each change of them to LibraryFormRules, which
 * switches the accept button. The constructor does not lay out the widgets, connect the accept and
 * cancel buttons or call initTheme, so that is left to the derived class, which gets the two rows
 * from nameAndFolderRows.
 */
#include "libraryfolderdialog.h"

#include "libraryformrules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LibraryFolderDialog::LibraryFolderDialog(const QString &title, const QString &nameLabel, const QString &acceptText,
                                         QPixmap DialogIconsTheme::*picture, QWidget *parent)
    : QDialog(parent)
    , m_pictureOfTheme(picture)
    , m_nameLabel(nameLabel)
    , m_picture(new QLabel(this))
    , m_nameEdit(new QLineEdit(this))
    , m_pathEdit(new QLineEdit(this))
    , m_findButton(new QPushButton(this))
    , m_acceptButton(new QPushButton(acceptText, this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(title);
    m_nameEdit->setAccessibleName(tr("Library name"));
    m_pathEdit->setAccessibleName(tr("Comics folder"));
    m_findButton->setAccessibleName(tr("Choose the comics folder"));
    m_findButton->setToolTip(tr("Choose the comics folder"));

    m_acceptButton->setEnabled(false);
    // As the default button it is pressed by Enter in a field, but only while it is enabled.
    m_acceptButton->setDefault(true);
    connect(m_findButton, &QPushButton::clicked, this, &LibraryFolderDialog::findPath);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &LibraryFolderDialog::nameSetted);
    connect(m_pathEdit, &QLineEdit::textChanged, this, &LibraryFolderDialog::pathSetted);
}

// Each call makes new captions and moves the same fields into a new grid, so call it once. The
// grid has no parent until the caller adds it to a layout.
QGridLayout *LibraryFolderDialog::nameAndFolderRows()
{
    auto *nameLabel = new QLabel(m_nameLabel, this);
    nameLabel->setBuddy(m_nameEdit);
    auto *pathLabel = new QLabel(tr("Comics folder: "), this);
    pathLabel->setBuddy(m_pathEdit);
    auto *grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(pathLabel, 1, 0);
    grid->addWidget(m_pathEdit, 1, 1);
    grid->addWidget(m_findButton, 1, 2);
    return grid;
}

void LibraryFolderDialog::findPath()
{
    LibraryFormRules::findFolder(nullptr, m_pathEdit, m_nameEdit, m_acceptButton);
}

void LibraryFolderDialog::close()
{
    m_nameEdit->clear();
    m_pathEdit->clear();
    // Clearing a filled field already disables the button through textChanged; this covers fields
    // that were empty, for which no signal is sent.
    m_acceptButton->setEnabled(false);
    QWidget::close();
}

void LibraryFolderDialog::nameSetted(const QString &text)
{
    LibraryFormRules::nameChanged(text, m_pathEdit, m_acceptButton);
}

void LibraryFolderDialog::pathSetted(const QString &text)
{
    LibraryFormRules::pathChanged(text, m_nameEdit, m_acceptButton);
}

void LibraryFolderDialog::applyTheme(const Theme &current)
{
    // m_pictureOfTheme is a pointer to member, so it selects the same picture out of whichever
    // theme is passed in.
    m_picture->setPixmap(current.dialogIcons.*m_pictureOfTheme);
    m_findButton->setIcon(current.dialogIcons.findFolderIcon);
}
