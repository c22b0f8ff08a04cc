/*
 * Runs DBHelper's writes against a small library built anew for each test, then checks the outcome
 * with raw SQL or by loading the record again. The tests cover metadata and cover updates, moving
 * list entries between metadata rows, purging unused rows, and inserts. The last test takes
 * another path: it closes the library, locks the file from outside, opens a fresh connection and
 * expects the write to fail with SQLite's lock message. Where a _data slot exists, Qt Test runs it
 * first to supply the rows.
 */
#include "librarylockholder.h"
#include "logcapture.h"
#include "tst_dbhelper_fixture.h"

#include "db/databasebusytimeout.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTest>

using DBHelperTest::Library;

class TestDBHelperUpdates : public QObject
{
    Q_OBJECT

private slots:
    void partialMetadataUpdates();
    void fullUpdateDerivesReadAndOpened_data();
    void fullUpdateDerivesReadAndOpened();
    void fullUpdateRoundTrip();
    void placeholderAndCoverUpdates();
    void entriesMoveOnlyFromAnUnusedRow();
    void purgeDeletesOnlyUnusedRows_data();
    void purgeDeletesOnlyUnusedRows();
    void insertsMarkFoldersAndOrderLists();
    void writesTellALockMetWhilePreparing_data();
    void writesTellALockMetWhilePreparing();
};

// A partial update writes the fields set in it and leaves the rest of the row alone. It also marks
// the row as edited, unless it holds no field at all.
void TestDBHelperUpdates::partialMetadataUpdates()
{
    Library library;
    const quint64 comicId = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 infoId = library.comicInfoIdOf(comicId);
    // Clearing edited first gives the later checks their meaning: 0 must survive the empty update,
    // and the mark must come from the one that sets two fields. There is a single comic, so no
    // WHERE is needed.
    QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET title = 'Kept', edited = 0")));

    // Nothing set: no statement, not even the edited mark.
    QVERIFY(DBHelper::updateComicMetadata(infoId, DescriptiveComicMetadataUpdate(), library.db()));
    QCOMPARE(library.scalar(QStringLiteral("SELECT edited FROM comic_info")).toInt(), 0);

    DescriptiveComicMetadataUpdate update;
    update.setField(MetadataField::Number, QStringLiteral("7"));
    // The quote would end a string literal if the value were pasted into the SQL. It has to come
    // back character for character, as a bound value does.
    update.setField(MetadataField::Tags, QStringLiteral("it's; DROP TABLE comic; --"));
    QVERIFY(DBHelper::updateComicMetadata(infoId, update, library.db()));
    const ComicInfo info = DBHelper::loadComicInfo(infoId, library.db()).value();
    QCOMPARE(info.number.toString(), QStringLiteral("7"));
    QCOMPARE(info.tags.toString(), QStringLiteral("it's; DROP TABLE comic; --"));
    QCOMPARE(info.title.toString(), QStringLiteral("Kept"));
    QVERIFY(info.edited);

    const quint64 placeholder = library.addPlaceholder(QStringLiteral("Old"));
    DescriptiveComicMetadataUpdate rename;
    rename.setField(MetadataField::Title, QStringLiteral("New"));
    QVERIFY(DBHelper::updatePlaceholderMetadata(placeholder, rename, library.db()));
    QCOMPARE(DBHelper::loadPlaceholder(placeholder, library.db())->title.toString(), QStringLiteral("New"));
    // An empty update counts as success for placeholders too, so callers need not test for one.
    QVERIFY(DBHelper::updatePlaceholderMetadata(placeholder, DescriptiveComicMetadataUpdate(), library.db()));
}

// With 24 pages, page 24 is stored as read and opened, page 23 only as opened, and page 2 is the
// first that counts as opened. On page 1 the stored flag is the one the record carries.
void TestDBHelperUpdates::fullUpdateDerivesReadAndOpened_data()
{
    QTest::addColumn<QVariant>("numPages");
    QTest::addColumn<int>("currentPage");
    QTest::addColumn<bool>("hasBeenOpened");
    QTest::addColumn<bool>("storedRead");
    QTest::addColumn<bool>("storedOpened");
    QTest::newRow("last page") << QVariant(24) << 24 << false << true << true;
    QTest::newRow("one before") << QVariant(24) << 23 << false << false << true;
    QTest::newRow("page 2 opens") << QVariant(24) << 2 << false << false << true;
    QTest::newRow("page 1 is not opened") << QVariant(24) << 1 << false << false << false;
    QTest::newRow("opened flag kept") << QVariant(24) << 1 << true << false << true;
    // A null page count converts to 0, which equals currentPage here, so comparing the numbers
    // alone would mark the comic as read.
    QTest::newRow("unknown page count") << QVariant() << 0 << false << false << false;
}

// update() works out read from the page position and writes it both to the row and back into the
// record. The opened flag goes to the row alone: on page 24 of 24 with the flag off, the row ends
// up opened while info.hasBeenOpened stays false.
void TestDBHelperUpdates::fullUpdateDerivesReadAndOpened()
{
    QFETCH(QVariant, numPages);
    QFETCH(int, currentPage);
    QFETCH(bool, hasBeenOpened);
    QFETCH(bool, storedRead);
    QFETCH(bool, storedOpened);
    Library library;
    const quint64 infoId = library.comicInfoIdOf(library.addComic(1, QStringLiteral("a.cbz"), 1));
    ComicInfo info = DBHelper::loadComicInfo(infoId, library.db()).value();
    info.numPages = numPages;
    info.currentPage = currentPage;
    info.hasBeenOpened = hasBeenOpened;
    QVERIFY(DBHelper::update(&info, library.db()));
    QCOMPARE(info.read, storedRead);
    QCOMPARE(info.hasBeenOpened, hasBeenOpened); // the record itself keeps its flag
    const ComicInfo stored = DBHelper::loadComicInfo(infoId, library.db()).value();
    QCOMPARE(stored.read, storedRead);
    QCOMPARE(stored.hasBeenOpened, storedOpened);
    QVERIFY(!DBHelper::update(nullptr, library.db()));
}

// Text, numbers, an enum stored as int, JSON and a flag must survive a write and a load.
// currentPage stays as loaded: above 1 it would store the opened flag without setting it in info,
// and the two records could differ.
void TestDBHelperUpdates::fullUpdateRoundTrip()
{
    Library library;
    const quint64 infoId = library.comicInfoIdOf(library.addComic(1, QStringLiteral("a.cbz"), 1));
    ComicInfo info = DBHelper::loadComicInfo(infoId, library.db()).value();
    info.title = QStringLiteral("Title");
    info.series = QStringLiteral("Series");
    info.rating = 4;
    info.bookmark2 = 7;
    info.gamma = 3;
    info.type = static_cast<int>(Tessary::FileType::Yonkoma);
    info.imageFiltersJson = QStringLiteral("{\"x\":1}");
    info.usesExternalCover = true;
    info.lastTimeMetadataSet = 1234;
    QVERIFY(DBHelper::update(&info, library.db()));
    // update() can change info.read, so the comparison is with info as it stands after the call,
    // not with a copy taken before.
    QCOMPARE(DBHelper::loadComicInfo(infoId, library.db()).value(), info);
}

// These narrower writes each have their own function. The comic ones run in turn on the same row,
// and one load at the end shows that none undid what an earlier one wrote.
void TestDBHelperUpdates::placeholderAndCoverUpdates()
{
    Library library;
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("P"), QStringLiteral("k"));
    QVERIFY(DBHelper::updatePlaceholderCover(placeholder, std::nullopt, library.db()));
    QVERIFY(library.scalar(QStringLiteral("SELECT coverKey FROM placeholder")).isNull());
    QVERIFY(DBHelper::updatePlaceholderCover(placeholder, QStringLiteral("new"), library.db()));
    QCOMPARE(DBHelper::loadPlaceholder(placeholder, library.db())->coverKey, std::optional<QString>(QStringLiteral("new")));
    // Only one placeholder exists, so this id matches no row, and an update that finds no row is
    // reported as a failure.
    QVERIFY(!DBHelper::updatePlaceholderCover(placeholder + 10, QStringLiteral("x"), library.db()));

    const quint64 infoId = library.comicInfoIdOf(library.addComic(1, QStringLiteral("a.cbz"), 1));
    ComicInfo info = DBHelper::loadComicInfo(infoId, library.db()).value();
    info.coverPage = 3;
    info.originalCoverSize = QStringLiteral("800x1200");
    info.coverSizeRatio = 0.75;
    info.usesExternalCover = true;
    info.lastTimeCoverSet = 99;
    QVERIFY(DBHelper::updateComicCover(info, library.db()));
    QVERIFY(DBHelper::updateComicType(infoId, Tessary::FileType::Manga, library.db()));
    info.added = 55;
    // info was loaded before updateComicType() ran. The stored type checked below shows that
    // updateAdded() does not write the record's older type over it, though it is handed the whole
    // record.
    QVERIFY(DBHelper::updateAdded(info, library.db()));
    const ComicInfo stored = DBHelper::loadComicInfo(infoId, library.db()).value();
    QCOMPARE(stored.coverPage.toInt(), 3);
    QCOMPARE(stored.originalCoverSize.toString(), QStringLiteral("800x1200"));
    QCOMPARE(stored.type.toInt(), 1);
    QCOMPARE(stored.added.toLongLong(), 55);
    QVERIFY(stored.edited);
}

// moveEntriesToComicInfo() repoints reading list and label entries from one comic_info row to
// another, but only once no comic uses the old row. The first call must therefore leave the
// entries alone, and the second, after the old comic is deleted, must move both.
void TestDBHelperUpdates::entriesMoveOnlyFromAnUnusedRow()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 oldComic = library.addComic(1, QStringLiteral("old.cbz"), 1);
    const quint64 newComic = library.addComic(1, QStringLiteral("new.cbz"), 2);
    const quint64 oldInfo = library.comicInfoIdOf(oldComic);
    const quint64 newInfo = library.comicInfoIdOf(newComic);
    const quint64 list = library.addReadingList(QStringLiteral("L"));
    const quint64 label = DBHelper::insertLabel(QStringLiteral("L"), Tessary::green, db);
    QVERIFY(DBHelper::addEntries(readingListEntryTable, list, {ComicId(oldComic)}, db));
    QVERIFY(DBHelper::addEntries(labelEntryTable, label, {ComicId(oldComic)}, db));

    // True means there was no error, not that anything moved: the entry still points at oldInfo
    // afterwards.
    QVERIFY(DBHelper::moveEntriesToComicInfo(oldInfo, newInfo, db));
    QCOMPARE(library.scalar(QStringLiteral("SELECT comic_info_id FROM reading_list_entry")).toULongLong(), oldInfo);

    QVERIFY(library.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(oldComic)));
    QVERIFY(DBHelper::moveEntriesToComicInfo(oldInfo, newInfo, db));
    QCOMPARE(library.scalar(QStringLiteral("SELECT comic_info_id FROM reading_list_entry")).toULongLong(), newInfo);
    QCOMPARE(library.scalar(QStringLiteral("SELECT comic_info_id FROM label_entry")).toULongLong(), newInfo);
}

void TestDBHelperUpdates::purgeDeletesOnlyUnusedRows_data()
{
    // An entry of either kind of list keeps the metadata of a comic whose file
    // is gone: the list still names it.
    QTest::addColumn<bool>("label");
    QTest::newRow("reading list entry") << false;
    QTest::newRow("label entry") << true;
}

// Three comics cover three cases: used keeps its comic row, listed loses it but stays in a list,
// and gone has neither. Only the metadata of gone may be purged.
void TestDBHelperUpdates::purgeDeletesOnlyUnusedRows()
{
    QFETCH(bool, label);
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 used = library.addComic(1, QStringLiteral("used.cbz"), 1);
    const quint64 listed = library.addComic(1, QStringLiteral("listed.cbz"), 2);
    const quint64 gone = library.addComic(1, QStringLiteral("gone.cbz"), 3);
    if (label) {
        const quint64 id = DBHelper::insertLabel(QStringLiteral("L"), Tessary::green, db);
        QVERIFY(DBHelper::addEntries(labelEntryTable, id, {ComicId(listed)}, db));
    } else {
        const quint64 id = library.addReadingList(QStringLiteral("L"));
        QVERIFY(DBHelper::addEntries(readingListEntryTable, id, {ComicId(listed)}, db));
    }
    QVERIFY(DBHelper::purgeUnusedComicInfo(db).isEmpty());

    QVERIFY(library.exec(QStringLiteral("DELETE FROM comic WHERE id IN (%1, %2)").arg(listed).arg(gone)));
    // The result holds the hashes of the deleted rows, and hashFor(3) is the one gone was added
    // with.
    QCOMPARE(DBHelper::purgeUnusedComicInfo(db), QList<QString>{DBHelperTest::hashFor(3)});
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic_info")).toInt(), 2);
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic_info WHERE hash = '%1'")
                                    .arg(DBHelperTest::hashFor(2))).toInt(),
             1);
    Q_UNUSED(used);
}

// Checks what inserts do beyond storing a row: a new comic marks folders above it as updated,
// smart lists get the next place in the order, and unknown parents are turned down.
void TestDBHelperUpdates::insertsMarkFoldersAndOrderLists()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 a = library.addFolder(1, QStringLiteral("A"));
    const quint64 b = library.addFolder(a, QStringLiteral("B"));
    // The time is in whole seconds, so a mark may equal it, hence >= below. An unmarked folder
    // holds NULL, which converts to 0 and fails that check.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // The comic goes into B, yet A must be marked as well, since the mark climbs from folder to
    // parent. It stops short of folder 1, which holds A.
    library.addComic(b, QStringLiteral("deep.cbz"), 1);
    QVERIFY(library.scalar(QStringLiteral("SELECT updated FROM folder WHERE id = %1").arg(a)).toLongLong() >= before);
    QVERIFY(library.scalar(QStringLiteral("SELECT updated FROM folder WHERE id = %1").arg(b)).toLongLong() >= before);
    QVERIFY(library.scalar(QStringLiteral("SELECT updated FROM folder WHERE id = 1")).isNull());
    library.addComic(1, QStringLiteral("top.cbz"), 2);
    QVERIFY(library.scalar(QStringLiteral("SELECT updated FROM folder WHERE id = 1")).isNull());

    // A parent that does not exist fails on its key; the added time is set all the same.
    Folder orphan;
    orphan.parentId = 999;
    orphan.name = QStringLiteral("orphan");
    // insert() reports failure as 0 instead of an id.
    QCOMPARE(DBHelper::insert(orphan, db), quint64(0));
    QVERIFY(orphan.added >= before);

    const quint64 label = DBHelper::insertLabel(QStringLiteral("G"), Tessary::green, db);
    QCOMPARE(library.scalar(QStringLiteral("SELECT ordering FROM label WHERE id = %1").arg(label)).toInt(), 4);
    QCOMPARE(library.scalar(QStringLiteral("SELECT color FROM label WHERE id = %1").arg(label)).toString(),
             QStringLiteral("green"));

    const auto first = DBHelper::insertSmartList(QStringLiteral("S1"), QStringLiteral("read:false"), db);
    const auto second = DBHelper::insertSmartList(QStringLiteral("S2"), QStringLiteral("x"), db);
    QVERIFY(first && second);
    // Smart lists are numbered as they are inserted, 0 and then 1. Both optionals were checked
    // above, before they are dereferenced here.
    QCOMPARE(DBHelper::loadSmartList(*first, db)->ordering, 0);
    QCOMPARE(DBHelper::loadSmartList(*second, db)->ordering, 1);

    const quint64 parentList = library.addReadingList(QStringLiteral("Parent"));
    const quint64 child = DBHelper::insertReadingList(QStringLiteral("Child"), parentList, 0, db);
    QCOMPARE(DBHelper::loadReadingListInfo(child, db)->parentId, std::optional<quint64>(parentList));

    // A top-level list has no parent, and may sit in a list folder.
    const quint64 top = DBHelper::insertReadingList(QStringLiteral("Top"), std::nullopt, 3, db);
    QVERIFY(top);
    QVERIFY(library.scalar(QStringLiteral("SELECT parentId FROM reading_list WHERE id = %1").arg(top)).isNull());
    QCOMPARE(DBHelper::loadReadingListInfo(top, db)->parentId, std::optional<quint64>());
    const auto folder = DBHelper::insertListFolder(ListFolderKind::ReadingList, std::nullopt, QStringLiteral("F"), db);
    QVERIFY(folder);
    // The list folder is an optional last argument, separate from the parent list: Filed has a
    // folder and no parent, Top has neither.
    const quint64 filed = DBHelper::insertReadingList(QStringLiteral("Filed"), std::nullopt, 0, db, folder->id);
    QVERIFY(filed);
    QCOMPARE(library.scalar(QStringLiteral("SELECT folder_id FROM reading_list WHERE id = %1").arg(filed)).toULongLong(),
             folder->id);
    // A parent or a folder that does not exist: refused by the keys, nothing stored.
    QCOMPARE(DBHelper::insertReadingList(QStringLiteral("Orphan"), 4242, 0, db), quint64(0));
    QCOMPARE(DBHelper::insertReadingList(QStringLiteral("Lost"), std::nullopt, 0, db, 4242), quint64(0));
    QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM reading_list WHERE name IN ('Orphan', 'Lost')")).toInt(), 0);
}

// A write that is the first statement of a new connection meets a library
// held by another program while SQLite reads the schema: what it tells is
// the lock, not the mismatch of a statement run without having prepared.
void TestDBHelperUpdates::writesTellALockMetWhilePreparing_data()
{
    // The names serve as row titles and as keys, because the test picks its call by comparing the
    // same text. A name added here needs a matching branch there, or its row ends in QFAIL.
    QTest::addColumn<QString>("write");
    for (const char *write :
         { "full comic update", "read mark", "unread mark", "comic type", "comic cover", "new folder", "new comic",
           "new label", "new placeholder", "folder rename", "folder removal", "comic removal", "library type",
           "favourites removal", "reading list rename", "reading list removal", "entries reorder", "entries removal",
           "list into a folder", "new list folder", "list folder rename", "list folder removal", "label rename",
           "label removal", "smart list update", "smart list removal", "placeholder placement",
           "placeholders out of a folder" })
        QTest::newRow(write) << QString::fromLatin1(write);
}

// Each row builds the same library, closes it, locks it and tries one write on a new connection.
// The write must report failure in its result, name the lock in its message and leave no
// transaction open.
void TestDBHelperUpdates::writesTellALockMetWhilePreparing()
{
    QFETCH(QString, write);
    Library library;
    const quint64 folderId = library.addFolder(1, QStringLiteral("Series"));
    const quint64 comicId = library.addComic(folderId, QStringLiteral("a.cbz"), 1);
    // Records and ids the writes need are gathered here, while the library is still free. Under
    // the lock a read would fail as well and hide what the write does.
    ComicInfo info = DBHelper::loadComicInfo(library.comicInfoIdOf(comicId), library.db()).value();
    const quint64 placeholderId = library.addPlaceholder(QStringLiteral("Gap"));
    library.placeInFolder(placeholderId, folderId);
    const quint64 listId = library.addReadingList(QStringLiteral("Queue"));
    // Two entries give the reorder row something to swap.
    QVERIFY(DBHelper::addEntries(readingListEntryTable, listId, { ComicId(comicId), PlaceholderId(placeholderId) },
                                 library.db()));
    const QList<ListItemId> entries = library.entriesOf(readingListEntryTable, listId);
    QCOMPARE(entries.size(), 2);
    const quint64 labelId = DBHelper::insertLabel(QStringLiteral("Kept"), Tessary::blue, library.db());
    const quint64 smartListId
            = DBHelper::insertSmartList(QStringLiteral("Unread"), QStringLiteral("read:false"), library.db()).value();
    const ListFolderId listFolder = DBHelper::insertListFolder(ListFolderKind::ReadingList, std::nullopt,
                                                               QStringLiteral("Shelf"), library.db())
                                            .value();
    // Closes the fixture's own connection, so that the write runs on one that has not read the
    // schema yet.
    library.release();

    // A short wait lets each row fail quickly instead of sitting out the usual busy timeout. The
    // guard puts -1 back even when a failed check returns early, so later rows do not inherit the
    // setting.
    DatabaseBusyTimeout::setForTesting(50);
    const auto restore = qScopeGuard([] { DatabaseBusyTimeout::setForTesting(-1); });
    LibraryLockHolder lock(library.dbFile());
    // Without the lock the writes would go through, so a failure to take it has to show here and
    // not be blamed on a write.
    QVERIFY(lock.isHeld());
    // Kept outside the block because removeDatabase() needs the name after db is gone: Qt wants
    // the QSqlDatabase copies destroyed before the connection is removed.
    QString connectionName;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(library.dataFolder());
        // Opening succeeds in spite of the lock, since SQLite reads the schema only when a
        // statement first needs it.
        QVERIFY(db.isOpen());
        connectionName = db.connectionName();
        // Capturing starts after the open, so the lines come from the write and not from
        // loadDatabase().
        LogCapture log;
        QString errorText;
        // Starts as true, so the check for failure passes only when the chosen call itself
        // returned a failing result.
        bool written = true;
        if (write == QLatin1String("full comic update")) {
            written = DBHelper::update(&info, db);
        } else if (write == QLatin1String("read mark")) {
            written = DBHelper::setComicRead(comicId, true, db);
        } else if (write == QLatin1String("unread mark")) {
            written = DBHelper::setComicInfoRead(info.id, false, db);
        } else if (write == QLatin1String("comic type")) {
            written = DBHelper::updateComicType(info.id, Tessary::FileType::Manga, db);
        } else if (write == QLatin1String("comic cover")) {
            written = DBHelper::updateComicCover(info, db);
        } else if (write == QLatin1String("new folder")) {
            Folder folder;
            folder.parentId = 1;
            folder.name = QStringLiteral("New");
            folder.path = QStringLiteral("/New");
            // The calls report failure in different ways: false, an id of 0 or an empty optional.
            // Each branch reduces its own to the one flag.
            written = DBHelper::insert(folder, db) != 0;
        } else if (write == QLatin1String("new comic")) {
            ComicDB comic;
            comic.parentId = folderId;
            comic.name = QStringLiteral("b.cbz");
            comic.path = QStringLiteral("/Series/b.cbz");
            comic.info.hash = DBHelperTest::hashFor(2);
            written = DBHelper::insert(comic, db, false) != 0;
        } else if (write == QLatin1String("new label")) {
            written = DBHelper::insertLabel(QStringLiteral("Red"), Tessary::red, db) != 0;
        } else if (write == QLatin1String("new placeholder")) {
            Placeholder placeholder;
            placeholder.title = QStringLiteral("Missing");
            written = DBHelper::insertPlaceholder(placeholder, db).has_value();
        } else if (write == QLatin1String("folder rename")) {
            // This call hands its message back through a parameter, so for this row the check
            // below reads errorText instead of the log.
            written = DBHelper::renameFolder(folderId, QStringLiteral("Renamed"), QStringLiteral("/Series"),
                                             QStringLiteral("/Renamed"), db, &errorText);
        } else if (write == QLatin1String("folder removal")) {
            written = DBHelper::removeFolder(folderId, db);
        } else if (write == QLatin1String("comic removal")) {
            written = DBHelper::removeComic(comicId, db);
        } else if (write == QLatin1String("library type")) {
            written = DBHelper::setLibraryType(Tessary::FileType::Manga, db);
        } else if (write == QLatin1String("favourites removal")) {
            written = DBHelper::removeComicsFromFavorites({ comicId }, db);
        } else if (write == QLatin1String("reading list rename")) {
            written = DBHelper::renameReadingList(listId, QStringLiteral("Later"), db);
        } else if (write == QLatin1String("reading list removal")) {
            written = DBHelper::removeListFromDB(listId, db).has_value();
        } else if (write == QLatin1String("entries reorder")) {
            written = DBHelper::reorderEntries(readingListEntryTable, listId, { entries.at(1), entries.at(0) }, db);
        } else if (write == QLatin1String("entries removal")) {
            written = removeEntries(readingListEntryTable, listId, entries, db).has_value();
        } else if (write == QLatin1String("list into a folder")) {
            written = DBHelper::moveListToFolder(0, listId, listFolder.id, db);
        } else if (write == QLatin1String("new list folder")) {
            written = DBHelper::insertListFolder(ListFolderKind::ReadingList, std::nullopt, QStringLiteral("Box"), db)
                              .has_value();
        } else if (write == QLatin1String("list folder rename")) {
            written = DBHelper::renameListFolder(listFolder, QStringLiteral("Case"), db);
        } else if (write == QLatin1String("list folder removal")) {
            written = DBHelper::removeListFolder(listFolder, db).has_value();
        } else if (write == QLatin1String("label rename")) {
            written = DBHelper::renameLabel(labelId, QStringLiteral("Kept too"), db);
        } else if (write == QLatin1String("label removal")) {
            written = DBHelper::removeLabelFromDB(labelId, db).has_value();
        } else if (write == QLatin1String("smart list update")) {
            written = DBHelper::updateSmartList(smartListId, QStringLiteral("Read"), QStringLiteral("read:true"), db);
        } else if (write == QLatin1String("smart list removal")) {
            written = DBHelper::removeSmartList(smartListId, db);
        } else if (write == QLatin1String("placeholder placement")) {
            written = DBHelper::placePlaceholderInFolder(placeholderId, 1, db);
        } else if (write == QLatin1String("placeholders out of a folder")) {
            written = DBHelper::removePlaceholdersFromFolder({ PlaceholderId(placeholderId) }, FolderId(folderId), db)
                              .has_value();
        } else {
            QFAIL(qPrintable(write));
        }
        QVERIFY(!written);
        const QString told = write == QLatin1String("folder rename") ? errorText : log.lines().join(QLatin1Char('\n'));
        QVERIFY2(told.contains(QStringLiteral("database is locked")), qPrintable(told));
        // Qt reports this when values are bound to a statement that was never prepared. It would
        // point away from the lock, so it must be absent even if the lock is named too.
        QVERIFY2(!told.contains(QStringLiteral("Parameter count mismatch")), qPrintable(told));
        // A write that opened a transaction ended it: a new one can begin.
        QVERIFY(db.transaction());
        QVERIFY(db.rollback());
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QTEST_GUILESS_MAIN(TestDBHelperUpdates)
#include "tst_dbhelper_updates.moc"
