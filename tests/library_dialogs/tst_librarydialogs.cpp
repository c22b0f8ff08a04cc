// The create, add and rename dialogs: the enabling rules, what reaches the
// signals, and the checks of create().

#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "permissionoverride.h"
#include "support/modalanswer.h"

#include "library_dialogs/addlibrarydialog.h"
#include "library_dialogs/createlibrarydialog.h"
#include "library_dialogs/renamelibrarydialog.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Drives the create, add and rename dialogs through their own fields and buttons, and records what
// they emit with QSignalSpy. The tests share one existing folder, m_folder, which initTestCase()
// makes inside the temporary m_dir before any test runs. A step that opens a file chooser or
// message box blocks until it is answered, so its answer is armed through ModalAnswer beforehand
// and the returned object is checked afterwards. Each test builds its own dialogs, so no field
// text or library list passes from one test to the next.
class TestLibraryDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this after each test function and each data row, also when a check has failed,
    // so an armed answer that was not used up does not reach the next dialog.
    void cleanup() { ModalAnswer::clear(); }
    void enabling_data();
    void enabling();
    void renameEnabling();
    void blankNameAndCleanedPath_data();
    void blankNameAndCleanedPath();
    void takenNameAsksTheCoordinator();
    void recreatedLibraryPassesItsOwnName();
    void readOnlyFolderIsRefused_data();
    void readOnlyFolderIsRefused();
    void nameCheckUsesTheLastOpenedList();
    void cancelAsksToStop();

private:
    // Removes the whole tree when the test object is destroyed, so the folders made by the tests
    // need no clean-up of their own.
    QTemporaryDir m_dir;
    // Must stay a clean path without a trailing slash: blankNameAndCleanedPath() compares the
    // emitted folder with it character by character.
    QString m_folder;
};

void TestLibraryDialogs::initTestCase()
{
    LibraryWidgetsTest::startThemedTest();
    m_folder = m_dir.filePath(QStringLiteral("comics"));
    // A failure here stops the run before the first test, as the tests that need a valid path rely
    // on this folder.
    QVERIFY(QDir().mkpath(m_folder));
}

// Each of the eleven step lists runs against both dialogs, giving 22 rows, so create and add are
// held to the same enabling rule: a non-empty name and an existing folder.
void TestLibraryDialogs::enabling_data()
{
    // Steps: "name:<text>", "path:<valid|missing|empty>", "choose:<valid|cancel>".
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("enabled");
    for (const QString &dialog : { QStringLiteral("create"), QStringLiteral("add") }) {
        const QByteArray d = dialog.toUtf8() + ": ";
        QTest::newRow(d + "built") << dialog << QStringList {} << false;
        QTest::newRow(d + "name only") << dialog << QStringList { "name:A" } << false;
        QTest::newRow(d + "name then folder") << dialog << QStringList { "name:A", "path:valid" } << true;
        QTest::newRow(d + "folder then name") << dialog << QStringList { "path:valid", "name:A" } << true;
        QTest::newRow(d + "missing folder") << dialog << QStringList { "name:A", "path:missing" } << false;
        QTest::newRow(d + "name cleared") << dialog << QStringList { "name:A", "path:valid", "name:" } << false;
        QTest::newRow(d + "path cleared") << dialog << QStringList { "name:A", "path:valid", "path:empty" } << false;
        QTest::newRow(d + "chooser") << dialog << QStringList { "name:A", "choose:valid" } << true;
        QTest::newRow(d + "chooser without name") << dialog << QStringList { "choose:valid" } << false;
        // Cancelling the chooser disables the button although a name and a valid folder were
        // entered before.
        QTest::newRow(d + "chooser cancelled")
                << dialog << QStringList { "name:A", "path:valid", "choose:cancel" } << false;
        // The next name edit evaluates the fields again and enables the button, which requires the
        // valid path to have survived the cancelled chooser.
        QTest::newRow(d + "cancelled, then name edited")
                << dialog << QStringList { "name:A", "path:valid", "choose:cancel", "name:AB" } << true;
    }
}

void TestLibraryDialogs::enabling()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, steps);
    QFETCH(bool, enabled);

    // Owns whichever dialog the row asks for. The raw pointers below and the lambda in find point
    // into that dialog, so it has to live until the last check.
    std::unique_ptr<QDialog> owner;
    QLineEdit *name = nullptr;
    QLineEdit *path = nullptr;
    QPushButton *accept = nullptr;
    std::function<void()> find;
    if (dialog == QLatin1String("create")) {
        auto *create = new CreateLibraryDialog;
        owner.reset(create);
        name = create->nameEdit();
        path = create->pathEdit();
        accept = create->acceptButton();
        find = [create] { create->findPath(); };
    } else {
        auto *add = new AddLibraryDialog;
        owner.reset(add);
        name = add->nameEdit();
        path = add->pathEdit();
        accept = add->acceptButton();
        find = [add] { add->findPath(); };
    }
    for (const QString &step : steps) {
        // "name:A" splits into kind "name" and value "A"; "name:" gives an empty value, which
        // clears the field. The value runs to the end of the step, so a further colon would stay
        // part of it.
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        const QString value = step.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("name")) {
            name->setText(value);
        } else if (kind == QLatin1String("path")) {
            // The "missing" path lies below m_folder and is never created; "empty" falls through
            // to a null string, which clears the field.
            path->setText(value == QLatin1String("valid")             ? m_folder
                                  : value == QLatin1String("missing") ? m_folder + QStringLiteral("/gone")
                                                                      : QString());
        } else {
            // Armed before find(), because the call does not return until the chooser is answered.
            // An empty answer plays the cancelled chooser, and the seen flag proves that a chooser
            // really opened.
            const auto chooser = ModalAnswer::chooseFile(value == QLatin1String("valid") ? m_folder : QString());
            find();
            QVERIFY(chooser->seen);
            QCOMPARE(chooser->title, QStringLiteral("Comics directory"));
        }
    }
    QCOMPARE(accept->isEnabled(), enabled);
}

// The rename dialog has no path to check, so its button follows the name alone and goes back to
// disabled when the name is cleared.
void TestLibraryDialogs::renameEnabling()
{
    RenameLibraryDialog dialog;
    QVERIFY(!dialog.acceptButton()->isEnabled());
    dialog.nameEdit()->setText(QStringLiteral("New"));
    QVERIFY(dialog.acceptButton()->isEnabled());
    dialog.nameEdit()->clear();
    QVERIFY(!dialog.acceptButton()->isEnabled());
    QSignalSpy renamed(&dialog, &RenameLibraryDialog::renameLibrary);
    // The name reaches the signal with its outer spaces; the dialog does not trim it.
    dialog.nameEdit()->setText(QStringLiteral(" spaced "));
    dialog.acceptButton()->click();
    QCOMPARE(renamed.at(0).at(0).toString(), QStringLiteral(" spaced "));
}

void TestLibraryDialogs::blankNameAndCleanedPath_data()
{
    QTest::addColumn<QString>("dialog");
    // Qt Test stores a plain string literal as a QString, which matches the column type.
    QTest::newRow("create") << "create";
    QTest::newRow("add") << "add";
}

void TestLibraryDialogs::blankNameAndCleanedPath()
{
    QFETCH(QString, dialog);
    // Cleans to m_folder: the doubled slashes collapse, "." drops out, ".." takes back the first
    // "comics" and the second one replaces it.
    const QString typed = m_folder + QStringLiteral("//./../comics//");
    if (dialog == QLatin1String("create")) {
        CreateLibraryDialog create;
        QSignalSpy created(&create, &CreateLibraryDialog::createLibrary);
        // Three spaces count as a name, since the rule asks for text that is not empty and not for
        // visible characters.
        create.nameEdit()->setText(QStringLiteral("   "));
        create.pathEdit()->setText(typed);
        QVERIFY(create.acceptButton()->isEnabled());
        create.acceptButton()->click();
        QCOMPARE(created.size(), 1);
        // The order is library folder, data folder, name. Both folders come from the cleaned path,
        // while the blank name is passed on as typed.
        QCOMPARE(created.at(0), QVariantList({ m_folder, libraryDataFolderPath(m_folder), QStringLiteral("   ") }));
        // A successful create empties the dialog.
        QVERIFY(create.nameEdit()->text().isEmpty());
    } else {
        AddLibraryDialog add;
        QSignalSpy added(&add, &AddLibraryDialog::addLibrary);
        add.nameEdit()->setText(QStringLiteral("   "));
        add.pathEdit()->setText(typed);
        QVERIFY(add.acceptButton()->isEnabled());
        add.acceptButton()->click();
        QCOMPARE(added.at(0), QVariantList({ m_folder, QStringLiteral("   ") }));
        // Only the emitted path is cleaned; the field keeps the typed text, and unlike create the
        // add dialog is not emptied on accept.
        QCOMPARE(add.pathEdit()->text(), typed);
    }
}

// A typed name that is already listed emits libraryExists instead of createLibrary and leaves the
// dialog open. The clash holds even though the folder typed is the one the listed library has.
void TestLibraryDialogs::takenNameAsksTheCoordinator()
{
    CreateLibraryDialog create;
    TessaryLibraries known;
    known.addLibrary(QStringLiteral("Taken"), m_folder);
    create.open(known);
    QSignalSpy exists(&create, &CreateLibraryDialog::libraryExists);
    QSignalSpy created(&create, &CreateLibraryDialog::createLibrary);
    create.nameEdit()->setText(QStringLiteral("Taken"));
    create.pathEdit()->setText(m_folder);
    create.create();
    QCOMPARE(exists.size(), 1);
    QCOMPARE(exists.at(0).at(0).toString(), QStringLiteral("Taken"));
    QCOMPARE(created.size(), 0);
    QVERIFY(create.isVisible());
    create.close();
}

// The listed library created again (its database gone) is no clash with
// its own entry; another listed name still is.
void TestLibraryDialogs::recreatedLibraryPassesItsOwnName()
{
    CreateLibraryDialog create;
    TessaryLibraries known;
    known.addLibrary(QStringLiteral("Taken"), m_folder);
    known.addLibrary(QStringLiteral("Other"), m_dir.filePath(QStringLiteral("other")));
    create.open(known);
    QSignalSpy exists(&create, &CreateLibraryDialog::libraryExists);
    QSignalSpy created(&create, &CreateLibraryDialog::createLibrary);
    // Fills both fields and starts the creation in one call. Unlike the same name typed by hand in
    // takenNameAsksTheCoordinator(), the name given here passes although it is listed.
    create.setDataAndStart(QStringLiteral("Taken"), m_folder);
    QCOMPARE(exists.size(), 0);
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.at(0).at(2).toString(), QStringLiteral("Taken"));

    // Its close emptied the fields; the user types another listed name.
    create.nameEdit()->setText(QStringLiteral("Other"));
    create.pathEdit()->setText(m_folder);
    // The exemption belonged to the earlier start: "Other" is checked against the list again and
    // refused.
    create.create();
    QCOMPARE(exists.size(), 1);
    QCOMPARE(exists.at(0).at(0).toString(), QStringLiteral("Other"));
    create.close();
}

// Two ways to be unusable: a folder that does not exist, and one that exists but cannot be written
// to. Both must end in the same message.
void TestLibraryDialogs::readOnlyFolderIsRefused_data()
{
    QTest::addColumn<bool>("vanished");
    QTest::newRow("vanished") << true;
    QTest::newRow("read-only") << false;
}

void TestLibraryDialogs::readOnlyFolderIsRefused()
{
    QFETCH(bool, vanished);
    const QString folder = m_dir.filePath(vanished ? QStringLiteral("vanished") : QStringLiteral("readonly"));
    if (!vanished) {
        QVERIFY(QDir().mkpath(folder));
        // Read and execute rights let the folder be found and entered, so only the missing write
        // right can cause the refusal.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // Comes before the isWritable() probe, so that the probe and the dialog are judged under the
    // same rights.
    TestSupport::WithoutPermissionOverride bound;
    // access(2) grants root everything whatever its capabilities.
    if (!vanished && QFileInfo(folder).isWritable()) {
        // QSKIP returns from the function, so the write right is given back first.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("file permissions do not bind this user's access checks");
    }
    CreateLibraryDialog create;
    QSignalSpy created(&create, &CreateLibraryDialog::createLibrary);
    // Armed before the start, because the message box holds up setDataAndStart() until it is
    // answered.
    const auto box = ModalAnswer::answerMessage(QStringLiteral("OK"));
    create.setDataAndStart(QStringLiteral("New"), folder);
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Path not found"));
    QCOMPARE(created.size(), 0);
    // The test never calls open(), so it is setDataAndStart() that has shown the dialog. After the
    // refusal it stays up with both entries, ready to be corrected.
    QVERIFY(create.isVisible());
    QCOMPARE(create.nameEdit()->text(), QStringLiteral("New"));
    QCOMPARE(create.pathEdit()->text(), folder);
    create.close();
    if (!vanished)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The names checked are those handed over by the latest open(), not the current state of the
// caller's list.
void TestLibraryDialogs::nameCheckUsesTheLastOpenedList()
{
    CreateLibraryDialog create;
    QSignalSpy exists(&create, &CreateLibraryDialog::libraryExists);
    QSignalSpy created(&create, &CreateLibraryDialog::createLibrary);
    // Before the first opening the list is empty: every name passes.
    create.nameEdit()->setText(QStringLiteral("Taken"));
    create.pathEdit()->setText(m_folder);
    create.create();
    QCOMPARE(created.size(), 1);

    TessaryLibraries known;
    known.addLibrary(QStringLiteral("Taken"), m_folder);
    create.open(known);
    // Changes only the test's own list after the dialog was opened with it; "Taken" must still
    // clash below.
    known.remove(QStringLiteral("Taken"));
    // Filled in again because the successful create above emptied the fields.
    create.nameEdit()->setText(QStringLiteral("Taken"));
    create.pathEdit()->setText(m_folder);
    create.create();
    QCOMPARE(exists.size(), 1);
    // Still the one creation from before the opening; the second attempt added only the
    // libraryExists signal.
    QCOMPARE(created.size(), 1);
    create.close();
}

void TestLibraryDialogs::cancelAsksToStop()
{
    CreateLibraryDialog create;
    QSignalSpy cancelled(&create, &CreateLibraryDialog::cancelCreate);
    // The qualified call is needed because the dialog's own open() takes a library list and hides
    // the base version. It shows the dialog without blocking, so the test can go on to click.
    create.QDialog::open();
    create.nameEdit()->setText(QStringLiteral("A"));
    create.cancelButton()->click();
    // One click on cancel emits cancelCreate once, hides the dialog and empties the name, so the
    // next use starts blank.
    QCOMPARE(cancelled.size(), 1);
    QVERIFY(!create.isVisible());
    QVERIFY(create.nameEdit()->text().isEmpty());
}

QTEST_MAIN(TestLibraryDialogs)
#include "tst_librarydialogs.moc"
