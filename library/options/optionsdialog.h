#pragma once

#include "gui/options/tessaryoptionsdialog.h"

class AppearanceTabWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTimeEdit;
class TessarySettingsWidget;

// The library manager's "Options": language, tray, Comic Vine key, metadata
// import, the days that count as recent and the external reader (General);
// scheduled library updates (Libraries); the base's 3D flow page; the grid's
// background and content (Grid view); the theme (Appearance); the base's
// shortcuts page.
//
// Every control writes its key of the window's settings (group
// "libraryConfig") the moment it changes; the grid page, "Close to tray" and
// the recent days also emit optionsChanged so that the window follows live.
// Only the language and the reader command wait for "Save"; "Cancel" reloads
// every control from the settings, which drops just those two.
class OptionsDialog : public TessaryOptionsDialog
{
    Q_OBJECT

public:
    // Reads no settings: the first restoreOptions(QSettings*) does.
    explicit OptionsDialog(QWidget *parent);

    using TessaryOptionsDialog::restoreOptions;

public slots:
    void restoreOptions(QSettings *settings) override;
    void saveOptions() override;
    // Runs the Comic Vine API key dialog, which stores the key itself.
    void editApiKey();
    void useBackgroundImageCheckClicked(bool checked);
    void backgroundImageOpacitySliderChanged(int value);
    void backgroundImageBlurRadiusSliderChanged(int value);
    void useCurrentComicCoverCheckClicked(bool checked);
    void numDaysToConsiderRecentChanged(int value);
    // "Restore defaults" of the grid background.
    void resetToDefaults();

private:
    QWidget *createGeneralPage();
    QWidget *createLibrariesPage();
    QWidget *createFlowPage();
    QWidget *createGridPage();
    QWidget *createAppearanceTab();
    // A check box whose clicks write the key, and emit optionsChanged when
    // notify is set.
    QCheckBox *addOptionCheck(const QString &text, const char *key, bool notify, QWidget *parent);
    void writeOption(const char *key, const QVariant &value);
    void showBackgroundControls(bool shown);

    TessarySettingsWidget *m_sections = nullptr;
    QLabel *m_restartLabel = nullptr;

    // General
    QComboBox *m_languageCombo = nullptr;
    QCheckBox *m_closeToTrayCheck = nullptr;
    QCheckBox *m_startToTrayCheck = nullptr;
    QCheckBox *m_comicInfoXmlCheck = nullptr;
    QLabel *m_recentDaysLabel = nullptr;
    QSlider *m_recentDaysSlider = nullptr;
    QLineEdit *m_readerCommandEdit = nullptr;

    // Libraries
    QCheckBox *m_updateAtStartupCheck = nullptr;
    QCheckBox *m_updatePeriodicallyCheck = nullptr;
    QComboBox *m_intervalCombo = nullptr;
    QCheckBox *m_updateAtTimeCheck = nullptr;
    QTimeEdit *m_updateTimeEdit = nullptr;
    QCheckBox *m_compareModifiedDateCheck = nullptr;

    // Grid view
    QCheckBox *m_useBackgroundImageCheck = nullptr;
    QLabel *m_opacityLabel = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QLabel *m_blurLabel = nullptr;
    QSlider *m_blurSlider = nullptr;
    QCheckBox *m_useCurrentComicCoverCheck = nullptr;
    QCheckBox *m_mixFoldersAndComicsCheck = nullptr;
    QCheckBox *m_startComicsOnNewRowCheck = nullptr;
    QCheckBox *m_globalContinueReadingCheck = nullptr;
    QCheckBox *m_currentComicBannerCheck = nullptr;

    AppearanceTabWidget *m_appearanceTab = nullptr;
};
