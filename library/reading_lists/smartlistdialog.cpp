/*
 * Edits the name and query of a smart list and tells whether a query parses. A change in either
 * field leads to updateSaveButton(), which works on the trimmed texts; a change of the query is
 * also sent out through searchChanged. The dialog stores nothing itself: name() and query() give
 * the result.
 */
#include "reading_lists/smartlistdialog.h"

#include "gui/widgets/clearbutton.h"
#include "search/queryparser.h"
#include "search/searchfiltersmenu.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

bool isValidSearchQuery(const QString &query)
{
    if (query.isEmpty())
        return false;
    // The parser is run just to see whether it throws; what it returns is dropped.
    try {
        QueryParser parser;
        parser.parse(query.toStdString());
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

SmartListDialog::SmartListDialog(QSettings *settings, const QString &name, const QString &query, QWidget *parent)
    : QDialog(parent)
    , m_nameEdit(new QLineEdit(name))
    , m_queryEdit(new QLineEdit(query))
{
    setWindowTitle(name.isEmpty() ? tr("New smart list") : tr("Edit smart list"));
    m_nameEdit->setAccessibleName(tr("Name"));
    m_queryEdit->setAccessibleName(tr("Search"));
    m_queryEdit->setMinimumWidth(360);
    enableClearButton(m_queryEdit);

    // setText() emits textChanged when the text differs, so a chosen filter updates the Save
    // button and is announced just like typed text.
    QMenu *filters = createSearchFiltersMenu(this, settings, [this](const QString &chosen) {
        m_queryEdit->setText(chosen);
        m_queryEdit->setFocus();
    });
    auto *filtersButton = new QPushButton;
    filtersButton->setObjectName(QStringLiteral("searchFiltersButton"));
    filtersButton->setToolTip(tr("Search filters and syntax"));
    filtersButton->setAccessibleName(tr("Search filters and syntax"));
    // Push buttons in a dialog are auto-default, so without this Enter in a field could open the
    // filters menu instead of saving.
    filtersButton->setAutoDefault(false);
    filtersButton->setMenu(filters);
    filtersButton->setFixedWidth(filtersButton->sizeHint().height() + 8);

    auto *queryRow = new QHBoxLayout;
    queryRow->setSpacing(2);
    queryRow->addWidget(m_queryEdit, 1);
    queryRow->addWidget(filtersButton);

    // The fields were created without a parent; they get one when this form joins the dialog's
    // layout below.
    auto *form = new QFormLayout;
    form->addRow(tr("Name:"), m_nameEdit);
    form->addRow(tr("Search:"), queryRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    m_saveButton = buttons->button(QDialogButtonBox::Save);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The starting texts were set before these connections and emit nothing here, so the button's
    // first state comes from the direct call at the end. That call needs m_saveButton to be set.
    connect(m_queryEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        updateSaveButton();
        emit searchChanged(text.trimmed());
    });
    connect(m_nameEdit, &QLineEdit::textChanged, this, &SmartListDialog::updateSaveButton);
    updateSaveButton();
}

QString SmartListDialog::name() const
{
    return m_nameEdit->text().trimmed();
}

QString SmartListDialog::query() const
{
    return m_queryEdit->text().trimmed();
}

void SmartListDialog::updateSaveButton()
{
    // The parser runs only once a name is there: typing a name never waits on it.
    m_saveButton->setEnabled(!name().isEmpty() && isValidSearchQuery(query()));
}
