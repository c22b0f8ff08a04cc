// Built twice, against each program's copy of common/gui: each repository
// lists only its own program's built-in themes, and a built-in file made for
// the other program is never listed.

#include "gui/themes/programtheme.h"
#include "gui/themes/themeresources.h"
#include "gui/themes/themerepository.h"
#include "themetestsupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace ThemeTestSupport;

class TestProgramThemes : public QObject
{
    Q_OBJECT

private slots:
    void builtinsOfThisProgramOnly();
    void builtinFileOfTheOtherProgramIsSkipped();
};

void TestProgramThemes::builtinsOfThisProgramOnly()
{
    initThemeResources();
    QTemporaryDir user;
    ThemeRepository repository(programBuiltinThemesFolder(), user.path(), programThemeTargetApp());
    repository.loadBuiltinThemes();
    for (const ThemeEntry &entry : repository.builtinThemes()) {
        QCOMPARE(entry.meta.targetApp, programThemeTargetApp());
        QVERIFY(entry.path.startsWith(programBuiltinThemesFolder() + QLatin1Char('/')));
    }
#if defined(TESSARY_GUI_LIBRARY)
    QCOMPARE(programBuiltinThemesFolder(), QStringLiteral(":/themes"));
    QCOMPARE(programThemeTargetApp(), QStringLiteral("TessaryLibrary"));
    QCOMPARE(repository.builtinThemes().size(), 12);
    QVERIFY(!QFileInfo::exists(QStringLiteral(":/viewer_themes")));
#else
    QCOMPARE(programBuiltinThemesFolder(), QStringLiteral(":/viewer_themes"));
    QCOMPARE(programThemeTargetApp(), QStringLiteral("Tessary"));
    // The library manager's files are not in the viewer's copy at all.
    QVERIFY(!QFileInfo::exists(QStringLiteral(":/themes/builtin_classic.json")));
#endif
    // The themed images are in both.
    QVERIFY(QFileInfo::exists(QStringLiteral(":/images/iconSearchNew.svg")));
}

void TestProgramThemes::builtinFileOfTheOtherProgramIsSkipped()
{
    QTemporaryDir folder;
    const QString other = programThemeTargetApp() == QLatin1String("Tessary") ? QStringLiteral("TessaryLibrary")
                                                                              : QStringLiteral("Tessary");
    QVERIFY(writeFile(folder.filePath("builtin_dark.json"),
                      R"({"meta": {"variant": "dark", "targetApp": ")" + programThemeTargetApp().toUtf8() + "\"}}"));
    QVERIFY(writeFile(folder.filePath("builtin_light.json"),
                      R"({"meta": {"variant": "light", "targetApp": ")" + other.toUtf8() + "\"}}"));
    QVERIFY(writeFile(folder.filePath("builtin_classic.json"), R"({"meta": {"variant": "dark"}})"));
    ThemeRepository repository(folder.path(), folder.filePath("user"), programThemeTargetApp());
    repository.loadBuiltinThemes();
    QStringList ids;
    for (const ThemeEntry &entry : repository.builtinThemes())
        ids << entry.id;
    // A file that names no program counts as this program's.
    QCOMPARE(ids, QStringList({ "builtin/classic", "builtin/dark" }));
}

QTEST_MAIN(TestProgramThemes)
#include "tst_programthemes.moc"
