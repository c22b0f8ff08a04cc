/*
 * Drives the organize dialog through its own widgets in a Qt Test suite, against a small library
 * in a temporary folder that is made before each test and dropped after it. The usual path is to
 * build comic entries, wrap them in a request, open the dialog, wait for its plan, then change
 * something and compare labels, trees, settings or files on disk. Plans and moves finish
 * asynchronously, so results are read after timed waits, while reads straight after an edit check
 * the state before the event loop has run. Tests that move files hand in callbacks for the library
 * update and the undo, which keeps a database out of the picture.
 */
#include "gui/widgets/busyindicator.h"
#include "organize_files/filemoves.h"
#include "organize_files/organizefilesdialog.h"
#include "organize_files/runrecord.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace OrganizeFiles;

namespace {

// Makes the missing parent folders, then writes a one-byte file, emptying one that is already
// there. False means that the folder, the open or the write failed.
bool touch(const QString &path)
{
    // mkpath() also succeeds when the folder exists, so several files can be made in the same
    // folder one after another.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Starts from the application palette, so the roles not set here keep their colours. The text
// colour follows the lightness of the base: 250 is above 127 and gets black text, 30 gets white.
QPalette paletteWithBase(const QColor &base)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::WindowText, base.lightness() > 127 ? Qt::black : Qt::white);
    palette.setColor(QPalette::Text, base.lightness() > 127 ? Qt::black : Qt::white);
    return palette;
}

// Searches depth-first by exact text and returns null when nothing matches. An action is compared
// before its submenu is entered, so the title of a submenu finds the action that opens it, and
// menu() on the result gives the submenu itself.
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction *inner = actionNamed(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

// Lists one level only: a submenu appears as its title. Separators are left out, so an index into
// the result counts real entries.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

// The folder is made on demand because saving an image does not create it. It is fixed at compile
// time and is not part of the temporary library, so the pictures outlive cleanup(). The macro has
// to expand to a string literal for QStringLiteral to accept it.
QString artefactPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(TESSARY_TEST_ARTEFACT_DIR));
    return QStringLiteral(TESSARY_TEST_ARTEFACT_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() and cleanup()
// around each test. A slot ending in _data is not a test: it fills the table for the slot of the
// same name, which then runs once per row. Helpers stay outside the slots section, or they would
// be run as tests.
class TestOrganizeFilesDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formatCheck_data();
    void formatCheck();
    void insertingAndOptionalParts();
    void presetsInTheSettings();
    void presetsWithoutSettings();
    void settingsOnClose();
    void previewStatuses_data();
    void previewStatuses();
    void previewSummaries();
    void generations();
    void manualEdits();
    void baseFolder();
    void busyArcIsVisible();
    void screenshots();
    void startWhileAPlanIsPending();
    void nothingToMoveNeverStarts();
    void failuresAreReported();
    void renamesAndTheirUndo();
    void noClosingWhileFilesMove();
    void failedUndoCanBeRetried();

private:
    ComicEntry comic(const QString &relative, const QString &series, const QString &number = QString(),
                     const QString &publisher = QString(), bool onDisk = true);
    Request request(Mode mode, const QList<ComicEntry> &comics, const QString &folder = QString()) const;
    // The settings are passed as a plain pointer and may be null. The caller keeps them alive for
    // as long as the dialog is in use.
    std::unique_ptr<OrganizeFilesDialog> open(const Request &request, QSettings *settings);
    bool waitForPlan(OrganizeFilesDialog &dialog);
    QStringList treeRows(QTreeWidget *tree) const;

    // Finds a widget by object name and type, at any depth. The result is null when there is none,
    // which one test uses to show that a row was not built at all, so other callers must be sure
    // that the widget exists.
    template<typename T> static T *child(OrganizeFilesDialog &dialog, const char *name)
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }

    // Declared before the settings so that it is destroyed after them: their file lies in this
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    // Absolute path of the library without a trailing slash, so the tests can append "/name"
    // directly.
    QString m_root;
    // Gives every comic of a test its own id, starting again from 1 in init().
    qint64 m_nextId = 1;
};

void TestOrganizeFilesDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The library is a subfolder, which keeps settings.ini beside it and not among its files.
    m_root = QDir::cleanPath(m_dir->filePath(QStringLiteral("lib")));
    QVERIFY(QDir().mkpath(m_root));
    // An ini file in the fresh folder means that each test starts without stored formats, presets
    // or switches, and that the user's own settings are not touched.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_nextId = 1;
}

// The order matters: QSettings writes pending changes when it is destroyed, so it goes while its
// folder still exists. Destroying the QTemporaryDir then removes the library with all that the
// test left in it.
void TestOrganizeFilesDialog::cleanup()
{
    m_settings.reset();
    m_dir.reset();
}

// Builds an entry for a path relative to the library. With onDisk false no file is made, which is
// how the tests get a comic that the library knows but the disk does not have.
ComicEntry TestOrganizeFilesDialog::comic(const QString &relative, const QString &series, const QString &number,
                                          const QString &publisher, bool onDisk)
{
    const QString path = m_root + QLatin1Char('/') + relative;
    if (onDisk)
        touch(path);
    ComicEntry entry;
    entry.comicId = m_nextId++;
    setEntryFile(entry, path);
    entry.series = series;
    entry.number = number;
    entry.publisher = publisher;
    return entry;
}

// The folder is relative to the library: "sub" becomes "<root>/sub". An empty one stays empty and
// is not turned into "<root>/", so the dialog can tell a run without a folder from one inside a
// folder.
Request TestOrganizeFilesDialog::request(Mode mode, const QList<ComicEntry> &comics, const QString &folder) const
{
    Request request;
    request.mode = mode;
    request.libraryPath = m_root;
    request.folderPath = folder.isEmpty() ? QString() : m_root + QLatin1Char('/') + folder;
    request.comics = comics;
    return request;
}

std::unique_ptr<OrganizeFilesDialog> TestOrganizeFilesDialog::open(const Request &request, QSettings *settings)
{
    auto dialog = std::make_unique<OrganizeFilesDialog>(request, settings, nullptr);
    // show() returns at once, unlike exec(), so the test keeps control and the dialog works
    // whenever a wait runs the event loop.
    dialog->show();
    return dialog;
}

// Waits up to 20 seconds for a plan that matches the current input and for page 1, the preview.
// qWaitFor() processes events meanwhile, without which the plan could not be delivered. It returns
// false on a timeout, so callers wrap it in QVERIFY.
bool TestOrganizeFilesDialog::waitForPlan(OrganizeFilesDialog &dialog)
{
    return QTest::qWaitFor(
            [&dialog] {
                return !dialog.isPlanOutdated()
                        && dialog.findChild<QStackedWidget *>(QStringLiteral("pages"))->currentIndex() == 1;
            },
            20000);
}

// "depth|column 0|column 1|column 2", depth-first.
QStringList TestOrganizeFilesDialog::treeRows(QTreeWidget *tree) const
{
    QStringList rows;
    // A lambda declared with auto could not call itself by name here, hence the std::function
    // captured by reference.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        // The three texts go in through a single arg() call, so a "%1" inside a file name is not
        // taken for a placeholder. A file two folders deep gives "2|Saga #001.cbz|a.cbz|", with
        // the last part empty when there is no status.
        rows.append(QStringLiteral("%1|%2|%3|%4").arg(depth).arg(item->text(0), item->text(1), item->text(2)));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return rows;
}

// Mode is held as an int, 0 for rename and 1 for organize, and cast back in the test. An empty
// label stands for a valid format.
void TestOrganizeFilesDialog::formatCheck_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    const QString slash = "A filename format cannot contain \"/\". Use Organize files to move comics into folders.";
    QTest::newRow("slash in rename mode") << 0 << "{series}/{number}" << slash;
    QTest::newRow("backslash in rename mode") << 0 << "{series}\\{number}" << slash;
    // Both bad fields are listed, in the order of the format. Field names are case sensitive, so
    // {Series} is not {series}, and {title} does not take the zero padding that {number} does.
    QTest::newRow("two problems") << 1 << "{Series}/{title:000}"
                                  << "This format cannot be used: {Series} {title:000}";
    // {Series} is wrong here as well, but the message about the slash is the one shown.
    QTest::newRow("slash wins") << 0 << "{Series}/x" << slash;
    QTest::newRow("valid rename") << 0 << "{series} #{number:000}"
                                  << "";
    QTest::newRow("valid organize") << 1 << "{series}/{number}"
                                    << "";
}

// Each row starts from a valid format with the start button enabled, so the change seen after the
// edit is due to the edit alone.
void TestOrganizeFilesDialog::formatCheck()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, label);
    auto dialog = open(request(Mode(mode), { comic("a.cbz", "Saga", "1") }), m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    auto *start = child<QPushButton>(*dialog, "startButton");
    auto *validation = child<QLabel>(*dialog, "validationLabel");
    QVERIFY(start->isEnabled());

    // setText() signals the change before it returns. The event loop has not run yet at the next
    // checks, so no new plan can have arrived: the button must be off for good and bad formats
    // alike.
    child<QLineEdit>(*dialog, "patternEdit")->setText(text);
    QVERIFY(!start->isEnabled());
    if (label.isEmpty()) {
        QVERIFY(validation->isHidden());
        QVERIFY(dialog->isPatternValid());
        // Enabled only once the plan for this edit has arrived.
        QVERIFY(dialog->isPlanOutdated());
        // The wait runs the event loop, which lets the debounce expire and the new plan come in.
        QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), 20000);
        QVERIFY(!dialog->isPlanOutdated());
    } else {
        QVERIFY(!validation->isHidden());
        QCOMPARE(validation->text(), label);
        QVERIFY(!dialog->isPatternValid());
        QTest::qWait(400); // past the debounce: nothing may enable it
        QVERIFY(!start->isEnabled());
    }
}

void TestOrganizeFilesDialog::insertingAndOptionalParts()
{
    auto dialog = open(request(RenameMode, { comic("a.cbz", "Saga") }), m_settings.get());
    auto *edit = child<QLineEdit>(*dialog, "patternEdit");
    edit->setText("{series} - ");
    // Position 9 is just after the space that follows the eight characters of {series}, so the
    // field lands before the dash.
    edit->setCursorPosition(9);
    QAction *title = actionNamed(dialog->insertMenu(), "{title}");
    QVERIFY(title);
    title->trigger();
    QCOMPARE(edit->text(), QStringLiteral("{series} {title}- "));
    QCOMPARE(actionTexts(dialog->insertMenu()).mid(0, 13).size(), 13);
    // Thirteen field entries come first, which puts the optional part at index 13, separators not
    // counted.
    QCOMPARE(actionTexts(dialog->insertMenu()).value(13), QStringLiteral("Optional part < >"));

    // With "{title}" selected.
    edit->setText("{series} {title}");
    // Selects seven characters from position 9, which is exactly {title}.
    edit->setSelection(9, 7);
    dialog->wrapSelectionInOptionalGroup();
    QCOMPARE(edit->text(), QStringLiteral("{series} <{title}>"));
    // The cursor ends behind the closing bracket: nine characters before the group and nine in it
    // make 18.
    QCOMPARE(edit->cursorPosition(), 18);
    // Without a selection.
    edit->setText("{series}");
    edit->setCursorPosition(8);
    dialog->wrapSelectionInOptionalGroup();
    QCOMPARE(edit->text(), QStringLiteral("{series}<>"));
    // With nothing selected the cursor stays between the brackets, at 8 + 1. The next insertion
    // depends on this, since it has to land inside the group.
    QCOMPARE(edit->cursorPosition(), 9);

    actionNamed(dialog->insertMenu(), "Padded number {number:000}")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("{series}<{number:000}>"));
}

void TestOrganizeFilesDialog::presetsInTheSettings()
{
    auto dialog = open(request(OrganizeMode, { comic("a.cbz", "Saga") }), m_settings.get());
    auto *edit = child<QLineEdit>(*dialog, "patternEdit");
    QString answer;
    // Replaces the question for a name, so no modal dialog blocks the test. The answer is captured
    // by reference and can be changed before each save.
    dialog->setPresetNameQuestion([&answer]() -> std::optional<QString> { return answer; });
    // Reads the array straight from the settings and not through the dialog, as "name=pattern" in
    // stored order. endArray() is needed, or later keys would be looked up inside the array's
    // group.
    auto stored = [this] {
        QStringList presets;
        const int size = m_settings->beginReadArray("ORGANIZE_FILES_PATH_PRESETS");
        for (int i = 0; i < size; ++i) {
            m_settings->setArrayIndex(i);
            presets.append(m_settings->value("name").toString() + "=" + m_settings->value("pattern").toString());
        }
        m_settings->endArray();
        return presets;
    };

    edit->setText("{series}/a");
    answer = " First ";
    dialog->saveCurrentPatternAsPreset();
    edit->setText("{series}/b");
    answer = "Second";
    dialog->saveCurrentPatternAsPreset();
    edit->setText("{series}/c");
    // The first name was entered as " First " and is trimmed, so this save meets an existing
    // preset. It replaces the old one and moves to the end, which leaves Second before First.
    answer = "First";
    dialog->saveCurrentPatternAsPreset();
    QCOMPARE(stored(), QStringList({ "Second={series}/b", "First={series}/c" }));
    // A name of blanks only is empty once trimmed, and nothing is stored.
    answer = "   ";
    dialog->saveCurrentPatternAsPreset();
    QCOMPARE(stored().size(), 2);

    QStringList texts = actionTexts(dialog->presetMenu());
    // The user's presets come first in the menu, in stored order, followed by the submenu that
    // removes them.
    QCOMPARE(texts.mid(0, 3), QStringList({ "Second", "First", "Remove preset" }));
    actionNamed(dialog->presetMenu(), "Second")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("{series}/b"));

    // A second entry of the same name, written by hand: removing the name
    // removes both.
    m_settings->beginWriteArray("ORGANIZE_FILES_PATH_PRESETS");
    // Indexes start at 0, so this adds a third entry and leaves the first two as they are. As no
    // size was given, endArray() stores one more than the highest index, here 3.
    m_settings->setArrayIndex(2);
    m_settings->setValue("name", "First");
    m_settings->setValue("pattern", "{series}/d");
    m_settings->endArray();
    QCOMPARE(stored().size(), 3);
    answer = "Third";
    dialog->saveCurrentPatternAsPreset(); // rebuilds the menu from the file
    QMenu *remove = actionNamed(dialog->presetMenu(), "Remove preset")->menu();
    // The two entries called First share one line in the submenu, because removal goes by name.
    QCOMPARE(actionTexts(remove), QStringList({ "Second", "First", "Third" }));
    actionNamed(remove, "First")->trigger();
    // Third holds {series}/b because choosing Second above had put that format in the edit.
    QTRY_COMPARE(stored(), QStringList({ "Second={series}/b", "Third={series}/b" }));

    actionNamed(dialog->presetMenu(), "Reset to default format")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("{publisher}/{series}/{series}< #{number:000}>< - {title}>"));
    actionNamed(dialog->presetMenu(), "Series / original file name")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("{series}/{filename}"));
}

// Without settings there is nowhere to keep presets: the built-in formats still work, saving is
// disabled, and closing the dialog writes nothing.
void TestOrganizeFilesDialog::presetsWithoutSettings()
{
    auto dialog = open(request(RenameMode, { comic("a.cbz", "Saga") }), nullptr);
    bool asked = false;
    dialog->setPresetNameQuestion([&asked]() -> std::optional<QString> {
        asked = true;
        return QStringLiteral("Mine");
    });
    const QStringList texts = actionTexts(dialog->presetMenu());
    QCOMPARE(texts.first(), QStringLiteral("Series #Number - Title"));
    QVERIFY(!texts.contains("Remove preset"));
    QAction *save = actionNamed(dialog->presetMenu(), "Save current format as preset...");
    QVERIFY(!save->isEnabled());
    // Called directly, past the disabled action: the method itself has to stop before it asks for
    // a name.
    dialog->saveCurrentPatternAsPreset();
    QVERIFY(!asked);
    QCOMPARE(child<QLineEdit>(*dialog, "patternEdit")->text(), QStringLiteral("{series}< #{number:000}>< - {title}>"));
    QVERIFY(waitForPlan(*dialog));
    dialog->reject();
    QVERIFY(m_settings->allKeys().isEmpty());
}

void TestOrganizeFilesDialog::settingsOnClose()
{
    m_settings->setValue("ORGANIZE_FILES_PATH_PATTERN", "{series}/{number}");
    {
        auto dialog = open(request(OrganizeMode, { comic("sub/a.cbz", "Saga") }, "sub"), m_settings.get());
        QCOMPARE(child<QLineEdit>(*dialog, "patternEdit")->text(), QStringLiteral("{series}/{number}"));
        // No base is stored yet, so the right button, the library root, is the default even when
        // the run has a folder.
        QVERIFY(child<QPushButton>(*dialog, "organizeBaseRight")->isChecked());
        child<QLineEdit>(*dialog, "patternEdit")->setText("{series}/{title}");
        child<QCheckBox>(*dialog, "showUnchangedCheck")->setChecked(true);
        child<QPushButton>(*dialog, "organizeBaseLeft")->click();
        // Cancelling stores the format and the switches too, not just accepting.
        dialog->reject();
    }
    QCOMPARE(m_settings->value("ORGANIZE_FILES_PATH_PATTERN").toString(), QStringLiteral("{series}/{title}"));
    QCOMPARE(m_settings->value("ORGANIZE_FILES_SHOW_UNCHANGED").toBool(), true);
    QCOMPARE(m_settings->value("ORGANIZE_FILES_RELATIVE_TO_ROOT").toBool(), false);
    {
        auto dialog = open(request(OrganizeMode, { comic("sub/a.cbz", "Saga") }, "sub"), m_settings.get());
        QVERIFY(child<QPushButton>(*dialog, "organizeBaseLeft")->isChecked());
        QVERIFY(child<QCheckBox>(*dialog, "showUnchangedCheck")->isChecked());
        // The dialog is closed with a bad format in the edit, and the last valid one has to
        // survive in the settings.
        child<QLineEdit>(*dialog, "patternEdit")->setText("{Series}");
        dialog->accept();
    }
    // The invalid edit is not stored.
    QCOMPARE(m_settings->value("ORGANIZE_FILES_PATH_PATTERN").toString(), QStringLiteral("{series}/{title}"));
    {
        // Rename mode, and a run without a folder, leave the base key alone.
        m_settings->remove("ORGANIZE_FILES_RELATIVE_TO_ROOT");
        auto dialog = open(request(RenameMode, { comic("b.cbz", "Saga") }), m_settings.get());
        dialog->reject();
        auto organize = open(request(OrganizeMode, { comic("c.cbz", "Saga") }), m_settings.get());
        // In organize mode without a folder the switch is built but hidden, as there is no second
        // base to choose.
        QVERIFY(child<QWidget>(*organize, "baseSwitch")->isHidden());
        organize->reject();
    }
    QVERIFY(!m_settings->contains("ORGANIZE_FILES_RELATIVE_TO_ROOT"));
    // The format was not edited, so closing stored the default one for rename mode.
    QCOMPARE(m_settings->value("ORGANIZE_FILES_FILENAME_PATTERN").toString(),
             QStringLiteral("{series}< #{number:000}>< - {title}>"));
}

void TestOrganizeFilesDialog::previewStatuses_data()
{
    QTest::addColumn<bool>("light");
    QTest::newRow("light palette") << true;
    QTest::newRow("dark palette") << false;
}

void TestOrganizeFilesDialog::previewStatuses()
{
    QFETCH(bool, light);
    // Set before the dialog is built, so that the status colours are chosen for this background.
    // It applies to the whole application and is put back at the end.
    QApplication::setPalette(paletteWithBase(light ? QColor(250, 250, 250) : QColor(30, 30, 30)));
    touch(m_root + "/Saga/Saga #002.cbz"); // not of the run: takes the name
    touch(m_root + "/Image/keep.cbz");
    const QList<ComicEntry> comics { comic("a.cbz", "Saga", "1", "Image"), comic("b.cbz", "Saga", "2"),
                                     comic("c.cbz", "", "3"), comic("gone.cbz", "Saga", "4", "Image", false),
                                     comic("Image/Saga/Saga #005.cbz", "Saga", "5", "Image") };
    // The publisher and its slash form an optional group. Comic 1 has a publisher and goes to
    // "Image/Saga/Saga #001.cbz". Comic 2 has none, so the group drops out and the target is
    // "Saga/Saga #002.cbz", which is taken and becomes "Saga #002 (1).cbz". Comic 5 is already at
    // its target and is not listed until unchanged files are shown.
    m_settings->setValue("ORGANIZE_FILES_PATH_PATTERN", "<{publisher}/>{series}/{series}< #{number:000}>");
    auto dialog = open(request(OrganizeMode, comics), m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    auto *tree = child<QTreeWidget>(*dialog, "previewTree");
    // "Image/Saga" and "Saga" exist below the base; "Unknown Series" does not.
    QCOMPARE(treeRows(tree),
             QStringList({
                     "0|gone.cbz|gone.cbz|x file not found",
                     "0|Image||",
                     "1|Saga||",
                     "2|Saga #001.cbz|a.cbz|",
                     "0|Saga||",
                     "1|Saga #002 (1).cbz|b.cbz|! name in use",
                     "0|Unknown Series||new folder",
                     "1|Unknown Series #003.cbz|c.cbz|? no metadata",
             }));
    // The expected shades differ by background: darker ones on light, lighter ones on dark.
    const QColor amber = light ? QColor(178, 107, 0) : QColor(224, 160, 48);
    const QColor red = light ? QColor(192, 57, 43) : QColor(224, 108, 90);
    QTreeWidgetItem *missing = tree->topLevelItem(0);
    QCOMPARE(missing->foreground(2).color(), red);
    QVERIFY(missing->isDisabled());
    QVERIFY(!(missing->flags() & Qt::ItemIsEditable));
    QCOMPARE(missing->toolTip(2), QStringLiteral("This comic is in the library but not on disk. It is skipped."));
    QTreeWidgetItem *inUse = tree->topLevelItem(2)->child(0);
    QCOMPARE(inUse->foreground(2).color(), amber);
    QCOMPARE(inUse->toolTip(2), QStringLiteral("Renamed, Saga #002.cbz is already in use"));
    QCOMPARE(tree->topLevelItem(3)->child(0)->foreground(2).color(), amber);
    // The format names {series} twice, and the tooltip lists the field once for each use.
    QCOMPARE(tree->topLevelItem(3)->child(0)->toolTip(2), QStringLiteral("Missing metadata: series, series"));
    QVERIFY(tree->topLevelItem(1)->child(0)->child(0)->flags() & Qt::ItemIsEditable);
    QVERIFY(tree->topLevelItem(1)->flags() & Qt::ItemIsEditable);
    QCOMPARE(tree->topLevelItem(3)->toolTip(2), QStringLiteral("This folder does not exist yet. It will be created."));
    // A folder yet to be created is not a problem, so its mark has the muted colour of disabled
    // text and not amber.
    QCOMPARE(tree->topLevelItem(3)->foreground(2).color(), tree->palette().color(QPalette::Disabled, QPalette::Text));

    // Showing unchanged files needs no new plan, so the tree is read again without a wait.
    child<QCheckBox>(*dialog, "showUnchangedCheck")->setChecked(true);
    QTreeWidgetItem *here = tree->topLevelItem(1)->child(0)->child(1);
    QCOMPARE(here->text(0), QStringLiteral("Saga #005.cbz"));
    QCOMPARE(here->text(2), QStringLiteral("= already here"));
    QCOMPARE(here->toolTip(2), QStringLiteral("This file is already in the right place."));
    QApplication::setPalette(QPalette());
}

// One comic of each kind: a.cbz has to move, "Saga #002.cbz" is already in place, and gone.cbz has
// no file. That gives one of each in the summary.
void TestOrganizeFilesDialog::previewSummaries()
{
    // Organize: counts, new folders and the explanation.
    const QList<ComicEntry> comics { comic("a.cbz", "Saga", "1"), comic("Saga/Saga #002.cbz", "Saga", "2"),
                                     comic("gone.cbz", "Saga", "3", "", false) };
    m_settings->setValue("ORGANIZE_FILES_PATH_PATTERN", "{series}/{series}< #{number:000}>");
    {
        auto dialog = open(request(OrganizeMode, comics), m_settings.get());
        QVERIFY(waitForPlan(*dialog));
        QCOMPARE(child<QLabel>(*dialog, "summaryLabel")->text(),
                 QString::fromUtf8("1 will move \u00b7 1 unchanged \u00b7 1 missing"));
        QCOMPARE(child<QLabel>(*dialog, "explanationLabel")->text(),
                 QStringLiteral("1 file(s) will move into %1. This changes your files on disk. You can undo it "
                                "afterwards.")
                         .arg(QDir::toNativeSeparators(m_root)));
        QVERIFY(child<QPushButton>(*dialog, "startButton")->isEnabled());
        child<QLineEdit>(*dialog, "patternEdit")->setText("{filename}");
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(*dialog, "summaryLabel")->text(),
                                  QString::fromUtf8("1 will move \u00b7 1 unchanged \u00b7 1 missing"), 20000);
        // This format sends a.cbz to "Saga/a.cbz" and leaves "Saga/Saga #002.cbz" where it is, so
        // the counts stay the same. The wait is on the plan and not on the text for that reason.
        child<QLineEdit>(*dialog, "patternEdit")->setText("{series}/{filename}");
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isPlanOutdated(), 20000);
        QCOMPARE(child<QLabel>(*dialog, "summaryLabel")->text(),
                 QString::fromUtf8("1 will move \u00b7 1 unchanged \u00b7 1 missing"));
    }
    // Rename: every comic in place says nothing would be renamed.
    {
        auto dialog = open(request(RenameMode, { comic("x/Saga.cbz", "Saga") }, "x"), m_settings.get());
        m_settings->setValue("ORGANIZE_FILES_FILENAME_PATTERN", "{series}");
        child<QLineEdit>(*dialog, "patternEdit")->setText("{series}");
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isPlanOutdated(), 20000);
        QCOMPARE(child<QLabel>(*dialog, "summaryLabel")->text(),
                 QString::fromUtf8("0 will be renamed \u00b7 1 unchanged"));
        QCOMPARE(child<QLabel>(*dialog, "explanationLabel")->text(),
                 QStringLiteral("Nothing would be renamed with this format."));
        // The single comic is unchanged, and unchanged files are hidden by default, so the tree
        // has no rows.
        QCOMPARE(child<QTreeWidget>(*dialog, "previewTree")->topLevelItemCount(), 0);
        QVERIFY(!child<QPushButton>(*dialog, "startButton")->isEnabled());
        // No "Move into" row, no new folder marks, the library as the base.
        QVERIFY(!child<QWidget>(*dialog, "baseSwitch"));
        // Rename mode works from the library root even though the request names the folder x,
        // which is why x appears as a row of its own below.
        QCOMPARE(dialog->currentBase(), m_root);
        child<QLineEdit>(*dialog, "patternEdit")->setText("{series} new");
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isPlanOutdated(), 20000);
        QCOMPARE(treeRows(child<QTreeWidget>(*dialog, "previewTree")),
                 QStringList({ "0|x||", "1|Saga new.cbz|Saga.cbz|" }));
        QCOMPARE(child<QLabel>(*dialog, "explanationLabel")->text(),
                 QStringLiteral("1 file(s) will be renamed. The folders do not change. You can undo it afterwards."));
    }
}

void TestOrganizeFilesDialog::generations()
{
    auto dialog = open(request(RenameMode, { comic("a.cbz", "Saga", "1") }), m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    auto *edit = child<QLineEdit>(*dialog, "patternEdit");
    auto *tree = child<QTreeWidget>(*dialog, "previewTree");
    // The four edits follow each other without the event loop running, so the debounce has no
    // chance to fire in between and the preview shows the last one.
    for (const char *text : { "{series} 1", "{series} 2", "{series} 3", "{series} 4" })
        edit->setText(QString::fromLatin1(text));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isPlanOutdated(), 20000);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Saga 4.cbz"));

    // A plan asked for before an invalid edit is dropped when it arrives.
    edit->setText("{series} 5");
    // Skips the debounce, so a build is already running when the next edit comes.
    dialog->startBuild(); // under way at once
    const qulonglong asked = dialog->generation();
    edit->setText("{Series}");
    // An invalid edit raises the generation too. The running build carries the older number, and
    // that is how its result is recognised as stale.
    QVERIFY(dialog->generation() > asked);
    // Long enough for the stale plan to arrive. The tree must still show the fourth format, and
    // the dialog stays outdated because a bad format gets no plan.
    QTest::qWait(500);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Saga 4.cbz"));
    QVERIFY(dialog->isPlanOutdated());
    QVERIFY(!child<QPushButton>(*dialog, "startButton")->isEnabled());
}

void TestOrganizeFilesDialog::manualEdits()
{
    const QList<ComicEntry> comics { comic("a.cbz", "Saga", "1"), comic("b.cbz", "Saga", "2"),
                                     comic("Saga/Saga #003.cbz", "Saga", "3"), comic("c.cbz", "Paper", "1") };
    m_settings->setValue("ORGANIZE_FILES_PATH_PATTERN", "{series}/{series}< #{number:000}>");
    auto dialog = open(request(OrganizeMode, comics), m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    auto *tree = child<QTreeWidget>(*dialog, "previewTree");
    auto *manual = child<QLabel>(*dialog, "manualChangesLabel");
    // Paper sorts before Saga, so the Saga folder is the second top-level item.
    QTreeWidgetItem *file = tree->topLevelItem(1)->child(0);
    QCOMPARE(file->text(0), QStringLiteral("Saga #001.cbz"));

    // The editor shows the name without its extension and puts it back.
    tree->editItem(file, 0);
    // The item view creates the editor as a descendant of the tree, which is where it can be
    // found.
    auto *editor = tree->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Saga #001"));
    editor->setText("First: issue");
    // Becomes null when the view deletes the editor. Waiting for that shows that the queued commit
    // is done, and keeps the next findChild() from picking up the old editor.
    QPointer<QLineEdit> closing(editor);
    QTest::keyClick(editor, Qt::Key_Return); // commits through a queued call
    QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
    // Overrides are keyed by the absolute source path and hold a target relative to the base. The
    // colon cannot stay in a file name and turns into " -", and the extension is back.
    QCOMPARE(dialog->overrides().value(m_root + "/a.cbz").path, QStringLiteral("Saga/First - issue.cbz"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isPlanOutdated(), 20000);
    QCOMPARE(manual->text(), QStringLiteral("1 manual change(s) kept"));
    QVERIFY(!manual->isHidden());
    QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("First - issue.cbz"));
    QCOMPARE(tree->topLevelItem(1)->child(0)->text(2), QStringLiteral("edited"));

    // A name that sanitises to nothing is not applied.
    file = tree->topLevelItem(1)->child(1);
    tree->editItem(file, 0);
    editor = tree->findChild<QLineEdit *>();
    editor->setText("...");
    closing = editor;
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
    QCOMPARE(file->text(0), QStringLiteral("Saga #002.cbz"));
    QCOMPARE(dialog->overrides().size(), 1);

    // A folder renamed re-targets every comic under it, the unchanged one too.
    tree->topLevelItem(1)->setText(0, "Saga Deluxe");
    // setText() on the item reaches the dialog through the tree's change signal, so no editor is
    // needed here.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isPlanOutdated(), 20000);
    // All three Saga comics now have an override: the one edited earlier, the second one, and the
    // unchanged third one, although it is not visible in the tree.
    QCOMPARE(dialog->overrides().size(), 3);
    QCOMPARE(dialog->overrides().value(m_root + "/Saga/Saga #003.cbz").path,
             QStringLiteral("Saga Deluxe/Saga #003.cbz"));
    QCOMPARE(manual->text(), QStringLiteral("3 manual change(s) kept"));

    // Removing a folder node removes every comic under it.
    const QList<QTreeWidgetItem *> deluxe = tree->findItems("Saga Deluxe", Qt::MatchExactly);
    QCOMPARE(deluxe.size(), 1);
    deluxe.first()->setSelected(true);
    QVERIFY(child<QPushButton>(*dialog, "removeSelectedButton")->isEnabled());
    child<QPushButton>(*dialog, "removeSelectedButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isPlanOutdated(), 20000);
    QCOMPARE(treeRows(tree), QStringList({ "0|Paper||new folder", "1|Paper #001.cbz|c.cbz|" }));
    QVERIFY(child<QLabel>(*dialog, "summaryLabel")->text().contains("3 removed"));

    child<QPushButton>(*dialog, "resetChangesButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isPlanOutdated(), 20000);
    QVERIFY(dialog->overrides().isEmpty());
    QVERIFY(manual->isHidden());
    // The reset drops the removals as well as the new names. Saga has two visible files again, and
    // the third is in place and hidden.
    QCOMPARE(tree->topLevelItem(1)->childCount(), 2);
}

// Target paths are relative to the chosen base, while source paths stay absolute. With the base at
// sub the target is "Saga.cbz".
void TestOrganizeFilesDialog::baseFolder()
{
    const QList<ComicEntry> comics { comic("sub/a.cbz", "Saga", "1") };
    m_settings->setValue("ORGANIZE_FILES_PATH_PATTERN", "{series}");
    m_settings->setValue("ORGANIZE_FILES_RELATIVE_TO_ROOT", false);
    auto dialog = open(request(OrganizeMode, comics, "sub"), m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    QCOMPARE(dialog->currentBase(), m_root + "/sub");
    QCOMPARE(dialog->plan().value(0).targetPath, QStringLiteral("Saga.cbz"));
    // The base changes at once but the plan is still the one for sub, so starting is blocked until
    // a new plan arrives.
    child<QPushButton>(*dialog, "organizeBaseRight")->click();
    QCOMPARE(dialog->currentBase(), m_root);
    QVERIFY(!child<QPushButton>(*dialog, "startButton")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isPlanOutdated(), 20000);
    QCOMPARE(dialog->plan().value(0).sourcePath, m_root + "/sub/a.cbz");
    QCOMPARE(child<QLabel>(*dialog, "baseLabel")->toolTip(), QDir::toNativeSeparators(m_root));
}

// The dialog is not shown, so it stays on page 0, the busy page, for the whole test.
void TestOrganizeFilesDialog::busyArcIsVisible()
{
    QApplication::setPalette(paletteWithBase(QColor(250, 250, 250)));
    OrganizeFilesDialog dialog(request(RenameMode, { comic("a.cbz", "Saga") }), m_settings.get(), nullptr);
    auto *busy = dialog.findChild<TessaryBusyWidget *>();
    QVERIFY(busy);
    QCOMPARE(dialog.findChild<QStackedWidget *>("pages")->currentIndex(), 0);
    QCOMPARE(busy->color(), dialog.palette().color(QPalette::WindowText));
    // grab() renders the widget even though it is hidden.
    const QImage frame = busy->grab().toImage();
    bool visible = false;
    for (int y = 0; y < frame.height() && !visible; ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QColor pixel = frame.pixelColor(x, y);
            // The window has a lightness of 250 and the arc is drawn in the black text colour, so
            // a pixel below 100 belongs to the arc. One such pixel is enough.
            if (pixel.lightness() < 100) {
                visible = true;
                break;
            }
        }
    }
    QVERIFY2(visible, "the busy arc is not seen on a light window");
    QApplication::setPalette(QPalette());
}

// The comics are chosen so that the organize picture shows several statuses together: a plain
// move, a name in use, missing metadata and a missing file. Both pictures go to the artefact
// folder, and the test itself checks that they could be saved.
void TestOrganizeFilesDialog::screenshots()
{
    touch(m_root + "/Saga/Saga #002.cbz");
    const QList<ComicEntry> comics { comic("sub/a.cbz", "Saga", "1"), comic("sub/b.cbz", "Saga", "2"),
                                     comic("sub/c.cbz", "", "3"), comic("sub/gone.cbz", "Saga", "4", "", false) };
    m_settings->setValue("ORGANIZE_FILES_PATH_PATTERN", "{series}/{series}< #{number:000}>");
    for (const Mode mode : { OrganizeMode, RenameMode }) {
        auto dialog = open(request(mode, comics, "sub"), m_settings.get());
        QVERIFY(waitForPlan(*dialog));
        const QString name = mode == OrganizeMode ? "organize-dialog-organize" : "organize-dialog-rename";
        QVERIFY(dialog->grab().save(artefactPath(name)));
        dialog->reject();
    }
}

namespace {

// An undo that moves the files of the record back and touches no database.
OrganizeFilesDialog::UndoFunction undoByRecord(const QString &root, int *calls = nullptr, int failFirst = 0)
{
    return [root, calls, failFirst](const QString &recordPath, QList<FileFailure> *failures, QString *error,
                                    const OrganizeFilesDialog::ProgressCallback &progress,
                                    const std::function<void()> &updating) {
        const int call = calls ? ++*calls : 1;
        if (call <= failFirst) {
            failures->append(FileFailure { root + "/stuck.cbz", "busy" });
            *error = "1 file(s) could not be moved back";
            return false;
        }
        RunRecord record;
        if (!readRunRecord(root, recordPath, &record)) {
            *error = "the record of the last organize run could not be read";
            return false;
        }
        // Goes backwards, because a later move may have taken a name that an earlier one freed.
        // After b to c and then a to b, b has to go back to a before c can return to b.
        for (qsizetype i = record.moves.size() - 1; i >= 0; --i) {
            // Progress counts up from 1 while the index counts down: with three moves, index 2
            // reports 1 of 3.
            progress(int(record.moves.size() - i), int(record.moves.size()), record.moves.at(i).sourcePath);
            QString moveError;
            // The paths in the record start with a slash, so they are joined to the root without a
            // separator. A failed move is noted and the loop goes on with the rest.
            if (!moveFile(root + record.moves.at(i).targetPath, root + record.moves.at(i).sourcePath, &moveError))
                failures->append(FileFailure { root + record.moves.at(i).targetPath, moveError });
        }
        // Signals that the files are done and the library's turn has come, also when some files
        // could not be moved.
        updating();
        return failures->isEmpty();
    };
}

QStringList resultRows(QTreeWidget *tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        rows.append(item->text(0) + "|" + item->text(1) + "|" + item->text(2));
    }
    return rows;
}

} // namespace

void TestOrganizeFilesDialog::startWhileAPlanIsPending()
{
    auto dialog = open(request(RenameMode, { comic("a.cbz", "Saga", "1") }), m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    child<QLineEdit>(*dialog, "patternEdit")->setText("{series} new");
    QVERIFY(dialog->isPlanOutdated());
    // Called directly, past the disabled button, with the event loop not run since the edit. The
    // method has to refuse an outdated plan by itself, stay on the preview and leave the file
    // alone.
    dialog->startMove();
    QCOMPARE(dialog->findChild<QStackedWidget *>("pages")->currentIndex(), 1);
    QVERIFY(!dialog->isMoving());
    QVERIFY(QFile::exists(m_root + "/a.cbz"));
}

void TestOrganizeFilesDialog::nothingToMoveNeverStarts()
{
    // One comic already in place, one without a file and one that would be renamed. Once the last
    // is removed from the list, the plan is current but has nothing to do.
    Request asked = request(
            RenameMode,
            { comic("Saga.cbz", "Saga"), comic("gone.cbz", "Saga 2", "", "", false), comic("b.cbz", "Paper") });
    m_settings->setValue("ORGANIZE_FILES_FILENAME_PATTERN", "{series}");
    auto dialog = open(asked, m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    // b.cbz moves until it is removed from the list.
    QTreeWidget *tree = child<QTreeWidget>(*dialog, "previewTree");
    const QList<QTreeWidgetItem *> paper = tree->findItems("Paper.cbz", Qt::MatchExactly);
    QCOMPARE(paper.size(), 1);
    paper.first()->setSelected(true);
    dialog->removeSelectedItems();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isPlanOutdated(), 20000);
    QVERIFY(!child<QPushButton>(*dialog, "startButton")->isEnabled());
    dialog->startMove();
    QVERIFY(!dialog->isMoving());
    QCOMPARE(dialog->findChild<QStackedWidget *>("pages")->currentIndex(), 1);
    // The run must be refused before anything is written, including the folder that holds the run
    // records.
    QVERIFY(!QFileInfo::exists(organizeFolderPath(m_root)));
}

void TestOrganizeFilesDialog::failuresAreReported()
{
    const QList<ComicEntry> comics { comic("a.cbz", "Saga", "1"), comic("b.cbz", "Saga", "2"),
                                     comic("c.cbz", "Paper") };
    m_settings->setValue("ORGANIZE_FILES_PATH_PATTERN", "{series}/{series}< #{number:000}>");
    auto dialog = open(request(OrganizeMode, comics), m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    // Taken after the plan was made: the planner does not list a folder twice.
    touch(m_root + "/Saga/Saga #001.cbz");
    touch(m_root + "/Saga/Saga #002.cbz");
    dialog->setUndoRun(undoByRecord(m_root));
    child<QPushButton>(*dialog, "startButton")->click();
    // The flag is set within the click, so the wait that follows cannot end before the move has
    // begun.
    QVERIFY(dialog->isMoving());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isMoving(), 20000);
    QCOMPARE(dialog->findChild<QStackedWidget *>("pages")->currentIndex(), 3);
    const QString report = child<QLabel>(*dialog, "resultLabel")->text();
    QVERIFY2(report.contains("1 file(s) moved into " + QDir::toNativeSeparators(m_root) + "."), qPrintable(report));
    QVERIFY2(report.contains("2 file(s) could not be moved."), qPrintable(report));
    auto *tree = child<QTreeWidget>(*dialog, "resultTree");
    const QStringList rows = resultRows(tree);
    QCOMPARE(rows.size(), 3);
    // Files that moved are listed before those that failed, although the Paper comic was passed in
    // last.
    QCOMPARE(rows.at(0), QStringLiteral("Paper/Paper.cbz|c.cbz|Moved"));
    // The expected text comes from the system, because the wording of the error depends on the
    // platform.
    const QString exists = QString::fromLocal8Bit(strerror(EEXIST));
    QCOMPARE(rows.at(1), QDir::toNativeSeparators("Saga/Saga #001.cbz") + "|a.cbz|Failed: " + exists);
    QCOMPARE(rows.at(2), QDir::toNativeSeparators("Saga/Saga #002.cbz") + "|b.cbz|Failed: " + exists);
    const QColor red
            = tree->palette().color(QPalette::Base).lightness() > 127 ? QColor(192, 57, 43) : QColor(255, 123, 114);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(tree->topLevelItem(2)->foreground(column).color(), red);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Final location"));
    auto *copy = child<QPushButton>(*dialog, "copyFailuresButton");
    QVERIFY(!copy->isHidden());
    copy->click();
    // One line per failure with the source path, a dash and the reason, and no line break after
    // the last one.
    QCOMPARE(QApplication::clipboard()->text(),
             QDir::toNativeSeparators(m_root + "/a.cbz") + QString::fromUtf8(" \u2014 ") + exists + "\n"
                     + QDir::toNativeSeparators(m_root + "/b.cbz") + QString::fromUtf8(" \u2014 ") + exists);
    QVERIFY(child<QPushButton>(*dialog, "undoButton")->isEnabled());
    // No database update was given: the files changed, so the views reload.
    QVERIFY(dialog->libraryChanged());
    QVERIFY(dialog->grab().save(artefactPath("organize-dialog-result-with-failures")));
}

void TestOrganizeFilesDialog::renamesAndTheirUndo()
{
    // Passed in as 3, 1, 2, to show that the result list is sorted and does not follow the input.
    const QList<ComicEntry> comics { comic("x/c.cbz", "Saga", "3"), comic("x/a.cbz", "Saga", "1"),
                                     comic("x/b.cbz", "Saga", "2") };
    m_settings->setValue("ORGANIZE_FILES_FILENAME_PATTERN", "{series} {number}");
    auto dialog = open(request(RenameMode, comics, "x"), m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    int updates = 0;
    dialog->setUpdateLibrary([&updates](const QList<FileMove> &moved, const QStringList &, const QString &, QString *) {
        // Runs outside the GUI thread, so the sum is read only after isMoving() has turned false.
        updates += int(moved.size());
        return true;
    });
    dialog->setUndoRun(undoByRecord(m_root));
    child<QPushButton>(*dialog, "startButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isMoving(), 20000);
    QCOMPARE(updates, 3);
    QCOMPARE(child<QLabel>(*dialog, "resultLabel")->text(), QStringLiteral("3 file(s) renamed."));
    auto *tree = child<QTreeWidget>(*dialog, "resultTree");
    QCOMPARE(resultRows(tree),
             QStringList({ "Saga 1.cbz|a.cbz|Renamed", "Saga 2.cbz|b.cbz|Renamed", "Saga 3.cbz|c.cbz|Renamed" }));
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Final name"));
    auto *undo = child<QPushButton>(*dialog, "undoButton");
    QVERIFY(undo->isEnabled());
    QVERIFY(dialog->libraryChanged());
    QVERIFY(child<QPushButton>(*dialog, "copyFailuresButton")->isHidden());

    undo->click();
    QVERIFY(dialog->isUndoing());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isUndoing(), 20000);
    QCOMPARE(child<QLabel>(*dialog, "resultLabel")->text(), QStringLiteral("Everything was moved back."));
    // The first column is where the file is now, so after the undo the two names have changed
    // places.
    QCOMPARE(resultRows(tree),
             QStringList({ "a.cbz|Saga 1.cbz|Restored", "b.cbz|Saga 2.cbz|Restored", "c.cbz|Saga 3.cbz|Restored" }));
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Restored name"));
    QVERIFY(!undo->isEnabled());
    QVERIFY(QFile::exists(m_root + "/x/a.cbz"));
    child<QPushButton>(*dialog, "finishButton")->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

// Holds the run inside the library update, so the dialog can be tested at a point where the files
// have moved but the run has not ended.
void TestOrganizeFilesDialog::noClosingWhileFilesMove()
{
    auto dialog = open(request(RenameMode, { comic("a.cbz", "Saga", "1") }), m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    QSemaphore entered;
    QSemaphore release;
    dialog->setUpdateLibrary([&](const QList<FileMove> &, const QStringList &, const QString &, QString *) {
        // Tells the test that the update has been reached, then blocks until the test lets it go
        // on.
        entered.release();
        release.acquire();
        return true;
    });
    child<QPushButton>(*dialog, "startButton")->click();
    // Polls the semaphore while events are processed. A blocking acquire() here would stop the
    // event loop that the dialog needs to reach this point.
    QTRY_VERIFY_WITH_TIMEOUT(entered.available() == 1, 20000);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->reject();
    // A new event counts as accepted, so finding it not accepted shows that the dialog turned it
    // down.
    QCloseEvent close;
    QApplication::sendEvent(dialog.get(), &close);
    QVERIFY(!close.isAccepted());
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isMoving());
    // The worker stays blocked until this call. Once the run has ended the dialog is still open,
    // and reject() closes it as usual.
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isMoving(), 20000);
    QVERIFY(dialog->isVisible());
    dialog->reject();
    QVERIFY(!dialog->isVisible());
}

void TestOrganizeFilesDialog::failedUndoCanBeRetried()
{
    auto dialog = open(request(RenameMode, { comic("a.cbz", "Saga", "1") }), m_settings.get());
    QVERIFY(waitForPlan(*dialog));
    // A database update that fails: the files stay moved and undo is offered.
    dialog->setUpdateLibrary([](const QList<FileMove> &, const QStringList &, const QString &, QString *error) {
        *error = "database is locked";
        return false;
    });
    int calls = 0;
    // The first undo call fails and the second one works from the run record.
    dialog->setUndoRun(undoByRecord(m_root, &calls, 1));
    child<QPushButton>(*dialog, "startButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isMoving(), 20000);
    const QString report = child<QLabel>(*dialog, "resultLabel")->text();
    QVERIFY2(report.contains("The library database could not be updated: database is locked"), qPrintable(report));
    QVERIFY(report.contains("Use Undo to move the files back, or update the library to make it match the files."));
    // The update was tried and failed, so the library still has the old paths and there is nothing
    // to reload. This differs from a run without an update function, which does report a change.
    QVERIFY(!dialog->libraryChanged());
    auto *undo = child<QPushButton>(*dialog, "undoButton");
    QVERIFY(undo->isEnabled());

    undo->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isUndoing(), 20000);
    QCOMPARE(child<QLabel>(*dialog, "resultLabel")->text(),
             QStringLiteral("The undo did not finish: 1 file(s) could not be moved back"));
    QVERIFY(dialog->libraryChanged()); // the views are refreshed even so
    QVERIFY(undo->isEnabled());
    QVERIFY(!child<QPushButton>(*dialog, "copyFailuresButton")->isHidden());
    QCOMPARE(child<QListWidget>(*dialog, "failureList")->count(), 1);

    // The second attempt reads the run record, so a failed undo must leave that record in place.
    // The button goes off only when everything is back.
    undo->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isUndoing(), 20000);
    QCOMPARE(child<QLabel>(*dialog, "resultLabel")->text(), QStringLiteral("Everything was moved back."));
    QVERIFY(QFile::exists(m_root + "/a.cbz"));
    QVERIFY(!undo->isEnabled());
}

// Creates the QApplication that the widgets, palettes and clipboard need, then runs the slots. The
// moc output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestOrganizeFilesDialog)
#include "tst_organizefilesdialog.moc"
