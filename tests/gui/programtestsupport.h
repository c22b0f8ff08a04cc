#pragma once

// What the tests of code shared by both programs start from: the names of
// the program the test is built for and its built-in themes.

#include "gui/themes/programtheme.h"
#include "gui/themes/themerepository.h"
#include "gui/themes/themeresources.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace ProgramTest {

// The program's names, over a data folder of the test program's own, so the
// settings files are under $XDG_DATA_HOME/Tessary as in the program.
inline void nameTheApplication()
{
    static QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
#if defined(TESSARY_GUI_VIEWER)
    QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
#else
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
#endif
    initThemeResources();
}

inline Theme builtinTheme(const QString &name)
{
    initThemeResources();
    return themeFromJson(readJsonObjectFromFile(programBuiltinThemesFolder() + QStringLiteral("/builtin_") + name
                                                + QStringLiteral(".json")));
}

} // namespace ProgramTest
