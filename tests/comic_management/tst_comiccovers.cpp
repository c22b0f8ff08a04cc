// Covers through the comic coordinator: saving the selected covers to a
// folder (names from metadata stay inside it), custom covers dropped on
// comics and placeholders (stored in one transaction with the file swap), and
// resetting them to the comic's first page.

#include "comic_management/coverfilename.h"
#include "coordinatorharness.h"

#include "library/comicedit.h"
#include "support/modalanswer.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ComicManagementTest;

namespace {

// Gives an empty array for a file that cannot be opened, so comparing the result with a known
// cover also fails when the cover is missing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares colours channel by channel, each less than 24 apart, because JPEG compression shifts
// them slightly. Alpha is ignored.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
            && std::abs(a.blue() - b.blue()) < 24;
}

// Folder "F": c1.cbz (#1, a real comic of three pages, with a cover file),
// c2.cbz (#2, no cover file), the placeholders "Gap" (#5, no cover),
// "../../evil" and ".." (covers "ke" and "kd"). Reading list "R": the deleted
// comic d.cbz (its cover file kept) and the placeholder "Twice" (cover "kt")
// listed twice.
struct Library
{
    DBHelperTest::Library db;
    quint64 f = 0;
    quint64 c1 = 0;
    quint64 c2 = 0;
    quint64 gap = 0;
    quint64 twice = 0;
    quint64 list = 0;
    // Kept in memory so that tests can compare the cover file byte for byte and show it was not
    // touched, rather than merely encoded again with the same picture.
    QByteArray oldCover = LibraryFixtures::imageBytes(QSize(100, 150), 1, "JPG");
    // The first page of c1.cbz.
    QColor firstPage = QColor::fromHsv(((1 * 100 + 1) * 37) % 360, 180, 200);

    // Builds the database rows first, then the files beside them. The order matters for d.cbz: it
    // has to exist to be put on the list, and is deleted only after its entry has been given a
    // last known name and path.
    Library()
    {
        f = db.addFolder(1, QStringLiteral("F"));
        c1 = db.addComic(f, QStringLiteral("c1.cbz"), 1, QStringLiteral("1"));
        c2 = db.addComic(f, QStringLiteral("c2.cbz"), 2, QStringLiteral("2"));
        const quint64 d = db.addComic(f, QStringLiteral("d.cbz"), 3);
        gap = db.addPlaceholder(QStringLiteral("Gap"), {}, QStringLiteral("5"));
        db.placeInFolder(gap, f);
        db.placeInFolder(db.addPlaceholder(QStringLiteral("../../evil"), QStringLiteral("ke")), f);
        db.placeInFolder(db.addPlaceholder(QStringLiteral(".."), QStringLiteral("kd")), f);
        twice = db.addPlaceholder(QStringLiteral("Twice"), QStringLiteral("kt"));
        list = db.addReadingList(QStringLiteral("R"));
        DBHelper::addEntries(readingListEntryTable, list, { ComicId(d), PlaceholderId(twice), PlaceholderId(twice) },
                             db.db());
        // Done while the comic row still exists, because the entry is found through the comic's
        // info id. Once the comic is deleted, savedToAFolder() expects its cover to be named after
        // this last known name.
        db.exec(QStringLiteral("UPDATE reading_list_entry SET last_known_name = 'd.cbz', last_known_path = '/d.cbz' "
                               "WHERE comic_info_id = %1")
                        .arg(db.comicInfoIdOf(d)));
        db.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(d));
        // Lets go of the fixture's connection before the coordinator works on the same file. Later
        // reads go through valueOf(), which reopens and releases around each statement.
        db.release();
        // Only c1.cbz exists on disk. c2.cbz is just a row in the database, so nothing can be read
        // from its pages.
        LibraryFixtures::writeCbz(db.path() + QStringLiteral("/c1.cbz"), 3, 1);
        LibraryFixtures::writeFile(coverOf(1), oldCover);
        LibraryFixtures::writeFile(coverOf(3), LibraryFixtures::imageBytes(QSize(100, 150), 2, "JPG"));
        for (const char *key : { "ke", "kd", "kt" })
            LibraryFixtures::writeFile(placeholderCover(QString::fromLatin1(key)),
                                       LibraryFixtures::imageBytes(QSize(60, 90), 3, "JPG"));
    }

    // The number is the one the comic was added with, not its database id: coverOf(1) belongs to
    // c1.cbz and coverOf(3) to the deleted d.cbz.
    QString coverOf(int n) const { return coverPathForComicHash(db.dataFolder(), DBHelperTest::hashFor(n)); }
    QString placeholderCover(const QString &key) const { return placeholderCoverPath(db.dataFolder(), key); }
    // Names only, sorted, so that a test can take the list before and after a drop and see which
    // files came or went.
    QStringList placeholderCovers() const
    {
        return QDir(placeholderCoversFolderPath(db.dataFolder())).entryList(QDir::Files, QDir::Name);
    }
    // The column name is pasted into the SQL text as it is, so it must be a real column of
    // comic_info.
    QVariant info(quint64 comicId, const char *column) { return infoField(db, comicId, QString::fromLatin1(column)); }
    QVariant placeholderKey(quint64 placeholderId)
    {
        return valueOf(db, QStringLiteral("SELECT coverKey FROM placeholder WHERE id = %1").arg(placeholderId));
    }
};

// Answers the next folder chooser with that folder: shown, with nothing
// typed or picked, a folder chooser returns the folder it shows. (Picking
// the folder as an entry races the chooser's listing of its parent.)
ModalAnswer::SeenPtr chooseFolder(const QString &folder)
{
    // Has to be called before the action that opens the chooser, because a modal dialog does not
    // return to the test until it is closed. The title and starting folder are recorded first,
    // since setDirectory() then replaces the folder.
    return ModalAnswer::when<QFileDialog>([folder](QFileDialog *chooser, ModalAnswer::Seen &seen) {
        seen.title = chooser->windowTitle();
        seen.directory = chooser->directory().absolutePath();
        chooser->setDirectory(folder);
        // Text left in the name field would be taken as the choice, in place of the folder shown.
        if (auto *typed = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            typed->clear();
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        // The direct connection runs it at once, inside this callback.
        QMetaObject::invokeMethod(chooser, "accept", Qt::DirectConnection);
    });
}

} // namespace

// Each test gets a fresh library, harness and drop folder from init(), and drives the coordinator
// as the window would. Results are then read back from three places that have to agree: the
// database, the cover files and the comic model.
class TestComicCovers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void coverFileNames_data();
    void coverFileNames();
    void savedToAFolder_data();
    void savedToAFolder();
    void existingFileKept();

    void notAnImage();
    void comicCover();
    void comicCoverNotStored();
    void comicCoverFileRefusedAfterTheRecord();
    void placeholderCoverTwice();
    void disabledActionsDropNothing();

    void resetToTheFirstPage();
    void resetWithTheFileGone();
    void placeholderListedTwiceResetOnce();

private:
    // Replaces the selection. The names must be among the rows the model shows now, since rowOf()
    // gives -1 for others; a test that switches to the reading list therefore does so before
    // selecting.
    void selectNames(const QStringList &names)
    {
        QList<int> rows;
        for (const QString &name : names)
            rows.append(m_harness->rowOf(name));
        m_harness->select(rows);
    }
    ComicRowId rowIdOf(const QString &name) const
    {
        return comicRowIdOf(m_harness->comics().items().at(m_harness->rowOf(name)));
    }
    // Writes a one-colour PNG, which is lossless, so the colour that reaches the coordinator is
    // exact. An empty path means the image could not be saved.
    QString imageFile(QSize size, QColor colour)
    {
        // The counter is not reset between drops, so a second drop comes from a new file and
        // leaves the first one as it was.
        const QString path = m_files->filePath(QStringLiteral("drop%1.png").arg(++m_dropped));
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(path) ? path : QString();
    }

    std::unique_ptr<Library> m_library;
    std::unique_ptr<Harness> m_harness;
    std::unique_ptr<QTemporaryDir> m_files;
    int m_dropped = 0;
};

void TestComicCovers::initTestCase()
{
    // savedToAFolder() expects the chooser to start in the desktop folder, which a bare test
    // account may not have. mkpath() also succeeds when the folder is already there.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
}

void TestComicCovers::init()
{
    m_library = std::make_unique<Library>();
    m_harness = std::make_unique<Harness>(m_library->db);
    m_files = std::make_unique<QTemporaryDir>();
    m_harness->showFolder(m_library->f);
    // c1.cbz, c2.cbz, "Gap", "../../evil" and "..". The deleted d.cbz has no row here, and "Twice"
    // is only on the reading list.
    QCOMPARE(m_harness->comics().rowCount(), 5);
}

// Runs after failed tests too, so nothing armed by one test reaches the next.
void TestComicCovers::cleanup()
{
    ModalAnswer::clear();
    // The hook set by comicCoverFileRefusedAfterTheRecord() refers to a local variable of that
    // test. Left in place, the next stored cover would call it with a dangling reference.
    ComicEdit::afterRecordsCommitted = nullptr;
    // The harness goes first, as its models and coordinator work on the library.
    m_harness.reset();
    m_library.reset();
    m_files.reset();
}

// --- Saving covers to a folder -----------------------------------------------

void TestComicCovers::coverFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName"); // empty: none
    QTest::newRow("plain") << "Saga 1"
                           << "Saga 1.jpg";
    QTest::newRow("separators") << "a/b\\c"
                                << "a_b_c.jpg";
    // The leading dots go and each separator becomes an underscore: ".." is dropped, "/" gives
    // "_", the inner ".." stays, "/" gives "_" and "evil" follows. With no separator left, the
    // inner dots cannot climb to another folder.
    QTest::newRow("climbing out") << "../../evil"
                                  << "_.._evil.jpg";
    QTest::newRow("hidden") << ".hidden title"
                            << "hidden title.jpg";
    QTest::newRow("dots inside stay") << "v1.5..final"
                                      << "v1.5..final.jpg";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("dot") << "."
                         << "";
    // Nothing remains once leading dots are dropped, so there is no name at all, rather than a
    // bare ".jpg", which would be a hidden file.
    QTest::newRow("dots only") << "..."
                               << "";
}

void TestComicCovers::coverFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    // A missing name becomes an empty string here, which is how the table writes "none".
    QCOMPARE(coverFileNameFor(name).value_or(QString()), fileName);
}

void TestComicCovers::savedToAFolder_data()
{
    QTest::addColumn<bool>("inList");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("files");
    // c2.cbz has no cover file; it is passed over and does not stop c1.cbz from being saved.
    QTest::newRow("comics: one with a cover, one without")
            << false << QStringList { "c1.cbz", "c2.cbz" } << QStringList { "c1.cbz.jpg" };
    QTest::newRow("a deleted comic: its last known name")
            << true << QStringList { "d.cbz" } << QStringList { "d.cbz.jpg" };
    QTest::newRow("a placeholder: its title, kept inside, not hidden")
            << false << QStringList { "../../evil" } << QStringList { "_.._evil.jpg" };
    // This placeholder has a cover but its title gives no file name, so the folder is asked for
    // and nothing is written.
    QTest::newRow("a placeholder titled ..") << false << QStringList { ".." } << QStringList();
}

void TestComicCovers::savedToAFolder()
{
    QFETCH(bool, inList);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, files);
    if (inList)
        m_harness->showReadingList(m_library->list);
    selectNames(selected);
    QTemporaryDir parent;
    // Nested three deep so that a name climbing upwards still lands inside the temporary folder,
    // where the checks below can find it.
    const QString target = parent.filePath(QStringLiteral("a/b/covers"));
    QVERIFY(QDir().mkpath(target));
    const auto chooser = chooseFolder(target);
    m_harness->coordinator()->saveSelectedCoversTo();
    QVERIFY(chooser->seen);
    QCOMPARE(chooser->title, QStringLiteral("Save covers"));
    QCOMPARE(chooser->directory, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // Hidden files are listed as well, otherwise a cover saved under a name starting with a dot
    // would go unnoticed.
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    // Nothing above the chosen folder.
    QCOMPARE(QDir(parent.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Used unchanged from a/b/covers, the title "../../evil" would end up here, as a/evil.jpg.
    QCOMPARE(QDir(parent.filePath(QStringLiteral("a"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The cover is copied byte for byte, not decoded and saved again.
    if (files.contains(QStringLiteral("c1.cbz.jpg")))
        QCOMPARE(readAll(QDir(target).filePath(QStringLiteral("c1.cbz.jpg"))), m_library->oldCover);
}

void TestComicCovers::existingFileKept()
{
    {
        // Nothing to save asks for no folder.
        selectNames({ QStringLiteral("Gap") });
        // The inner block ends this scope before chooseFolder() arms the answer for the second
        // half of the test.
        ModalAnswer::Scope answers;
        const auto unasked = answers.chooseFile(QString());
        m_harness->coordinator()->saveSelectedCoversTo();
        QVERIFY(!unasked->seen);
    }

    selectNames({ QStringLiteral("c1.cbz") });
    QTemporaryDir target;
    // Takes the very name c1.cbz's cover would be saved under; its content afterwards shows
    // whether it was overwritten.
    QVERIFY(LibraryFixtures::writeFile(target.filePath(QStringLiteral("c1.cbz.jpg")), "mine"));
    const auto chooser = chooseFolder(target.path());
    m_harness->coordinator()->saveSelectedCoversTo();
    QVERIFY(chooser->seen);
    QCOMPARE(readAll(target.filePath(QStringLiteral("c1.cbz.jpg"))), QByteArray("mine"));
}

// --- Custom covers -------------------------------------------------------------------

void TestComicCovers::notAnImage()
{
    // The name ends in .png but the content is text, so the refusal has to come from reading the
    // file and not from its suffix.
    const QString text = m_files->filePath(QStringLiteral("notes.png"));
    QVERIFY(LibraryFixtures::writeFile(text, "just words"));
    const QVariant ratioBefore = m_library->info(m_library->c1, "coverSizeRatio");
    const auto box = ModalAnswer::answerMessage();
    m_harness->coordinator()->setCustomCover(rowIdOf(QStringLiteral("c1.cbz")), text);
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Invalid image"));
    QCOMPARE(box->text, QStringLiteral("The selected file is not a valid image."));
    QCOMPARE(readAll(m_library->coverOf(1)), m_library->oldCover);
    QCOMPARE(m_library->info(m_library->c1, "usesExternalCover").toInt(), 0);
    QCOMPARE(m_library->info(m_library->c1, "coverSizeRatio"), ratioBefore);
}

// Follows one drop through the record, the file and the model. The 1200x800 image is recorded at
// its own size with a ratio of 1200 / 800 = 1.5, while the stored cover is scaled down to 640
// wide.
void TestComicCovers::comicCover()
{
    selectNames({ QStringLiteral("c1.cbz") });
    QVERIFY(!m_harness->coordinator()->selectedComicsHaveCustomCover());
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    m_harness->coordinator()->setCustomCover(rowIdOf(QStringLiteral("c1.cbz")), imageFile(QSize(1200, 800), Qt::red));
    // No page of the comic is the cover any more, so the page number is null rather than left at
    // an old value.
    QVERIFY(m_library->info(m_library->c1, "coverPage").isNull());
    QCOMPARE(m_library->info(m_library->c1, "originalCoverSize").toString(), QStringLiteral("1200x800"));
    QCOMPARE(m_library->info(m_library->c1, "coverSizeRatio").toDouble(), 1.5);
    QCOMPARE(m_library->info(m_library->c1, "usesExternalCover").toInt(), 1);
    // The time is in whole seconds, so a drop within the same second gives an equal value.
    QVERIFY(m_library->info(m_library->c1, "lastTimeCoverSet").toLongLong() >= before);
    const QImage cover(m_library->coverOf(1));
    QCOMPARE(cover.width(), 640);
    QVERIFY(near(cover.pixelColor(cover.width() / 2, cover.height() / 2), Qt::red));
    // Nothing left beside it.
    QVERIFY(!QFile::exists(m_library->coverOf(1) + QStringLiteral(".new.jpg")));
    QVERIFY(!QFile::exists(m_library->coverOf(1) + QStringLiteral(".old")));
    // The row's cover address changes, so the views load the new file.
    const QModelIndex row = m_harness->comics().index(m_harness->rowOf(QStringLiteral("c1.cbz")), 0);
    QVERIFY(row.data(ComicModel::CoverPathRole).toUrl().hasQuery());
    QVERIFY(m_harness->coordinator()->selectedComicsHaveCustomCover());
}

// Makes the database refuse the record and expects the drop to leave no trace: the old cover is
// intact, no staged or set-aside file remains, and the user is told.
void TestComicCovers::comicCoverNotStored()
{
    m_library->db.reopen();
    // The trigger is stored in the database file, so it also applies to the coordinator's own
    // connection. RAISE(ABORT) makes any update of a comic_info row fail, while the reads below
    // still work.
    QVERIFY(m_library->db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON comic_info BEGIN "
                                              "SELECT RAISE(ABORT, 'refused by the test'); END")));
    m_library->db.release();
    const auto box = ModalAnswer::answerMessage();
    m_harness->coordinator()->setCustomCover(rowIdOf(QStringLiteral("c1.cbz")), imageFile(QSize(300, 200), Qt::red));
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Error saving cover"));
    QCOMPARE(box->text, QStringLiteral("There was an error saving the cover image."));
    QCOMPARE(readAll(m_library->coverOf(1)), m_library->oldCover);
    QVERIFY(!QFile::exists(m_library->coverOf(1) + QStringLiteral(".new.jpg")));
    QVERIFY(!QFile::exists(m_library->coverOf(1) + QStringLiteral(".old")));
    QCOMPARE(m_library->info(m_library->c1, "usesExternalCover").toInt(), 0);
}

// The record is stored before the file takes its name; a file that then
// cannot take it puts the record back, so the two never disagree.
void TestComicCovers::comicCoverFileRefusedAfterTheRecord()
{
    const QVariant ratioBefore = m_library->info(m_library->c1, "coverSizeRatio");
    bool reached = false;
    // Runs between the commit of the record and the file swap. It checks that the new record is
    // there while the old cover file is still in place, then removes the staged cover so that the
    // swap has nothing to move.
    ComicEdit::afterRecordsCommitted = [this, &reached] {
        reached = true;
        // On a connection of its own: the coordinator's is still open on
        // this thread under the name the fixture's would take.
        const QString name = QStringLiteral("hook");
        QString external;
        {
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            reader.setDatabaseName(m_library->db.dbFile());
            QVERIFY(reader.open());
            QSqlQuery query(reader);
            QVERIFY(query.exec(QStringLiteral("SELECT ci.usesExternalCover FROM comic_info ci JOIN comic c ON "
                                              "c.comicInfoId = ci.id WHERE c.id = %1")
                                       .arg(m_library->c1)));
            QVERIFY(query.next());
            external = query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(name);
        // Another connection sees only committed changes, so reading 1 here shows that the record
        // was really stored and not just pending.
        QCOMPARE(external, QStringLiteral("1"));
        QCOMPARE(readAll(m_library->coverOf(1)), m_library->oldCover);
        QVERIFY(QFile::remove(stagedCoverPath(m_library->coverOf(1))));
    };
    const auto box = ModalAnswer::answerMessage();
    m_harness->coordinator()->setCustomCover(rowIdOf(QStringLiteral("c1.cbz")), imageFile(QSize(300, 200), Qt::red));
    // A failed check inside the hook leaves only the hook, and a hook that never ran checks
    // nothing; this makes sure it was called.
    QVERIFY(reached);
    QVERIFY(box->seen);
    QCOMPARE(box->title, QStringLiteral("Error saving cover"));
    QCOMPARE(readAll(m_library->coverOf(1)), m_library->oldCover);
    QVERIFY(!QFile::exists(m_library->coverOf(1) + QStringLiteral(".old")));
    // The hook read 1 from this column, so 0 now means the stored record was put back, not that it
    // was never written.
    QCOMPARE(m_library->info(m_library->c1, "usesExternalCover").toInt(), 0);
    QCOMPARE(m_library->info(m_library->c1, "coverSizeRatio"), ratioBefore);
}

void TestComicCovers::placeholderCoverTwice()
{
    QSignalSpy changed(&m_harness->comics(), &QAbstractItemModel::dataChanged);
    // Taken once and used for both drops, so the id has to stay the same when the cover changes.
    const ComicRowId gap = rowIdOf(QStringLiteral("Gap"));
    const QStringList before = m_library->placeholderCovers();
    m_harness->coordinator()->setCustomCover(gap, imageFile(QSize(90, 120), Qt::red));
    m_harness->coordinator()->setCustomCover(gap, imageFile(QSize(90, 120), Qt::green));
    QStringList added = m_library->placeholderCovers();
    for (const QString &file : before)
        added.removeOne(file);
    // One file: the first drop's went with the second.
    QCOMPARE(added.size(), 1);
    // The key in the record is the file's base name, so a new key means a new file and the views
    // get a new address without a query.
    QCOMPARE(m_library->placeholderKey(m_library->gap).toString() + QStringLiteral(".jpg"), added.first());
    const QImage cover(placeholderCoversFolderPath(m_library->db.dataFolder()) + QLatin1Char('/') + added.first());
    QVERIFY(near(cover.pixelColor(cover.width() / 2, cover.height() / 2), Qt::green));
    int coverChanges = 0;
    // The third argument of dataChanged is the list of changed roles. Only signals that name the
    // cover role count, one for each drop.
    for (const QList<QVariant> &signal : std::as_const(changed))
        coverChanges += signal.at(2).value<QList<int>>().contains(ComicModel::CoverPathRole);
    QCOMPARE(coverChanges, 2);
    const QModelIndex row = m_harness->comics().index(m_harness->rowOf(QStringLiteral("Gap")), 0);
    QVERIFY(row.data(ComicModel::CoverPathRole).toUrl().toLocalFile().endsWith(added.first()));
    m_harness->select({ row.row() });
    QVERIFY(m_harness->coordinator()->selectedComicsHaveCustomCover());
}

// Both ways of changing a cover check the flag themselves: the drop leaves c1.cbz's file alone,
// and the reset keeps the placeholder's file although that row is selected and has a cover.
void TestComicCovers::disabledActionsDropNothing()
{
    m_harness->actionsEnabled = false;
    m_harness->coordinator()->setCustomCover(rowIdOf(QStringLiteral("c1.cbz")), imageFile(QSize(300, 200), Qt::red));
    QCOMPARE(readAll(m_library->coverOf(1)), m_library->oldCover);
    selectNames({ QStringLiteral("../../evil") });
    m_harness->coordinator()->resetSelectedCustomCovers();
    QVERIFY(QFile::exists(m_library->placeholderCover(QStringLiteral("ke"))));
}

// --- Resetting custom covers ---------------------------------------------------------------

void TestComicCovers::resetToTheFirstPage()
{
    const ComicRowId c1 = rowIdOf(QStringLiteral("c1.cbz"));
    m_harness->coordinator()->setCustomCover(c1, imageFile(QSize(1200, 800), Qt::red));
    // c2.cbz has no custom cover and no file on disk. One custom cover in the selection is enough
    // for the check below, and the reset still has to do its work on c1.cbz.
    selectNames({ QStringLiteral("c1.cbz"), QStringLiteral("c2.cbz") });
    QVERIFY(m_harness->coordinator()->selectedComicsHaveCustomCover());
    m_harness->coordinator()->resetSelectedCustomCovers();
    QCOMPARE(m_library->info(m_library->c1, "usesExternalCover").toInt(), 0);
    QVERIFY(m_library->info(m_library->c1, "coverPage").isNull());
    QCOMPARE(m_library->info(m_library->c1, "originalCoverSize").toString(), QStringLiteral("60x90"));
    const QImage cover(m_library->coverOf(1));
    QVERIFY(!cover.isNull());
    // comicCover() gets a width of 640 from the same drop, so at most 480 shows that the file was
    // made anew.
    QVERIFY(cover.width() <= 480);
    QVERIFY(near(cover.pixelColor(cover.width() / 2, cover.height() / 2), m_library->firstPage));
    QVERIFY(!m_harness->coordinator()->selectedComicsHaveCustomCover());
}

// Without the archive there is no first page to go back to. The custom cover and its record are
// then both kept, so the comic is not left without a cover.
void TestComicCovers::resetWithTheFileGone()
{
    m_harness->coordinator()->setCustomCover(rowIdOf(QStringLiteral("c1.cbz")), imageFile(QSize(1200, 800), Qt::red));
    const QByteArray custom = readAll(m_library->coverOf(1));
    QVERIFY(QFile::remove(m_library->db.path() + QStringLiteral("/c1.cbz")));
    selectNames({ QStringLiteral("c1.cbz") });
    m_harness->coordinator()->resetSelectedCustomCovers();
    QCOMPARE(readAll(m_library->coverOf(1)), custom);
    QCOMPARE(m_library->info(m_library->c1, "usesExternalCover").toInt(), 1);
    QVERIFY(m_harness->coordinator()->selectedComicsHaveCustomCover());
}

void TestComicCovers::placeholderListedTwiceResetOnce()
{
    m_library->db.reopen();
    QVERIFY(m_library->db.exec(QStringLiteral("CREATE TABLE writes (id INTEGER)")));
    // The trigger adds a row for each placeholder row updated, which lets the test count the
    // writes and not only see their result.
    QVERIFY(m_library->db.exec(QStringLiteral("CREATE TRIGGER count_writes AFTER UPDATE ON placeholder BEGIN "
                                              "INSERT INTO writes VALUES (NEW.id); END")));
    m_library->db.release();
    m_harness->showReadingList(m_library->list);
    // Gathered by hand because rowOf() stops at the first match, and both rows are needed.
    QList<int> rows;
    for (int row = 0; row < m_harness->comics().rowCount(); ++row) {
        if (m_harness->comics().items().at(row).metadata().title.toString() == QLatin1String("Twice"))
            rows.append(row);
    }
    QCOMPARE(rows.size(), 2);
    m_harness->select(rows);
    QVERIFY(m_harness->coordinator()->selectedComicsHaveCustomCover());
    m_harness->coordinator()->resetSelectedCustomCovers();
    // Two selected rows stand for one placeholder, so it is reset once; handling each row
    // separately would count 2.
    QCOMPARE(valueOf(m_library->db, QStringLiteral("SELECT count(*) FROM writes")).toInt(), 1);
    QVERIFY(m_library->placeholderKey(m_library->twice).isNull());
    QVERIFY(!QFile::exists(m_library->placeholderCover(QStringLiteral("kt"))));
    for (const int row : rows)
        QCOMPARE(m_harness->comics().index(row, 0).data(ComicModel::CoverPathRole).toUrl(),
                 QUrl(QStringLiteral("qrc:/images/unavailableCover.png")));
    QVERIFY(!m_harness->coordinator()->selectedComicsHaveCustomCover());
}

// The harness creates widgets and dialogs, which need a full application object, not just a
// QCoreApplication.
QTEST_MAIN(TestComicCovers)
#include "tst_comiccovers.moc"
