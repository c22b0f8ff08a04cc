// Reading lists out and in through the coordinator, on a real library: the
// file offered, the form chosen by suffix and filter, the atomic write, the
// stored sources handed to the writers, a cancelled page, the CBL import and
// matching a label's entries again.

#include "listsfixture.h"
#include "permissionoverride.h"
#include "support/modalanswer.h"
#include "testsupport.h"

#include "cbl/cblimportdialog.h"
#include "cbl/cblimportmodel.h"
#include "cbl/cblreader.h"
#include "models/comicmodel.h"
#include "reading_lists/delayedprogressdialog.h"
#include "reading_lists/readinglistexportformat.h"
#include "reading_lists/readinglistmanagementcoordinator.h"

#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {
// Stored with Beta's entry in init. Its series and number differ from Beta's own Saga 2, so
// finding this text in an export shows that it came from the stored source. The first line has no
// indent while the later ones keep theirs, because the writer puts four spaces before the element.
const QString storedBook = QStringLiteral("<Book Series=\"Stored\" Number=\"7\" Volume=\"1999\" Year=\"2000\">\n"
                                          "      <Id>0b9e3cbd-6ab6-4f7e-a1a4-2f3c7d1f0a11</Id>\n    </Book>");

// A file that cannot be opened gives the same empty result as an empty file, so a missing export
// shows up as a failed comparison or an empty JSON object.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Matches the whole text, in which a mnemonic's ampersand would count as well, and returns null if
// no button fits.
QPushButton *button(QWidget *root, const QString &text)
{
    for (QPushButton *candidate : root->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// What the save dialog offered.
struct Offered
{
    // Full path of the first selected file, or empty if the chooser had none.
    QString proposed;
    QStringList filters;
    QString caption;
};
} // namespace

// Every test starts from a new library with the list "Saga order", registers its answers to the
// coming dialogs and then calls the coordinator, which opens those dialogs before it returns. CBL
// and JSON files can be read right after the call. A web page is finished later, so tests wait for
// its file or, when cancelling, for the progress dialog to go away.
class TestReadingListExport : public QObject
{
    Q_OBJECT

private:
    // Looks the item up by its present name each time, so after a rename the new name has to be
    // passed.
    QModelIndex item(const QString &name) const { return m_library->item(name); }
    QString target(const QString &name) const { return m_library->dir.filePath(name); }
    // Chooses the file with the filter of that position selected; an empty
    // path cancels the chooser.
    void saveAs(ModalAnswer::Scope &answers, const QString &path, int filter = 0, Offered *offered = nullptr)
    {
        // Everything is captured by copy, as the handler runs after this method has returned. Only
        // the pointer to the Offered record is copied, so the record itself must live until the
        // chooser has been answered.
        answers.when<QFileDialog>(std::function<void(QFileDialog *)>([=](QFileDialog *chooser) {
            // Recorded before the path is looked at, so a cancelled chooser reports its offer too.
            if (offered)
                *offered = { chooser->selectedFiles().value(0), chooser->nameFilters(), chooser->windowTitle() };
            if (path.isEmpty()) {
                chooser->reject();
                return;
            }
            // Positions follow the order of the offered filters: 0 is CBL, 1 is JSON and 2 is the
            // web page.
            chooser->selectNameFilter(chooser->nameFilters().value(filter));
            // Typed, as a person would: selectFile leaves the name field
            // alone while it has the focus.
            chooser->setDirectory(QFileInfo(path).absolutePath());
            // This is the object name of the name field in Qt's own file dialog; a native chooser
            // has no such child widget.
            chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
            // QFileDialog declares accept as protected, so it is called by name through the
            // meta-object. The direct connection runs it at once, including the question about
            // replacing a file.
            QMetaObject::invokeMethod(chooser, "accept", Qt::DirectConnection);
        }));
    }
    quint64 infoId(const QString &title) const { return CblFixtures::comicInfoId(m_library->path, title); }

    std::unique_ptr<ListsFixture::CoordinatedLibrary> m_library;
    // Database id of "Saga order", set anew by init and never 0 once init has passed.
    quint64 m_listId = 0;

private slots:
    // Fills the list with Alpha, Gone and Beta at positions 0, 1 and 2. Many expected values below
    // rest on this order and on Gone being the one comic without its file.
    void init()
    {
        m_library = std::make_unique<ListsFixture::CoordinatedLibrary>();
        // Alpha's dates are a volume of 2019 and the day 2/3/2020, read as 2 March, which the web
        // page shows as "(2019)" and "Mar 2020". The false at the end of Gone's data makes it the
        // missing comic.
        QVERIFY(m_library->create({
                CblFixtures::comic(QStringLiteral("Alpha"), QStringLiteral("Saga"), QStringLiteral("1"),
                                   QStringLiteral("2019"), QStringLiteral("2/3/2020")),
                CblFixtures::comic(QStringLiteral("Beta"), QStringLiteral("Saga"), QStringLiteral("2")),
                CblFixtures::comic(QStringLiteral("Gone"), QStringLiteral("Saga"), QStringLiteral("3"), QString(),
                                   QString(), QString(), QString(), false),
        }));
        m_library->model.addReadingList(QStringLiteral("Saga order"), {});
        m_listId = ListsFixture::idOf(item(QStringLiteral("Saga order")));
        QVERIFY(m_listId);
        const QString path = m_library->path;
        // Entries are written straight into the library's database, with positions counted from 0,
        // while the web page counts from 1. Gone, stored at 1, therefore appears there as 2.
        QVERIFY(ListsFixture::addEntry(path, QStringLiteral("reading_list_entry"), m_listId, 0, infoId("Alpha")));
        QVERIFY(ListsFixture::addEntry(path, QStringLiteral("reading_list_entry"), m_listId, 1, infoId("Gone")));
        // The 0 stands where a placeholder's id would go: this entry refers to a comic, and
        // carries its source text and that text's format besides.
        QVERIFY(ListsFixture::addEntry(path, QStringLiteral("reading_list_entry"), m_listId, 2, infoId("Beta"), 0,
                                       storedBook, QStringLiteral("xml")));
    }
    void cleanup()
    {
        // A test that stops early can leave answers waiting; dropping them keeps them from
        // replying to a dialog of the next test.
        ModalAnswer::clear();
        m_library.reset();
    }

    // Each forbidden character becomes one underscore, so nine of them give nine underscores. Only
    // a name that is empty or all blanks gets the fallback; blanks around other text are not
    // trimmed.
    void defaultNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("offered");
        QTest::newRow("slash, colon, question mark") << "a/b:c?"
                                                     << "a_b_c_";
        QTest::newRow("blanks") << "  "
                                << "Reading list";
        QTest::newRow("empty") << QString() << "Reading list";
        QTest::newRow("spaces kept") << " Saga "
                                     << " Saga ";
        QTest::newRow("only forbidden") << "<>:\"/\\|?*"
                                        << "_________";
    }
    void defaultNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, offered);
        QCOMPARE(defaultExportFileName(name), offered);
    }

    void offeredInTheDocumentsFolder()
    {
        // The folder may not exist in a test environment, so it is made before the chooser is
        // asked to propose a file in it.
        QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
        m_library->model.rename(item(QStringLiteral("Saga order")), QStringLiteral("a/b:c?"));
        ModalAnswer::Scope answers;
        Offered offered;
        // The empty path cancels the chooser, so this test reads the offer and exports nothing.
        saveAs(answers, QString(), 0, &offered);
        m_library->coordinator->exportReadingList(item(QStringLiteral("a/b:c?")));
        QVERIFY(answers.allGiven());
        QCOMPARE(offered.caption, QStringLiteral("Export reading list"));
        // The order matters as well as the wording, because saveAs selects a filter by its
        // position.
        QCOMPARE(offered.filters,
                 (QStringList { "CBL reading list (*.cbl)", "JSON reading list (*.json)", "Web page (*.html)" }));
        // The slash has to be replaced before the name is joined to the folder, or "a" would be
        // taken for a subfolder.
        QCOMPARE(offered.proposed,
                 QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("a_b_c_.cbl"));
    }

    // A known suffix wins over the filter in upper or lower case and stays as typed. Otherwise the
    // filter's suffix is appended, even after an unknown one: x.txt with the CBL filter becomes
    // x.txt.cbl.
    void formatBySuffixAndFilter_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("form");
        QTest::newRow("json suffix in capitals, CBL filter") << "x.JSON" << 0 << "x.JSON"
                                                             << "json";
        QTest::newRow("no suffix, web filter") << "x" << 2 << "x.html"
                                               << "html";
        QTest::newRow("htm in capitals") << "x.HTM" << 0 << "x.HTM"
                                         << "html";
        QTest::newRow("unknown suffix, CBL filter") << "x.txt" << 0 << "x.txt.cbl"
                                                    << "cbl";
        QTest::newRow("no suffix, JSON filter") << "x" << 1 << "x.json"
                                                << "json";
    }
    void formatBySuffixAndFilter()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(QString, form);
        ModalAnswer::Scope answers;
        // Replies to message boxes so that none can block the export, and keeps them for the check
        // at the end that there were none.
        answers.answerEveryMessage();
        saveAs(answers, target(chosen), filter);
        m_library->coordinator->exportReadingList(item(QStringLiteral("Saga order")));
        QVERIFY(answers.allGiven());
        const QString path = target(written);
        if (form == QLatin1String("html")) {
            // The page is written once its covers are encoded.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 60000);
            const QString page = QString::fromUtf8(contents(path));
            QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
            // The three entries include the missing one: Alpha, Gone and Beta are counted, and
            // Gone is the 1 missing.
            QVERIFY(page.contains(QStringLiteral("<p class=\"summary\">3 comic(s) \u00B7 1 missing</p>")));
            QVERIFY(page.contains(QStringLiteral("Saga #1 (2019) \u00B7 Mar 2020")));
            QVERIFY(page.contains(QStringLiteral("<li class=\"missing\"><span class=\"position\">2</span>")));
        } else if (form == QLatin1String("json")) {
            const QJsonObject file = QJsonDocument::fromJson(contents(path)).object();
            const QString uuid
                    = file.value(QStringLiteral("fileDetails")).toObject().value(QStringLiteral("UUID")).toString();
            // A malformed string parses to a null QUuid, so this checks the form of the id as well
            // as its presence.
            QVERIFY2(!QUuid::fromString(uuid).isNull(), qPrintable(uuid));
            // A second parser, independent of Qt's, has to accept the file too. This row therefore
            // needs python3 on the path.
            QProcess tool;
            tool.start(QStringLiteral("python3"), { QStringLiteral("-m"), QStringLiteral("json.tool"), path });
            QVERIFY(tool.waitForFinished(60000));
            QCOMPARE(tool.exitCode(), 0);
            // A fresh one for every export.
            saveAs(answers, target(QStringLiteral("again.json")));
            m_library->coordinator->exportReadingList(item(QStringLiteral("Saga order")));
            // Read without waiting, since the JSON file is complete when the export call returns.
            const QJsonObject again = QJsonDocument::fromJson(contents(target("again.json"))).object();
            QVERIFY(again.value(QStringLiteral("fileDetails")).toObject().value(QStringLiteral("UUID")).toString()
                    != uuid);
        } else {
            const CblReadResult read = readCblFile(path);
            // On failure the folder's listing is printed, which shows under what name the export
            // was written, if at all.
            QVERIFY2(std::holds_alternative<CblReadingList>(read),
                     qPrintable(QDir(m_library->dir.path()).entryList().join(QLatin1Char(' '))));
            const CblReadingList &list = std::get<CblReadingList>(read);
            QCOMPARE(list.name, QStringLiteral("Saga order"));
            QCOMPARE(list.books.size(), 3);
            QCOMPARE(list.books.at(0).number, QStringLiteral("1"));
        }
        // When a suffix was appended, nothing may be left under the typed name: after x.txt.cbl is
        // written, x.txt must not exist. Where both names are the same, the second half holds.
        QVERIFY(!QFile::exists(target(chosen)) || target(chosen) == path);
        QVERIFY(answers.messages().isEmpty());
    }

    // Beta's entry is the only one with a source, so the other two must be built from metadata.
    void storedSourcesReachTheWriters()
    {
        ModalAnswer::Scope answers;
        saveAs(answers, target(QStringLiteral("stored.cbl")));
        m_library->coordinator->exportReadingList(item(QStringLiteral("Saga order")));
        // The entry's Book as it stood in its file, not one made from Beta's metadata.
        const QString xml = QString::fromUtf8(contents(target(QStringLiteral("stored.cbl"))));
        // Compared with its line breaks and inner indents, so a Book that was parsed and written
        // again with other spacing would fail.
        QVERIFY2(xml.contains(QStringLiteral("    ") + storedBook), qPrintable(xml));
        QCOMPARE(xml.count(QStringLiteral("Series=\"Stored\"")), 1);
    }

    void emptyList()
    {
        m_library->model.addReadingList(QStringLiteral("Nothing yet"), {});
        ModalAnswer::Scope answers;
        saveAs(answers, target(QStringLiteral("empty.cbl")));
        m_library->coordinator->exportReadingList(item(QStringLiteral("Nothing yet")));
        const CblReadResult read = readCblFile(target(QStringLiteral("empty.cbl")));
        QVERIFY(std::holds_alternative<CblReadingList>(read));
        // An empty list still has to give a valid file that reads back as a list, not an error.
        QVERIFY(std::get<CblReadingList>(read).books.isEmpty());

        saveAs(answers, target(QStringLiteral("empty.html")));
        m_library->coordinator->exportReadingList(item(QStringLiteral("Nothing yet")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target(QStringLiteral("empty.html"))), 60000);
        // With nothing missing, the summary leaves out the part about missing comics instead of
        // showing a 0.
        QVERIFY(contents(target(QStringLiteral("empty.html")))
                        .contains("<p class=\"summary\">0 comic(s)</p>\n"
                                  "</header>\n<ol>\n</ol>\n"));
        // Labels are not exported: nothing is asked.
        m_library->model.createLabel(QStringLiteral("Marked"), Tessary::red);
        saveAs(answers, target(QStringLiteral("label.cbl")));
        m_library->coordinator->exportReadingList(item(QStringLiteral("Marked")));
        // The chooser's answer is still unused, which proves that no chooser opened. It is then
        // dropped so that it does not linger.
        QCOMPARE(answers.pending(), qsizetype(1));
        ModalAnswer::clear();
    }

    void unwritableTargetKeepsTheOldFile()
    {
        const QString folder = target(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/old.cbl");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old bytes");
        }
        // Both permissions matter. The read-only file rules out writing over it in place, and the
        // folder without write permission rules out putting a new file beside it and renaming
        // that. The folder keeps its execute bit so that the old file can still be opened and
        // checked.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        ModalAnswer::Scope answers;
        // The answers are registered in the order the dialogs appear: the chooser, its question
        // about replacing the file, then the export's error message.
        saveAs(answers, path);
        answers.answerMessage(QStringLiteral("Yes")); // the chooser's own question: replace it?
        ModalAnswer::Message error;
        answers.readMessage(&error);
        {
            // Root ignores permission bits, so the guard has to exist while the export runs. The
            // inner block ends it before the results are read.
            TestSupport::WithoutPermissionOverride unprivileged;
            m_library->coordinator->exportReadingList(item(QStringLiteral("Saga order")));
        }
        QVERIFY(answers.allGiven());
        QCOMPARE(error.title, QStringLiteral("Export reading list"));
        QCOMPARE(error.text, QStringLiteral("The file could not be written."));
        QCOMPARE(error.icon, QMessageBox::Critical);
        QCOMPARE(contents(path), QByteArray("old bytes"));
        // Hidden files are listed too, so a temporary file left behind under a dotted name would
        // be noticed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "old.cbl" });
        // Gives write permission back, without which the folder's contents could not be deleted
        // afterwards.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void cancelWhileEncodingWritesNothing()
    {
        // Every pool thread held, so the covers cannot be encoded before Cancel.
        QThreadPool *pool = QThreadPool::globalInstance();
        // One task is started per thread. On a pool of 8, all 8 must signal before the test goes
        // on, which shows that no thread is free to encode a cover.
        const int threads = pool->maxThreadCount();
        QSemaphore hold;
        QSemaphore started;
        for (int i = 0; i < threads; ++i) {
            // The tasks use the two local semaphores by reference, so they have to finish before
            // this method ends; the wait on the pool at the end sees to that.
            pool->start([&] {
                started.release();
                hold.acquire();
            });
        }
        QVERIFY(started.tryAcquire(threads, 60000));

        ModalAnswer::Scope answers;
        answers.answerEveryMessage();
        saveAs(answers, target(QStringLiteral("cancelled.html")));
        m_library->coordinator->exportReadingList(item(QStringLiteral("Saga order")));
        QVERIFY(answers.allGiven());
        // The progress dialog is a child of the library's window and already exists when the call
        // returns, as the page is still waiting for a thread.
        QPointer<DelayedProgressDialog> progress = m_library->window->findChild<DelayedProgressDialog *>();
        QVERIFY(progress);
        // The signal is emitted directly, so the test does not depend on the delayed dialog being
        // visible yet.
        emit progress->canceled();
        // Only after the cancel may the threads go on; released earlier, they could finish the
        // page first.
        hold.release(threads);
        // The export is over once the dialog is deleted. Looking for the file sooner would prove
        // nothing, as it could still be written later.
        QTRY_VERIFY_WITH_TIMEOUT(progress.isNull(), 60000);
        QVERIFY(!QFile::exists(target(QStringLiteral("cancelled.html"))));
        QVERIFY(answers.messages().isEmpty());
        QVERIFY(pool->waitForDone(60000));
    }

    void importAddsTheListAtOnce()
    {
        const QString shared = TestSupport::sharedDataDir();
        if (shared.isEmpty())
            QSKIP("needs the shared sample data (TESSARY_SHARED_DATA, cbl/)");
        const QString file = shared + QStringLiteral("/cbl/ReadingList.xml");
        ModalAnswer::Scope answers;
        QString caption;
        QString filters;
        answers.chooseFile(file, &caption, &filters);
        // Set inside the dialog's handler, right after the click, so it shows that the list is in
        // the model before importReadingLists returns.
        bool shownAtOnce = false;
        answers.when<CblImportDialog>(std::function<void(CblImportDialog *)>([&](CblImportDialog *dialog) {
            // The button is polled until it can be clicked. On a timeout the macro leaves only
            // this handler, so shownAtOnce stays false and the check after the call fails.
            QTRY_VERIFY_WITH_TIMEOUT(button(dialog, QStringLiteral("Import"))->isEnabled(), 60000);
            button(dialog, QStringLiteral("Import"))->click();
            shownAtOnce = item(QStringLiteral("Civil War")).isValid();
        }));
        m_library->coordinator->importReadingLists();
        QVERIFY(answers.allGiven());
        QCOMPARE(caption, QStringLiteral("Import reading lists"));
        QCOMPARE(filters, QStringLiteral("Reading lists (*.cbl *.json);;All files (*)"));
        QVERIFY(shownAtOnce);
        const quint64 id = ListsFixture::idOf(item(QStringLiteral("Civil War")));
        // Asks the database itself, so the entries must have been stored and not just shown in the
        // model. The helper returns its result as strings, hence "3".
        QCOMPARE(MaintenanceFixtures::sql(m_library->path,
                                          QStringLiteral("SELECT COUNT(*) FROM reading_list_entry WHERE "
                                                         "reading_list_id = %1")
                                                  .arg(id)),
                 QStringList { "3" });
        // Cancelling the file chooser shows no import dialog.
        answers.chooseFile(QString());
        // This handler is expected to stay unused, which the pending count of 1 confirms. Should
        // the dialog open after all, it is rejected and does not hold up the test.
        answers.when<CblImportDialog>(std::function<void(CblImportDialog *)>([](CblImportDialog *d) { d->reject(); }));
        m_library->coordinator->importReadingLists();
        QCOMPARE(answers.pending(), qsizetype(1));
        ModalAnswer::clear();
    }

    void rematchingALabelOffersItsEntries()
    {
        m_library->model.createLabel(QStringLiteral("Marked"), Tessary::red);
        const quint64 label = ListsFixture::idOf(item(QStringLiteral("Marked")));
        // The second entry has no comic, so it is added with 0 as its comic id and this
        // placeholder's id instead. That gives the label one entry of each kind.
        const quint64 placeholder = CblFixtures::addPlaceholder(m_library->path, QStringLiteral("Wanted"),
                                                                QStringLiteral("Saga"), QStringLiteral("9"));
        QVERIFY(placeholder);
        QVERIFY(ListsFixture::addEntry(m_library->path, QStringLiteral("label_entry"), label, 0, infoId("Beta")));
        QVERIFY(ListsFixture::addEntry(m_library->path, QStringLiteral("label_entry"), label, 1, 0, placeholder));
        // Counts change signals from here on, after the setup, so that only the matching itself
        // could raise one.
        QSignalSpy changed(m_library->coordinator, &ReadingListManagementCoordinator::listEntriesChanged);
        ModalAnswer::Scope answers;
        QString title;
        QList<CblImportEntry> offered;
        answers.when<CblImportDialog>(std::function<void(CblImportDialog *)>([&](CblImportDialog *dialog) {
            title = dialog->windowTitle();
            auto *entries = dialog->findChild<CblImportModel *>();
            // The entries may arrive after the dialog has opened, so the test waits for both. They
            // are copied out before the reject because the model belongs to the dialog.
            QTRY_COMPARE_WITH_TIMEOUT(entries->entries().size(), qsizetype(2), 60000);
            offered = entries->entries();
            dialog->reject();
        }));
        m_library->coordinator->matchListToLibraryComics(ListKind::Label, label, QStringLiteral("Marked"));
        QVERIFY(answers.allGiven());
        QCOMPARE(title, QStringLiteral("Match to library comics \u2014 Marked"));
        QCOMPARE(offered.size(), 2);
        // The entries keep the label's order: Beta, number 2, at position 0, then the placeholder
        // with number 9.
        QCOMPARE(offered.at(0).book.number, QStringLiteral("2"));
        QCOMPARE(offered.at(1).book.number, QStringLiteral("9"));
        // A rejected dialog must leave the label as it was, so no change may be announced.
        QCOMPARE(changed.size(), 0);
    }
};

// The class is declared in a source file, so the code that moc generates for its slots has to be
// included below, after the declaration.
QTEST_MAIN(TestReadingListExport)
#include "tst_readinglistexport.moc"
