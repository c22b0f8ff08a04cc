/*
 * Ties the flow page's controls to a QSettings object and back. The constructor connects each flow
 * control to a slot that writes its key, and restoreOptions() moves the controls to the stored
 * values, which runs those same slots. Moving a parameter marks the stored look as custom, so code
 * that applies a built-in look has to write the look's type after the parameters. Until
 * restoreOptions(QSettings*) has supplied an object, the save slots write nothing.
 */
#include "gui/options/tessaryoptionsdialog.h"

#include "gui/flow/preset.h"
#include "gui/options/tessary3dflowconfigwidget.h"
#include "gui/widgets/tessaryspinsliderwidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// These strings are the stored format: with a changed one, values saved earlier would no longer be
// found.
const char *const flowTypeKey = "FLOW_TYPE_GL";
const char *const vSyncKey = "V_SYNC";
const char *const performanceKey = "PERFORMANCE";
const char *const xRotationKey = "X_ROTATION";
const char *const yPositionKey = "Y_POSITION";
const char *const coverDistanceKey = "COVER_DISTANCE";
const char *const centralDistanceKey = "CENTRAL_DISTANCE";
const char *const zoomLevelKey = "ZOOM_LEVEL";
const char *const yCoverOffsetKey = "Y_COVER_OFFSET";
const char *const zCoverOffsetKey = "Z_COVER_OFFSET";
const char *const coverRotationKey = "COVER_ROTATION";
const char *const fadeOutDistKey = "FADE_OUT_DIST";
const char *const lightStrengthKey = "LIGHT_STRENGTH";
const char *const maxAngleKey = "MAX_ANGLE";

// Qt::Checked is 2, the number stateChanged delivers and saveUseVSync() writes; a stored 1
// therefore reads as unchecked.
constexpr int vSyncChecked = Qt::Checked;

} // namespace

TessaryOptionsDialog::TessaryOptionsDialog(QWidget *parent)
    : QDialog(parent)
    , flowConfig(new Tessary3DFlowConfigWidget(this))
    , saveButton(new QPushButton(tr("Save"), this))
    , cancelButton(new QPushButton(tr("Cancel"), this))
    , shortcutsPage(new QWidget(this))
{
    // Return cancels: nothing is saved by accident.
    cancelButton->setDefault(true);
    // A push button in a dialog is auto-default unless told otherwise, and would become the
    // default button on getting the focus, taking Return away from Cancel.
    saveButton->setAutoDefault(false);

    shortcutsPage->setWindowTitle(tr("Shortcuts"));
    auto *shortcutsLayout = new QVBoxLayout(shortcutsPage);
    auto *shortcutsGroup = new QGroupBox(tr("Keyboard shortcuts"), shortcutsPage);
    auto *groupLayout = new QHBoxLayout(shortcutsGroup);
    auto *explanation = new QLabel(tr("Customize the keyboard shortcuts used by the application."), shortcutsGroup);
    explanation->setWordWrap(true);
    auto *editButton = new QPushButton(tr("Edit shortcuts"), shortcutsGroup);
    groupLayout->addWidget(explanation, 1);
    groupLayout->addWidget(editButton, 0, Qt::AlignRight);
    shortcutsLayout->addWidget(shortcutsGroup);
    shortcutsLayout->addStretch();

    connect(editButton, &QPushButton::clicked, this, &TessaryOptionsDialog::editShortcuts);
    connect(saveButton, &QPushButton::clicked, this, [this] { saveOptions(); });
    // Goes through the virtual restoreOptions(), so a subclass that overrides it can put back its
    // own controls. Flow settings were written as their controls moved and are read back as they
    // now stand.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        restoreOptions();
        close();
    });

    Tessary3DFlowConfigWidget *page = flowConfig;
    // Pairs each radio with the slot that applies its look. The slots are virtual, and a call
    // through a member pointer still reaches a subclass's override.
    const QList<QPair<QRadioButton *, void (TessaryOptionsDialog::*)()>> looks {
        { page->radioClassic, &TessaryOptionsDialog::setClassicConfig },
        { page->radioStripe, &TessaryOptionsDialog::setStripeConfig },
        { page->radioOverlapped, &TessaryOptionsDialog::setOverlappedStripeConfig },
        { page->radioModern, &TessaryOptionsDialog::setModernConfig },
        { page->radioRoulette, &TessaryOptionsDialog::setRouletteConfig }
    };
    for (const auto &[radio, slot] : looks) {
        // The radio being unchecked runs its look too; the checked one runs
        // after it, so the chosen look is the one left stored.
        connect(radio, &QRadioButton::toggled, this, [this, preset = slot](bool) {
            (this->*preset)();
            // Emitted after the look is stored, so a listener that reads the settings finds the
            // final type. Parameter controls moved by the look have already emitted it while the
            // type was still custom; this last signal settles it.
            emit optionsChanged();
        });
    }

    const QList<QPair<TessarySpinSliderWidget *, void (TessaryOptionsDialog::*)(int)>> parameters {
        { page->xRotation, &TessaryOptionsDialog::saveXRotation },
        { page->yPosition, &TessaryOptionsDialog::saveYPosition },
        { page->coverDistance, &TessaryOptionsDialog::saveCoverDistance },
        { page->centralDistance, &TessaryOptionsDialog::saveCentralDistance },
        { page->zoomLevel, &TessaryOptionsDialog::saveZoomLevel },
        { page->yCoverOffset, &TessaryOptionsDialog::saveYCoverOffset },
        { page->zCoverOffset, &TessaryOptionsDialog::saveZCoverOffset },
        { page->coverRotation, &TessaryOptionsDialog::saveCoverRotation },
        { page->fadeOutDist, &TessaryOptionsDialog::saveFadeOutDist },
        { page->lightStrength, &TessaryOptionsDialog::saveLightStrength },
        { page->maxAngle, &TessaryOptionsDialog::saveMaxAngle }
    };
    // The slot is copied into the lambda under a new name because a structured binding cannot be
    // captured directly before C++20.
    for (const auto &[control, slot] : parameters) {
        connect(control, &TessarySpinSliderWidget::valueChanged, this, [this, save = slot](int value) {
            (this->*save)(value);
            // Comes after the save, so listeners can read the new value from the settings.
            emit optionsChanged();
        });
    }

    // Performance is independent of the look: savePerformance() leaves the flow type alone, so
    // moving this slider does not make the look custom.
    connect(page->performanceSlider, &QSlider::valueChanged, this, [this](int value) {
        savePerformance(value);
        emit optionsChanged();
    });
    // Qt 6.4 has no checkStateChanged; stateChanged carries the same 0 or 2.
    connect(page->vSyncCheck, &QCheckBox::stateChanged, this, [this](int state) { saveUseVSync(state); });
}

// Loads again from the object kept by the other overload; before that one has run, the pointer is
// null and nothing happens.
void TessaryOptionsDialog::restoreOptions()
{
    restoreOptions(settings);
}

void TessaryOptionsDialog::restoreOptions(QSettings *newSettings)
{
    // Kept before any control moves, since the slots those moves trigger write through this
    // member.
    settings = newSettings;
    if (!settings)
        return;
    Tessary3DFlowConfigWidget *page = flowConfig;

    // No stored type means nothing was set up yet: the classic look and performance 1 are applied.
    // setClassicConfig() writes the type, so the next restore takes the path below.
    if (!settings->contains(flowTypeKey)) {
        setClassicConfig();
        page->radioClassic->setChecked(true);
        page->performanceSlider->setValue(1);
        return;
    }

    page->vSyncCheck->setChecked(settings->contains(vSyncKey) && settings->value(vSyncKey).toInt() == vSyncChecked);
    // A missing key converts to 0, the slider's lowest position.
    page->performanceSlider->setValue(settings->value(performanceKey).toInt());

    // The look is applied by a direct call before its radio is checked, because setChecked() on a
    // radio that is already checked emits no toggled signal and would leave the parameters
    // unchanged.
    switch (settings->value(flowTypeKey).toInt()) {
    case int(FlowType::Stripe):
        setStripeConfig();
        page->radioStripe->setChecked(true);
        break;
    case int(FlowType::OverlappedStripe):
        setOverlappedStripeConfig();
        page->radioOverlapped->setChecked(true);
        break;
    case int(FlowType::Modern):
        setModernConfig();
        page->radioModern->setChecked(true);
        break;
    case int(FlowType::Roulette):
        setRouletteConfig();
        page->radioRoulette->setChecked(true);
        break;
    // No radio stands for a custom look, so just the stored parameters are loaded.
    case int(FlowType::Custom):
        loadConfig();
        break;
    // Takes the classic look as well as any number that matches no case, and stores classic in its
    // place.
    default:
        setClassicConfig();
        page->radioClassic->setChecked(true);
        break;
    }
}

// Writes nothing itself, as the flow settings are stored already; it announces them once more and
// closes.
void TessaryOptionsDialog::saveOptions()
{
    emit optionsChanged();
    close();
}

void TessaryOptionsDialog::savePerformance(int value)
{
    if (settings)
        settings->setValue(performanceKey, value);
}

void TessaryOptionsDialog::saveUseVSync(int b)
{
    if (settings)
        settings->setValue(vSyncKey, b);
}

// Any single parameter change turns the look into a custom one. With the modern look stored,
// moving the zoom to -5 writes 5 as the type and -5 as the zoom; the other ten keys keep the
// values applyPreset() stored, so the custom look starts from the modern one.
void TessaryOptionsDialog::saveCustomParameter(const char *key, int value)
{
    if (!settings)
        return;
    settings->setValue(flowTypeKey, int(FlowType::Custom));
    settings->setValue(key, value);
}

// This slot and the ten after it differ only in their key; valueChanged carries just the number,
// so each control needs a slot that knows where it goes.
void TessaryOptionsDialog::saveXRotation(int value)
{
    saveCustomParameter(xRotationKey, value);
}

void TessaryOptionsDialog::saveYPosition(int value)
{
    saveCustomParameter(yPositionKey, value);
}

void TessaryOptionsDialog::saveCoverDistance(int value)
{
    saveCustomParameter(coverDistanceKey, value);
}

void TessaryOptionsDialog::saveCentralDistance(int value)
{
    saveCustomParameter(centralDistanceKey, value);
}

void TessaryOptionsDialog::saveZoomLevel(int value)
{
    saveCustomParameter(zoomLevelKey, value);
}

void TessaryOptionsDialog::saveYCoverOffset(int value)
{
    saveCustomParameter(yCoverOffsetKey, value);
}

void TessaryOptionsDialog::saveZCoverOffset(int value)
{
    saveCustomParameter(zCoverOffsetKey, value);
}

// Stores the angle as the control shows it: a preset rotation of -45 is stored as 45.
void TessaryOptionsDialog::saveCoverRotation(int value)
{
    saveCustomParameter(coverRotationKey, value);
}

void TessaryOptionsDialog::saveFadeOutDist(int value)
{
    saveCustomParameter(fadeOutDistKey, value);
}

void TessaryOptionsDialog::saveLightStrength(int value)
{
    saveCustomParameter(lightStrengthKey, value);
}

void TessaryOptionsDialog::saveMaxAngle(int value)
{
    saveCustomParameter(maxAngleKey, value);
}

// A missing key loads as 0. A control that moves here runs its save slot, which rewrites its own
// key and the custom type, so the keys still to be read are not disturbed.
void TessaryOptionsDialog::loadConfig()
{
    if (!settings)
        return;
    Tessary3DFlowConfigWidget *page = flowConfig;
    page->xRotation->setValue(settings->value(xRotationKey).toInt());
    page->yPosition->setValue(settings->value(yPositionKey).toInt());
    page->coverDistance->setValue(settings->value(coverDistanceKey).toInt());
    page->centralDistance->setValue(settings->value(centralDistanceKey).toInt());
    page->zoomLevel->setValue(settings->value(zoomLevelKey).toInt());
    page->yCoverOffset->setValue(settings->value(yCoverOffsetKey).toInt());
    page->zCoverOffset->setValue(settings->value(zCoverOffsetKey).toInt());
    page->coverRotation->setValue(settings->value(coverRotationKey).toInt());
    page->fadeOutDist->setValue(settings->value(fadeOutDistKey).toInt());
    page->lightStrength->setValue(settings->value(lightStrengthKey).toInt());
    page->maxAngle->setValue(settings->value(maxAngleKey).toInt());
}

// Expects the number of a built-in look, not the custom one. The order matters: move the controls,
// store what they hold, then store the type.
void TessaryOptionsDialog::applyPreset(int flowType)
{
    flowConfig->setValues(builtInPreset(FlowType(flowType)));
    // Writes all eleven keys, including those of controls that already had the right value and so
    // had no change to report.
    saveFlowParameters();
    // Last: moving the controls above stored 5 (custom) along the way.
    if (settings)
        settings->setValue(flowTypeKey, flowType);
}

void TessaryOptionsDialog::setClassicConfig()
{
    applyPreset(int(FlowType::Classic));
}

void TessaryOptionsDialog::setStripeConfig()
{
    applyPreset(int(FlowType::Stripe));
}

void TessaryOptionsDialog::setOverlappedStripeConfig()
{
    applyPreset(int(FlowType::OverlappedStripe));
}

void TessaryOptionsDialog::setModernConfig()
{
    applyPreset(int(FlowType::Modern));
}

void TessaryOptionsDialog::setRouletteConfig()
{
    applyPreset(int(FlowType::Roulette));
}

// Stores the controls' whole numbers, not the preset's floats, so loadConfig() can hand them
// straight back. The flow type is left to the caller.
void TessaryOptionsDialog::saveFlowParameters()
{
    if (!settings)
        return;
    Tessary3DFlowConfigWidget *page = flowConfig;
    settings->setValue(xRotationKey, page->xRotation->getValue());
    settings->setValue(yPositionKey, page->yPosition->getValue());
    settings->setValue(coverDistanceKey, page->coverDistance->getValue());
    settings->setValue(centralDistanceKey, page->centralDistance->getValue());
    settings->setValue(zoomLevelKey, page->zoomLevel->getValue());
    settings->setValue(yCoverOffsetKey, page->yCoverOffset->getValue());
    settings->setValue(zCoverOffsetKey, page->zCoverOffset->getValue());
    settings->setValue(coverRotationKey, page->coverRotation->getValue());
    settings->setValue(fadeOutDistKey, page->fadeOutDist->getValue());
    settings->setValue(lightStrengthKey, page->lightStrength->getValue());
    settings->setValue(maxAngleKey, page->maxAngle->getValue());
}
