/*
 * Builds the options pages and moves values between their controls and the stored keys. The
 * constructor creates all controls first, restoreOptions then fills them from the settings, and
 * saveOptions writes them back. Image options and filter amounts skip that last step: their
 * handlers store a change at once and emit a signal for it. The page background is held in two
 * fields, currentColor and usingThemeDefaultColor, which the colour dialog, the Clear button, a
 * theme change and a restore all update through updateColor. An absent background or language key
 * stands for the default, so saving a default removes the key.
 */
#include "optionsdialog.h"

#include "configuration.h"
#include "viewerstartup.h"

#include "gui/options/tessary3dflowconfigwidget.h"
#include "gui/themes/appearancetabwidget.h"
#include "gui/themes/thememanager.h"
#include "gui/widgets/comboboxaccessible.h"
#include "gui/widgets/tessarysettingswidget.h"
#include "gui/widgets/tessaryspinsliderwidget.h"
#include "util/translations.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSize>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

namespace Tessary {

namespace {

// The amounts that leave a page unchanged. They serve as defaults for absent keys in
// restoreOptions, as the replacement for -1 in setFilters and as the target of Reset, so they must
// stay inside the ranges that createImagePage gives the three controls.
constexpr int neutralBrightness = 0;
constexpr int neutralContrast = 100;
constexpr int neutralGamma = 100;

// The settings object of the configuration, the one the rest of the viewer
// reads through its getters.
QSettings *configurationSettings()
{
    return Configuration::instance().getSettings();
}

// The go-to flow's cover size for a slider position: the height, and the
// width of a cover of the usual comic proportions.
QSize goToFlowSizeFor(int height)
{
    // The fraction is cut off, not rounded: a height of 350 gives 350 / 1.585 = 220.8 and so a
    // width of 220, and 125 gives 78.
    return { int(std::trunc(height / 1.585)), height };
}

// Unchecks every radio of an exclusive set, which the set itself refuses.
void uncheckAll(const QList<QRadioButton *> &radios)
{
    for (QRadioButton *radio : radios) {
        // While a button is auto-exclusive, Qt ignores an attempt to uncheck the checked one of
        // its set. Exclusivity is lifted for the one call and put back, so the next click again
        // leaves a single choice.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

} // namespace

OptionsDialog::OptionsDialog(QWidget *parent)
    : TessaryOptionsDialog(parent)
{
    sections = new TessarySettingsWidget(this);
    sections->addSection(createGeneralPage(), tr("General"));
    sections->addSection(createPageFlowPage(), tr("Page Flow"));
    sections->addSection(createImagePage(), tr("Image adjustment"));
    sections->addSection(createAppearancePage(), tr("Appearance"));
    // The Escape group goes into the inherited shortcuts page, while the other pages are built by
    // this class. Its two radios have to exist before restoreOptions or saveOptions runs.
    addEscapeKeyGroup();
    sections->addSection(shortcutsPage, shortcutsPage->windowTitle());

    restartLabel = new QLabel(tr("Restart is needed"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(restartLabel);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sections);
    layout->addLayout(buttons);

    setModal(true);
    setWindowTitle(tr("Options"));

    // Kept last because applyTheme sets the icon of pathFindButton and repaints the colour swatch,
    // and both exist only once the pages above have been built.
    initTheme(this);
}

QWidget *OptionsDialog::createGeneralPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *pathBox = new QGroupBox(tr("My comics path"), page);
    auto *pathLayout = new QHBoxLayout(pathBox);
    pathEdit = new QLineEdit(pathBox);
    pathEdit->setObjectName(QStringLiteral("pathEdit"));
    pathEdit->setAccessibleName(tr("My comics path"));
    pathFindButton = new QPushButton(pathBox);
    pathFindButton->setObjectName(QStringLiteral("pathFindButton"));
    pathFindButton->setAccessibleName(tr("Comics directory"));
    pathLayout->addWidget(pathEdit);
    pathLayout->addWidget(pathFindButton);
    connect(pathFindButton, &QPushButton::clicked, this, &OptionsDialog::findFolder);

    auto *languageBox = new QGroupBox(tr("Language"), page);
    auto *languageLayout = new QHBoxLayout(languageBox);
    auto *languageLabel = new QLabel(tr("Application language"), languageBox);
    languageCombo = new QComboBox(languageBox);
    languageCombo->setObjectName(QStringLiteral("languageCombo"));
    languageLabel->setBuddy(languageCombo);
    nameComboBox(languageCombo, languageLabel->text());
    // The system default is item 0 and carries an empty code. saveOptions takes an empty code as
    // the order to remove the key, and restoreOptions falls back to index 0, so this item has to
    // stay first.
    languageCombo->addItem(tr("System default"), QString());
    const QList<QPair<QString, QString>> languages = availableLanguages(QStringLiteral("tessary"));
    for (const auto &[code, name] : languages)
        languageCombo->addItem(QStringLiteral("%1 (%2)").arg(name, code), code);
    languageLayout->addWidget(languageLabel);
    languageLayout->addWidget(languageCombo, 1);

    auto *displayBox = new QGroupBox(tr("Display"), page);
    auto *displayLayout = new QVBoxLayout(displayBox);
    showTimeInInformationLabel = new QCheckBox(tr("Show time in current page information label"), displayBox);
    displayLayout->addWidget(showTimeInInformationLabel);

    auto *glassBox = new QGroupBox(tr("Magnifying glass"), page);
    auto *glassLayout = new QVBoxLayout(glassBox);
    magGlassCircular = new QCheckBox(tr("Circular magnifying glass"), glassBox);
    magGlassRing = new QCheckBox(tr("Draw a ring around the circular magnifying glass"), glassBox);
    magGlassEdgeEase = new QCheckBox(tr("Ease cursor movement toward the edges"), glassBox);
    glassLayout->addWidget(magGlassCircular);
    glassLayout->addWidget(magGlassRing);
    glassLayout->addWidget(magGlassEdgeEase);
    // The ring keeps its state while disabled; Save stores it all the same.
    connect(magGlassCircular, &QCheckBox::toggled, magGlassRing, &QCheckBox::setEnabled);

    auto *scrollBox = new QGroupBox(tr("Scroll behavior"), page);
    auto *scrollLayout = new QVBoxLayout(scrollBox);
    disableScrollAnimation = new QCheckBox(tr("Disable scroll animations and smooth scrolling"), scrollBox);
    doNotTurnPageOnScroll = new QCheckBox(tr("Do not turn page using scroll"), scrollBox);
    useSingleScrollStepToTurnPage = new QCheckBox(tr("Use single scroll step to turn page"), scrollBox);
    scrollLayout->addWidget(disableScrollAnimation);
    scrollLayout->addWidget(doNotTurnPageOnScroll);
    scrollLayout->addWidget(useSingleScrollStepToTurnPage);

    auto *mouseBox = new QGroupBox(tr("Mouse mode"), page);
    auto *mouseLayout = new QVBoxLayout(mouseBox);
    // Radio buttons with the same parent form one exclusive set, so sharing mouseBox is what ties
    // these three together. Their order matches the stored mode numbers 0, 1 and 2 used in
    // saveOptions and restoreOptions.
    mouseModeButtonsOnly = new QRadioButton(tr("Only Back/Forward buttons can turn pages"), mouseBox);
    mouseModeLeftRight = new QRadioButton(tr("Use the Left/Right buttons to turn pages."), mouseBox);
    mouseModeHalves = new QRadioButton(tr("Click the left or right half of the screen to turn pages."), mouseBox);
    mouseLayout->addWidget(mouseModeButtonsOnly);
    mouseLayout->addWidget(mouseModeLeftRight);
    mouseLayout->addWidget(mouseModeHalves);

    layout->addWidget(pathBox);
    layout->addWidget(languageBox);
    layout->addWidget(displayBox);
    layout->addWidget(glassBox);
    layout->addWidget(scrollBox);
    layout->addWidget(mouseBox);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::createPageFlowPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    useSoftwareGoToFlow = new QCheckBox(tr("Use software-rendered \"go to flow\" (requires restart)"), page);
    useSoftwareGoToFlow->setToolTip(tr("Use a simple horizontal list of page thumbnails instead of the GPU-rendered "
                                       "3D flow. Enable this if reading is not smooth on your system."));
    // The 3D flow settings are greyed out while the software flow is chosen. Both start in
    // agreement, unchecked and enabled, so restoreOptions needs no extra call here: setChecked
    // emits toggled whenever it changes the state.
    connect(useSoftwareGoToFlow, &QCheckBox::toggled, flowConfig, &QWidget::setDisabled);

    // The viewer's flow never offers V-sync.
    flowConfig->vSyncCheck->hide();

    auto *sizeBox = new QGroupBox(tr("\"Go to flow\" size"), page);
    auto *sizeLayout = new QHBoxLayout(sizeBox);
    goToFlowSize = new QSlider(Qt::Horizontal, sizeBox);
    goToFlowSize->setObjectName(QStringLiteral("goToFlowSize"));
    goToFlowSize->setAccessibleName(sizeBox->title());
    // The slider holds the height of the flow, and goToFlowSizeFor derives the width on saving.
    // QSlider clamps what restoreOptions passes in: an absent size key reads as an invalid QSize
    // with height -1, which puts the slider at 125.
    goToFlowSize->setRange(125, 350);
    goToFlowSize->setPageStep(5);
    sizeLayout->addWidget(goToFlowSize);

    quickNavi = new QCheckBox(tr("Quick Navigation Mode"), page);
    disableShowOnMouseOver = new QCheckBox(tr("Disable mouse over activation"), page);

    layout->addWidget(useSoftwareGoToFlow);
    layout->addWidget(flowConfig);
    layout->addWidget(sizeBox);
    layout->addWidget(quickNavi);
    layout->addWidget(disableShowOnMouseOver);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::createImagePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *imageBox = new QGroupBox(tr("Image options"), page);
    auto *grid = new QGridLayout(imageBox);
    // Builds one labelled row of the grid and returns its control, to be kept in a field. The
    // label text doubles as the accessible name of both the spin box and the slider, since the
    // label has no buddy. The lambda captures by reference, so it must not outlive this method.
    auto addAmount = [&](int row, const QString &text, const char *name, int low, int top) {
        auto *label = new QLabel(text, imageBox);
        auto *control = new TessarySpinSliderWidget(imageBox, true);
        control->setObjectName(QLatin1String(name));
        control->setRange(low, top, 1);
        // Reported when the slider is let go, not on every step of a drag:
        // each report re-filters the page.
        control->setTracking(false);
        control->spinBox()->setAccessibleName(text);
        control->slider()->setAccessibleName(text);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        return control;
    };
    brightnessS = addAmount(0, tr("Brightness"), "brightness", 0, 100);
    contrastS = addAmount(1, tr("Contrast"), "contrast", 0, 250);
    // From 1: the filter takes a gamma of 0 for "no change", so 0 here would
    // not mean what it shows.
    gammaS = addAmount(2, tr("Gamma"), "gamma", 1, 250);
    auto *resetButton = new QPushButton(tr("Reset"), imageBox);
    grid->addWidget(resetButton, 3, 0);
    grid->setColumnStretch(1, 1);
    connect(brightnessS, &TessarySpinSliderWidget::valueChanged, this, &OptionsDialog::brightnessChanged);
    connect(contrastS, &TessarySpinSliderWidget::valueChanged, this, &OptionsDialog::contrastChanged);
    connect(gammaS, &TessarySpinSliderWidget::valueChanged, this, &OptionsDialog::gammaChanged);
    // Connected to pressed, so the reset happens as the button goes down and not on release.
    connect(resetButton, &QPushButton::pressed, this, &OptionsDialog::resetImageConfig);

    auto *fitBox = new QGroupBox(tr("Fit options"), page);
    auto *fitLayout = new QVBoxLayout(fitBox);
    fitToWidthRatio = new QCheckBox(tr("Enlarge images to fit width/height"), fitBox);
    fitLayout->addWidget(fitToWidthRatio);
    // The signal is clicked and not toggled: clicked comes from the user alone, while toggled
    // would also fire for the setChecked calls of restoreOptions and write the loaded values
    // straight back. The two double page boxes below rely on the same difference.
    connect(fitToWidthRatio, &QCheckBox::clicked, this,
            [this](bool checked) { writeImageOption(true, "ENLARGE_IMAGES", checked); });

    auto *doublePageBox = new QGroupBox(tr("Double Page options"), page);
    auto *doublePageLayout = new QVBoxLayout(doublePageBox);
    coverSPCheckBox = new QCheckBox(tr("Show covers as single page"), doublePageBox);
    doublePageShadow = new QCheckBox(tr("Show book fold shadow"), doublePageBox);
    doublePageLayout->addWidget(coverSPCheckBox);
    doublePageLayout->addWidget(doublePageShadow);
    connect(coverSPCheckBox, &QCheckBox::clicked, this,
            [this](bool checked) { writeImageOption(false, "COVER_IS_SP", checked); });
    connect(doublePageShadow, &QCheckBox::clicked, this,
            [this](bool checked) { writeImageOption(true, "DOUBLE_PAGE_SHADOW", checked); });

    auto *scalingBox = new QGroupBox(tr("Scaling"), page);
    auto *scalingLayout = new QHBoxLayout(scalingBox);
    auto *scalingLabel = new QLabel(tr("Scaling method"), scalingBox);
    scalingMethodCombo = new QComboBox(scalingBox);
    scalingMethodCombo->setObjectName(QStringLiteral("scalingMethodCombo"));
    scalingLabel->setBuddy(scalingMethodCombo);
    nameComboBox(scalingMethodCombo, scalingLabel->text());
    // The position in this list is the stored scaling method: 0 nearest, 1 bilinear, 2 Lanczos, 3
    // bicubic. Reordering the entries would change the meaning of values already saved.
    scalingMethodCombo->addItems(
            { tr("Nearest (fast, low quality)"), tr("Bilinear"), tr("Lanczos (better quality)"), tr("Bicubic") });
    scalingLayout->addWidget(scalingLabel);
    scalingLayout->addWidget(scalingMethodCombo);
    scalingLayout->addStretch();
    // Connected after the items are added, because the first item put into an empty combo box
    // makes index 0 current and would be stored as a choice. The signal also fires when code sets
    // the index, which is why restoreOptions blocks it.
    connect(scalingMethodCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        Configuration::instance().setScalingMethod(index);
        emit changedImageOptions();
    });

    layout->addWidget(imageBox);
    layout->addWidget(fitBox);
    layout->addWidget(doublePageBox);
    layout->addWidget(scalingBox);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::createAppearancePage()
{
    ThemeManager &manager = ThemeManager::instance();
    // The tab gets callbacks for reading and previewing the theme. Both look up the ThemeManager
    // instance when they are called and capture nothing, so they do not depend on the lifetime of
    // this dialog.
    appearanceTab = new AppearanceTabWidget(
            manager.configuration(), manager.repository(), [] { return ThemeManager::instance().currentThemeJson(); },
            // The editor's preview: the viewer's theme built from the object
            // and made current, nothing stored.
            [](const QJsonObject &json) { ThemeManager::instance().setTheme(themeFromJson(json)); });
    backgroundColorGroup = createBackgroundColorGroup();
    // The tab's own layout has to be a QBoxLayout, since the group is inserted by position and the
    // result of the cast is used directly.
    insertBackgroundColorGroup(qobject_cast<QBoxLayout *>(appearanceTab->layout()));
    return appearanceTab;
}

QGroupBox *OptionsDialog::createBackgroundColorGroup()
{
    auto *box = new QGroupBox(tr("Background color"), this);
    auto *boxLayout = new QHBoxLayout(box);
    backgroundColorSwatch = new QLabel(box);
    backgroundColorSwatch->setObjectName(QStringLiteral("backgroundColorSwatch"));
    // A QLabel does not paint its background by itself. With auto-fill on, the palette colour of
    // its background role becomes the visible swatch, and updateColor changes that same role.
    // Black only fills the time until the first updateColor call.
    backgroundColorSwatch->setAutoFillBackground(true);
    backgroundColorSwatch->setMinimumSize(60, 24);
    QPalette palette = backgroundColorSwatch->palette();
    palette.setColor(backgroundColorSwatch->backgroundRole(), Qt::black);
    backgroundColorSwatch->setPalette(palette);
    auto *chooseButton = new QPushButton(tr("Choose"), box);
    auto *clearButton = new QPushButton(tr("Clear"), box);
    boxLayout->addWidget(backgroundColorSwatch, 1);
    boxLayout->addWidget(chooseButton);
    boxLayout->addWidget(clearButton);
    connect(chooseButton, &QPushButton::clicked, this, &OptionsDialog::showColorDialog);
    connect(clearButton, &QPushButton::clicked, this, &OptionsDialog::clearBackgroundColor);
    return box;
}

void OptionsDialog::insertBackgroundColorGroup(QBoxLayout *appearanceLayout)
{
    // Inserting at count - 1 puts the group in front of the last item: with 4 items it goes to
    // index 3 and the old last item moves to 4. For an empty layout qMax turns -1 into 0.
    appearanceLayout->insertWidget(qMax(0, appearanceLayout->count() - 1), backgroundColorGroup);
    // The group was created as a child of the dialog, and inserting it moves it to the widget that
    // owns the layout. Qt hides a widget when its parent changes, so it is shown explicitly; if
    // the new parent is not visible yet, it appears together with that parent.
    backgroundColorGroup->show();
}

void OptionsDialog::addEscapeKeyGroup()
{
    auto *box = new QGroupBox(tr("Escape key"), shortcutsPage);
    auto *boxLayout = new QVBoxLayout(box);
    escapeQuits = new QRadioButton(tr("Quit the reader"), box);
    escapeQuits->setToolTip(tr("Escape closes the reader, even while a mode is active."));
    escapeCancelsMode = new QRadioButton(tr("Cancel the active mode"), box);
    escapeCancelsMode->setToolTip(tr("Escape cancels the first of these that is active:\n\n"
                                     "1. Magnifying glass\n2. Dictionary\n3. Go to page bar\n4. Fullscreen\n\n"
                                     "If none is active, Escape does nothing."));
    boxLayout->addWidget(escapeQuits);
    boxLayout->addWidget(escapeCancelsMode);

    auto *pageLayout = qobject_cast<QBoxLayout *>(shortcutsPage->layout());
    // Goes in front of the last item of the shortcuts page. No lower bound is needed, because
    // QBoxLayout appends when the index is negative.
    pageLayout->insertWidget(pageLayout->count() - 1, box);
}

// Stores one image option as soon as it is clicked. The flag picks the settings object: the
// configuration's own for keys that go through it, otherwise the one the dialog was given. If that
// object is null nothing is stored, but changedImageOptions is emitted all the same.
void OptionsDialog::writeImageOption(bool throughConfiguration, const char *key, bool value)
{
    QSettings *target = throughConfiguration ? configurationSettings() : settings;
    if (target)
        target->setValue(QLatin1String(key), value);
    emit changedImageOptions();
}

void OptionsDialog::saveOptions()
{
    QSettings *configuration = configurationSettings();
    // Both objects are needed below. If either is missing, none of the keys of this class are
    // written and only the base class saves.
    if (!settings || !configuration) {
        TessaryOptionsDialog::saveOptions();
        return;
    }

    settings->setValue(QStringLiteral("GO_TO_FLOW_SIZE"), goToFlowSizeFor(goToFlowSize->value()));
    settings->setValue(QStringLiteral("PATH"), pathEdit->text());

    configuration->setValue(QStringLiteral("SHOW_TIME_IN_INFO"), showTimeInInformationLabel->isChecked());
    configuration->setValue(QStringLiteral("MAG_GLASS_CIRCULAR"), magGlassCircular->isChecked());
    configuration->setValue(QStringLiteral("MAG_GLASS_RING"), magGlassRing->isChecked());
    configuration->setValue(QStringLiteral("MAG_GLASS_EDGE_EASE"), magGlassEdgeEase->isChecked());

    // The absence of this key is what marks the theme's colour as chosen: restoreOptions sets
    // usingThemeDefaultColor from contains(). Storing the default colour itself would pin it, and
    // the background would no longer follow a theme change.
    if (usingThemeDefaultColor)
        settings->remove(QStringLiteral("BACKGROUND_COLOR_10"));
    else
        settings->setValue(QStringLiteral("BACKGROUND_COLOR_10"), currentColor);

    settings->setValue(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), useSoftwareGoToFlow->isChecked());
    settings->setValue(QStringLiteral("QUICK_NAVI_MODE"), quickNavi->isChecked());
    settings->setValue(QStringLiteral("DISABLE_MOUSE_OVER_GOTO_FLOW"), disableShowOnMouseOver->isChecked());
    settings->setValue(QStringLiteral("DO_NOT_TURN_PAGE_ON_SCROLL"), doNotTurnPageOnScroll->isChecked());
    settings->setValue(QStringLiteral("USE_SINGLE_SCROLL_STEP_TO_TURN_PAGE"),
                       useSingleScrollStepToTurnPage->isChecked());
    settings->setValue(QStringLiteral("DISABLE_SCROLL_ANIMATION"), disableScrollAnimation->isChecked());

    // Mode 0 also covers the case of no radio being checked, which restoreOptions produces for a
    // mode outside 0 to 2. A mode of 7, for example, shows no choice, and Save then stores 0
    // unless the user picks one.
    int mouseMode = 0;
    if (mouseModeButtonsOnly->isChecked())
        mouseMode = 0;
    else if (mouseModeLeftRight->isChecked())
        mouseMode = 1;
    else if (mouseModeHalves->isChecked())
        mouseMode = 2;
    configuration->setValue(QStringLiteral("MOUSE_MODE"), mouseMode);
    configuration->setValue(QStringLiteral("ESCAPE_KEY_BEHAVIOR"), escapeCancelsMode->isChecked() ? 1 : 0);
    Configuration::instance().setScalingMethod(scalingMethodCombo->currentIndex());

    emit changedImageOptions();

    // Takes effect at the next start.
    const QString language = languageCombo->currentData().toString().trimmed();
    // Empty data belongs to the "System default" item, which is stored as no key at all.
    if (language.isEmpty())
        settings->remove(QStringLiteral("UI_LANGUAGE"));
    else
        settings->setValue(QStringLiteral("UI_LANGUAGE"), language);

    // The base class saves last, after the keys of this class have been set.
    TessaryOptionsDialog::saveOptions();
}

void OptionsDialog::restoreOptions(QSettings *newSettings)
{
    // The base class goes first, and the inherited settings member is tested only afterwards. The
    // parameter is called newSettings so that it does not hide that member, which the rest of the
    // method reads from. With no settings the controls keep their present state.
    TessaryOptionsDialog::restoreOptions(newSettings);
    if (!settings)
        return;
    const Configuration &configuration = Configuration::instance();

    // Only the height is read back; the stored width follows from it and is computed afresh on
    // saving.
    goToFlowSize->setValue(settings->value(QStringLiteral("GO_TO_FLOW_SIZE")).toSize().height());
    pathEdit->setText(settings->value(QStringLiteral("PATH")).toString());

    const QString language = settings->value(QStringLiteral("UI_LANGUAGE")).toString().trimmed();
    const int languageIndex = languageCombo->findData(language);
    // findData returns -1 for a code that is not in the list, such as a language that is no longer
    // available, and the system default is shown instead. Saving in that state removes the stored
    // code.
    languageCombo->setCurrentIndex(languageIndex < 0 ? 0 : languageIndex);

    showTimeInInformationLabel->setChecked(configuration.getShowTimeInInformation());
    magGlassCircular->setChecked(configuration.getMagnifyingGlassCircular());
    magGlassRing->setChecked(configuration.getMagnifyingGlassRing());
    magGlassEdgeEase->setChecked(configuration.getMagnifyingGlassEdgeEase());
    // toggled is emitted only on a change. If the circular box was already unchecked and stays so,
    // the connection made in createGeneralPage does not run and the ring box would remain enabled,
    // so its state is set here directly.
    magGlassRing->setEnabled(magGlassCircular->isChecked());

    // The flag is set before updateColor, which emits changedOptions. A listener therefore sees
    // the flag and the colour in agreement, and loading the settings emits the signal just as a
    // user's choice does.
    usingThemeDefaultColor = !settings->contains(QStringLiteral("BACKGROUND_COLOR_10"));
    updateColor(usingThemeDefaultColor ? theme.viewer.defaultBackgroundColor
                                       : settings->value(QStringLiteral("BACKGROUND_COLOR_10")).value<QColor>());

    useSoftwareGoToFlow->setChecked(settings->value(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), false).toBool());
    quickNavi->setChecked(settings->value(QStringLiteral("QUICK_NAVI_MODE"), false).toBool());
    disableShowOnMouseOver->setChecked(settings->value(QStringLiteral("DISABLE_MOUSE_OVER_GOTO_FLOW"), false).toBool());

    brightnessS->setValue(settings->value(QStringLiteral("BRIGHTNESS"), neutralBrightness).toInt());
    contrastS->setValue(settings->value(QStringLiteral("CONTRAST"), neutralContrast).toInt());
    gammaS->setValue(settings->value(QStringLiteral("GAMMA"), neutralGamma).toInt());

    fitToWidthRatio->setChecked(settings->value(QStringLiteral("ENLARGE_IMAGES"), true).toBool());
    coverSPCheckBox->setChecked(settings->value(QStringLiteral("COVER_IS_SP"), true).toBool());
    doublePageShadow->setChecked(configuration.getDoublePageShadow());

    doNotTurnPageOnScroll->setChecked(settings->value(QStringLiteral("DO_NOT_TURN_PAGE_ON_SCROLL"), false).toBool());
    useSingleScrollStepToTurnPage->setChecked(
            settings->value(QStringLiteral("USE_SINGLE_SCROLL_STEP_TO_TURN_PAGE"), false).toBool());
    disableScrollAnimation->setChecked(settings->value(QStringLiteral("DISABLE_SCROLL_ANIMATION"), false).toBool());

    {
        // Without the blocker, setting the index would run the currentIndexChanged handler, which
        // stores the method again and emits changedImageOptions. The braces end the blocking right
        // after the call, so later choices by the user are reported.
        const QSignalBlocker blocker(scalingMethodCombo);
        scalingMethodCombo->setCurrentIndex(configuration.getScalingMethod());
    }

    // The list index equals the mode number written by saveOptions. A number outside the list
    // clears all three buttons, so that a choice left from an earlier restore is not shown as the
    // current one.
    const QList<QRadioButton *> mouseModes { mouseModeButtonsOnly, mouseModeLeftRight, mouseModeHalves };
    const int mouseMode = configuration.getMouseMode();
    if (mouseMode >= 0 && mouseMode < mouseModes.size())
        mouseModes.at(mouseMode)->setChecked(true);
    else
        uncheckAll(mouseModes);

    // Only 1 selects cancelling the mode; all other values count as quitting, in line with the 1
    // or 0 that saveOptions writes.
    if (configuration.getEscapeKeyBehavior() == 1)
        escapeCancelsMode->setChecked(true);
    else
        escapeQuits->setChecked(true);
}

void OptionsDialog::findFolder()
{
    const QString path = QFileDialog::getExistingDirectory(nullptr, tr("Comics directory"), QStringLiteral("."),
                                                           QFileDialog::ShowDirsOnly);
    // The path is empty when the folder dialog is cancelled, and the field then keeps its text. A
    // chosen folder only fills the field and is stored by saveOptions.
    if (!path.isEmpty())
        pathEdit->setText(path);
}

void OptionsDialog::showColorDialog()
{
    const QColor color = QColorDialog::getColor(currentColor, this);
    // QColorDialog returns an invalid colour on cancel. Returning before the flag is touched keeps
    // a theme default in force. An accepted colour is held in currentColor until saveOptions
    // writes it.
    if (!color.isValid())
        return;
    usingThemeDefaultColor = false;
    updateColor(color);
}

// Shows the colour in the swatch, keeps it in currentColor and emits changedOptions last, once
// both are up to date. It neither writes settings nor touches usingThemeDefaultColor, so a caller
// that switches between a custom colour and the theme's must set the flag first.
void OptionsDialog::updateColor(const QColor &color)
{
    QPalette palette = backgroundColorSwatch->palette();
    palette.setColor(backgroundColorSwatch->backgroundRole(), color);
    backgroundColorSwatch->setPalette(palette);
    backgroundColorSwatch->setAutoFillBackground(true);
    currentColor = color;
    emit changedOptions();
}

void OptionsDialog::brightnessChanged(int value)
{
    // The temporary QSettings is destroyed at the end of the statement, which writes the value out
    // before changedFilters is emitted. It needs no settings object from the dialog, so it works
    // even before restoreOptions has run. The contrast and gamma handlers follow the same pattern,
    // and each signal carries all three amounts, not just the changed one.
    QSettings(viewerSettingsFilePath(), QSettings::IniFormat).setValue(QStringLiteral("BRIGHTNESS"), value);
    emit changedFilters(brightnessS->getValue(), contrastS->getValue(), gammaS->getValue());
}

void OptionsDialog::contrastChanged(int value)
{
    QSettings(viewerSettingsFilePath(), QSettings::IniFormat).setValue(QStringLiteral("CONTRAST"), value);
    emit changedFilters(brightnessS->getValue(), contrastS->getValue(), gammaS->getValue());
}

void OptionsDialog::gammaChanged(int value)
{
    QSettings(viewerSettingsFilePath(), QSettings::IniFormat).setValue(QStringLiteral("GAMMA"), value);
    emit changedFilters(brightnessS->getValue(), contrastS->getValue(), gammaS->getValue());
}

// Puts the three controls back to 0, 100 and 100 and also writes the keys itself, so the stored
// values do not depend on whether setting a control reports a change. The final signal is emitted
// after all three are set and so carries the complete neutral state.
void OptionsDialog::resetImageConfig()
{
    brightnessS->setValue(neutralBrightness);
    contrastS->setValue(neutralContrast);
    gammaS->setValue(neutralGamma);
    QSettings file(viewerSettingsFilePath(), QSettings::IniFormat);
    file.setValue(QStringLiteral("BRIGHTNESS"), neutralBrightness);
    file.setValue(QStringLiteral("CONTRAST"), neutralContrast);
    file.setValue(QStringLiteral("GAMMA"), neutralGamma);
    emit changedFilters(brightnessS->getValue(), contrastS->getValue(), gammaS->getValue());
}

// Hides QWidget::show rather than overriding it, as that method is not virtual: a call through a
// QWidget pointer bypasses this one.
void OptionsDialog::show()
{
    QDialog::show();
}

// Takes -1 as "not set" for each amount separately and shows the neutral value in its place: (-1,
// 120, -1) becomes 0, 120 and 100. The sentinel lies outside the range of all three controls, so
// it cannot clash with a real amount.
void OptionsDialog::setFilters(int brightness, int contrast, int gamma)
{
    brightnessS->setValue(brightness == -1 ? neutralBrightness : brightness);
    contrastS->setValue(contrast == -1 ? neutralContrast : contrast);
    gammaS->setValue(gamma == -1 ? neutralGamma : gamma);
}

void OptionsDialog::clearBackgroundColor()
{
    usingThemeDefaultColor = true;
    // The key is removed right away, whereas a colour picked in the dialog waits for saveOptions.
    // Without settings only the display changes, and the flag makes a later save remove the key.
    if (settings)
        settings->remove(QStringLiteral("BACKGROUND_COLOR_10"));
    updateColor(theme.viewer.defaultBackgroundColor);
}

void OptionsDialog::applyTheme(const Theme &current)
{
    pathFindButton->setIcon(current.dialogIcons.findFolderIcon);
    // A custom colour stays as it is when the theme changes; only the default follows the new
    // theme. The flag starts as true, so a theme applied before restoreOptions already colours the
    // swatch. The new theme's colour is taken from the argument and not from the theme member.
    if (usingThemeDefaultColor)
        updateColor(current.viewer.defaultBackgroundColor);
}

} // namespace Tessary
