/*
 * Works the appearance page through its own controls and follows each action to the places it
 * should reach: the rows, the settings file, the user theme files and the theme that the manager
 * shows. Each test has its own fixture, filled before open() and used after it. Where an action
 * opens a modal dialog, the answer is arranged before the click, because the click does not return
 * until the dialog is closed. The tests watch the configuration's change signal to tell a stored
 * choice from a mere display or preview.
 */
#include "appearancetestsupport.h"
#include "permissionoverride.h"
#include "support/modalanswer.h"

#include "gui/themes/themeeditordialog.h"
#include "gui/themes/themepreviewthrottle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using AppearanceTest::Fixture;
using ThemeTestSupport::schemePalette;
using Message = ModalAnswer::Message;

// Makes the enum usable as a column type for addColumn() and QFETCH in rowsOfMode; it has to stand
// outside any namespace.
Q_DECLARE_METATYPE(ThemeMode)

namespace {

// Goes into a folder beside the user themes, so userFiles() counts only what the page itself has
// created.
QString writeImportFile(const Fixture &f, const QString &name, const QJsonObject &theme)
{
    const QString path = f.dir.filePath(QStringLiteral("import/") + name);
    ThemeTestSupport::writeFile(path, QJsonDocument(theme).toJson());
    return path;
}

QString shownThemeName()
{
    return ThemeManager::instance().currentTheme().meta.displayName;
}

// In the order of the repository's list, as the combo boxes show it. The classic theme is a dark
// one and comes first among them.
const QStringList lightBuiltins{"builtin/light", "builtin/light1", "builtin/light2", "builtin/light3",
                                "builtin/light4", "builtin/light5"};
const QStringList darkBuiltins{"builtin/classic", "builtin/dark",  "builtin/dark1",
                               "builtin/dark2",   "builtin/dark3", "builtin/dark4"};

} // namespace

class TestAppearanceTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void layout();
    void rowsOfMode_data();
    void rowsOfMode();
    void modeButtonsSwitchRows();
    void clickingCheckedModeWritesNothing();
    void combosListByVariant();
    void openingOnUserDarkTheme();
    void unknownStoredIdShowsFirstAndWritesNothing();
    void choosingStoresAndApplies();
    void importLightInDarkMode();
    void importInForcedMode();
    void importFailure_data();
    void importFailure();
    void importCancelled();
    void removeUserThemeFallsBack();
    void removeImpossibleOnBuiltin();
    void removeFailureKeepsTheme();
    void editorOpensOnce();
    void editorNeedsCurrentThemeJson();
    void editorPreviewsReachTheManager();
    void closedEditorOpensAnewOnCurrentTheme();
    void saveAndApply();
    void withoutConfigurationOrRepository();
};

void TestAppearanceTab::initTestCase()
{
    ThemeTestSupport::useLibraryApplicationNames();
    QVERIFY(QDir().mkpath(ThemeTestSupport::localDataFolder()));
}

void TestAppearanceTab::init()
{
    // Following the system means light in every test that does not set a dark palette itself.
    // Running before each test, this also undoes a palette left behind by a test that stopped
    // early.
    QApplication::setPalette(schemePalette(false));
}

void TestAppearanceTab::layout()
{
    Fixture f;
    f.open();
    QStringList groups;
    for (QGroupBox *group : f.tab->findChildren<QGroupBox *>())
        groups << group->title();
    QCOMPARE(groups, (QStringList{"Color scheme", "Theme", "Theme editor"}));
    // The page ends with a stretch, before which the viewer puts its own group.
    auto *layout = qobject_cast<QBoxLayout *>(f.tab->layout());
    QVERIFY(layout);
    // Three groups and the stretch at index 3. A group added at the end of the page has to go in
    // before that stretch.
    QCOMPARE(layout->count(), 4);
    QVERIFY(layout->itemAt(3)->spacerItem());

    const QStringList modes{"System", "Light", "Dark", "Custom"};
    for (int id = 0; id < modes.size(); ++id) {
        QToolButton *button = f.modeButton(modes.at(id));
        QVERIFY2(button, qPrintable(modes.at(id)));
        QVERIFY(button->isCheckable());
        QVERIFY(!button->icon().isNull());
        QVERIFY(!button->icon().pixmap(QSize(93, 58)).isNull());
        QCOMPARE(button->iconSize(), QSize(93, 58));
        QCOMPARE(button->minimumSize(), QSize(115, 90));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // The button ids count from 0 in the order of the list: System 0, Light 1, Dark 2, Custom
        // 3.
        QCOMPARE(button->group()->id(button), id);
        QVERIFY(button->group()->exclusive());
    }
    for (const char *row : {"Light", "Dark", "Custom"}) {
        QVERIFY2(f.combo(QLatin1String(row)), row);
        auto *label = f.combo(QLatin1String(row))->parentWidget()->findChild<QLabel *>();
        // The label has a colon, while the accessible name by which the combo box is found has
        // none.
        QCOMPARE(label->text(), QLatin1String(row) + QLatin1Char(':'));
        QCOMPARE(label->width(), 52);
        QCOMPARE(f.removeButton(QLatin1String(row))->text(), QStringLiteral("Remove"));
        QCOMPARE(f.removeButton(QLatin1String(row))->toolTip(), QStringLiteral("Remove this user-imported theme"));
        QCOMPARE(f.combo(QLatin1String(row))->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }
    QVERIFY(f.button(QStringLiteral("Import theme...")));
    QVERIFY(f.button(QStringLiteral("Open Theme Editor...")));
}

void TestAppearanceTab::rowsOfMode_data()
{
    QTest::addColumn<ThemeMode>("mode");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("light");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("custom");
    // Following the system may need either theme, so both rows are shown. The other modes use one
    // theme and show one row.
    QTest::newRow("follow system") << ThemeMode::FollowSystem << "System" << true << true << false;
    QTest::newRow("light") << ThemeMode::Light << "Light" << true << false << false;
    QTest::newRow("dark") << ThemeMode::Dark << "Dark" << false << true << false;
    QTest::newRow("forced theme") << ThemeMode::ForcedTheme << "Custom" << false << false << true;
}

void TestAppearanceTab::rowsOfMode()
{
    QFETCH(ThemeMode, mode);
    QFETCH(QString, checked);
    QFETCH(bool, light);
    QFETCH(bool, dark);
    QFETCH(bool, custom);
    Fixture f;
    // The mode is stored by its name, not by its number, which is the form the configuration
    // reads.
    f.store({{"ThemeMode", themeModeName(mode)}});
    f.open();
    QVERIFY(f.modeButton(checked)->isChecked());
    QCOMPARE(f.rowShown("Light"), light);
    QCOMPARE(f.rowShown("Dark"), dark);
    QCOMPARE(f.rowShown("Custom"), custom);
}

void TestAppearanceTab::modeButtonsSwitchRows()
{
    Fixture f;
    f.open();
    // Set up after open(), so it counts only what the clicks below cause.
    QSignalSpy changes(f.configuration.get(), &AppearanceConfiguration::selectionChanged);
    f.modeButton("Custom")->click();
    // The page writes at once: the new value is in the file as soon as click() returns.
    QCOMPARE(f.stored("ThemeMode").toString(), QStringLiteral("ForcedTheme"));
    QVERIFY(!f.rowShown("Light") && !f.rowShown("Dark") && f.rowShown("Custom"));
    // The manager applies the fixed theme, the classic one by default.
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, QStringLiteral("builtin/classic"));
    f.modeButton("Light")->click();
    QCOMPARE(f.stored("ThemeMode").toString(), QStringLiteral("Light"));
    QVERIFY(f.rowShown("Light") && !f.rowShown("Dark") && !f.rowShown("Custom"));
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, QStringLiteral("builtin/light"));
    f.modeButton("System")->click();
    QCOMPARE(f.stored("ThemeMode").toString(), QStringLiteral("FollowSystem"));
    // Coming back to "System" has to bring back both rows, including the dark one that the two
    // clicks before had left hidden.
    QVERIFY(f.rowShown("Light") && f.rowShown("Dark") && !f.rowShown("Custom"));
    // Three clicks, three changes: hiding and showing the rows must not store anything on top.
    QCOMPARE(changes.count(), 3);
}

void TestAppearanceTab::clickingCheckedModeWritesNothing()
{
    Fixture f;
    f.store({{"ThemeMode", "Dark"}});
    f.open();
    QSignalSpy changes(f.configuration.get(), &AppearanceConfiguration::selectionChanged);
    // With the file gone, any write would create it again. Its absence at the end shows that
    // nothing was stored, not even the same value.
    QFile::remove(f.settingsPath());
    f.modeButton("Dark")->click();
    QVERIFY(f.modeButton("Dark")->isChecked());
    QCOMPARE(changes.count(), 0);
    QVERIFY(!QFile::exists(f.settingsPath()));
}

void TestAppearanceTab::combosListByVariant()
{
    Fixture f;
    // Added before open(), because the user folder is read there.
    const QString userLight = f.addUserTheme("My Light", "light");
    f.open();
    // The user theme comes after the built-in ones and only in the row of its variant; the dark
    // row below stays as it was.
    QCOMPARE(f.ids("Light"), lightBuiltins + QStringList{userLight});
    QCOMPARE(f.ids("Dark"), darkBuiltins);
    QStringList all;
    for (const ThemeListItem &item : f.repository->availableThemes())
        all << item.id;
    // The custom row takes both variants: twelve built-in themes and the user one, in the order of
    // the repository.
    QCOMPARE(f.ids("Custom"), all);
    QCOMPARE(f.combo("Light")->itemText(f.combo("Light")->count() - 1), QStringLiteral("My Light"));
    QCOMPARE(f.combo("Dark")->itemText(0), QStringLiteral("Default Classic"));
    // The defaults of an empty file.
    QCOMPARE(f.currentId("Light"), QStringLiteral("builtin/light"));
    // The default is the second entry of the dark list, after the classic theme, so the row
    // selects it by its id and does not just show its first entry.
    QCOMPARE(f.currentId("Dark"), QStringLiteral("builtin/dark"));
    QCOMPARE(f.currentId("Custom"), QStringLiteral("builtin/classic"));
}

void TestAppearanceTab::openingOnUserDarkTheme()
{
    Fixture f;
    const QString mine = f.addUserTheme("My Dark", "dark");
    f.store({{"ThemeMode", "Dark"}, {"DarkThemeId", mine}});
    f.open();
    QVERIFY(!f.rowShown("Light"));
    QVERIFY(f.rowShown("Dark"));
    QVERIFY(!f.rowShown("Custom"));
    QCOMPARE(f.currentId("Dark"), mine);
    QCOMPARE(f.combo("Dark")->currentText(), QStringLiteral("My Dark"));
    // Remove is enabled per row, by the theme the row shows. The two hidden rows stand on built-in
    // themes and stay disabled.
    QVERIFY(f.removeButton("Dark")->isEnabled());
    QVERIFY(!f.removeButton("Light")->isEnabled());
    QVERIFY(!f.removeButton("Custom")->isEnabled());
}

void TestAppearanceTab::unknownStoredIdShowsFirstAndWritesNothing()
{
    Fixture f;
    // Neither id exists: one names a user theme without a file, the other a built-in theme that is
    // not known.
    f.store({{"LightThemeId", "user/gone"}, {"FixedThemeId", "builtin/nothing"}});
    f.open();
    // A row whose theme cannot be found shows the first entry of its list: builtin/light in the
    // light row, builtin/classic in the custom row.
    QCOMPARE(f.currentId("Light"), QStringLiteral("builtin/light"));
    QCOMPARE(f.currentId("Custom"), QStringLiteral("builtin/classic"));
    // Showing a substitute must not store it: the ids in the file stay as the user left them.
    QCOMPARE(f.stored("LightThemeId").toString(), QStringLiteral("user/gone"));
    QCOMPARE(f.stored("FixedThemeId").toString(), QStringLiteral("builtin/nothing"));
    // A key that was absent stays absent, although the row shows its default.
    QVERIFY(!f.stored("DarkThemeId").isValid());
}

void TestAppearanceTab::choosingStoresAndApplies()
{
    Fixture f;
    const QString mine = f.addUserTheme("My Dark", "dark");
    f.store({{"ThemeMode", "Dark"}});
    f.open();
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, QStringLiteral("builtin/dark"));
    // Selecting an entry is the whole action: the checks right after it expect the id to be stored
    // and the theme applied already.
    f.combo("Dark")->setCurrentIndex(f.combo("Dark")->findData(mine));
    QCOMPARE(f.stored("DarkThemeId").toString(), mine);
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, mine);
    QVERIFY(f.removeButton("Dark")->isEnabled());
    f.combo("Dark")->setCurrentIndex(f.combo("Dark")->findData(QStringLiteral("builtin/dark2")));
    QCOMPARE(f.stored("DarkThemeId").toString(), QStringLiteral("builtin/dark2"));
    // Remove follows the selection: it was enabled for the user theme and is disabled again on a
    // built-in one.
    QVERIFY(!f.removeButton("Dark")->isEnabled());
    QCOMPARE(shownThemeName(), QStringLiteral("Late Night"));
}

void TestAppearanceTab::importLightInDarkMode()
{
    Fixture f;
    f.store({{"ThemeMode", "Dark"}});
    f.open();
    const QString path = writeImportFile(f, "sunny.json", AppearanceTest::themeFile("Sunny", "light"));
    // Keeps the theme that the selection leads to before the import, to show at the end that it is
    // still the same.
    const ThemeChoice before = chooseTheme(f.configuration->selection(), systemIsDark());
    QString caption;
    QString filters;
    ModalAnswer::Scope answers;
    answers.chooseFile(path, &caption, &filters);
    f.button("Import theme...")->click();
    QCOMPARE(caption, QStringLiteral("Import theme"));
    QCOMPARE(filters, QStringLiteral("JSON files (*.json);;All files (*)"));

    // The variant of the imported theme decides which key is written, not the current mode: a
    // light theme goes to LightThemeId.
    const QString id = f.stored("LightThemeId").toString();
    QVERIFY2(id.startsWith(QLatin1String("user/")), qPrintable(id));
    QVERIFY(f.repository->contains(id));
    QCOMPARE(f.userFiles().size(), 1);
    // The light row is hidden in this mode, yet it has to list and select the new theme, so that
    // it is right when the mode changes.
    QCOMPARE(f.currentId("Light"), id);
    QVERIFY(!f.rowShown("Light"));
    // Neither the dark choice nor what is shown changes.
    QVERIFY(!f.stored("DarkThemeId").isValid());
    QVERIFY(!f.stored("FixedThemeId").isValid());
    QCOMPARE(f.stored("ThemeMode").toString(), QStringLiteral("Dark"));
    QCOMPARE(chooseTheme(f.configuration->selection(), systemIsDark()).id, before.id);
    // In dark mode the light choice is not in use, so the shown theme must not change.
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, QStringLiteral("builtin/dark"));
}

void TestAppearanceTab::importInForcedMode()
{
    Fixture f;
    f.store({{"ThemeMode", "ForcedTheme"}});
    f.open();
    const QString path = writeImportFile(f, "night.json", AppearanceTest::themeFile("Night Owl", "dark"));
    ModalAnswer::Scope answers;
    answers.chooseFile(path);
    f.button("Import theme...")->click();
    // An import in this mode writes two keys: DarkThemeId by the variant, and FixedThemeId because
    // the custom row is the one in use. The light key stays unset.
    const QString id = f.stored("DarkThemeId").toString();
    QVERIFY2(id.startsWith(QLatin1String("user/")), qPrintable(id));
    QCOMPARE(f.stored("FixedThemeId").toString(), id);
    QVERIFY(!f.stored("LightThemeId").isValid());
    QCOMPARE(f.currentId("Custom"), id);
    QVERIFY(f.removeButton("Custom")->isEnabled());
    // Shown at once.
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, id);
    QCOMPARE(shownThemeName(), QStringLiteral("Night Owl"));
}

void TestAppearanceTab::importFailure_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");
    // A complete theme that differs only in its target application, so the refusal cannot come
    // from its contents.
    QTest::newRow("another program's theme")
            << QJsonDocument(AppearanceTest::themeFile("Viewer", "dark", {}, "Tessary")).toJson()
            << "This theme is for Tessary, not TessaryLibrary.";
    QTest::newRow("not JSON") << QByteArray("{ broken") << "The file could not be read or is not valid JSON.";
}

void TestAppearanceTab::importFailure()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    Fixture f;
    f.open();
    const QString path = f.dir.filePath(QStringLiteral("import/theme.json"));
    QVERIFY(ThemeTestSupport::writeFile(path, contents));
    QSignalSpy changes(f.configuration.get(), &AppearanceConfiguration::selectionChanged);
    ModalAnswer::Scope answers;
    Message message;
    // Two dialogs follow from the one click: first the file chooser, then the warning.
    answers.chooseFile(path);
    answers.readMessage(&message);
    f.button("Import theme...")->click();
    // Shows that both dialogs really appeared; otherwise the message compared below would simply
    // be empty.
    QVERIFY(answers.allGiven());
    QCOMPARE(message.title, QStringLiteral("Import failed"));
    QCOMPARE(message.icon, QMessageBox::Warning);
    // The page puts the path and the repository's own reason into one text.
    QCOMPARE(message.text, QStringLiteral("Could not import theme from:\n%1\n\n%2").arg(path, reason));
    QCOMPARE(changes.count(), 0);
    QVERIFY(f.userFiles().isEmpty());
    // A failed import leaves the rows as they were.
    QCOMPARE(f.ids("Light"), lightBuiltins);
}

void TestAppearanceTab::importCancelled()
{
    Fixture f;
    f.open();
    QSignalSpy changes(f.configuration.get(), &AppearanceConfiguration::selectionChanged);
    ModalAnswer::Scope answers;
    // An empty path cancels the chooser. Cancelling is not a failure, so no message box is
    // expected.
    answers.chooseFile(QString());
    f.button("Import theme...")->click();
    QCOMPARE(changes.count(), 0);
    QVERIFY(f.userFiles().isEmpty());
}

void TestAppearanceTab::removeUserThemeFallsBack()
{
    Fixture f;
    const QString mine = f.addUserTheme("My Dark", "dark");
    // Two rows point to the same user theme, so that removing it through one row shows what
    // happens to the other.
    f.store({{"ThemeMode", "ForcedTheme"}, {"FixedThemeId", mine}, {"DarkThemeId", mine}});
    f.open();
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, mine);
    QVERIFY(f.removeButton("Custom")->isEnabled());
    // No answer is arranged: the button removes the theme at once, without a question.
    f.removeButton("Custom")->click();

    QVERIFY(f.userFiles().isEmpty());
    QVERIFY(!f.repository->contains(mine));
    QVERIFY(!f.ids("Custom").contains(mine));
    QCOMPARE(f.currentId("Custom"), QStringLiteral("builtin/classic"));
    // The row that was pressed falls back to its first entry and also stores it, unlike a row that
    // merely cannot find its theme.
    QCOMPARE(f.stored("FixedThemeId").toString(), QStringLiteral("builtin/classic"));
    QVERIFY(!f.removeButton("Custom")->isEnabled());
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, QStringLiteral("builtin/classic"));
    // Only the pressed row is rewritten: the dark row shows its first theme
    // and still stores the removed one.
    QCOMPARE(f.currentId("Dark"), QStringLiteral("builtin/classic"));
    QCOMPARE(f.stored("DarkThemeId").toString(), mine);
}

void TestAppearanceTab::removeImpossibleOnBuiltin()
{
    Fixture f;
    // There is a user theme that could be removed, but the row shows the built-in default.
    f.addUserTheme("My Light", "light");
    f.open();
    QVERIFY(!f.removeButton("Light")->isEnabled());
    // click() does nothing on a disabled button, so the file has to be there still.
    f.removeButton("Light")->click();
    QCOMPARE(f.userFiles().size(), 1);
    QCOMPARE(f.currentId("Light"), QStringLiteral("builtin/light"));
}

void TestAppearanceTab::removeFailureKeepsTheme()
{
    Fixture f;
    const QString mine = f.addUserTheme("My Light", "light");
    f.store({{"LightThemeId", mine}});
    f.open();
    // Deleting a file needs write permission on its folder, so the folder is locked and not the
    // theme file.
    QVERIFY(QFile::setPermissions(f.userDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        // Lasts to the end of this block, and the click has to happen inside it.
        TestSupport::WithoutPermissionOverride noOverride;
        if (!noOverride.active()) {
            // QSKIP returns from the test, so the permission has to be given back before it.
            QFile::setPermissions(f.userDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("file permissions do not bind this user");
        }
        f.removeButton("Light")->click();
    }
    // Done before the checks, because a failing one returns from the test, and the temporary
    // folder cannot be deleted while its user folder is locked.
    QFile::setPermissions(f.userDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(f.userFiles().size(), 1);
    // A file that could not be deleted keeps its theme: the list, the row, the stored id and the
    // Remove button all stay as they were.
    QVERIFY(f.repository->contains(mine));
    QCOMPARE(f.currentId("Light"), mine);
    QCOMPARE(f.stored("LightThemeId").toString(), mine);
    QVERIFY(f.removeButton("Light")->isEnabled());
}

void TestAppearanceTab::editorOpensOnce()
{
    Fixture f;
    f.open();
    QVERIFY(!f.tab->themeEditor());
    f.button("Open Theme Editor...")->click();
    ThemeEditorDialog *editor = f.tab->themeEditor();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    // Not modal, so the page stays usable beside the editor and its button can be pressed again.
    QVERIFY(!editor->isModal());
    QVERIFY(editor->testAttribute(Qt::WA_DeleteOnClose));
    // The editor works on the normalised form, so the manager's JSON has to be brought into that
    // form before comparing.
    QCOMPARE(editor->workingJson(), normalizeThemeJson(ThemeManager::instance().currentThemeJson()));
    f.button("Open Theme Editor...")->click();
    QCOMPARE(f.tab->themeEditor(), editor);
    QCOMPARE(f.tab->findChildren<ThemeEditorDialog *>().size(), 1);
    // The windows of the application are counted as well, because an editor without the page as
    // its parent would not be among the children above.
    int shown = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        shown += qobject_cast<ThemeEditorDialog *>(window) && window->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
}

void TestAppearanceTab::editorNeedsCurrentThemeJson()
{
    Fixture f;
    // Set before open(), which passes the function to the page. An empty object means that there
    // is no theme to edit.
    f.currentThemeJson = [] { return QJsonObject(); };
    f.open();
    ModalAnswer::Scope answers;
    Message message;
    answers.readMessage(&message);
    f.button("Open Theme Editor...")->click();
    QVERIFY(answers.allGiven());
    QCOMPARE(message.title, QStringLiteral("Theme editor error"));
    QCOMPARE(message.text, QStringLiteral("The current theme JSON could not be loaded."));
    QCOMPARE(message.icon, QMessageBox::Critical);
    // The error has to stop the opening altogether: no editor is left behind, not even a hidden
    // one.
    QVERIFY(!f.tab->themeEditor());
    QVERIFY(f.tab->findChildren<ThemeEditorDialog *>().isEmpty());
}

void TestAppearanceTab::editorPreviewsReachTheManager()
{
    Fixture f;
    f.open();
    f.button("Open Theme Editor...")->click();
    ThemeEditorDialog *editor = f.tab->themeEditor();
    // Counts from here on, so the theme change at opening is not included.
    QSignalSpy themeChanges(&ThemeManager::instance(), &ThemeManager::themeChanged);
    QJsonObject edited = editor->workingJson();
    ThemeEditorDialog::setJsonValueAtPath(edited, {"mainToolbar", "folderNameColor"}, QStringLiteral("#123456"));
    // Sent by the test in place of an edit in the dialog, which gives full control over the values
    // and the timing.
    emit editor->themeJsonChanged(edited);
    // The first edit of a quiet moment is shown at once.
    QCOMPARE(themeChanges.count(), 1);
    QCOMPARE(ThemeManager::instance().currentTheme().mainToolbar.folderNameColor, QColor(0x12, 0x34, 0x56));
    // A burst is shown up to its last value.
    for (int i = 0; i < 20; ++i) {
        // The counter is written as two decimal digits but read as hex: the last round, 19, gives
        // "#000019", a blue of 0x19. That is the value waited for below.
        ThemeEditorDialog::setJsonValueAtPath(edited, {"mainToolbar", "folderNameColor"},
                                              QStringLiteral("#0000%1").arg(i, 2, 10, QLatin1Char('0')));
        emit editor->themeJsonChanged(edited);
    }
    // The last value of a burst comes only after the throttle's pause, so this has to wait for it.
    QTRY_COMPARE(ThemeManager::instance().currentTheme().mainToolbar.folderNameColor, QColor(0, 0, 0x19));
    // One change per edit would make 21, the first one and the twenty of the burst. Fewer shows
    // that edits were merged.
    QVERIFY(themeChanges.count() < 21);
    // Nothing is stored by a preview.
    QVERIFY(!QFile::exists(f.settingsPath()));
    QVERIFY(f.userFiles().isEmpty());

    // A preview still waiting when the user picks a theme is overtaken by it.
    emit editor->themeJsonChanged(edited);
    // Two edits in quick succession: the second one cannot be shown at once and is left waiting
    // when the theme is picked.
    ThemeEditorDialog::setJsonValueAtPath(edited, {"mainToolbar", "folderNameColor"}, QStringLiteral("#ABCDEF"));
    emit editor->themeJsonChanged(edited);
    f.combo("Light")->setCurrentIndex(f.combo("Light")->findData(QStringLiteral("builtin/light3")));
    QCOMPARE(shownThemeName(), QStringLiteral("Fadegreen"));
    // Three pauses are long enough for a waiting preview to show up. The picked theme has to
    // survive them.
    QTest::qWait(ThemePreviewThrottle::minimumPauseMs * 3);
    QCOMPARE(shownThemeName(), QStringLiteral("Fadegreen"));
}

void TestAppearanceTab::closedEditorOpensAnewOnCurrentTheme()
{
    Fixture f;
    f.open();
    f.button("Open Theme Editor...")->click();
    // Becomes null when the dialog is deleted. Deletion on close is left to the event loop, so the
    // next check has to wait for it.
    QPointer<ThemeEditorDialog> first = f.tab->themeEditor();
    first->close();
    QTRY_VERIFY(!first);
    QVERIFY(!f.tab->themeEditor());
    // The theme is changed while no editor is open, so the new editor can know it only by asking
    // for the current theme again.
    f.modeButton("Dark")->click();
    f.combo("Dark")->setCurrentIndex(f.combo("Dark")->findData(QStringLiteral("builtin/dark3")));
    f.button("Open Theme Editor...")->click();
    QVERIFY(f.tab->themeEditor());
    QCOMPARE(f.tab->themeEditor()->workingJson().value("meta").toObject().value("id").toString(),
             QStringLiteral("builtin/dark3"));
}

void TestAppearanceTab::saveAndApply()
{
    // The system is dark: following it shows the dark row's theme.
    QApplication::setPalette(schemePalette(true));
    Fixture f;
    f.open();
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, QStringLiteral("builtin/dark"));
    f.button("Open Theme Editor...")->click();
    ThemeEditorDialog *editor = f.tab->themeEditor();
    auto *name = editor->findChild<QLineEdit *>(QStringLiteral("displayNameEdit"));
    auto *variant = editor->findChild<QComboBox *>(QStringLiteral("variantCombo"));
    name->setText(QStringLiteral("Derived"));
    // setText() does not send textEdited, which Qt keeps for typing by the user, so the test sends
    // it itself.
    emit name->textEdited(name->text());
    variant->setCurrentIndex(variant->findData(QStringLiteral("light")));
    // The new name appears through the preview, which may be held back for a moment. Nothing has
    // been saved yet.
    QTRY_COMPARE(shownThemeName(), QStringLiteral("Derived"));

    QSignalSpy changes(f.configuration.get(), &AppearanceConfiguration::selectionChanged);
    f.button("Open Theme Editor...")->click(); // raises the one editor
    // Finds the button by its text on each call; if there is none, the result is null.
    const auto saveButton = [editor] {
        for (QPushButton *button : editor->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Save and apply"))
                return button;
        }
        return static_cast<QPushButton *>(nullptr);
    };
    saveButton()->click();
    // The theme started out as builtin/dark. A built-in id cannot be saved over, so the copy gets
    // a user id, and its variant, now light, sends it to the light key.
    const QString id = f.stored("LightThemeId").toString();
    QVERIFY2(id.startsWith(QLatin1String("user/")), qPrintable(id));
    // Saving the file and choosing it count as a single change of the selection.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(f.userFiles().size(), 1);
    QCOMPARE(f.currentId("Light"), id);
    QCOMPARE(f.combo("Light")->currentText(), QStringLiteral("Derived"));
    QVERIFY(!f.stored("DarkThemeId").isValid());
    // The editor keeps the new id for later saves.
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("idLabel"))->text(), id);
    QCOMPARE(editor->workingJson().value("meta").toObject().value("id").toString(), id);
    // The manager resolved again: the system is dark, so the dark row's theme
    // replaced the preview.
    QCOMPARE(ThemeManager::instance().currentTheme().meta.id, QStringLiteral("builtin/dark"));

    // Saving again writes over the same file, changes no key and leaves the
    // preview in place.
    QTest::qWait(ThemePreviewThrottle::minimumPauseMs * 3);
    name->setText(QStringLiteral("Derived again"));
    emit name->textEdited(name->text());
    // Neither of these two signals comes from setText(); together they stand for typing and then
    // leaving the field.
    emit name->editingFinished();
    QTRY_COMPARE(shownThemeName(), QStringLiteral("Derived again"));
    saveButton()->click();
    // Still the one change from the first save: the id is already chosen, so there is nothing new
    // to store.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(f.stored("LightThemeId").toString(), id);
    QCOMPARE(f.userFiles().size(), 1);
    // The id is unchanged, but the list has to take up the new name.
    QCOMPARE(f.combo("Light")->currentText(), QStringLiteral("Derived again"));
    // With no change of the selection the manager does not resolve again, so the preview stays.
    QCOMPARE(shownThemeName(), QStringLiteral("Derived again"));
    QApplication::setPalette(schemePalette(false));
}

void TestAppearanceTab::withoutConfigurationOrRepository()
{
    Fixture f;
    // Both switches have to be set before open(). The fixture still has the real objects, and the
    // manager runs on them; only the page gets null pointers.
    f.withConfiguration = false;
    f.withRepository = false;
    f.open();
    for (const char *row : {"Light", "Dark", "Custom"}) {
        QCOMPARE(f.combo(QLatin1String(row))->count(), 0);
        // Without a configuration there is no mode to go by, so all rows stay visible and no
        // scheme button is checked.
        QVERIFY(f.rowShown(QLatin1String(row)));
        QVERIFY(!f.removeButton(QLatin1String(row))->isEnabled());
    }
    for (QToolButton *button : f.tab->findChildren<QToolButton *>())
        QVERIFY(!button->isChecked());
    f.modeButton("Dark")->click();
    // Pressing a scheme button has nothing to act on and must not hide any row.
    QVERIFY(f.rowShown("Light") && f.rowShown("Custom"));
    const QString path = writeImportFile(f, "sunny.json", AppearanceTest::themeFile("Sunny", "light"));
    ModalAnswer::Scope answers;
    answers.chooseFile(path);
    f.button("Import theme...")->click();
    // There is no repository to import into: no theme file may appear, and no settings file
    // either.
    QVERIFY(f.userFiles().isEmpty());
    QVERIFY(!QFile::exists(f.settingsPath()));
    // The editor still previews through the functions it was given.
    f.button("Open Theme Editor...")->click();
    QVERIFY(f.tab->themeEditor());
    // The editor only asks for the save through this signal. It is sent once, and with no
    // repository behind the page no file follows from it.
    QSignalSpy saves(f.tab->themeEditor(), &ThemeEditorDialog::saveToLibraryRequested);
    for (QPushButton *button : f.tab->themeEditor()->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Save and apply"))
            button->click();
    }
    QCOMPARE(saves.count(), 1);
    QVERIFY(f.userFiles().isEmpty());
}

QTEST_MAIN(TestAppearanceTab)
#include "tst_appearancetab.moc"
