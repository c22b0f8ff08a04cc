/*
 * Asks for a folder's name and for the kind of lists it will hold. The text field controls the Ok
 * button, the two radio buttons give the kind, and the caller reads both through the getters after
 * the dialog is accepted.
 */
#include "reading_lists/newlistfolderdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

NewListFolderDialog::NewListFolderDialog(QWidget *parent)
    : QDialog(parent)
    , m_nameEdit(new QLineEdit)
    , m_readingListsButton(new QRadioButton(tr("Reading lists")))
    , m_smartListsButton(new QRadioButton(tr("Smart lists")))
{
    setWindowTitle(tr("New folder"));
    m_nameEdit->setAccessibleName(tr("Folder name"));
    // A preset choice means there is always an answer, so isForSmartLists() needs to look at one
    // button only.
    m_readingListsButton->setChecked(true);

    // Siblings in one box, so exactly one of them is checked.
    auto *kinds = new QVBoxLayout;
    kinds->setContentsMargins(0, 0, 0, 0);
    kinds->addWidget(m_readingListsButton);
    kinds->addWidget(m_smartListsButton);

    auto *form = new QFormLayout;
    form->addRow(tr("Folder name:"), m_nameEdit);
    form->addRow(tr("For:"), kinds);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    // The field starts empty and emits no signal for that, so the button's first state is set
    // here.
    m_okButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Three blanks keep Ok disabled, while " a " enables it; name() still returns the blanks
    // around the letter.
    connect(m_nameEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_okButton->setEnabled(!text.trimmed().isEmpty()); });

    auto *layout = new QVBoxLayout(this);
    // Installing the layouts on the dialog also makes it the parent of the fields, which were
    // created without one.
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString NewListFolderDialog::name() const
{
    return m_nameEdit->text();
}

bool NewListFolderDialog::isForSmartLists() const
{
    return m_smartListsButton->isChecked();
}
