// The comics-information export and import dialogs on small libraries the
// test makes: what the files hold, the refusal of a library's own database,
// the failures told, and the dialog's finished signal on every way out.

#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "library/libraryfixtures.h"
#include "library/maintenancefixtures.h"
#include "lifecycle/lifecyclefixtures.h"
#include "support/modalanswer.h"

#include "library_dialogs/exportcomicsinfodialog.h"
#include "library_dialogs/importcomicsinfodialog.h"
#include "util/librarypaths.h"
#include "support/windowwait.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace MaintenanceFixtures;

namespace {

// A file that can't be opened reads as an empty array, so where the file has to exist a caller
// checks for that first, as importSetsTitleAndRewritesCover() does with the cover.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The comics have to be in the folder before createLibrary() runs, since the tests expect their
// rows in the database straight afterwards. The chain stops at the first step that fails and the
// result is then false.
bool buildLibrary(const QString &folder)
{
    using namespace LibraryFixtures;
    return QDir().mkpath(folder) && writeCbz(folder + QStringLiteral("/one.cbz"), 3, 1)
            && writeCbz(folder + QStringLiteral("/two.cbz"), 3, 2) && createLibrary(folder);
}

} // namespace

// Tests share no data: init() gives each one a new temporary folder holding library "a", and
// cleanup() takes it away again. Further libraries ("b", "copy") are made inside the tests that
// need them.
class TestComicsInfoDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LibraryWidgetsTest::startThemedTest(); }
    void init();
    void cleanup();
    void chosenNameGetsTheExtension_data();
    void chosenNameGetsTheExtension();
    void exportHoldsTheEditedRow();
    void libraryDatabaseIsNeverTheOutput_data();
    void libraryDatabaseIsNeverTheOutput();
    void importSetsTitleAndRewritesCover();
    void corruptFileIsTold();
    void everyWayOutEmitsFinished_data();
    void everyWayOutEmitsFinished();

private:
    // Builds a path and creates nothing. The default name is the library made by init(); the call
    // needs m_dir, so it is valid from init() until cleanup().
    QString library(const QString &name = QStringLiteral("a")) const { return m_dir->filePath(name); }
    void exportTo(const QString &output);

    // Held by pointer so the folder can be replaced between tests; destroying a QTemporaryDir
    // deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestComicsInfoDialogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(buildLibrary(library()));
}

void TestComicsInfoDialogs::cleanup()
{
    ModalAnswer::clear();
    m_dir.reset();
}

// The dialog must be hidden as soon as exportComicsInfo() returns, with no event loop in between,
// so callers can open the output right away. A failed QVERIFY here returns from this helper alone:
// the test is marked as failed, but its next lines still run.
void TestComicsInfoDialogs::exportTo(const QString &output)
{
    ExportComicsInfoDialog dialog;
    dialog.setSourceDatabase(libraryDbFilePath(library()));
    // The qualified call runs QDialog's own open(), which shows the dialog and returns at once.
    // Without it the check for a hidden dialog below would pass for one that was never shown.
    dialog.QDialog::open();
    dialog.outputEdit()->setText(output);
    dialog.exportComicsInfo();
    QVERIFY(!dialog.isVisible());
}

void TestComicsInfoDialogs::chosenNameGetsTheExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("output");
    QTest::newRow("no extension") << "x"
                                  << "x.tdb";
    // The extension is compared with case, so "x.TDB" counts as having none and becomes
    // "x.TDB.tdb".
    QTest::newRow("capitals") << "x.TDB"
                              << "x.TDB.tdb";
    QTest::newRow("extension") << "x.tdb"
                               << "x.tdb";
}

void TestComicsInfoDialogs::chosenNameGetsTheExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, output);
    ExportComicsInfoDialog dialog;
    // The answer is prepared before findPath(), because the checks after that call expect the
    // chooser to have been shown and answered already.
    const auto chooser = ModalAnswer::chooseFile(m_dir->filePath(chosen));
    dialog.findPath();
    QVERIFY(chooser->seen);
    QCOMPARE(chooser->title, QStringLiteral("Destination database name"));
    QCOMPARE(dialog.outputEdit()->text(), m_dir->filePath(output));
    QVERIFY(dialog.acceptButton()->isEnabled());
}

void TestComicsInfoDialogs::exportHoldsTheEditedRow()
{
    // Only one.cbz is marked as edited. The library holds two comics, so the count of 1 below
    // shows that the other row is left out of the export. An empty result from sql() is taken as
    // success.
    QVERIFY(sql(library(),
                QStringLiteral("UPDATE comic_info SET title = 'Edited', edited = 1 WHERE id = "
                               "(SELECT comicInfoId FROM comic WHERE fileName = 'one.cbz')"))
                    .isEmpty());
    const QString output = m_dir->filePath(QStringLiteral("info.tdb"));
    exportTo(output);
    LifecycleFixtures::FixtureConnection file(output);
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM comic_info")).toInt(), 1);
    QCOMPARE(file.value(QStringLiteral("SELECT title FROM comic_info")).toString(), QStringLiteral("Edited"));
    // The version is a literal, so a change to what the export writes into db_info has to be made
    // here too.
    QCOMPARE(file.value(QStringLiteral("SELECT version FROM db_info")).toString(), QStringLiteral("10.5.0"));
}

void TestComicsInfoDialogs::libraryDatabaseIsNeverTheOutput_data()
{
    QTest::addColumn<bool>("ownDatabase");
    QTest::newRow("the library's own") << true;
    QTest::newRow("a second library's") << false;
}

void TestComicsInfoDialogs::libraryDatabaseIsNeverTheOutput()
{
    QFETCH(bool, ownDatabase);
    // Built for both rows, so that both databases can be compared whichever of them is the output.
    QVERIFY(buildLibrary(library(QStringLiteral("b"))));
    // Read before the dialog exists; any write to either database during the refused export would
    // show in the comparison at the end.
    const QByteArray own = bytesOf(libraryDbFilePath(library()));
    const QByteArray second = bytesOf(libraryDbFilePath(library(QStringLiteral("b"))));
    ExportComicsInfoDialog dialog;
    dialog.setSourceDatabase(libraryDbFilePath(library()));
    dialog.QDialog::open();
    dialog.outputEdit()->setText(ownDatabase ? libraryDbFilePath(library())
                                             : libraryDbFilePath(library(QStringLiteral("b"))));
    const auto refusal = ModalAnswer::answerMessage(QStringLiteral("OK"));
    dialog.exportComicsInfo();
    QVERIFY(refusal->seen);
    QCOMPARE(refusal->icon, QMessageBox::Critical);
    QCOMPARE(refusal->text, QStringLiteral("Choose another file: this one is a library database."));
    // A refusal leaves the dialog open, so another file can be chosen.
    QVERIFY(dialog.isVisible());
    QCOMPARE(bytesOf(libraryDbFilePath(library())), own);
    QCOMPARE(bytesOf(libraryDbFilePath(library(QStringLiteral("b")))), second);
}

void TestComicsInfoDialogs::importSetsTitleAndRewritesCover()
{
    // The same comics in a second library: the same hashes.
    const QString copy = library(QStringLiteral("copy"));
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(QFile::copy(library() + QStringLiteral("/one.cbz"), copy + QStringLiteral("/one.cbz")));
    QVERIFY(QFile::copy(library() + QStringLiteral("/two.cbz"), copy + QStringLiteral("/two.cbz")));
    QVERIFY(createLibrary(copy));
    // Made after the comics were copied and in the first library alone, so "Edited" can reach the
    // copy only through the exported file.
    QVERIFY(sql(library(),
                QStringLiteral("UPDATE comic_info SET title = 'Edited', coverPage = 3, edited = 1 WHERE id = "
                               "(SELECT comicInfoId FROM comic WHERE fileName = 'one.cbz')"))
                    .isEmpty());
    const QString output = m_dir->filePath(QStringLiteral("info.tdb"));
    exportTo(output);
    const QString cover = coverPathForComicHash(libraryDataFolderPath(copy),
                                                field(copy, QStringLiteral("hash"), QStringLiteral("one.cbz")));
    const QByteArray coverBefore = bytesOf(cover);
    // bytesOf() gives an empty array for a missing cover, and then any new cover would pass as a
    // rewritten one.
    QVERIFY(!coverBefore.isEmpty());

    ImportComicsInfoDialog dialog;
    dialog.setDestinationDatabase(libraryDbFilePath(copy));
    dialog.QDialog::open();
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.fileEdit()->setText(output);
    // A click on a disabled button does nothing, so the button is enabled by hand and the test
    // doesn't depend on how the dialog reacts to text set from code.
    dialog.acceptButton()->setEnabled(true);
    dialog.acceptButton()->click();
    // Checked before any event loop runs: click() itself has to show the progress and lock the
    // button, while the import ends later.
    QVERIFY(dialog.progressBar()->isVisible());
    QVERIFY(!dialog.acceptButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(field(copy, QStringLiteral("title"), QStringLiteral("one.cbz")), QStringLiteral("Edited"));
    QCOMPARE(field(copy, QStringLiteral("coverPage"), QStringLiteral("one.cbz")), QStringLiteral("3"));
    QVERIFY(bytesOf(cover) != coverBefore);
    // The importer may outlive the finished signal. Waiting for it keeps the dialog and the
    // temporary folder from being destroyed under it.
    QTRY_VERIFY(!dialog.importer());
}

void TestComicsInfoDialogs::corruptFileIsTold()
{
    const QString corrupt = m_dir->filePath(QStringLiteral("corrupt.tdb"));
    // 300 bytes of "x" have no SQLite header, so the file can't be read as a database.
    QVERIFY(LibraryFixtures::writeFile(corrupt, QByteArray(300, 'x')));
    ImportComicsInfoDialog dialog;
    dialog.setDestinationDatabase(libraryDbFilePath(library()));
    dialog.QDialog::open();
    dialog.fileEdit()->setText(corrupt);
    dialog.acceptButton()->setEnabled(true);
    const auto failure = ModalAnswer::answerMessage(QStringLiteral("OK"));
    dialog.acceptButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(failure->seen, 60000);
    QCOMPARE(failure->text, QStringLiteral("The comics information could not be imported."));
    // The message is seen before the dialog has gone on from it, so the hidden progress bar is
    // waited for. After that the dialog is still open with the path kept, ready for another try.
    QTRY_VERIFY(!dialog.progressBar()->isVisible());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.fileEdit()->text(), corrupt);
}

void TestComicsInfoDialogs::everyWayOutEmitsFinished_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close button") << "close";
}

void TestComicsInfoDialogs::everyWayOutEmitsFinished()
{
    QFETCH(QString, way);
    ImportComicsInfoDialog dialog;
    dialog.QDialog::open();
    // The window has to be on screen before a key is sent to it or it is closed.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::windowWaitMs));
    QSignalSpy finished(&dialog, &QDialog::finished);
    if (way == QLatin1String("cancel"))
        dialog.cancelButton()->click();
    else if (way == QLatin1String("escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.QWidget::close();
    QVERIFY(!finished.isEmpty());
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestComicsInfoDialogs)
#include "tst_comicsinfodialogs.moc"
