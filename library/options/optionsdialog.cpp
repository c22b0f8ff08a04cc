/*
 * Builds the pages of the options window and ties their controls to settings keys. The constructor
 * only creates the controls; restoreOptions fills them from the settings. After that, a click or a
 * moved slider goes through writeOption into the settings and, for some controls, on to
 * optionsChanged. Check boxes are tied by clicked, which setChecked does not emit, while the
 * sliders, the interval list and the time field also report changes made by restoreOptions and so
 * write them back. The language and the reader command are stored by saveOptions instead.
 */
#include "options/optionsdialog.h"

#include "comic_vine/apikeydialog.h"

#include "gui/options/tessary3dflowconfigwidget.h"
#include "gui/themes/appearancetabwidget.h"
#include "gui/themes/thememanager.h"
#include "gui/widgets/comboboxaccessible.h"
#include "gui/widgets/tessarysettingswidget.h"
#include "util/translations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The strings below are the names the values are stored under. Renaming one makes restoreOptions
// miss the stored value and show the fallback.
const char *const languageKey = "UI_LANGUAGE";
const char *const closeToTrayKey = "CLOSE_TO_TRAY";
const char *const startToTrayKey = "START_TO_TRAY";
const char *const comicInfoXmlKey = "IMPORT_COMIC_INFO_XML_METADATA";
const char *const recentDaysKey = "NUM_DAYS_TO_CONSIDER_RECENT";
const char *const readerCommandKey = "THIRD_PARTY_READER_COMMAND";
const char *const updateAtStartupKey = "UPDATE_LIBRARIES_AT_STARTUP";
const char *const updatePeriodicallyKey = "UPDATE_LIBRARIES_PERIODICALLY";
const char *const intervalKey = "UPDATE_LIBRARIES_PERIODICALLY_INTERVAL";
const char *const updateAtTimeKey = "UPDATE_LIBRARIES_AT_CERTAIN_TIME";
const char *const updateTimeKey = "UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME";
const char *const compareModifiedDateKey = "COMPARE_MODIFIED_DATE_ON_LIBRARY_UPDATES";
const char *const useBackgroundKey = "USE_BACKGROUND_IMAGE_IN_GRID_VIEW";
const char *const opacityKey = "OPACITY_BACKGROUND_IMAGE_IN_GRID_VIEW";
const char *const blurKey = "BLUR_RADIUS_BACKGROUND_IMAGE_IN_GRID_VIEW";
const char *const currentCoverKey = "USE_SELECTED_COMIC_COVER_AS_BACKGROUND_IMAGE_IN_GRID_VIEW";
const char *const mixFoldersKey = "COMICS_GRID_MIX_FOLDERS_AND_COMICS";
const char *const newRowKey = "COMICS_GRID_START_COMICS_ON_NEW_ROW";
const char *const globalContinueReadingKey = "DISPLAY_GLOBAL_CONTINUE_READING_IN_GRID_VIEW";
const char *const currentComicBannerKey = "DISPLAY_CONTINUE_READING_IN_GRID_VIEW";

// Stored as a fraction; the slider works in percent, so this shows as 20.
constexpr double defaultOpacity = 0.2;
constexpr int defaultBlur = 75;
// An index into the interval list of createLibrariesPage, not a number of hours: entry 2 is "2
// hours", counted from 0.
constexpr int defaultInterval = 2;
// Used to show the update time, to store it and to parse it again. With another format, times
// already stored might no longer parse.
const QString timeFormat = QStringLiteral("hh:mm");

QString key(const char *name)
{
    return QLatin1String(name);
}

// Adds a titled box to the page, but gives it no layout. The caller must install one before it
// puts controls in.
QGroupBox *group(const QString &title, QWidget *page, QBoxLayout *pageLayout)
{
    auto *box = new QGroupBox(title, page);
    pageLayout->addWidget(box);
    return box;
}

} // namespace

// Adds the sections in the order they are to appear. The flow widget, the shortcuts page and the
// two buttons are not created here but come from the base class, so they must exist before this
// body runs.
OptionsDialog::OptionsDialog(QWidget *parent)
    : TessaryOptionsDialog(parent)
{
    m_sections = new TessarySettingsWidget(this);
    m_sections->addSection(createGeneralPage(), tr("General"));
    m_sections->addSection(createLibrariesPage(), tr("Libraries"));
    m_sections->addSection(createFlowPage(), tr("Comic Flow"));
    m_sections->addSection(createGridPage(), tr("Grid view"));
    m_sections->addSection(createAppearanceTab(), tr("Appearance"));
    m_sections->addSection(shortcutsPage, shortcutsPage->windowTitle());

    m_restartLabel = new QLabel(tr("Restart is needed"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restartLabel);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_sections);
    layout->addLayout(buttons);

    setModal(true);
    setWindowTitle(tr("Options"));
}

// The parent must already have a layout, as it is used here without a check. The handler keeps the
// optionKey pointer and not a copy of the text, so the key has to outlive the check box; the
// string constants above do.
QCheckBox *OptionsDialog::addOptionCheck(const QString &text, const char *optionKey, bool notify, QWidget *parent)
{
    auto *check = new QCheckBox(text, parent);
    parent->layout()->addWidget(check);
    // clicked, not toggled: restoring the box from the settings writes nothing.
    connect(check, &QCheckBox::clicked, this, [this, optionKey, notify](bool checked) {
        // Written before the signal, so that a receiver that reads the settings finds the new
        // value.
        writeOption(optionKey, checked);
        if (notify)
            emit optionsChanged();
    });
    return check;
}

// The common way to the settings for the controls that store at once. Without settings the value
// is dropped silently, so a control may change before restoreOptions has supplied them.
void OptionsDialog::writeOption(const char *optionKey, const QVariant &value)
{
    if (settings)
        settings->setValue(key(optionKey), value);
}

QWidget *OptionsDialog::createGeneralPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *languageBox = group(tr("Language"), page, layout);
    auto *languageLayout = new QHBoxLayout(languageBox);
    auto *languageLabel = new QLabel(tr("Application language"), languageBox);
    m_languageCombo = new QComboBox(languageBox);
    m_languageCombo->setObjectName(QStringLiteral("languageCombo"));
    nameComboBox(m_languageCombo, languageLabel->text());
    languageLabel->setBuddy(m_languageCombo);
    // The empty code stands for "no language chosen": saveOptions removes the key for it. It has
    // to stay the first entry, because restoreOptions falls back to index 0.
    m_languageCombo->addItem(tr("System default"), QString());
    const QList<QPair<QString, QString>> languages = availableLanguages(QStringLiteral("tessarylibrary"));
    // The code is shown to the user but also kept as the entry's data, which is what gets stored.
    // A language "Deutsch" with the code "de" shows as "Deutsch (de)" and stores "de".
    for (const auto &[code, name] : languages)
        m_languageCombo->addItem(QStringLiteral("%1 (%2)").arg(name, code), code);
    languageLayout->addWidget(languageLabel);
    languageLayout->addWidget(m_languageCombo, 1);

    auto *trayBox = group(tr("Tray icon settings (experimental)"), page, layout);
    // A layout created with the box as its parent installs itself there, which is why the result
    // is not kept. addOptionCheck reaches it through layout().
    new QVBoxLayout(trayBox);
    // Not made by addOptionCheck, since a click here also has to switch the other tray box on or
    // off.
    m_closeToTrayCheck = new QCheckBox(tr("Close to tray"), trayBox);
    trayBox->layout()->addWidget(m_closeToTrayCheck);
    m_startToTrayCheck = addOptionCheck(tr("Start in the system tray"), startToTrayKey, false, trayBox);
    connect(m_closeToTrayCheck, &QCheckBox::clicked, this, [this](bool checked) {
        writeOption(closeToTrayKey, checked);
        // Its own state stays as it was: it counts again once the window
        // closes to the tray again.
        m_startToTrayCheck->setEnabled(checked);
        emit optionsChanged();
    });

    auto *apiKeyBox = group(tr("Comic Vine API key"), page, layout);
    auto *apiKeyLayout = new QHBoxLayout(apiKeyBox);
    auto *apiKeyButton = new QPushButton(tr("Edit Comic Vine API key"), apiKeyBox);
    apiKeyLayout->addWidget(apiKeyButton);
    apiKeyLayout->addStretch();
    connect(apiKeyButton, &QPushButton::clicked, this, &OptionsDialog::editApiKey);

    auto *comicInfoBox = group(tr("ComicInfo.xml legacy support"), page, layout);
    new QVBoxLayout(comicInfoBox);
    m_comicInfoXmlCheck = addOptionCheck(tr("Import metadata from ComicInfo.xml when adding new comics"),
                                         comicInfoXmlKey, false, comicInfoBox);

    auto *recentBox = group(tr("Consider 'recent' items added or updated since X days ago"), page, layout);
    auto *recentLayout = new QHBoxLayout(recentBox);
    m_recentDaysLabel = new QLabel(recentBox);
    m_recentDaysLabel->setObjectName(QStringLiteral("recentDaysLabel"));
    // Room for two digits, so the slider does not move as the number grows.
    m_recentDaysLabel->setMinimumWidth(m_recentDaysLabel->fontMetrics().horizontalAdvance(QStringLiteral("30")) + 4);
    m_recentDaysSlider = new QSlider(Qt::Horizontal, recentBox);
    m_recentDaysSlider->setObjectName(QStringLiteral("recentDaysSlider"));
    m_recentDaysSlider->setAccessibleName(tr("Days to consider recent"));
    // The range lifts the slider from its initial 0 to 1, which emits valueChanged. The handler is
    // connected only further down, so this step neither writes nor notifies.
    m_recentDaysSlider->setRange(1, 30);
    recentLayout->addWidget(m_recentDaysLabel);
    recentLayout->addWidget(m_recentDaysSlider);
    // valueChanged also fires when code moves the slider, so restoreOptions reaches this handler
    // as well as the user does.
    connect(m_recentDaysSlider, &QSlider::valueChanged, this, &OptionsDialog::numDaysToConsiderRecentChanged);

    auto *readerBox = group(tr("Third party reader"), page, layout);
    auto *readerLayout = new QHBoxLayout(readerBox);
    m_readerCommandEdit = new QLineEdit(readerBox);
    m_readerCommandEdit->setObjectName(QStringLiteral("readerCommandEdit"));
    m_readerCommandEdit->setAccessibleName(readerBox->title());
    m_readerCommandEdit->setPlaceholderText(tr("Write {comic_file_path} where the path should go in the command"));
    auto *clearButton = new QPushButton(tr("Clear"), readerBox);
    readerLayout->addWidget(m_readerCommandEdit, 1);
    readerLayout->addWidget(clearButton);
    // Only empties the field; the stored command stays until saveOptions writes the empty text.
    connect(clearButton, &QPushButton::clicked, m_readerCommandEdit, &QLineEdit::clear);

    layout->addStretch();
    return page;
}

// Nothing on this page emits optionsChanged: its controls only write their keys.
QWidget *OptionsDialog::createLibrariesPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *librariesBox = group(tr("Libraries"), page, layout);
    auto *librariesLayout = new QVBoxLayout(librariesBox);
    m_updateAtStartupCheck = addOptionCheck(tr("Update libraries at startup"), updateAtStartupKey, false, librariesBox);
    m_updatePeriodicallyCheck
            = addOptionCheck(tr("Update libraries periodically"), updatePeriodicallyKey, false, librariesBox);

    auto *intervalRow = new QHBoxLayout;
    auto *intervalLabel = new QLabel(tr("Interval:"), librariesBox);
    m_intervalCombo = new QComboBox(librariesBox);
    m_intervalCombo->setObjectName(QStringLiteral("intervalCombo"));
    nameComboBox(m_intervalCombo, tr("Interval"));
    intervalLabel->setBuddy(m_intervalCombo);
    // The order is part of the stored format, because an entry's index is what gets saved: "30
    // minutes" is 0 and "daily" is 6. An entry inserted in the middle would give the stored
    // numbers behind it another meaning, and defaultInterval too. Add new ones at the end.
    const QStringList intervals { tr("30 minutes"), tr("1 hour"),   tr("2 hours"), tr("4 hours"),
                                  tr("8 hours"),    tr("12 hours"), tr("daily") };
    for (int index = 0; index < intervals.size(); ++index)
        m_intervalCombo->addItem(intervals.at(index), index);
    intervalRow->addWidget(intervalLabel);
    intervalRow->addWidget(m_intervalCombo);
    intervalRow->addStretch();
    librariesLayout->addLayout(intervalRow);
    // Connected after the items went in, so filling the list writes nothing.
    connect(m_intervalCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the list has no current entry, and there is no data to store then.
        if (index >= 0)
            writeOption(intervalKey, m_intervalCombo->itemData(index).toInt());
    });

    m_updateAtTimeCheck = addOptionCheck(tr("Update libraries at certain time"), updateAtTimeKey, false, librariesBox);
    auto *timeRow = new QHBoxLayout;
    auto *timeLabel = new QLabel(tr("Time:"), librariesBox);
    m_updateTimeEdit = new QTimeEdit(librariesBox);
    m_updateTimeEdit->setObjectName(QStringLiteral("updateTimeEdit"));
    m_updateTimeEdit->setAccessibleName(tr("Time"));
    m_updateTimeEdit->setDisplayFormat(timeFormat);
    timeLabel->setBuddy(m_updateTimeEdit);
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(m_updateTimeEdit);
    timeRow->addStretch();
    librariesLayout->addLayout(timeRow);
    // Stored as text in 24-hour form with leading zeros: five past seven in the evening becomes
    // "19:05".
    connect(m_updateTimeEdit, &QTimeEdit::timeChanged, this,
            [this](QTime time) { writeOption(updateTimeKey, time.toString(timeFormat)); });

    auto *warning = new QLabel(tr("WARNING! During library updates, writes to the database are disabled!\n"
                                  "Don't schedule updates while you may be actively using the app.\n"
                                  "During automatic updates, the app will block some of the actions until the "
                                  "update is finished.\n"
                                  "To stop an automatic update, tap on the loading indicator next to the "
                                  "Libraries title."),
                               librariesBox);
    warning->setWordWrap(true);
    librariesLayout->addWidget(warning);

    auto *modificationsBox = group(tr("Modifications detection"), page, layout);
    new QVBoxLayout(modificationsBox);
    m_compareModifiedDateCheck
            = addOptionCheck(tr("Compare the modified date of files when updating a library (not recommended)"),
                             compareModifiedDateKey, false, modificationsBox);

    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::createFlowPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Adding the base's widget to this layout makes the page its parent.
    layout->addWidget(flowConfig);
    auto *below = new QHBoxLayout;
    below->addStretch();
    layout->addLayout(below);
    return page;
}

QWidget *OptionsDialog::createGridPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *backgroundBox = group(tr("Background"), page, layout);
    auto *backgroundLayout = new QVBoxLayout(backgroundBox);
    m_useBackgroundImageCheck = new QCheckBox(tr("Enable background image"), backgroundBox);
    m_opacityLabel = new QLabel(tr("Opacity level"), backgroundBox);
    m_opacitySlider = new QSlider(Qt::Horizontal, backgroundBox);
    m_opacitySlider->setObjectName(QStringLiteral("opacitySlider"));
    m_opacitySlider->setAccessibleName(m_opacityLabel->text());
    // Percent, with a floor of 5, so the slider cannot make the image fully transparent. A smaller
    // stored value is raised: 0.02 gives 2, which the slider turns into 5.
    m_opacitySlider->setRange(5, 100);
    m_blurLabel = new QLabel(tr("Blur level"), backgroundBox);
    m_blurSlider = new QSlider(Qt::Horizontal, backgroundBox);
    m_blurSlider->setObjectName(QStringLiteral("blurSlider"));
    m_blurSlider->setAccessibleName(m_blurLabel->text());
    m_blurSlider->setRange(0, 100);
    m_useCurrentComicCoverCheck = new QCheckBox(tr("Use selected comic cover as background"), backgroundBox);
    auto *resetButton = new QPushButton(tr("Restore defaults"), backgroundBox);
    backgroundLayout->addWidget(m_useBackgroundImageCheck);
    backgroundLayout->addWidget(m_opacityLabel);
    backgroundLayout->addWidget(m_opacitySlider);
    backgroundLayout->addWidget(m_blurLabel);
    backgroundLayout->addWidget(m_blurSlider);
    backgroundLayout->addWidget(m_useCurrentComicCoverCheck);
    backgroundLayout->addWidget(resetButton, 0, Qt::AlignRight);
    // The connections follow the range calls above, as setting the opacity range moves that slider
    // from 0 to 5 and would otherwise run its handler while the page is still being built.
    connect(m_useBackgroundImageCheck, &QCheckBox::clicked, this, &OptionsDialog::useBackgroundImageCheckClicked);
    connect(m_opacitySlider, &QSlider::valueChanged, this, &OptionsDialog::backgroundImageOpacitySliderChanged);
    connect(m_blurSlider, &QSlider::valueChanged, this, &OptionsDialog::backgroundImageBlurRadiusSliderChanged);
    connect(m_useCurrentComicCoverCheck, &QCheckBox::clicked, this, &OptionsDialog::useCurrentComicCoverCheckClicked);
    connect(resetButton, &QPushButton::clicked, this, &OptionsDialog::resetToDefaults);

    auto *contentBox = group(tr("Content"), page, layout);
    new QVBoxLayout(contentBox);
    // Has a handler of its own, since it also decides whether the new-row option below can be
    // used.
    m_mixFoldersAndComicsCheck = new QCheckBox(tr("Mix folders and comics"), contentBox);
    contentBox->layout()->addWidget(m_mixFoldersAndComicsCheck);
    m_startComicsOnNewRowCheck = addOptionCheck(tr("Start comics on a new row"), newRowKey, true, contentBox);
    connect(m_mixFoldersAndComicsCheck, &QCheckBox::clicked, this, [this](bool checked) {
        writeOption(mixFoldersKey, checked);
        m_startComicsOnNewRowCheck->setEnabled(checked);
        emit optionsChanged();
    });

    auto *continueBox = group(tr("Continue reading"), page, layout);
    new QVBoxLayout(continueBox);
    m_globalContinueReadingCheck
            = addOptionCheck(tr("Display continue reading banner"), globalContinueReadingKey, true, continueBox);
    m_currentComicBannerCheck
            = addOptionCheck(tr("Display current comic banner"), currentComicBannerKey, true, continueBox);

    layout->addStretch();
    return page;
}

// Hands the tab the theme configuration, the repository and two callbacks, one that reads the
// current theme as JSON and one that applies an edited theme. The callbacks fetch the ThemeManager
// instance on each call and capture nothing, so they do not depend on this function's local
// reference.
QWidget *OptionsDialog::createAppearanceTab()
{
    ThemeManager &manager = ThemeManager::instance();
    m_appearanceTab = new AppearanceTabWidget(
            manager.configuration(), manager.repository(), [] { return ThemeManager::instance().currentThemeJson(); },
            // The editor's previews and its applied edits: made current at
            // once, so every themed widget follows; the page stores the rest.
            [](const QJsonObject &json) { ThemeManager::instance().setTheme(themeFromJson(json)); }, this);
    return m_appearanceTab;
}

// Brings the controls in line with the settings, with the fallback given at each read standing in
// for a missing key. Since setChecked does not emit clicked, whatever a click handler does beyond
// writing, such as enabling or hiding other controls, has to be repeated here by hand.
void OptionsDialog::restoreOptions(QSettings *newSettings)
{
    // Comes first because the reads below use the base's settings member and not the parameter. If
    // there are none, the controls of this class stay as they are.
    TessaryOptionsDialog::restoreOptions(newSettings);
    if (!settings)
        return;
    const auto value
            = [this](const char *name, const QVariant &fallback) { return settings->value(key(name), fallback); };

    const QString language = value(languageKey, QString()).toString().trimmed();
    // An exact match on the stored code. A code that is not in the list gives -1 and selects
    // "System default"; saving then removes the stored code.
    const int languageIndex
            = m_languageCombo->findData(language, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_languageCombo->setCurrentIndex(languageIndex < 0 ? 0 : languageIndex);

    m_closeToTrayCheck->setChecked(value(closeToTrayKey, false).toBool());
    m_startToTrayCheck->setChecked(value(startToTrayKey, false).toBool());
    // The stored choice for starting in the tray is still shown when closing to the tray is off,
    // but it cannot be changed.
    m_startToTrayCheck->setEnabled(m_closeToTrayCheck->isChecked());

    m_comicInfoXmlCheck->setChecked(value(comicInfoXmlKey, false).toBool());

    // A value that moves a slider writes itself back through the slider's
    // handler; the label is set either way.
    m_recentDaysSlider->setValue(value(recentDaysKey, 1).toInt());
    // Takes the number from the slider and not from the settings, since the slider limits it to 1
    // to 30: a stored 45 shows as 30. When the value does not move the slider, its handler does
    // not run and this line alone sets the label.
    m_recentDaysLabel->setText(QString::number(m_recentDaysSlider->value()));

    const bool useBackground = value(useBackgroundKey, true).toBool();
    m_useBackgroundImageCheck->setChecked(useBackground);
    // Truncated in single precision, as the grid reads it: 0.375 shows as 37.
    m_opacitySlider->setValue(int(value(opacityKey, defaultOpacity).toFloat() * 100.0f));
    // Limited to 0 to 100 by the slider; a stored 150 becomes 100 and is written back as such if
    // the slider moved.
    m_blurSlider->setValue(value(blurKey, defaultBlur).toInt());
    m_useCurrentComicCoverCheck->setChecked(value(currentCoverKey, false).toBool());
    // Needed here because setChecked above does not run the click handler that would do it.
    showBackgroundControls(useBackground);

    m_globalContinueReadingCheck->setChecked(value(globalContinueReadingKey, true).toBool());
    m_currentComicBannerCheck->setChecked(value(currentComicBannerKey, true).toBool());

    m_mixFoldersAndComicsCheck->setChecked(value(mixFoldersKey, true).toBool());
    m_startComicsOnNewRowCheck->setChecked(value(newRowKey, false).toBool());
    m_startComicsOnNewRowCheck->setEnabled(m_mixFoldersAndComicsCheck->isChecked());

    m_updateAtStartupCheck->setChecked(value(updateAtStartupKey, false).toBool());
    m_updatePeriodicallyCheck->setChecked(value(updatePeriodicallyKey, false).toBool());
    // Text that is no number reads as 0 and so selects "30 minutes", while a number outside the
    // list, such as 9 with its entries 0 to 6, gives entry 2, "2 hours".
    const int interval = value(intervalKey, defaultInterval).toInt();
    // A value no entry has (an edited file) shows, and then stores, the default.
    m_intervalCombo->setCurrentIndex(interval >= 0 && interval < m_intervalCombo->count() ? interval : defaultInterval);
    m_updateAtTimeCheck->setChecked(value(updateAtTimeKey, false).toBool());
    // Text that does not match the format parses to an invalid time, which the field ignores, so
    // it keeps the time it had.
    m_updateTimeEdit->setTime(QTime::fromString(value(updateTimeKey, QStringLiteral("00:00")).toString(), timeFormat));
    m_compareModifiedDateCheck->setChecked(value(compareModifiedDateKey, false).toBool());

    // No handler listens to this field's text, so what is typed stays in the dialog until
    // saveOptions.
    m_readerCommandEdit->setText(value(readerCommandKey, QString()).toString());
}

// Stores the two values that wait for "Save"; the other controls of this class have written theirs
// by now. Removing the key for the empty code lets restoreOptions find nothing and select "System
// default" again.
void OptionsDialog::saveOptions()
{
    if (settings) {
        const QString language = m_languageCombo->currentData().toString().trimmed();
        // Read at the next start of the program.
        if (language.isEmpty())
            settings->remove(key(languageKey));
        else
            settings->setValue(key(languageKey), language);
        // As typed: a command may need its spaces.
        settings->setValue(key(readerCommandKey), m_readerCommandEdit->text());
    }
    // Sent after both writes and also when neither value changed. Without settings the dialog
    // still notifies and closes.
    emit optionsChanged();
    close();
}

// exec blocks until the dialog is closed, so the local object lives long enough. Its result is not
// used.
void OptionsDialog::editApiKey()
{
    ApiKeyDialog dialog;
    dialog.exec();
}

// Hidden controls give up their room in the layout. "Restore defaults" is not in the list and
// stays visible. The list's type is spelled out because the pointers are of different classes and
// no common type could be deduced.
void OptionsDialog::showBackgroundControls(bool shown)
{
    for (QWidget *control : std::initializer_list<QWidget *> { m_opacityLabel, m_opacitySlider, m_blurLabel,
                                                               m_blurSlider, m_useCurrentComicCoverCheck })
        control->setVisible(shown);
}

void OptionsDialog::useBackgroundImageCheckClicked(bool checked)
{
    writeOption(useBackgroundKey, checked);
    showBackgroundControls(checked);
    emit optionsChanged();
}

// Turns the percentage back into the stored fraction, 37 into 0.37. The divisor must stay a
// floating-point number: with whole numbers, every value below 100 would be stored as 0. While the
// slider is dragged this runs for each step, so the receivers can follow live.
void OptionsDialog::backgroundImageOpacitySliderChanged(int value)
{
    writeOption(opacityKey, value / 100.0);
    emit optionsChanged();
}

void OptionsDialog::backgroundImageBlurRadiusSliderChanged(int value)
{
    writeOption(blurKey, value);
    emit optionsChanged();
}

void OptionsDialog::useCurrentComicCoverCheckClicked(bool checked)
{
    writeOption(currentCoverKey, checked);
    emit optionsChanged();
}

// Also runs when restoreOptions moves the slider, and then writes the limited value back.
void OptionsDialog::numDaysToConsiderRecentChanged(int value)
{
    writeOption(recentDaysKey, value);
    m_recentDaysLabel->setText(QString::number(value));
    emit optionsChanged();
}

// Writes the defaults first and then reloads, because the controls take their state from the
// settings. "Enable background image" is not reset.
void OptionsDialog::resetToDefaults()
{
    writeOption(opacityKey, defaultOpacity);
    writeOption(blurKey, defaultBlur);
    writeOption(currentCoverKey, false);
    restoreOptions(settings);
    // Needed although moved sliders notify by themselves: if only the cover option changed, no
    // handler runs.
    emit optionsChanged();
}
