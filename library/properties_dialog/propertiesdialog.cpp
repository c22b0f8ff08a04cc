/*
 * Builds the dialog for editing comic metadata and holds the helpers that reset its fields and
 * update its buttons. The constructor has one create method per part make the widgets and store
 * them in members, then lays the cover and its button strip on the left and the tabs over the
 * button box on the right. The fields come from two small factories that give them object names,
 * and resetFields() later finds them by type. Validators come before the tabs that use them, and
 * the code that works on the finished fields and buttons comes last.
 */
#include "propertiesdialog.h"

#include "gui/widgets/comboboxaccessible.h"
#include "gui/widgets/coverlabel.h"
#include "gui/widgets/tessaryfieldedit.h"
#include "gui/widgets/tessaryfieldplaintextedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace.
static void initPropertiesDialogResources()
{
    Q_INIT_RESOURCE(properties_dialog_images);
}

namespace {

// Shared by the title and the page number, which sit on the dark strip and need light text.
const QString coverBoxLabelStyle = QStringLiteral("QLabel {color: white; font-weight:bold; font-size:14px;}");

// Wrapping all rows puts each label above its field, the same look cell() gives to fields outside
// a form.
QFormLayout *wrappingForm()
{
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    return form;
}

// A label above its field.
QVBoxLayout *cell(const QString &label, QWidget *field)
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(new QLabel(label));
    layout->addWidget(field);
    return layout;
}

// The button shows only an icon, so the tool tip doubles as its name for assistive tools.
QToolButton *coverButton(const char *name, const QString &icon, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(icon));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setStyleSheet(QStringLiteral("QToolButton {border:none;}"));
    return button;
}

} // namespace

// The order of the steps matters: the tabs read the validators as they are built, the layouts need
// the tab widget, the cover box and the button box to exist, and setUpTracking() and
// updateSequentialButtons() run once all the widgets have been made.
PropertiesDialog::PropertiesDialog(QWidget *parent)
    : QDialog(parent)
{
    // The icons live in this static library, which the linker would
    // otherwise leave out of the program.
    static const bool resourcesReady = (initPropertiesDialogResources(), true);
    Q_UNUSED(resourcesReady);

    // A line edit does not own its validator, so the dialog is the parent and keeps each one alive
    // as long as the fields. The count validator serves three fields: the issue, arc and alternate
    // counts.
    m_countValidator = new QIntValidator(0, std::numeric_limits<int>::max(), this);
    m_dayValidator = new QIntValidator(1, 31, this);
    m_monthValidator = new QIntValidator(1, 12, this);
    m_yearValidator = new QIntValidator(1, 9999, this);

    createCoverBox();

    m_tabWidget = new QTabWidget;
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    QWidget *general = createGeneralInfoTab();
    QWidget *authors = createAuthorsTab();
    QWidget *publishing = createPublishingTab();
    createButtonBox();
    QWidget *plot = createPlotTab();
    QWidget *notes = createNotesTab();
    // The order of the addTab() calls, not the order of creation above, is the order the user
    // sees. resetFields() relies on the first tab being the general one.
    m_tabWidget->addTab(general, tr("General info"));
    m_tabWidget->addTab(plot, tr("Plot"));
    m_tabWidget->addTab(authors, tr("Authors"));
    m_tabWidget->addTab(publishing, tr("Publishing"));
    m_tabWidget->addTab(notes, tr("Notes"));

    m_coverLabel = new Tessary::CoverLabel;
    m_coverLabel->setObjectName(QStringLiteral("coverLabel"));
    m_coverLabel->setAcceptDrops(true);
    // A dropped image takes the path of a custom cover, as an alternative to the button in the
    // cover strip.
    connect(m_coverLabel, &Tessary::CoverLabel::imageDropped, this, &PropertiesDialog::loadCustomCoverImageFromPath);

    m_rightPanel = new QWidget;
    m_rightPanel->setObjectName(QStringLiteral("rightPanel"));
    m_rightPanel->setAutoFillBackground(true);
    auto *rightLayout = new QGridLayout(m_rightPanel);
    rightLayout->addWidget(m_tabWidget, 0, 0);
    rightLayout->addWidget(m_buttonBox, 1, 0, Qt::AlignBottom);

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    // The cover and its strip share one grid cell, one aligned to the top and the other to the
    // bottom. The strip is added second, so it is stacked above the cover where the two overlap;
    // swapping the calls would hide it behind the image.
    grid->addWidget(m_coverLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(m_coverBox, 0, 0, Qt::AlignBottom);
    grid->addWidget(m_rightPanel, 0, 1);
    // All extra width goes to the right panel; the cover column stays at the width its contents
    // ask for.
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);

    setUpTracking();
    setModal(true);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    updateSequentialButtons();
}

// Replaces the size the layouts would work out, so the dialog opens at the same preferred size
// whatever its fields hold.
QSize PropertiesDialog::sizeHint() const
{
    return QSize(800, 444);
}

void PropertiesDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
}

// The field starts without a parent and gets one when the layout it is put in belongs to a widget,
// so a caller has to place every field it makes. The object name is the member's name without the
// "m_" prefix, which lets the field be found by name.
TessaryFieldEdit *PropertiesDialog::lineField(const char *name)
{
    auto *edit = new TessaryFieldEdit;
    edit->setObjectName(QLatin1String(name));
    return edit;
}

TessaryFieldPlainTextEdit *PropertiesDialog::textField(const char *name)
{
    auto *edit = new TessaryFieldPlainTextEdit;
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Builds the strip that lies over the bottom of the cover, with the page buttons, the page number
// and the reset and custom cover buttons. The strip only forwards clicks to the dialog's slots.
void PropertiesDialog::createCoverBox()
{
    m_coverBox = new QWidget;
    m_coverBox->setObjectName(QStringLiteral("coverBox"));
    m_coverBox->setFixedHeight(28);
    QPalette palette = m_coverBox->palette();
    // An alpha of 200 out of 255 leaves the strip about 78 percent opaque, so the cover shows
    // through faintly. The color takes effect only together with the auto fill below, as a plain
    // child widget does not paint its own background.
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 200));
    m_coverBox->setPalette(palette);
    m_coverBox->setAutoFillBackground(true);

    auto *title = new QLabel(tr("Cover page"));
    title->setStyleSheet(coverBoxLabelStyle);
    m_previousCoverPageButton
            = coverButton("previousCoverPageButton", QStringLiteral(":/images/metadata_dialog/previousCoverPage.svg"),
                          tr("Load previous page as cover"));
    // The dash stands in until a page number is set.
    m_coverPageNumberLabel = new QLabel(QStringLiteral("-"));
    m_coverPageNumberLabel->setObjectName(QStringLiteral("coverPageNumberLabel"));
    m_coverPageNumberLabel->setStyleSheet(coverBoxLabelStyle);
    m_nextCoverPageButton
            = coverButton("nextCoverPageButton", QStringLiteral(":/images/metadata_dialog/nextCoverPage.svg"),
                          tr("Load next page as cover"));
    m_resetCoverButton = coverButton("resetCoverButton", QStringLiteral(":/images/metadata_dialog/resetCover.svg"),
                                     tr("Reset cover to the default image"));
    m_customCoverButton
            = coverButton("customCoverButton", QStringLiteral(":/images/metadata_dialog/loadCustomCover.svg"),
                          tr("Load custom cover image"));

    auto *layout = new QHBoxLayout(m_coverBox);
    layout->setContentsMargins(5, 2, 5, 2);
    layout->setSpacing(0);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    // The stretch holds the title at the left edge and pushes the controls to the right.
    layout->addStretch();
    layout->addWidget(m_previousCoverPageButton, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_coverPageNumberLabel, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_nextCoverPageButton, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_resetCoverButton, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_customCoverButton, 0, Qt::AlignVCenter);

    connect(m_previousCoverPageButton, &QToolButton::clicked, this, &PropertiesDialog::loadPreviousCover);
    connect(m_nextCoverPageButton, &QToolButton::clicked, this, &PropertiesDialog::loadNextCover);
    connect(m_resetCoverButton, &QToolButton::clicked, this, &PropertiesDialog::resetCover);
    connect(m_customCoverButton, &QToolButton::clicked, this, &PropertiesDialog::loadCustomCoverImage);
}

// Fills the form row by row, then names the fields for assistive tools in two steps: a loop for
// rows with a single field, and explicit calls for fields that sit in nested layouts. A new row
// with one field is covered by the loop; a row with several needs its own calls.
QWidget *PropertiesDialog::createGeneralInfoTab()
{
    auto *tab = new QWidget;
    auto *form = wrappingForm();

    m_seriesEdit = lineField("seriesEdit");
    form->addRow(tr("Series:"), m_seriesEdit);
    m_titleEdit = lineField("titleEdit");
    form->addRow(tr("Title:"), m_titleEdit);

    m_numberEdit = lineField("numberEdit");
    // A plain QLineEdit that shares the row with the number field and starts hidden. The sweep by
    // type in resetFields() does not touch it.
    m_issueListEdit = new QLineEdit;
    m_issueListEdit->setObjectName(QStringLiteral("issueListEdit"));
    m_issueListEdit->setPlaceholderText(QStringLiteral("e.g. 1-5, 8, 0.5, Annual 1"));
    m_issueListEdit->setAccessibleName(tr("Issues"));
    // The row's closing stretch would otherwise take half the room a list
    // such as "1, 4-5, 8, Annual 1" needs.
    m_issueListEdit->setMinimumWidth(220);
    m_issueListEdit->hide();
    m_countEdit = lineField("countEdit");
    m_countEdit->setValidator(m_countValidator);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(m_numberEdit);
    numberRow->addWidget(m_issueListEdit, 1);
    numberRow->addWidget(new QLabel(tr("of:")));
    numberRow->addWidget(m_countEdit);
    numberRow->addStretch(1);
    m_issueNumberLabel = new QLabel(tr("Issue number:"));
    m_issueNumberLabel->setObjectName(QStringLiteral("issueNumberLabel"));
    form->addRow(m_issueNumberLabel, numberRow);
    // This label takes a whole row without a label of its own, which is why the naming loop below
    // has to cope with a missing label.
    m_issueListFeedbackLabel = new QLabel;
    m_issueListFeedbackLabel->setObjectName(QStringLiteral("issueListFeedbackLabel"));
    m_issueListFeedbackLabel->setWordWrap(true);
    m_issueListFeedbackLabel->hide();
    form->addRow(m_issueListFeedbackLabel);

    m_volumeEdit = lineField("volumeEdit");
    form->addRow(tr("Volume:"), m_volumeEdit);

    // A series over its number and count. The number fields are as wide as
    // the hint they show while empty, and the name above them has the whole
    // width: on one line with the name they were cut down to "Cl...".
    const auto numberedSeries = [this](TessaryFieldEdit *series, const QString &numberLabel, TessaryFieldEdit *number,
                                       TessaryFieldEdit *count) {
        count->setValidator(m_countValidator);
        auto *numbers = new QHBoxLayout;
        numbers->addWidget(new QLabel(numberLabel));
        for (TessaryFieldEdit *field : { number, count }) {
            // A line edit's size hint is 17 "x" plus its frame and margins.
            const QFontMetrics metrics = field->fontMetrics();
            // What is left of the hint after the 17 "x" is the space around the text. With an "x"
            // of 7 pixels and a hint of 125, the frame is 125 - 119 = 6, so a placeholder 60
            // pixels wide gives a minimum width of 66.
            const int frame = field->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17;
            // Measured once, while the dialog is built; a placeholder or font changed later does
            // not widen the field.
            field->setMinimumWidth(metrics.horizontalAdvance(field->placeholderText()) + frame);
            numbers->addWidget(field);
            // Puts "of:" between the two fields, so the row reads as number, "of:", count.
            if (field == number)
                numbers->addWidget(new QLabel(tr("of:")));
        }
        numbers->addStretch(1);
        // The layout is returned without a parent; adding it to the form as a row hands it over.
        auto *rows = new QVBoxLayout;
        rows->addWidget(series);
        rows->addLayout(numbers);
        return rows;
    };
    m_storyArcEdit = lineField("storyArcEdit");
    m_arcNumberEdit = lineField("arcNumberEdit");
    m_arcCountEdit = lineField("arcCountEdit");
    form->addRow(tr("Story arc:"), numberedSeries(m_storyArcEdit, tr("Arc number:"), m_arcNumberEdit, m_arcCountEdit));

    m_alternateSeriesEdit = lineField("alternateSeriesEdit");
    m_alternateNumberEdit = lineField("alternateNumberEdit");
    m_alternateCountEdit = lineField("alternateCountEdit");
    form->addRow(
            tr("Alternate series:"),
            numberedSeries(m_alternateSeriesEdit, tr("alt. number:"), m_alternateNumberEdit, m_alternateCountEdit));

    m_seriesGroupEdit = lineField("seriesGroupEdit");
    form->addRow(tr("Series Group:"), m_seriesGroupEdit);
    m_genreEdit = lineField("genreEdit");
    form->addRow(tr("Genre:"), m_genreEdit);
    m_sizeLabel = new QLabel(QStringLiteral("size"));
    m_sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    form->addRow(tr("Size:"), m_sizeLabel);

    // Each row's own label names its fields for assistive tools.
    for (int row = 0; row < form->rowCount(); ++row) {
        // itemAt() returns null for a role the row does not have, so it is checked before its
        // widget is asked for.
        auto *label = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)
                                                     ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                                     : nullptr);
        QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
        // A value shown as a label is read as itself, after the row's label.
        if (label && field && field->widget() && !qobject_cast<QLabel *>(field->widget()))
            field->widget()->setAccessibleName(label->text().chopped(1));
    }
    // These fields sit in nested layouts that the loop passes over, so each gets a name of its
    // own. Without one, the two number and count pairs of the series would be hard to tell apart
    // by ear.
    m_numberEdit->setAccessibleName(tr("Issue number"));
    m_countEdit->setAccessibleName(tr("Issue count"));
    m_storyArcEdit->setAccessibleName(tr("Story arc"));
    m_arcNumberEdit->setAccessibleName(tr("Arc number"));
    m_arcCountEdit->setAccessibleName(tr("Arc count"));
    m_alternateSeriesEdit->setAccessibleName(tr("Alternate series"));
    m_alternateNumberEdit->setAccessibleName(tr("Alternate number"));
    m_alternateCountEdit->setAccessibleName(tr("Alternate count"));

    m_comicVineLinkLabel = new QLabel(QStringLiteral("Comic Vine link : ..."));
    m_comicVineLinkLabel->setObjectName(QStringLiteral("comicVineLinkLabel"));
    // Lets the label open a clicked link in the system's browser, with no slot in the dialog.
    m_comicVineLinkLabel->setOpenExternalLinks(true);

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(form);
    // Keeps the form at the top and the link at the bottom when the tab is taller than both.
    layout->addStretch();
    layout->addWidget(m_comicVineLinkLabel);
    return tab;
}

QWidget *PropertiesDialog::createAuthorsTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    // The edits are taken as references to pointers, so the lambda creates each field and stores
    // it straight in the member passed to it. The accessible name is the label without its colon:
    // "Writer(s):" gives "Writer(s)".
    const auto addRow
            = [layout, this](const QString &leftLabel, TessaryFieldPlainTextEdit *&left, const char *leftName,
                             const QString &rightLabel, TessaryFieldPlainTextEdit *&right, const char *rightName) {
                  left = textField(leftName);
                  left->setAccessibleName(leftLabel.chopped(1));
                  right = textField(rightName);
                  right->setAccessibleName(rightLabel.chopped(1));
                  auto *row = new QHBoxLayout;
                  row->addLayout(cell(leftLabel, left));
                  row->addLayout(cell(rightLabel, right));
                  layout->addLayout(row);
              };
    addRow(tr("Writer(s):"), m_writerEdit, "writerEdit", tr("Penciller(s):"), m_pencillerEdit, "pencillerEdit");
    addRow(tr("Inker(s):"), m_inkerEdit, "inkerEdit", tr("Colorist(s):"), m_coloristEdit, "coloristEdit");
    addRow(tr("Letterer(s):"), m_lettererEdit, "lettererEdit", tr("Cover Artist(s):"), m_coverArtistEdit,
           "coverArtistEdit");
    addRow(tr("Editor(s):"), m_editorEdit, "editorEdit", tr("Imprint:"), m_imprintEdit, "imprintEdit");
    layout->addStretch(1);
    return tab;
}

// Names each field by hand as it is created, so no loop over the rows is needed here.
QWidget *PropertiesDialog::createPublishingTab()
{
    auto *tab = new QWidget;
    auto *form = wrappingForm();

    m_dayEdit = lineField("dayEdit");
    m_dayEdit->setValidator(m_dayValidator);
    m_dayEdit->setAccessibleName(tr("Day"));
    m_monthEdit = lineField("monthEdit");
    m_monthEdit->setValidator(m_monthValidator);
    m_monthEdit->setAccessibleName(tr("Month"));
    m_yearEdit = lineField("yearEdit");
    m_yearEdit->setValidator(m_yearValidator);
    m_yearEdit->setAccessibleName(tr("Year"));
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(tr("Day:")));
    dateRow->addWidget(m_dayEdit);
    dateRow->addWidget(new QLabel(tr("Month:")));
    dateRow->addWidget(m_monthEdit);
    dateRow->addWidget(new QLabel(tr("Year:")));
    dateRow->addWidget(m_yearEdit);
    dateRow->addStretch(1);
    // The three date fields share one row that spans the form and carry their labels inside it, so
    // the row has none.
    form->addRow(dateRow);

    m_publisherEdit = lineField("publisherEdit");
    m_publisherEdit->setAccessibleName(tr("Publisher"));
    form->addRow(tr("Publisher:"), m_publisherEdit);
    m_formatEdit = lineField("formatEdit");
    m_formatEdit->setAccessibleName(tr("Format"));
    form->addRow(tr("Format:"), m_formatEdit);
    m_colorCheck = new QCheckBox;
    m_colorCheck->setObjectName(QStringLiteral("colorCheck"));
    m_colorCheck->setAccessibleName(tr("Color/BW"));
    // The third state is neither checked nor unchecked, so the box can show that nothing has been
    // chosen. It is the starting state here and the one resetFields() goes back to.
    m_colorCheck->setTristate(true);
    m_colorCheck->setCheckState(Qt::PartiallyChecked);
    form->addRow(tr("Color/BW:"), m_colorCheck);
    m_ageRatingEdit = lineField("ageRatingEdit");
    m_ageRatingEdit->setAccessibleName(tr("Age rating"));
    form->addRow(tr("Age rating:"), m_ageRatingEdit);
    m_typeCombo = new QComboBox;
    m_typeCombo->setObjectName(QStringLiteral("typeCombo"));
    nameComboBox(m_typeCombo, tr("Type"));
    m_typeCombo->addItems({ QStringLiteral("Comic"), QStringLiteral("Manga"), QStringLiteral("Western Manga"),
                            QStringLiteral("Web Comic"), QStringLiteral("4koma") });
    // Adding items to an empty combo box selects the first one, so the selection has to be cleared
    // after addItems(); otherwise every comic would start out as "Comic".
    m_typeCombo->setCurrentIndex(-1);
    form->addRow(tr("Type:"), m_typeCombo);
    m_languageEdit = lineField("languageEdit");
    m_languageEdit->setAccessibleName(tr("Language (ISO)"));
    form->addRow(tr("Language (ISO):"), m_languageEdit);

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(form);
    layout->addStretch(1);
    return tab;
}

// Creates the box and its four buttons; the constructor places the box under the tabs, and
// updateSequentialButtons() decides whether the two arrow buttons are seen.
void PropertiesDialog::createButtonBox()
{
    m_buttonBox = new QDialogButtonBox;
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_closeButton = m_buttonBox->addButton(QDialogButtonBox::Close);
    m_saveButton = m_buttonBox->addButton(QDialogButtonBox::Save);
    m_previousComicButton = new QPushButton(QStringLiteral("<"));
    m_previousComicButton->setAccessibleName(tr("Previous comic"));
    // The action role neither accepts nor rejects the dialog, so these buttons do just what their
    // own connections say.
    m_buttonBox->addButton(m_previousComicButton, QDialogButtonBox::ActionRole);
    m_nextComicButton = new QPushButton(QStringLiteral(">"));
    m_nextComicButton->setAccessibleName(tr("Next comic"));
    m_buttonBox->addButton(m_nextComicButton, QDialogButtonBox::ActionRole);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_previousComicButton->setObjectName(QStringLiteral("previousComicButton"));
    m_nextComicButton->setObjectName(QStringLiteral("nextComicButton"));
    // Read back from the button because the box chose the text, in the style and language of the
    // platform.
    m_saveButtonText = m_saveButton->text();

    // The box's own role signals would close the dialog before the save ran.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_saveButton, &QPushButton::clicked, this, &PropertiesDialog::saveAndClose);
    connect(m_previousComicButton, &QPushButton::clicked, this, &PropertiesDialog::saveAndOpenPrevious);
    connect(m_nextComicButton, &QPushButton::clicked, this, &PropertiesDialog::saveAndOpenNext);
}

// Uses cell() in place of a form, because characters and teams stand side by side, each under its
// own label. Those labels are not tied to their fields, so the accessible names are set by hand.
QWidget *PropertiesDialog::createPlotTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    m_synopsisEdit = textField("synopsisEdit");
    m_synopsisEdit->setAccessibleName(tr("Synopsis"));
    m_charactersEdit = textField("charactersEdit");
    m_charactersEdit->setAccessibleName(tr("Characters"));
    m_teamsEdit = textField("teamsEdit");
    m_teamsEdit->setAccessibleName(tr("Teams"));
    m_locationsEdit = textField("locationsEdit");
    m_locationsEdit->setAccessibleName(tr("Locations"));
    m_mainCharacterOrTeamEdit = lineField("mainCharacterOrTeamEdit");
    m_mainCharacterOrTeamEdit->setAccessibleName(tr("Main character or team"));
    layout->addLayout(cell(tr("Synopsis:"), m_synopsisEdit));
    auto *row = new QHBoxLayout;
    row->addLayout(cell(tr("Characters:"), m_charactersEdit));
    row->addLayout(cell(tr("Teams:"), m_teamsEdit));
    layout->addLayout(row);
    layout->addLayout(cell(tr("Locations:"), m_locationsEdit));
    layout->addLayout(cell(tr("Main character or team:"), m_mainCharacterOrTeamEdit));
    layout->addStretch(1);
    return tab;
}

QWidget *PropertiesDialog::createNotesTab()
{
    auto *tab = new QWidget;
    auto *form = wrappingForm();
    m_reviewEdit = textField("reviewEdit");
    m_reviewEdit->setAccessibleName(tr("Review"));
    m_notesEdit = textField("notesEdit");
    m_notesEdit->setAccessibleName(tr("Notes"));
    m_tagsEdit = textField("tagsEdit");
    m_tagsEdit->setAccessibleName(tr("Tags"));
    form->addRow(tr("Review:"), m_reviewEdit);
    form->addRow(tr("Notes:"), m_notesEdit);
    form->addRow(tr("Tags:"), m_tagsEdit);
    // No stretch follows the form, unlike in the other tabs, so the three text fields can use the
    // whole height.
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(form);
    return tab;
}

// The name goes into the title field and replaces what was there.
void PropertiesDialog::setFilename(const QString &name)
{
    m_titleEdit->setText(name);
}

// The value is taken as megabytes already and is not converted: 3.5 shows as "3.50 MB", with a
// point in every locale.
void PropertiesDialog::setSize(float size)
{
    m_sizeLabel->setText(QString::number(size, 'f', 2) + QStringLiteral(" MB"));
}

// With five records, index 0 disables the previous button and index 4 the next one; a single
// record disables both. The state is computed only when this is called, so it has to be called
// again after a change to the index, the records or the sequential flag.
void PropertiesDialog::updateSequentialButtons()
{
    if (m_sequentialEditing) {
        m_previousComicButton->setEnabled(m_currentComicIndex != 0);
        m_nextComicButton->setEnabled(m_currentComicIndex != m_records.size() - 1);
        m_previousComicButton->show();
        m_nextComicButton->show();
    } else {
        m_previousComicButton->hide();
        m_nextComicButton->hide();
    }
}

// Covers the three numbers that belong to a single comic and make no sense shared by several. The
// fields are cleared when they are enabled as well as when they are disabled, so values have to be
// filled in after this call, not before.
void PropertiesDialog::setPerComicFieldsDisabled(bool disabled)
{
    for (TessaryFieldEdit *edit : { m_numberEdit, m_arcNumberEdit, m_alternateNumberEdit }) {
        edit->setDisabled(disabled);
        edit->clear();
    }
}

void PropertiesDialog::resetFields()
{
    // The search goes through all the tabs, so a new field made by lineField() or textField() is
    // cleared without a change here. A widget of another type needs its own line, as the check box
    // and the combo box have below.
    for (TessaryFieldEdit *edit : findChildren<TessaryFieldEdit *>())
        edit->clear();
    for (TessaryFieldPlainTextEdit *edit : findChildren<TessaryFieldPlainTextEdit *>())
        edit->clear();
    m_colorCheck->setCheckState(Qt::PartiallyChecked);
    m_typeCombo->setCurrentIndex(-1);
    // Undoes an earlier setPerComicFieldsDisabled(true), so that the next comic does not inherit
    // locked number fields.
    for (TessaryFieldEdit *edit : { m_numberEdit, m_arcNumberEdit, m_alternateNumberEdit })
        edit->setEnabled(true);
    m_tabWidget->setCurrentIndex(0);
}
