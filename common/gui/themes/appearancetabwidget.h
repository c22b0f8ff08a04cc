#pragma once

#include "gui/themes/themeeditordialog.h"
#include "gui/themes/thememeta.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppearanceConfiguration;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class ThemePreviewThrottle;
class ThemeRepository;

// The "Appearance" page of a program's options: how the theme is chosen
// (system, light, dark or one fixed theme), the theme for each case, importing
// and removing user themes, and the theme editor on the theme in use. Every
// choice is stored at once in the appearance configuration, whose change
// makes the theme manager apply it; the page applies nothing itself except
// the editor's previews, through the function it is given. Main thread only.
class AppearanceTabWidget : public QWidget
{
    Q_OBJECT

public:
    // The JSON object of the theme in use; empty when there is none.
    using CurrentThemeJsonFunction = std::function<QJsonObject()>;
    // Builds a theme from the object and makes it current, storing nothing.
    using ApplyThemeJsonFunction = std::function<void(const QJsonObject &)>;

    // Neither the configuration nor the repository is owned; each may be
    // null, which disables what needs it.
    AppearanceTabWidget(AppearanceConfiguration *configuration, ThemeRepository *repository,
                        CurrentThemeJsonFunction currentThemeJson, ApplyThemeJsonFunction applyThemeJson,
                        QWidget *parent = nullptr);

    // The open editor, or null.
    ThemeEditorDialog *themeEditor() const { return m_editor; }

private:
    struct ThemeRow
    {
        QWidget *widget = nullptr;
        QLabel *label = nullptr;
        QComboBox *combo = nullptr;
        QPushButton *removeButton = nullptr;
        void (AppearanceConfiguration::*store)(const QString &) = nullptr;
    };

    ThemeRow createThemeRow(const QString &labelText, void (AppearanceConfiguration::*store)(const QString &));
    void connectThemeRow(ThemeRow &row);

    void populateThemeCombo(QComboBox *combo, std::optional<ThemeVariant> variant, const QString &selectedId);
    void refreshThemeCombos();
    void updateRemoveButton(QComboBox *combo, QPushButton *button);
    void updateThemeRowsVisibility();
    void selectThemeInCombo(QComboBox *combo, const QString &id);
    void selectAddedTheme(const QString &id, const QJsonObject &json);

    void onColorSchemeClicked(int id);
    void onThemeChosen(const ThemeRow &row);
    void onRemoveClicked(const ThemeRow &row);
    void onImportClicked();
    void onOpenEditorClicked();
    void onSaveFromEditor(const QJsonObject &json);

    QPointer<AppearanceConfiguration> m_configuration;
    ThemeRepository *m_repository = nullptr;
    CurrentThemeJsonFunction m_currentThemeJson;
    ApplyThemeJsonFunction m_applyThemeJson;

    QButtonGroup *m_colorSchemeGroup = nullptr;
    ThemeRow m_lightRow;
    ThemeRow m_darkRow;
    ThemeRow m_customRow;
    QPointer<ThemeEditorDialog> m_editor;
    // Between the editor and the apply function: paces the previews.
    ThemePreviewThrottle *m_previewThrottle = nullptr;
};
