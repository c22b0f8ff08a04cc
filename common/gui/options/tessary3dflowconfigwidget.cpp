/*
 * Builds the controls for the 3D flow's look and fills them from a preset. The constructor lays
 * out the radio buttons with their pictures, the parameter controls and the performance row, and
 * setValues() later turns a preset's float fields into the whole numbers those controls show.
 * Nothing is stored here: whoever owns the page listens to the controls. The preview pictures have
 * to be registered before the constructor loads them.
 */
#include "gui/options/tessary3dflowconfigwidget.h"

#include "gui/widgets/tessaryspinsliderwidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Truncated toward zero after a float product: the stripe look's Z offset
// 0.01f * 100.0f is exactly 1 in single precision, 0.99... in double.
int scaled(float field, float factor)
{
    // Truncation drops the fraction on both sides of zero: 2.9 becomes 2 and -2.9 becomes -2,
    // where rounding down would give -3.
    const float product = field * factor;
    return int(std::trunc(product));
}

} // namespace

// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace;
// the pictures live in a static library whose initialiser would be dropped.
static void initFlowPreviewResources()
{
    // A function-local static is initialised on the first call only, so further pages skip the
    // registration.
    static const bool done = [] {
        Q_INIT_RESOURCE(flow_previews);
        return true;
    }();
    Q_UNUSED(done);
}

Tessary3DFlowConfigWidget::Tessary3DFlowConfigWidget(QWidget *parent)
    : QWidget(parent)
{
    // Must come before the first QPixmap below: a resource path that is not registered yet loads
    // as a null pixmap and leaves its label empty.
    initFlowPreviewResources();

    auto *presetsGroup = new QGroupBox(tr("Presets:"), this);
    auto *presetsLayout = new QVBoxLayout(presetsGroup);
    // All the radios get the same parent, which makes them mutually exclusive without a
    // QButtonGroup. The picture's label repeats the text as its accessible name, because a pixmap
    // alone tells a screen reader nothing.
    auto addLook = [&](const QString &text, const QString &picture) {
        auto *radio = new QRadioButton(text, presetsGroup);
        auto *preview = new QLabel(presetsGroup);
        preview->setPixmap(QPixmap(picture));
        preview->setAccessibleName(text);
        auto *row = new QHBoxLayout;
        row->addWidget(radio);
        row->addStretch();
        row->addWidget(preview);
        presetsLayout->addLayout(row);
        return radio;
    };
    radioClassic = addLook(tr("Classic look"), QStringLiteral(":/images/flow1.png"));
    radioStripe = addLook(tr("Stripe look"), QStringLiteral(":/images/flow2.png"));
    radioOverlapped = addLook(tr("Overlapped Stripe look"), QStringLiteral(":/images/flow3.png"));
    radioModern = addLook(tr("Modern look"), QStringLiteral(":/images/flow4.png"));
    radioRoulette = addLook(tr("Roulette look"), QStringLiteral(":/images/flow5.png"));
    showAdvancedButton = new QPushButton(tr("Show advanced settings"), presetsGroup);
    showAdvancedButton->setCheckable(true);
    presetsLayout->addWidget(showAdvancedButton, 0, Qt::AlignRight);
    connect(showAdvancedButton, &QPushButton::toggled, this, &Tessary3DFlowConfigWidget::avancedOptionToogled);

    customGroup = new QGroupBox(tr("Custom:"), this);
    auto *customLayout = new QVBoxLayout(customGroup);
    customLayout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    // Makes one labelled control, limits it to low..top and puts it in the grid; the caller keeps
    // the returned pointer in the matching member.
    auto addParameter = [&](int row, int column, const QString &text, int low, int top) {
        auto *control = new TessarySpinSliderWidget(customGroup);
        control->setText(text);
        control->setRange(low, top);
        grid->addWidget(control, row, column);
        return control;
    };
    // The ranges are in the units setValues() produces. Position and the gaps and offsets are
    // hundredths of the preset's field, so -100..100 stands for -1.0..1.0; the others are the
    // field's own whole units.
    xRotation = addParameter(0, 0, tr("View angle"), 0, 90);
    yPosition = addParameter(0, 1, tr("Position"), -100, 100);
    coverDistance = addParameter(1, 0, tr("Cover gap"), 0, 150);
    centralDistance = addParameter(1, 1, tr("Central gap"), 0, 150);
    zoomLevel = addParameter(2, 0, tr("Zoom"), -20, 0);
    yCoverOffset = addParameter(2, 1, tr("Y offset"), -50, 50);
    zCoverOffset = addParameter(3, 0, tr("Z offset"), -50, 50);
    // Not negative, unlike the preset's angle, whose sign setValues() turns round.
    coverRotation = addParameter(3, 1, tr("Cover Angle"), 0, 360);
    fadeOutDist = addParameter(4, 0, tr("Visibility"), 0, 10);
    lightStrength = addParameter(4, 1, tr("Light"), 0, 10);
    maxAngle = addParameter(5, 0, tr("Max angle"), 0, 90);
    customLayout->addLayout(grid);
    customLayout->addStretch();
    // Hidden to match the advanced button, which starts unchecked; its toggled signal keeps the
    // two in step from then on.
    customGroup->hide();

    auto *looksRow = new QHBoxLayout;
    looksRow->addWidget(presetsGroup);
    looksRow->addWidget(customGroup);

    auto *performanceGroup = new QGroupBox(tr("Performance:"), this);
    auto *performanceLayout = new QVBoxLayout(performanceGroup);
    auto *qualityRow = new QHBoxLayout;
    performanceSlider = new QSlider(Qt::Horizontal, performanceGroup);
    // Four positions, 0 to 3. The page step is set as well because QSlider's default of 10 would
    // jump from one end to the other.
    performanceSlider->setRange(0, 3);
    performanceSlider->setSingleStep(1);
    performanceSlider->setPageStep(1);
    performanceSlider->setTickInterval(1);
    performanceSlider->setTickPosition(QSlider::TicksBelow);
    performanceSlider->setAccessibleName(tr("Performance"));
    qualityRow->addWidget(new QLabel(tr("Low Performance"), performanceGroup));
    qualityRow->addWidget(performanceSlider);
    qualityRow->addWidget(new QLabel(tr("High Performance"), performanceGroup));
    auto *vSyncRow = new QHBoxLayout;
    vSyncCheck = new QCheckBox(tr("Use VSync (improves image quality in fullscreen mode, but reduces performance)"),
                               performanceGroup);
    vSyncRow->addStretch();
    vSyncRow->addWidget(vSyncCheck);
    performanceLayout->addLayout(qualityRow);
    performanceLayout->addLayout(vSyncRow);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(looksRow);
    layout->addWidget(performanceGroup);
}

// Only the parameter controls move; the radio buttons stay as they are, so the caller checks the
// one that fits. A listener that stores each change sees these moves just like the user's own and
// must allow for that.
void Tessary3DFlowConfigWidget::setValues(Preset preset)
{
    // Factor 1 keeps whole units and factor 100 gives hundredths: a cfY of 0.25 puts 25 into the
    // position control.
    xRotation->setValue(scaled(preset.cfRX, 1));
    yPosition->setValue(scaled(preset.cfY, 100));
    coverDistance->setValue(scaled(preset.xDistance, 100));
    centralDistance->setValue(scaled(preset.centerDistance, 100));
    zoomLevel->setValue(scaled(preset.cfZ, 1));
    yCoverOffset->setValue(scaled(preset.yDistance, 100));
    zCoverOffset->setValue(scaled(preset.zDistance, 100));
    // The preset holds the side slides' angle negated, as the flow stores it.
    coverRotation->setValue(scaled(preset.rotation, -1));
    fadeOutDist->setValue(scaled(preset.fadeOutDist, 1));
    lightStrength->setValue(scaled(preset.lightStrength, 1));
    maxAngle->setValue(scaled(preset.maxAngle, 1));
}

// Shows or hides the group without touching its values, so hidden parameters still hold what was
// last set.
void Tessary3DFlowConfigWidget::avancedOptionToogled(bool show)
{
    customGroup->setVisible(show);
}
