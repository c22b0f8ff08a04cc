#pragma once

#include "gui/themes/appearanceconfiguration.h"
#include "gui/themes/programtheme.h"

#include <QJsonObject>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>

class ThemeRepository;

// The colour scheme the program asks the platform for: Unknown leaves the
// platform's own. Qt 6.4 can neither report nor set the scheme (both arrive
// later), so the request is kept here and only passed on where Qt can.
enum class ThemeColorScheme : int { Unknown = 0, Light = 1, Dark = 2 };

// The system's scheme as the platform reports it; always Unknown before Qt 6.5.
ThemeColorScheme systemColorScheme();
// Dark when the Active group's Window is less light than WindowText, else when
// Base is less light than Text (HSL lightness).
bool paletteLooksDark(const QPalette &palette);
// From the reported scheme, else from the application palette.
bool systemIsDark();

// Which theme a selection picks: the id and the dark flag that chooses the
// fallback when the id is unknown.
struct ThemeChoice
{
    QString id;
    bool dark = false;
};
ThemeChoice chooseTheme(const ThemeSelection &selection, bool systemDark);
// The scheme to request for a mode; ForcedTheme follows the built theme's variant.
ThemeColorScheme colorSchemeForMode(ThemeMode mode, ThemeVariant builtVariant);

// The program's single theme manager: holds the current Theme (the record of
// the program common/gui is compiled for, gui/themes/programtheme.h),
// re-resolves it when the appearance choice or the system colour scheme
// changes, and tells every Themable through themeChanged. Main thread only;
// widgets are told synchronously, in the order they subscribed.
class ThemeManager : public QObject
{
    Q_OBJECT

public:
    static ThemeManager &instance();

    // Neither is owned; both must outlive their use here.
    void initialize(AppearanceConfiguration *configuration, ThemeRepository *repository);
    // What initialize was given (null until then), for the appearance tab.
    AppearanceConfiguration *configuration() const { return m_configuration; }
    ThemeRepository *repository() const { return m_repository; }

    const Theme &currentTheme() const { return m_currentTheme; }
    // Replaces the current theme and tells the widgets; leaves the colour
    // scheme as it is (the editor's live preview).
    void setTheme(const Theme &theme);

    // For the appearance tab: the JSON of the theme in use, and a preview of a
    // theme JSON (built and made current, nothing stored).
    QJsonObject currentThemeJson() const { return m_currentTheme.sourceJson; }
    void applyThemeJson(const QJsonObject &json);

    // The last colour scheme asked for by resolveTheme.
    ThemeColorScheme requestedColorScheme() const { return m_requestedColorScheme; }

public slots:
    void resolveTheme();

signals:
    void themeChanged();

private:
    ThemeManager();
    Theme themeForId(const QString &id, bool dark) const;
    void requestColorScheme(ThemeColorScheme scheme);

    QPointer<AppearanceConfiguration> m_configuration;
    ThemeRepository *m_repository = nullptr;
    Theme m_currentTheme;
    ThemeColorScheme m_requestedColorScheme = ThemeColorScheme::Unknown;
};

// Watches the system colour scheme. Qt 6.4 has no change signal, so the
// application's palette and theme change events stand in for it, and the
// signal fires when the inferred light or dark changes.
class SystemColorSchemeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SystemColorSchemeWatcher(QObject *parent = nullptr);

signals:
    void colorSchemeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();

    bool m_dark = false;
};

// The start-up of the themes, once the configuration and the repository (its
// built-in and then its user themes loaded) exist and before the first themed
// widget: hands both to the manager, connects the system colour-scheme change
// and the configuration's selectionChanged to resolveTheme, resolves once.
void startThemeManager(AppearanceConfiguration *configuration, ThemeRepository *repository);
