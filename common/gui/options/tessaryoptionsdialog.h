#pragma once

#include <QDialog>

class QPushButton;
class QSettings;
class Tessary3DFlowConfigWidget;

// The base of both programs' options dialogs: the 3D flow page with the
// storing of every flow setting, "Save" and "Cancel", and the "Shortcuts"
// page. A flow setting is written the moment its control changes and
// optionsChanged is emitted at once, so the flow on screen follows the dialog
// live; what a subclass adds is written only by "Save". The subclass places
// the pages and buttons, and calls restoreOptions(QSettings*) before the
// dialog is first shown.
class TessaryOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TessaryOptionsDialog(QWidget *parent);

signals:
    void optionsChanged();
    void editShortcuts();

public slots:
    virtual void restoreOptions();
    // Keeps the settings object (not owned) and loads the flow page from it;
    // every save slot writes through it, into its current group.
    virtual void restoreOptions(QSettings *settings);
    virtual void saveOptions();
    virtual void savePerformance(int value);
    virtual void saveUseVSync(int b);
    virtual void saveXRotation(int value);
    virtual void saveYPosition(int value);
    virtual void saveCoverDistance(int value);
    virtual void saveCentralDistance(int value);
    virtual void saveZoomLevel(int value);
    virtual void saveYCoverOffset(int value);
    virtual void saveZCoverOffset(int value);
    virtual void saveCoverRotation(int value);
    virtual void saveFadeOutDist(int value);
    virtual void saveLightStrength(int value);
    virtual void saveMaxAngle(int value);
    virtual void loadConfig();
    virtual void setClassicConfig();
    virtual void setStripeConfig();
    virtual void setOverlappedStripeConfig();
    virtual void setModernConfig();
    virtual void setRouletteConfig();
    virtual void saveFlowParameters();

protected:
    Tessary3DFlowConfigWidget *flowConfig;
    QPushButton *saveButton;
    QPushButton *cancelButton;
    QWidget *shortcutsPage;
    QSettings *settings = nullptr;

private:
    void saveCustomParameter(const char *key, int value);
    void applyPreset(int flowType);
};
