/*
 * Creates the theme objects in order of need: settings first, then a repository filled with
 * built-in and user themes, and the theme manager once both are ready.
 */
#include "gui/themes/programthemestartup.h"

#include "gui/themes/appearanceconfiguration.h"
#include "gui/themes/programtheme.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themerepository.h"

#include <QApplication>
#include <QIcon>

void startProgramThemes(const QString &settingsFilePath, const QString &dataFolder)
{
    // Owned by the application object, which therefore has to exist before this call.
    auto *appearance = new AppearanceConfiguration(settingsFilePath, qApp);
    appearance->load();

    // The theme manager reads it for as long as the process runs.
    static ThemeRepository repository(programBuiltinThemesFolder(), dataFolder + QStringLiteral("/themes/user"),
                                      programThemeTargetApp());
    repository.loadBuiltinThemes();
    repository.loadUserThemes();
    registerThemeMetaType();
    // Themes must be loaded by now, as the manager resolves its first theme from them.
    startThemeManager(appearance, &repository);

    if (QIcon::hasThemeIcon(programThemeTargetApp()))
        QApplication::setWindowIcon(QIcon::fromTheme(programThemeTargetApp()));
}
