/*
 * Builds the modal dialog that asks for a label's name and colour. One table of colour words
 * drives it: a word's position gives the number that colorValue() returns, and its untranslated
 * text is the key under which applyTheme() looks up the icon. Typing runs validateName(), which
 * switches the accept button, and exec() resets the widgets so that one dialog object can be run
 * repeatedly.
 */
#include "reading_lists/addlabeldialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {
// In the order of the label colours; the untranslated word picks the icon.
constexpr std::array<const char *, 12> colorWords = {
    QT_TRANSLATE_NOOP("AddLabelDialog", "red"),    QT_TRANSLATE_NOOP("AddLabelDialog", "orange"),
    QT_TRANSLATE_NOOP("AddLabelDialog", "yellow"), QT_TRANSLATE_NOOP("AddLabelDialog", "green"),
    QT_TRANSLATE_NOOP("AddLabelDialog", "cyan"),   QT_TRANSLATE_NOOP("AddLabelDialog", "blue"),
    QT_TRANSLATE_NOOP("AddLabelDialog", "violet"), QT_TRANSLATE_NOOP("AddLabelDialog", "purple"),
    QT_TRANSLATE_NOOP("AddLabelDialog", "pink"),   QT_TRANSLATE_NOOP("AddLabelDialog", "white"),
    QT_TRANSLATE_NOOP("AddLabelDialog", "light"),  QT_TRANSLATE_NOOP("AddLabelDialog", "dark"),
};
} // namespace

AddLabelDialog::AddLabelDialog(QWidget *parent)
    : QDialog(parent)
    , m_nameEdit(new QLineEdit)
    , m_colorList(new QListWidget)
    , m_acceptButton(new QPushButton(tr("accept")))
    , m_cancelButton(new QPushButton(tr("cancel")))
{
    setWindowTitle(tr("Add new label"));
    setModal(true);
    setMinimumHeight(340);
    m_nameEdit->setAccessibleName(tr("Label name"));
    m_colorList->setAccessibleName(tr("Color"));
    m_colorList->setMinimumHeight(225);
    // Rows are added in table order, unsorted: "yellow" lands in row 2 and so stands for colour 3.
    // Sorting the translated words would break both the colour number and the icons.
    for (const char *word : colorWords)
        m_colorList->addItem(tr(word));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_acceptButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Label name:")));
    layout->addWidget(m_nameEdit);
    layout->addWidget(new QLabel(tr("Choose a color:")));
    layout->addWidget(m_colorList);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_nameEdit, &QLineEdit::textChanged, this, &AddLabelDialog::validateName);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    // The field starts empty without a textChanged signal, so validateName() has not run yet.
    m_acceptButton->setEnabled(false);
    initTheme(this);
}

QString AddLabelDialog::name() const
{
    return m_nameEdit->text();
}

int AddLabelDialog::colorValue() const
{
    // Row 0 gives 1 and row 11 gives 12; without a current row Qt reports -1, which gives 0.
    return m_colorList->currentRow() + 1;
}

int AddLabelDialog::exec()
{
    m_nameEdit->clear();
    m_colorList->clearSelection();
    // Clearing a field that is already empty emits no textChanged, so the button is set here as
    // well.
    m_acceptButton->setEnabled(false);
    // Comes after clearSelection() so that the first row ends up highlighted as well as current.
    m_colorList->setCurrentRow(0);
    return QDialog::exec();
}

void AddLabelDialog::validateName(const QString &name)
{
    m_acceptButton->setEnabled(!name.isEmpty());
}

void AddLabelDialog::applyTheme(const Theme &current)
{
    const auto &icons = current.readingListIcons.labelIcons;
    for (int row = 0; row < m_colorList->count(); ++row) {
        // Row and table index are the same number. A word the theme has no icon for leaves that
        // row's icon as it was.
        const auto found = icons.constFind(QString::fromLatin1(colorWords[row]));
        if (found != icons.constEnd())
            m_colorList->item(row)->setIcon(*found);
    }
    m_colorList->setStyleSheet(QStringLiteral("QListWidget {border : none;}"));
}
