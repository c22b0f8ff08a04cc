#pragma once

#include "gui/options/tessaryoptionsdialog.h"
#include "gui/themes/themable.h"

#include <QColor>

class AppearanceTabWidget;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class TessarySettingsWidget;
class TessarySpinSliderWidget;

namespace Tessary {

// The viewer's "Options": comics folder, language, page information,
// magnifying glass, scrolling and mouse mode, the go-to flow and its 3D look,
// image adjustments, the theme and the page background, and the Escape key. The flow
// settings, the image options and the brightness, contrast and gamma take
// effect as they change; the rest is written by "Save". All keys live in
// "Tessary.ini", reached through the dialog's settings object, the
// configuration's and, for the three filter amounts, a settings object of
// their own per write.
class OptionsDialog
    : public TessaryOptionsDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget *parent);

    // Where the appearance tab places the "Background color" group: before
    // the last item of its page layout (its trailing stretch).
    void insertBackgroundColorGroup(QBoxLayout *appearanceLayout);

    using TessaryOptionsDialog::restoreOptions;

signals:
    void changedOptions();
    void changedImageOptions();
    void changedFilters(int brightness, int contrast, int gamma);

public slots:
    void saveOptions() override;
    void restoreOptions(QSettings *settings) override;
    void findFolder();
    void showColorDialog();
    void updateColor(const QColor &color);
    void brightnessChanged(int value);
    void contrastChanged(int value);
    void gammaChanged(int value);
    void resetImageConfig();
    void show();
    void setFilters(int brightness, int contrast, int gamma);
    void clearBackgroundColor();

protected:
    void applyTheme(const Theme &theme) override;

private:
    QWidget *createGeneralPage();
    QWidget *createPageFlowPage();
    QWidget *createImagePage();
    QWidget *createAppearancePage();
    QGroupBox *createBackgroundColorGroup();
    void addEscapeKeyGroup();
    void writeImageOption(bool throughConfiguration, const char *key, bool value);

    TessarySettingsWidget *sections;
    QLabel *restartLabel;

    // General
    QLineEdit *pathEdit;
    QPushButton *pathFindButton;
    QComboBox *languageCombo;
    QCheckBox *showTimeInInformationLabel;
    QCheckBox *magGlassCircular;
    QCheckBox *magGlassRing;
    QCheckBox *magGlassEdgeEase;
    QCheckBox *disableScrollAnimation;
    QCheckBox *doNotTurnPageOnScroll;
    QCheckBox *useSingleScrollStepToTurnPage;
    QRadioButton *mouseModeButtonsOnly;
    QRadioButton *mouseModeLeftRight;
    QRadioButton *mouseModeHalves;

    // Page Flow
    QCheckBox *useSoftwareGoToFlow;
    QSlider *goToFlowSize;
    QCheckBox *quickNavi;
    QCheckBox *disableShowOnMouseOver;

    // Image adjustment
    TessarySpinSliderWidget *brightnessS;
    TessarySpinSliderWidget *contrastS;
    TessarySpinSliderWidget *gammaS;
    QCheckBox *fitToWidthRatio;
    QCheckBox *coverSPCheckBox;
    QCheckBox *doublePageShadow;
    QComboBox *scalingMethodCombo;

    // Appearance: the shared tab, with the background colour group in it
    AppearanceTabWidget *appearanceTab;
    QGroupBox *backgroundColorGroup;
    QLabel *backgroundColorSwatch;
    QColor currentColor;
    bool usingThemeDefaultColor = true;

    // Escape key, on the shortcuts page
    QRadioButton *escapeQuits;
    QRadioButton *escapeCancelsMode;
};

} // namespace Tessary
