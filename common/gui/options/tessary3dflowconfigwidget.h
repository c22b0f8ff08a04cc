#pragma once

#include "gui/flow/preset.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSlider;
class TessarySpinSliderWidget;

// The page on which the user picks how the 3D flow looks: one of the five
// built-in looks, or eleven parameters of its own, plus texture quality and
// V-sync. Controls only: the options dialog that owns it connects to them,
// stores the values and tells the flow.
class Tessary3DFlowConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit Tessary3DFlowConfigWidget(QWidget *parent);

    // The looks, numbered as FlowType.
    QRadioButton *radioClassic;
    QRadioButton *radioStripe;
    QRadioButton *radioOverlapped;
    QRadioButton *radioModern;
    QRadioButton *radioRoulette;
    QPushButton *showAdvancedButton;

    QGroupBox *customGroup;
    TessarySpinSliderWidget *xRotation; // "View angle"
    TessarySpinSliderWidget *yPosition; // "Position"
    TessarySpinSliderWidget *coverDistance; // "Cover gap"
    TessarySpinSliderWidget *centralDistance; // "Central gap"
    TessarySpinSliderWidget *zoomLevel; // "Zoom"
    TessarySpinSliderWidget *yCoverOffset; // "Y offset"
    TessarySpinSliderWidget *zCoverOffset; // "Z offset"
    TessarySpinSliderWidget *coverRotation; // "Cover Angle"
    TessarySpinSliderWidget *fadeOutDist; // "Visibility"
    TessarySpinSliderWidget *lightStrength; // "Light"
    TessarySpinSliderWidget *maxAngle; // "Max angle"

    QSlider *performanceSlider; // the flow's Performance, 0 to 3
    QCheckBox *vSyncCheck;

public slots:
    // Moves the eleven controls to the look's values, each announcing its
    // change. The products are taken in single precision, as the flow's own
    // floats are, then truncated.
    void setValues(Preset preset);
    void avancedOptionToogled(bool show);
};
