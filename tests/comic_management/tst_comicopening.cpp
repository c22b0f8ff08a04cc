// Opening comics: the viewer's command line by the source shown, started
// from a spy program in place of the viewer, the external reader command
// and its placeholder, and what never opens.

#include "coordinatorharness.h"
#include "spyprogram.h"

#include "comic_management/viewerlaunch.h"
#include "models/comicitemaccessors.h"
#include "support/modalanswer.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ComicManagementTest;

namespace {

// Folder "F": "my comic.cbz", c2.cbz, the placeholder "Gap". Reading list
// "R": c2, the deleted comic gone.cbz. Label "L": c2.
struct Library
{
    DBHelperTest::Library db;
    quint64 f = 0;
    // The space in this file name matters to readerCommand: the path has to reach the reader as
    // one argument.
    quint64 spaced = 0;
    quint64 c2 = 0;
    quint64 list = 0;
    quint64 label = 0;

    Library()
    {
        f = db.addFolder(1, QStringLiteral("F"));
        spaced = db.addComic(f, QStringLiteral("my comic.cbz"), 1, QStringLiteral("1"));
        c2 = db.addComic(f, QStringLiteral("c2.cbz"), 2, QStringLiteral("2"));
        // A local is enough here: the tests find this comic by its name in the list and never need
        // its id.
        const quint64 gone = db.addComic(f, QStringLiteral("gone.cbz"), 3);
        db.placeInFolder(db.addPlaceholder(QStringLiteral("Gap"), {}, QStringLiteral("9")), f);
        list = db.addReadingList(QStringLiteral("R"));
        DBHelper::addEntries(readingListEntryTable, list, { ComicId(c2), ComicId(gone) }, db.db());
        label = DBHelper::insertLabel(QStringLiteral("L"), Tessary::red, db.db());
        DBHelper::addEntries(labelEntryTable, label, { ComicId(c2) }, db.db());
        // Once the comic row is deleted, the entry has only this name left, and neverOpened looks
        // the row up by it.
        db.exec(QStringLiteral("UPDATE reading_list_entry SET last_known_name = 'gone.cbz', last_known_path = "
                               "'/gone.cbz' WHERE comic_info_id = %1")
                        .arg(db.comicInfoIdOf(gone)));
        db.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(gone));
        db.release();
    }
};

} // namespace

class TestComicOpening : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewerArguments_data();
    void viewerArguments();
    void handedOverFromAReadingListCarriesNoEntry();
    void neverOpened_data();
    void neverOpened();
    void viewerMissing();

    void splitting_data();
    void splitting();
    void readerCommand_data();
    void readerCommand();

private:
    // One folder serves for both: the coordinator looks for the viewer in it, and the spies leave
    // the records of their launches there.
    QString spyFolder() const { return m_spies->path(); }
    QString spy() const { return m_spies->filePath(QStringLiteral("spy")); }
    void show(const QString &source);

    std::unique_ptr<Library> m_library;
    std::unique_ptr<Harness> m_harness;
    std::unique_ptr<QTemporaryDir> m_spies;
};

// Runs before each test and each data row, so no launch record or changed setting object is
// carried over from the row before.
void TestComicOpening::init()
{
    m_library = std::make_unique<Library>();
    // 3 is the library's id, which comes back as --libraryId=3 in the expected arguments.
    m_harness = std::make_unique<Harness>(m_library->db, 3);
    m_spies = std::make_unique<QTemporaryDir>();
    // The viewer is looked up by this exact name; viewerMissing removes this one file to provoke
    // the error.
    QVERIFY(SpyProgram::write(m_spies->filePath(QStringLiteral("Tessary"))));
    QVERIFY(SpyProgram::write(spy()));
    // The space in the name makes quotes necessary, which the row for a quoted program tests.
    QVERIFY(SpyProgram::write(m_spies->filePath(QStringLiteral("my spy"))));
    m_harness->coordinator()->setViewerFolder(spyFolder());
}

void TestComicOpening::cleanup()
{
    ModalAnswer::clear();
    // The harness goes before the library because it was built on that library's database.
    m_harness.reset();
    m_library.reset();
    m_spies.reset();
}

void TestComicOpening::show(const QString &source)
{
    Harness &h = *m_harness;
    if (source == QLatin1String("folder")) {
        h.showFolder(m_library->f);
    } else if (source == QLatin1String("reading list")) {
        h.showReadingList(m_library->list);
    } else if (source == QLatin1String("label")) {
        h.showLabel(m_library->label);
    } else if (source == QLatin1String("favorites")) {
        // The fixture has no favorites, so c2 is added here. The connection is released again
        // before the harness reads the list.
        m_library->db.reopen();
        bool found = false;
        DBHelper::insertComicsInFavorites({ DBHelper::loadComic(m_library->c2, m_library->db.db(), found) },
                                          m_library->db.db());
        m_library->db.release();
        h.showFavorites();
    } else {
        h.showFolder(m_library->f);
        // A search result holds the rows it found.
        auto *found = new QList<ComicItem>(h.comics().items());
        h.comics().setModelData(found, m_library->db.dataFolder());
    }
}

void TestComicOpening::viewerArguments_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("listOptions");
    QTest::newRow("a folder") << QStringLiteral("folder") << false;
    // Only a reading list adds options. A label holds entries as well but is opened like a folder.
    QTest::newRow("a reading list entry") << QStringLiteral("reading list") << true;
    QTest::newRow("a label") << QStringLiteral("label") << false;
    QTest::newRow("a special list") << QStringLiteral("favorites") << false;
    QTest::newRow("a search") << QStringLiteral("search") << false;
}

void TestComicOpening::viewerArguments()
{
    QFETCH(QString, source);
    QFETCH(bool, listOptions);
    Harness &h = *m_harness;
    show(source);
    const int row = h.rowOf(QStringLiteral("c2.cbz"));
    QVERIFY(row >= 0);
    h.currentComic = h.comics().index(row, 0);
    h.coordinator()->openCurrentComic();

    // The viewer is a separate process, so its record can appear after openCurrentComic() has
    // returned; the test has to wait for it.
    const QList<SpyProgram::Launch> launches = SpyProgram::waitForLaunches(spyFolder(), 1);
    QCOMPARE(launches.size(), 1);
    QStringList expected { m_library->db.path(), QStringLiteral("--comicId=%1").arg(m_library->c2),
                           QStringLiteral("--libraryId=3") };
    if (listOptions) {
        // The entry id comes from the row itself. The comic id could not stand in for it, as it
        // does not say which place in the list was opened.
        const ListEntry *entry = listEntryOf(h.comics().items().at(row));
        QVERIFY(entry);
        expected << QStringLiteral("--readingListId=%1").arg(m_library->list)
                 << QStringLiteral("--readingListEntryId=%1").arg(entry->id.id);
    }
    QCOMPARE(launches.first().arguments, expected);
    // Both paths are made canonical because a temporary folder can be reached through a symbolic
    // link, and the spy may report the resolved one.
    QCOMPARE(QFileInfo(launches.first().workingFolder).canonicalFilePath(), QFileInfo(spyFolder()).canonicalFilePath());
}

void TestComicOpening::handedOverFromAReadingListCarriesNoEntry()
{
    Harness &h = *m_harness;
    show(QStringLiteral("reading list"));
    const std::optional<ComicDB> comic = h.comics().getComic(h.comics().index(h.rowOf(QStringLiteral("c2.cbz")), 0));
    QVERIFY(comic);
    // Only the comic and the kind of source are passed, with no row. The list is still known, so
    // --readingListId is there, but no entry id can follow.
    h.coordinator()->openComic(*comic, ComicModel::ReadingList);
    const QList<SpyProgram::Launch> launches = SpyProgram::waitForLaunches(spyFolder(), 1);
    QCOMPARE(launches.size(), 1);
    QCOMPARE(launches.first().arguments,
             (QStringList { m_library->db.path(), QStringLiteral("--comicId=%1").arg(m_library->c2),
                            QStringLiteral("--libraryId=3"),
                            QStringLiteral("--readingListId=%1").arg(m_library->list) }));
}

void TestComicOpening::neverOpened_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("actionsEnabled");
    QTest::newRow("a placeholder") << QStringLiteral("folder") << QStringLiteral("Gap") << true;
    QTest::newRow("a deleted comic") << QStringLiteral("reading list") << QStringLiteral("gone.cbz") << true;
    QTest::newRow("comic actions disabled") << QStringLiteral("folder") << QStringLiteral("c2.cbz") << false;
}

void TestComicOpening::neverOpened()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(bool, actionsEnabled);
    Harness &h = *m_harness;
    show(source);
    const int row = h.rowOf(name);
    QVERIFY(row >= 0);
    h.currentComic = h.comics().index(row, 0);
    h.actionsEnabled = actionsEnabled;
    ModalAnswer::Scope answers;
    // None of the refusals should show a message. One that did would be closed at once and counted
    // at the end.
    answers.answerEveryMessage();
    h.coordinator()->openCurrentComic();
    // Then a comic that opens: the only launch is that one.
    h.actionsEnabled = true;
    // A launch that does not happen cannot be waited for, so a second, permitted comic is opened
    // after the refused one. If exactly one launch is recorded and it carries the second comic's
    // id, the first attempt started nothing.
    const bool inFolder = source == QLatin1String("folder");
    // In the folder the second comic is "my comic.cbz", since c2.cbz is the refused one in the
    // disabled case. In the list c2.cbz is the one that can be opened.
    h.currentComic = h.comics().index(h.rowOf(inFolder ? QStringLiteral("my comic.cbz") : QStringLiteral("c2.cbz")), 0);
    h.coordinator()->openCurrentComic();
    const QList<SpyProgram::Launch> launches = SpyProgram::waitForLaunches(spyFolder(), 1);
    QCOMPARE(launches.size(), 1);
    // Argument 0 is the library path and 1 the comic. value() gives an empty string when the
    // argument is missing, so the comparison fails without an assertion.
    QCOMPARE(launches.first().arguments.value(1),
             QStringLiteral("--comicId=%1").arg(inFolder ? m_library->spaced : m_library->c2));
    QCOMPARE(answers.messages().size(), 0);
}

void TestComicOpening::viewerMissing()
{
    Harness &h = *m_harness;
    show(QStringLiteral("folder"));
    QVERIFY(QFile::remove(m_spies->filePath(QStringLiteral("Tessary"))));
    h.currentComic = h.comics().index(h.rowOf(QStringLiteral("c2.cbz")), 0);
    // Registered before the call because the box blocks inside openCurrentComic() until it is
    // answered.
    const auto box = ModalAnswer::answerMessage();
    h.coordinator()->openCurrentComic();
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Tessary not found"));
    QCOMPARE(box->text,
             QStringLiteral("Tessary not found. Tessary should be installed in the same folder as TessaryLibrary."));
    QCOMPARE(box->icon, QMessageBox::Critical);
}

void TestComicOpening::splitting_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain words") << QStringLiteral("  a  b\tc ") << QStringList { "a", "b", "c" };
    QTest::newRow("a quoted word") << QStringLiteral("\"my reader\" -x") << QStringList { "my reader", "-x" };
    // A pair of quotes with nothing between them still counts as a word, so an empty argument can
    // be passed on.
    QTest::newRow("two quotes, an empty word") << QStringLiteral("a \"\" b") << QStringList { "a", "", "b" };
    // Quotes group words only when they open a word. Here the quote follows a=, so the text splits
    // at the space and both quotes are kept.
    QTest::newRow("a quote inside a word") << QStringLiteral("a=\"b c\"") << QStringList { "a=\"b", "c\"" };
    // Without a closing quote the opening one is an ordinary character, and the rest splits at
    // spaces.
    QTest::newRow("no closing quote") << QStringLiteral("\"open end") << QStringList { "\"open", "end" };
    QTest::newRow("nothing") << QStringLiteral("   ") << QStringList();
}

void TestComicOpening::splitting()
{
    QFETCH(QString, command);
    QFETCH(QStringList, words);
    QCOMPARE(splitCommandLine(command), words);
}

void TestComicOpening::readerCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("arguments"); // "<path>" stands for the comic's file
    QTest::addColumn<bool>("fails");
    QTest::newRow("option and placeholder")
            << QStringLiteral("%spy% --page {comic_file_path}") << QStringList { "--page", "<path>" } << false;
    // Without the placeholder the path is added as the last argument.
    QTest::newRow("the program alone") << QStringLiteral("%spy%") << QStringList { "<path>" } << false;
    QTest::newRow("a quoted program") << QStringLiteral("\"%myspy%\" -f") << QStringList { "-f", "<path>" } << false;
    // Each occurrence is replaced, also within a word, so both paths end up in one argument.
    QTest::newRow("placeholder twice in a word") << QStringLiteral("%spy% a={comic_file_path}{comic_file_path}")
                                                 << QStringList { "a=<path><path>" } << false;
    // The placeholder is matched by case. Written in capitals it stays as it is, and the path is
    // appended as if there were none.
    QTest::newRow("placeholder in other case")
            << QStringLiteral("%spy% {COMIC_FILE_PATH}") << QStringList { "{COMIC_FILE_PATH}", "<path>" } << false;
    // Blanks still count as a command that was set, but they yield no program to start: the result
    // is the error, not the viewer.
    QTest::newRow("whitespace only") << QStringLiteral(" \t ") << QStringList() << true;
    QTest::newRow("no such program") << QStringLiteral("%spy%-missing") << QStringList() << true;
}

void TestComicOpening::readerCommand()
{
    QFETCH(QString, command);
    QFETCH(QStringList, arguments);
    QFETCH(bool, fails);
    Harness &h = *m_harness;
    show(QStringLiteral("folder"));
    // Puts in the real spy paths, which are known only at run time. The two markers do not
    // overlap, as %myspy% does not contain %spy%.
    command.replace(QStringLiteral("%spy%"), spy());
    command.replace(QStringLiteral("%myspy%"), m_spies->filePath(QStringLiteral("my spy")));
    h.settings().setValue(QStringLiteral("THIRD_PARTY_READER_COMMAND"), command);
    h.currentComic = h.comics().index(h.rowOf(QStringLiteral("my comic.cbz")), 0);
    // The path contains a space and is still expected as one argument, so the command must be
    // split before the path is put in.
    const QString path = m_library->db.path() + QStringLiteral("/my comic.cbz");
    if (fails) {
        const auto box = ModalAnswer::answerMessage();
        h.coordinator()->openCurrentComic();
        QVERIFY(box->seen);
        QCOMPARE(box->title, QStringLiteral("Error"));
        QCOMPARE(box->text, QStringLiteral("Error opening comic with third party reader."));
        // The viewer is not the fallback of a reader the user asked for.
        QCOMPARE(SpyProgram::launchFiles(spyFolder()), QStringList());
        return;
    }
    h.coordinator()->openCurrentComic();
    const QList<SpyProgram::Launch> launches = SpyProgram::waitForLaunches(spyFolder(), 1);
    QCOMPARE(launches.size(), 1);
    // Turns the marker of the data rows into the real path; "a=<path><path>" becomes a= followed
    // by the path twice.
    arguments.replaceInStrings(QStringLiteral("<path>"), path);
    QCOMPARE(launches.first().arguments, arguments);
}

QTEST_MAIN(TestComicOpening)
#include "tst_comicopening.moc"
