// The library manager's options over its settings file: what a first
// opening shows and stores, which edits are stored at once and which wait
// for "Save", what "Cancel" and "Restore defaults" bring back, and the
// language list over translation files compiled here by lrelease.

#include "optionsdialogfixture.h"

#include "support/modalanswer.h"

#include "comic_vine/apikeydialog.h"
#include "support/windowwait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <functional>

using OptionsTest::Fixture;

using Probe = std::function<QVariant(const Fixture &)>;
using Edit = std::function<void(Fixture &)>;
// Runs the options dialog over a real settings file and checks both directions: what stored values
// make the controls show, and what edits write back. Most cases are table rows that carry a
// function, a Probe that reads one control or an Edit that works on the dialog, and declaring both
// as metatypes lets them be test columns. Each test opens its own Fixture, which writes a fresh
// file, builds the dialog and restores it. The language cases also depend on translation files
// beside the test program, put there by initTestCase and swapped for a while by translationList.
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(Edit)

namespace {

// The dialog's language list follows the files in this folder, so the tests control the list by
// what they put here.
QString languagesFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/languages");
}

// A translation compiled once by lrelease, copied under each name.
QString compiledTranslation()
{
    // Static, so the compiled file outlives the call and later calls return it without running
    // lrelease again. An empty result means that compiling failed.
    static QTemporaryDir work;
    const QString qm = work.filePath(QStringLiteral("t.qm"));
    if (QFile::exists(qm))
        return qm;
    const QString ts = work.filePath(QStringLiteral("t.ts"));
    QFile file(ts);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // One message is enough, since the file is copied under several language codes and the list
    // goes by the file names. The same German file thus appears as Portuguese when it is named for
    // pt_BR.
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de\">"
               "<context><name>OptionsDialog</name><message><source>Options</source>"
               "<translation>Einstellungen</translation></message></context></TS>\n");
    // Closing writes the text out before lrelease reads it.
    file.close();
    // Any result but 0 counts as failure, including the negative ones that QProcess gives when the
    // program cannot start or crashes.
    if (QProcess::execute(QStringLiteral(TESSARY_LRELEASE),
                          { QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qm })
        != 0)
        return {};
    return qm;
}

// The folder "languages" beside the test holding exactly these files; no
// folder at all for an empty list.
bool installTranslations(const QStringList &fileNames)
{
    // Old files go first, both to leave exactly the wanted set and because QFile::copy does not
    // overwrite an existing file. For the same reason a name listed twice makes this return false.
    QDir(languagesFolder()).removeRecursively();
    // No files wanted is a success and leaves no folder, which is the case of a program without
    // translations.
    if (fileNames.isEmpty())
        return true;
    const QString qm = compiledTranslation();
    if (qm.isEmpty() || !QDir().mkpath(languagesFolder()))
        return false;
    for (const QString &name : fileNames) {
        if (!QFile::copy(qm, languagesFolder() + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// An entry without a code comes out as an empty string, as the first one, "System default", does.
QStringList comboCodes(const QComboBox *combo)
{
    QStringList codes;
    for (int i = 0; i < combo->count(); ++i)
        codes << combo->itemData(i).toString();
    return codes;
}

// Every key the dialog itself stores (the flow page's are its base's).
const QStringList ownKeys { "UI_LANGUAGE",
                            "CLOSE_TO_TRAY",
                            "START_TO_TRAY",
                            "IMPORT_COMIC_INFO_XML_METADATA",
                            "NUM_DAYS_TO_CONSIDER_RECENT",
                            "THIRD_PARTY_READER_COMMAND",
                            "UPDATE_LIBRARIES_AT_STARTUP",
                            "UPDATE_LIBRARIES_PERIODICALLY",
                            "UPDATE_LIBRARIES_PERIODICALLY_INTERVAL",
                            "UPDATE_LIBRARIES_AT_CERTAIN_TIME",
                            "UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME",
                            "COMPARE_MODIFIED_DATE_ON_LIBRARY_UPDATES",
                            "USE_BACKGROUND_IMAGE_IN_GRID_VIEW",
                            "OPACITY_BACKGROUND_IMAGE_IN_GRID_VIEW",
                            "BLUR_RADIUS_BACKGROUND_IMAGE_IN_GRID_VIEW",
                            "USE_SELECTED_COMIC_COVER_AS_BACKGROUND_IMAGE_IN_GRID_VIEW",
                            "COMICS_GRID_MIX_FOLDERS_AND_COMICS",
                            "COMICS_GRID_START_COMICS_ON_NEW_ROW",
                            "DISPLAY_GLOBAL_CONTINUE_READING_IN_GRID_VIEW",
                            "DISPLAY_CONTINUE_READING_IN_GRID_VIEW" };

// The probe keeps only the pointer to the text and runs later, so it must be given a string
// literal. The text must match the check box exactly, because byText returns null when nothing
// matches.
Probe checked(const char *text)
{
    return [text](const Fixture &f) { return QVariant(f.byText<QCheckBox>(QLatin1String(text))->isChecked()); };
}

// Reads whether the box can be used, apart from whether it is ticked, since some boxes depend on
// another one.
Probe enabled(const char *text)
{
    return [text](const Fixture &f) { return QVariant(f.byText<QCheckBox>(QLatin1String(text))->isEnabled()); };
}

// Sliders have no text to find them by, so they are looked up by object name. The name must be a
// literal here too.
Probe slider(const char *name)
{
    return [name](const Fixture &f) { return QVariant(f.named<QSlider>(name)->value()); };
}

Probe comboText(const char *name)
{
    return [name](const Fixture &f) { return QVariant(f.named<QComboBox>(name)->currentText()); };
}

Probe timeText()
{
    // The same zero-padded form as in the settings file, so five past seven reads "07:05".
    return [](const Fixture &f) { return QVariant(f.named<QTimeEdit>("updateTimeEdit")->time().toString("hh:mm")); };
}

Probe readerCommand()
{
    return [](const Fixture &f) { return QVariant(f.named<QLineEdit>("readerCommandEdit")->text()); };
}

// Reads the number written beside the slider, which shows that the label follows the slider's
// value.
Probe recentLabel()
{
    return [](const Fixture &f) { return QVariant(f.named<QLabel>("recentDaysLabel")->text()); };
}

} // namespace

class TestOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { ModalAnswer::clear(); }
    void firstOpening_data();
    void firstOpening();
    void firstRestoreStoresTheMovedControls();
    void storedValuesShown_data();
    void storedValuesShown();
    void edits_data();
    void edits();
    void enterInTheCommandCancels();
    void cancelKeepsTheLiveEdits();
    void closeToTrayLeavesStartToTray();
    void mixFoldersLeavesNewRow();
    void restoreDefaultsKeepsBackgroundOff();
    void apiKeyDialogStoresNothingHere();
    void translationList_data();
    void translationList();
    void pagesInOrder();
};

void TestOptionsDialog::initTestCase()
{
    LibraryWidgetsTest::startThemedTest();
    // Every Fixture removes and recreates its settings file in this folder.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));
    // The standard set for all tests but translationList. Together with "System default" it gives
    // the language list four entries.
    QVERIFY(installTranslations({ "tessarylibrary_de.qm", "tessarylibrary_de_DE.qm", "tessarylibrary_pt_BR.qm" }));
}

void TestOptionsDialog::cleanupTestCase()
{
    // The folder lies beside the test program and not in a temporary place, so it has to be
    // removed by hand.
    QDir(languagesFolder()).removeRecursively();
}

// What each control shows when the file holds nothing, which makes these rows the list of the
// dialog's defaults.
void TestOptionsDialog::firstOpening_data()
{
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("language") << comboText("languageCombo") << QVariant("System default");
    QTest::newRow("close to tray") << checked("Close to tray") << QVariant(false);
    QTest::newRow("start in the tray") << checked("Start in the system tray") << QVariant(false);
    // Disabled because "Close to tray" is off by default. storedValuesShown_data has the opposite
    // case.
    QTest::newRow("start in the tray, enabled") << enabled("Start in the system tray") << QVariant(false);
    QTest::newRow("recent days") << slider("recentDaysSlider") << QVariant(1);
    QTest::newRow("recent days label") << recentLabel() << QVariant("1");
    QTest::newRow("background") << checked("Enable background image") << QVariant(true);
    QTest::newRow("opacity") << slider("opacitySlider") << QVariant(20);
    QTest::newRow("blur") << slider("blurSlider") << QVariant(75);
    QTest::newRow("selected cover") << checked("Use selected comic cover as background") << QVariant(false);
    QTest::newRow("continue reading banner") << checked("Display continue reading banner") << QVariant(true);
    QTest::newRow("current comic banner") << checked("Display current comic banner") << QVariant(true);
    QTest::newRow("mix folders") << checked("Mix folders and comics") << QVariant(true);
    // Enabled because "Mix folders and comics" is on by default, although the box itself is not
    // ticked.
    QTest::newRow("new row, enabled") << enabled("Start comics on a new row") << QVariant(true);
    QTest::newRow("new row") << checked("Start comics on a new row") << QVariant(false);
    QTest::newRow("interval") << comboText("intervalCombo") << QVariant("2 hours");
    QTest::newRow("time") << timeText() << QVariant("00:00");
    QTest::newRow("update at startup") << checked("Update libraries at startup") << QVariant(false);
    QTest::newRow("update periodically") << checked("Update libraries periodically") << QVariant(false);
    QTest::newRow("update at time") << checked("Update libraries at certain time") << QVariant(false);
    QTest::newRow("modified date") << checked(
            "Compare the modified date of files when updating a library (not recommended)")
                                   << QVariant(false);
    QTest::newRow("ComicInfo.xml") << checked("Import metadata from ComicInfo.xml when adding new comics")
                                   << QVariant(false);
    QTest::newRow("reader command") << readerCommand() << QVariant(QString());
}

void TestOptionsDialog::firstOpening()
{
    QFETCH(Probe, probe);
    QFETCH(QVariant, expected);
    // Each row opens its own dialog over an empty file, so no row depends on another.
    Fixture f;
    f.open();
    QCOMPARE(probe(f), expected);
}

void TestOptionsDialog::firstRestoreStoresTheMovedControls()
{
    Fixture f;
    f.open();
    // Restoring alone already reports changes, which is why tests that count them clear the spy
    // after opening.
    QVERIFY(f.changes->count() > 0);
    QStringList stored;
    // The found keys keep the order of ownKeys, so the expected list must name them in that order
    // as well.
    for (const QString &key : ownKeys) {
        if (f.onDiskContains(key))
            stored << key;
    }
    // Opening over an empty file writes just these three of the dialog's own keys. The others stay
    // absent until somebody edits them.
    QCOMPARE(stored,
             (QStringList { "UPDATE_LIBRARIES_PERIODICALLY_INTERVAL", "OPACITY_BACKGROUND_IMAGE_IN_GRID_VIEW",
                            "BLUR_RADIUS_BACKGROUND_IMAGE_IN_GRID_VIEW" }));
    // The opacity is stored as a fraction of the slider's percentage, so 20 becomes 0.2.
    QCOMPARE(f.onDisk("OPACITY_BACKGROUND_IMAGE_IN_GRID_VIEW").toDouble(), 0.2);
    QCOMPARE(f.onDisk("BLUR_RADIUS_BACKGROUND_IMAGE_IN_GRID_VIEW").toInt(), 75);
    // The stored number is the position in the interval list: 2 is "2 hours", and 6 in other rows
    // is "daily".
    QCOMPARE(f.onDisk("UPDATE_LIBRARIES_PERIODICALLY_INTERVAL").toInt(), 2);
}

void TestOptionsDialog::storedValuesShown_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<QVariant>("expected");
    // 0.375 times 100 is 37.5, and the slider shows 37. Rounding would give 38, so this value
    // tells the two apart.
    QTest::newRow("opacity truncated") << "OPACITY_BACKGROUND_IMAGE_IN_GRID_VIEW" << QVariant(0.375)
                                       << slider("opacitySlider") << QVariant(37);
    QTest::newRow("language offered") << "UI_LANGUAGE" << QVariant("pt_BR") << comboText("languageCombo")
                                      << QVariant("português (Brasil) (pt_BR)");
    // Spaces around a stored code are dropped before it is looked up. The file names no territory
    // here, and the text still shows Germany.
    QTest::newRow("language trimmed") << "UI_LANGUAGE" << QVariant(" de ") << comboText("languageCombo")
                                      << QVariant("Deutsch (Deutschland) (de)");
    // A stored code without a matching file falls back to the first entry instead of leaving the
    // list empty.
    QTest::newRow("language no file offers")
            << "UI_LANGUAGE" << QVariant("fr") << comboText("languageCombo") << QVariant("System default");
    // Codes are matched by exact case, so "DE" does not find "de".
    QTest::newRow("language in another case")
            << "UI_LANGUAGE" << QVariant("DE") << comboText("languageCombo") << QVariant("System default");
    QTest::newRow("recent days") << "NUM_DAYS_TO_CONSIDER_RECENT" << QVariant(12) << recentLabel() << QVariant("12");
    QTest::newRow("interval") << "UPDATE_LIBRARIES_PERIODICALLY_INTERVAL" << QVariant(6) << comboText("intervalCombo")
                              << QVariant("daily");
    // 9 lies beyond the list, and the default entry is shown in its place.
    QTest::newRow("interval no entry has") << "UPDATE_LIBRARIES_PERIODICALLY_INTERVAL" << QVariant(9)
                                           << comboText("intervalCombo") << QVariant("2 hours");
    QTest::newRow("time") << "UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME" << QVariant("07:05") << timeText()
                          << QVariant("07:05");
    // Unlike the language code, the command keeps the spaces around it.
    QTest::newRow("reader command") << "THIRD_PARTY_READER_COMMAND" << QVariant(" okular {comic_file_path} ")
                                    << readerCommand() << QVariant(" okular {comic_file_path} ");
    // The next two rows check dependent boxes: one option stored as on enables another, and one
    // stored as off disables another.
    QTest::newRow("tray") << "CLOSE_TO_TRAY" << QVariant(true) << enabled("Start in the system tray") << QVariant(true);
    QTest::newRow("mix folders off") << "COMICS_GRID_MIX_FOLDERS_AND_COMICS" << QVariant(false)
                                     << enabled("Start comics on a new row") << QVariant(false);
}

void TestOptionsDialog::storedValuesShown()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(Probe, probe);
    QFETCH(QVariant, expected);
    Fixture f;
    // Only the row's own key is in the file, so everything else shows its default.
    f.open({ { key, value } });
    QCOMPARE(probe(f), expected);
}

// One row for each edit, with the key it should reach, the value then in the file and whether
// optionsChanged is sent. The rows show three kinds of option: stored at once with a signal,
// stored at once without one, and held back until "Save".
void TestOptionsDialog::edits_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("key");
    // Invalid: the key is absent.
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("notifies");

    const auto save = [](Fixture &f) { f.byText<QPushButton>(QStringLiteral("Save"))->click(); };
    // The code and the save step are captured by value, because the edit runs long after this
    // function has returned.
    const auto chooseLanguage = [save](const QString &code) {
        return Edit([save, code](Fixture &f) {
            auto *combo = f.named<QComboBox>("languageCombo");
            // The entry is found by its code and not its position, and an empty code finds "System
            // default".
            combo->setCurrentIndex(combo->findData(code));
            save(f);
        });
    };
    // Moving the slider is enough to store its value, here 37 as 0.37, without "Save".
    QTest::newRow("opacity 37") << Edit([](Fixture &f) { f.named<QSlider>("opacitySlider")->setValue(37); })
                                << "OPACITY_BACKGROUND_IMAGE_IN_GRID_VIEW" << QVariant(0.37) << true;
    QTest::newRow("blur 40") << Edit([](Fixture &f) { f.named<QSlider>("blurSlider")->setValue(40); })
                             << "BLUR_RADIUS_BACKGROUND_IMAGE_IN_GRID_VIEW" << QVariant(40) << true;
    QTest::newRow("recent days 7") << Edit([](Fixture &f) { f.named<QSlider>("recentDaysSlider")->setValue(7); })
                                   << "NUM_DAYS_TO_CONSIDER_RECENT" << QVariant(7) << true;
    QTest::newRow("de_DE and Save") << chooseLanguage("de_DE") << "UI_LANGUAGE" << QVariant("de_DE") << true;
    // Choosing the default removes the key instead of storing an empty code. The file held "pt_BR"
    // before, so its absence is a real change.
    QTest::newRow("System default and Save") << chooseLanguage(QString()) << "UI_LANGUAGE" << QVariant() << true;
    // Without "Save" the file keeps the "pt_BR" written by edits and nothing is reported.
    QTest::newRow("language without Save")
            << Edit([](Fixture &f) { f.named<QComboBox>("languageCombo")->setCurrentIndex(2); }) << "UI_LANGUAGE"
            << QVariant("pt_BR") << false;
    QTest::newRow("command with spaces and Save") << Edit([save](Fixture &f) {
        f.named<QLineEdit>("readerCommandEdit")->setText(QStringLiteral("  reader --open {comic_file_path}  "));
        save(f);
    }) << "THIRD_PARTY_READER_COMMAND" << QVariant("  reader --open {comic_file_path}  ")
                                                  << true;
    // The key stays in the file with an empty value, unlike the language, whose key is removed.
    QTest::newRow("Clear and Save") << Edit([save](Fixture &f) {
        f.byText<QPushButton>(QStringLiteral("Clear"))->click();
        save(f);
    }) << "THIRD_PARTY_READER_COMMAND"
                                    << QVariant("") << true;
    QTest::newRow("command without Save")
            << Edit([](Fixture &f) { f.named<QLineEdit>("readerCommandEdit")->setText(QStringLiteral("other")); })
            << "THIRD_PARTY_READER_COMMAND" << QVariant("viewer {comic_file_path}") << false;
    // The interval and the time are written as soon as they change, but no signal goes out for
    // them.
    QTest::newRow("daily") << Edit([](Fixture &f) { f.named<QComboBox>("intervalCombo")->setCurrentIndex(6); })
                           << "UPDATE_LIBRARIES_PERIODICALLY_INTERVAL" << QVariant(6) << false;
    QTest::newRow("five past seven") << Edit(
            [](Fixture &f) { f.named<QTimeEdit>("updateTimeEdit")->setTime(QTime(7, 5)); })
                                     << "UPDATE_LIBRARIES_AT_CERTAIN_TIME_TIME" << QVariant("07:05") << false;
    // Each of these rows flips a box from its default, so boxes that start ticked are expected to
    // store false.
    const auto click = [](const char *text) {
        return Edit([text](Fixture &f) { f.byText<QCheckBox>(QLatin1String(text))->click(); });
    };
    QTest::newRow("close to tray") << click("Close to tray") << "CLOSE_TO_TRAY" << QVariant(true) << true;
    QTest::newRow("start in the tray") << Edit([](Fixture &f) {
        // Enabled by "Close to tray", whose click is not what this row looks at.
        f.byText<QCheckBox>(QStringLiteral("Close to tray"))->click();
        // Forgets the signal sent by "Close to tray", so the row can show that this box sends
        // none.
        f.changes->clear();
        f.byText<QCheckBox>(QStringLiteral("Start in the system tray"))->click();
    }) << "START_TO_TRAY" << QVariant(true)
                                       << false;
    QTest::newRow("ComicInfo.xml") << click("Import metadata from ComicInfo.xml when adding new comics")
                                   << "IMPORT_COMIC_INFO_XML_METADATA" << QVariant(true) << false;
    QTest::newRow("update at startup") << click("Update libraries at startup") << "UPDATE_LIBRARIES_AT_STARTUP"
                                       << QVariant(true) << false;
    QTest::newRow("update periodically") << click("Update libraries periodically") << "UPDATE_LIBRARIES_PERIODICALLY"
                                         << QVariant(true) << false;
    QTest::newRow("update at time") << click("Update libraries at certain time") << "UPDATE_LIBRARIES_AT_CERTAIN_TIME"
                                    << QVariant(true) << false;
    QTest::newRow("modified date") << click("Compare the modified date of files when updating a library (not "
                                            "recommended)")
                                   << "COMPARE_MODIFIED_DATE_ON_LIBRARY_UPDATES" << QVariant(true) << false;
    // The background is on by default, so one click turns it off.
    QTest::newRow("background off") << click("Enable background image") << "USE_BACKGROUND_IMAGE_IN_GRID_VIEW"
                                    << QVariant(false) << true;
    QTest::newRow("selected cover") << click("Use selected comic cover as background")
                                    << "USE_SELECTED_COMIC_COVER_AS_BACKGROUND_IMAGE_IN_GRID_VIEW" << QVariant(true)
                                    << true;
    QTest::newRow("mix folders off") << click("Mix folders and comics") << "COMICS_GRID_MIX_FOLDERS_AND_COMICS"
                                     << QVariant(false) << true;
    QTest::newRow("new row") << click("Start comics on a new row") << "COMICS_GRID_START_COMICS_ON_NEW_ROW"
                             << QVariant(true) << true;
    QTest::newRow("continue reading banner off")
            << click("Display continue reading banner") << "DISPLAY_GLOBAL_CONTINUE_READING_IN_GRID_VIEW"
            << QVariant(false) << true;
    QTest::newRow("current comic banner off") << click("Display current comic banner")
                                              << "DISPLAY_CONTINUE_READING_IN_GRID_VIEW" << QVariant(false) << true;
}

void TestOptionsDialog::edits()
{
    QFETCH(Edit, edit);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    QFETCH(bool, notifies);
    Fixture f;
    // A language and a command stored before, so that what "Save" changes shows.
    f.open({ { "UI_LANGUAGE", "pt_BR" }, { "THIRD_PARTY_READER_COMMAND", "viewer {comic_file_path}" } });
    // Drops the signals sent while restoring, so that only those from the edit are counted.
    f.changes->clear();
    edit(f);
    if (expected.isValid()) {
        QVERIFY2(f.onDiskContains(key), qPrintable(key));
        // Values read back from an INI file are text, so both sides are compared as strings: a
        // bool true as "true", 37 percent as "0.37".
        QCOMPARE(f.onDisk(key).toString(), expected.toString());
    } else {
        QVERIFY2(!f.onDiskContains(key), qPrintable(key));
    }
    // Only whether a signal came is checked, not how many. closeToTrayLeavesStartToTray checks an
    // exact count.
    QCOMPARE(f.changes->count() > 0, notifies);
}

void TestOptionsDialog::enterInTheCommandCancels()
{
    Fixture f;
    f.open({ { "THIRD_PARTY_READER_COMMAND", "viewer {comic_file_path}" } });
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get(), TestSupport::windowWaitMs));
    auto *command = f.named<QLineEdit>("readerCommandEdit");
    auto *language = f.named<QComboBox>("languageCombo");
    language->setCurrentIndex(1);
    command->setText(QStringLiteral("typed"));
    // Enter in a line edit presses the dialog's default button, and that is "Cancel", as
    // pagesInOrder checks.
    QTest::keyClick(command, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!f.dialog->isVisible(), 30000);
    QCOMPARE(f.onDisk("THIRD_PARTY_READER_COMMAND").toString(), QStringLiteral("viewer {comic_file_path}"));
    // Nothing was stored for the language at the start, so even an empty key would mean that the
    // pending choice had been written.
    QVERIFY(!f.onDiskContains("UI_LANGUAGE"));
    // Both pending edits are gone from the controls too.
    QCOMPARE(command->text(), QStringLiteral("viewer {comic_file_path}"));
    // With no code in the file, the list returns to "System default" at position 0.
    QCOMPARE(language->currentIndex(), 0);
}

// "Cancel" undoes only what waits for "Save". The language goes back to the stored one, while the
// blur and the folder option were written as they were changed and therefore stay, in the file and
// in the controls.
void TestOptionsDialog::cancelKeepsTheLiveEdits()
{
    Fixture f;
    f.open({ { "UI_LANGUAGE", "de" } });
    f.dialog->show();
    auto *language = f.named<QComboBox>("languageCombo");
    language->setCurrentIndex(language->findData(QStringLiteral("pt_BR")));
    f.named<QSlider>("blurSlider")->setValue(12);
    // The box is ticked by default, so this click stores false.
    f.byText<QCheckBox>(QStringLiteral("Mix folders and comics"))->click();
    f.byText<QPushButton>(QStringLiteral("Cancel"))->click();
    QVERIFY(!f.dialog->isVisible());
    QCOMPARE(language->currentData().toString(), QStringLiteral("de"));
    QCOMPARE(f.onDisk("UI_LANGUAGE").toString(), QStringLiteral("de"));
    QCOMPARE(f.onDisk("BLUR_RADIUS_BACKGROUND_IMAGE_IN_GRID_VIEW").toInt(), 12);
    QCOMPARE(f.named<QSlider>("blurSlider")->value(), 12);
    QCOMPARE(f.onDisk("COMICS_GRID_MIX_FOLDERS_AND_COMICS").toBool(), false);
    QVERIFY(!f.byText<QCheckBox>(QStringLiteral("Mix folders and comics"))->isChecked());
}

void TestOptionsDialog::closeToTrayLeavesStartToTray()
{
    Fixture f;
    f.open({ { "CLOSE_TO_TRAY", true }, { "START_TO_TRAY", true } });
    auto *start = f.byText<QCheckBox>(QStringLiteral("Start in the system tray"));
    QVERIFY(start->isEnabled());
    f.changes->clear();
    f.byText<QCheckBox>(QStringLiteral("Close to tray"))->click();
    QCOMPARE(f.onDisk("CLOSE_TO_TRAY").toBool(), false);
    QVERIFY(!start->isEnabled());
    // The box is greyed out but keeps its tick, and its stored value stays true, so the earlier
    // choice is not lost by turning the other option off.
    QVERIFY(start->isChecked());
    QCOMPARE(f.onDisk("START_TO_TRAY").toBool(), true);
    // Exactly one signal, the one for "Close to tray". A second would mean that the dependent box
    // had reported a change too.
    QCOMPARE(f.changes->count(), 1);
}

void TestOptionsDialog::mixFoldersLeavesNewRow()
{
    Fixture f;
    f.open({ { "COMICS_GRID_START_COMICS_ON_NEW_ROW", true } });
    auto *newRow = f.byText<QCheckBox>(QStringLiteral("Start comics on a new row"));
    // Turns off an option that is on by default. The dependent box is disabled, but neither its
    // tick nor its stored value may change.
    f.byText<QCheckBox>(QStringLiteral("Mix folders and comics"))->click();
    QVERIFY(!newRow->isEnabled());
    QVERIFY(newRow->isChecked());
    QCOMPARE(f.onDisk("COMICS_GRID_START_COMICS_ON_NEW_ROW").toBool(), true);
}

void TestOptionsDialog::restoreDefaultsKeepsBackgroundOff()
{
    Fixture f;
    // Every background value differs from its default here, so each reset can be seen: 0.6 to 0.2,
    // 10 to 75, and the selected cover from true to false.
    f.open({ { "USE_BACKGROUND_IMAGE_IN_GRID_VIEW", false },
             { "OPACITY_BACKGROUND_IMAGE_IN_GRID_VIEW", 0.6 },
             { "BLUR_RADIUS_BACKGROUND_IMAGE_IN_GRID_VIEW", 10 },
             { "USE_SELECTED_COMIC_COVER_AS_BACKGROUND_IMAGE_IN_GRID_VIEW", true },
             { "UI_LANGUAGE", "de" } });
    f.dialog->show();
    auto *opacity = f.named<QSlider>("opacitySlider");
    auto *blur = f.named<QSlider>("blurSlider");
    // isHidden asks for the slider's own hidden state. isVisible would also be false when the
    // slider merely sits on a page that is not the current one.
    QVERIFY(opacity->isHidden());
    // A choice not yet saved, made to see whether restoring the defaults keeps it.
    f.named<QComboBox>("languageCombo")->setCurrentIndex(0);
    f.changes->clear();

    f.byText<QPushButton>(QStringLiteral("Restore defaults"))->click();
    // The switch for the background is left as the user set it, and only the values behind it go
    // back to their defaults.
    QCOMPARE(f.onDisk("USE_BACKGROUND_IMAGE_IN_GRID_VIEW").toBool(), false);
    QCOMPARE(f.onDisk("OPACITY_BACKGROUND_IMAGE_IN_GRID_VIEW").toDouble(), 0.2);
    QCOMPARE(f.onDisk("BLUR_RADIUS_BACKGROUND_IMAGE_IN_GRID_VIEW").toInt(), 75);
    QCOMPARE(f.onDisk("USE_SELECTED_COMIC_COVER_AS_BACKGROUND_IMAGE_IN_GRID_VIEW").toBool(), false);
    QVERIFY(f.changes->count() > 0);
    QVERIFY(!f.byText<QCheckBox>(QStringLiteral("Enable background image"))->isChecked());
    QVERIFY(opacity->isHidden());
    // The pending language went with the reload.
    QCOMPARE(f.named<QComboBox>("languageCombo")->currentData().toString(), QStringLiteral("de"));

    // Turning the background on brings the slider back, already at its reset value of 20, which
    // matches the stored 0.2.
    f.byText<QCheckBox>(QStringLiteral("Enable background image"))->click();
    QVERIFY(!opacity->isHidden());
    QCOMPARE(opacity->value(), 20);
    QCOMPARE(blur->value(), 75);
    QVERIFY(!f.byText<QCheckBox>(QStringLiteral("Use selected comic cover as background"))->isChecked());
}

void TestOptionsDialog::apiKeyDialogStoresNothingHere()
{
    Fixture f;
    f.open();
    f.changes->clear();
    // Writes out what opening the dialog stored, so that the copy taken next already holds it and
    // a later difference comes from the button.
    f.settings->sync();
    QFile file(OptionsTest::settingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // The answer is prepared before the click, because the key dialog has to be closed while the
    // click is still being handled.
    const ModalAnswer::SeenPtr seen = ModalAnswer::when<ApiKeyDialog>([](ApiKeyDialog *dialog) { dialog->reject(); });
    f.byText<QPushButton>(QStringLiteral("Edit Comic Vine API key"))->click();
    QVERIFY(seen->seen);
    // The key dialog must not remain as a child of the options dialog after it has been closed.
    QVERIFY(f.dialog->findChildren<ApiKeyDialog *>().isEmpty());
    QCOMPARE(f.changes->count(), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestOptionsDialog::translationList_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("texts");
    // The capital letter in "Tessarylibrary", the ending ".QM" and the shorter prefix "tessary"
    // each keep a file off the list, so two of the five are offered.
    QTest::newRow("only exact names") << QStringList { "tessarylibrary_de.qm", "tessarylibrary_pt_BR.qm",
                                                       "Tessarylibrary_fr.qm", "tessarylibrary_it.QM", "tessary_it.qm" }
                                      << QStringList { "", "de", "pt_BR" }
                                      << QStringList { "System default", "Deutsch (Deutschland) (de)",
                                                       "português (Brasil) (pt_BR)" };
    QTest::newRow("no folder") << QStringList() << QStringList { "" } << QStringList { "System default" };
    // The name shown for de_DE is the same as for plain de, and only the code in the last brackets
    // tells them apart.
    QTest::newRow("language and territory")
            << QStringList { "tessarylibrary_de_DE.qm", "tessarylibrary_es.qm" } << QStringList { "", "de_DE", "es" }
            << QStringList { "System default", "Deutsch (Deutschland) (de_DE)",
                             // The locale data's own name of the language.
                             QStringLiteral("%1 (%2) (es)")
                                     .arg(QLocale(QStringLiteral("es")).nativeLanguageName(),
                                          QLocale(QStringLiteral("es")).nativeTerritoryName()) };
}

void TestOptionsDialog::translationList()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, texts);
    QVERIFY(installTranslations(files));
    // The guard also runs when a comparison fails and leaves the function early, so the next row
    // and the later tests find the standard files again.
    const auto restore = qScopeGuard([] {
        installTranslations({ "tessarylibrary_de.qm", "tessarylibrary_de_DE.qm", "tessarylibrary_pt_BR.qm" });
    });
    Fixture f;
    f.open();
    const auto *combo = f.named<QComboBox>("languageCombo");
    QCOMPARE(comboCodes(combo), codes);
    QCOMPARE(comboTexts(combo), texts);
    // Each entry stores its code.
    for (int i = 1; i < combo->count(); ++i) {
        // The first entry is left out because it has no code to store. Saving it removes the key,
        // which edits covers.
        f.named<QComboBox>("languageCombo")->setCurrentIndex(i);
        f.byText<QPushButton>(QStringLiteral("Save"))->click();
        QCOMPARE(f.onDisk("UI_LANGUAGE").toString(), codes.at(i));
    }
}

void TestOptionsDialog::pagesInOrder()
{
    Fixture f;
    f.open();
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Options"));
    QVERIFY(f.dialog->isModal());
    QListWidget *list = f.sections()->sectionList();
    QStringList titles;
    for (int row = 0; row < list->count(); ++row)
        titles << list->item(row)->text();
    QCOMPARE(titles, (QStringList { "General", "Libraries", "Comic Flow", "Grid view", "Appearance", "Shortcuts" }));
    QVERIFY(f.byText<QLabel>(QStringLiteral("Restart is needed")));
    // This is what makes Enter in a text field close the dialog without saving.
    QVERIFY(f.byText<QPushButton>(QStringLiteral("Cancel"))->isDefault());
    QSignalSpy shortcuts(f.dialog.get(), &OptionsDialog::editShortcuts);
    f.byText<QPushButton>(QStringLiteral("Edit shortcuts"))->click();
    // The dialog only reports the wish to edit shortcuts, once for each click.
    QCOMPARE(shortcuts.count(), 1);
}

QTEST_MAIN(TestOptionsDialog)
#include "tst_optionsdialog.moc"
