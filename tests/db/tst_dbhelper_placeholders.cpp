/*
 * Exercises the placeholder side of the library database with Qt Test: placing, purging and
 * reusing placeholders, moving lists into folders, and linking a placeholder or a deleted comic to
 * a real one. Each test builds its own Library, arranges rows and cover files through it, calls
 * DBHelper or the link functions, and checks the outcome with loaders and raw SQL. A link spans
 * the database and the disk: assignComicToPlaceholder or mergeDeletedComicState changes rows and
 * records file work in a MissingComicLinkFiles, then the transaction ends, and
 * finishPlaceholderLinkCovers settles the files by whether it was committed.
 */
#include "tst_dbhelper_fixture.h"

#include "db/missingcomiclinks.h"
#include "db/trackedissues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

using DBHelperTest::Library;

namespace {

// A cover file of the given size; PNG content under the ".jpg" name, as the
// readers take the format from the content.
bool writeCover(const QString &path, int width, int height)
{
    // QImage::save does not create missing directories, so the cover folder has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The explicit format overrides the suffix; without it QImage would choose JPEG from the
    // ".jpg" name.
    return image.save(path, "PNG");
}

// Reads the first value of any statement as a number, so the tests also use it for ids and
// orderings. A NULL or a missing row converts to 0 as well, so a comparison with 0 cannot tell
// those apart.
quint64 count(Library &library, const QString &statement)
{
    return library.scalar(statement).toULongLong();
}

QString placeholderCover(Library &library, const QString &key)
{
    return placeholderCoverPath(library.dataFolder(), key);
}

} // namespace

// Qt Test runs the private slots in declaration order and reports each by name; a slot ending in
// _data supplies rows instead of being a test. The test functions share no members, so they can be
// reordered or run singly.
class TestDBHelperPlaceholders : public QObject
{
    Q_OBJECT

private slots:
    // Placing and inserting
    void placingTwiceKeepsOnePlacement();
    void insertedPlaceholdersFollowTheListsEntries();
    void aFailedPlacementStopsTheInsert();
    // Taking out and purging
    void removingFromOneOfTwoFoldersKeepsThePlaceholder();
    void unusedPlaceholdersAreDeletedWithTheirCoverKeys();
    void aSharedCoverStaysWhileAPlaceholderNamesIt();
    // Comic Vine issues
    void comicVineIssuesReusePlaceholdersAndReturnUntakenCovers();
    void aBlankComicVineIdChangesNothing();
    // Moving lists into list folders
    void movingListsIntoFolders();
    void removingAFolderCascades();

    // Linking a placeholder
    void linkingHandsEntriesMetadataAndCoverToTheComic();
    void aRolledBackLinkLeavesNoCopiedCover();
    void aPlaceholderPlacedElsewhereSurvivesTheLink();
    void aComicWithACoverKeepsIt();
    void aCoverThatCannotBeCopiedFailsTheLink_data();
    void aCoverThatCannotBeCopiedFailsTheLink();
    // Linking a deleted comic and single entries
    void mergingADeletedComicHandsOverItsReadingState();
    void mergingKeepsTheProgressOfAnOpenedComic();
    void mergingRefusesRowsThatAreNotADeletedComic();
    void assigningAnEntry();
    void listsGainingTheComicAreNamedWithoutTheCurrentList();
};

void TestDBHelperPlaceholders::placingTwiceKeepsOnePlacement()
{
    Library library;
    // The first argument is the parent folder. Folder 1 is already there in a new Library, so
    // tests hang their folders below it.
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("P"));
    // Both calls must report success: placing a placeholder where it already is counts as done,
    // not as an error, and adds no second row.
    QVERIFY(DBHelper::placePlaceholderInFolder(placeholder, folder, library.db()));
    QVERIFY(DBHelper::placePlaceholderInFolder(placeholder, folder, library.db()));
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM folder_placeholder")), 1u);
}

// Inserting into a reading list appends behind the entries already there, and inserting into a
// folder places each new placeholder in it.
void TestDBHelperPlaceholders::insertedPlaceholdersFollowTheListsEntries()
{
    Library library;
    const quint64 list = library.addReadingList(QStringLiteral("L"));
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    Placeholder first;
    first.number = QStringLiteral("1");
    first.coverKey = QStringLiteral("k1");
    // No cover key here, so the read-back below can show that an unset key returns as an empty
    // optional and not as an empty string.
    Placeholder second;
    second.number = QStringLiteral("2");

    QVERIFY(DBHelper::insertPlaceholderInReadingList({ first, second }, list, library.db()));
    QCOMPARE(library.orderingsOf(readingListEntryTable, list), QList<int>({ 0, 1 }));
    // The second call continues the numbering: with orderings 0 and 1 taken, the new entry gets 2.
    QVERIFY(DBHelper::insertPlaceholderInReadingList({ first }, list, library.db()));
    QCOMPARE(library.orderingsOf(readingListEntryTable, list), QList<int>({ 0, 1, 2 }));

    QVERIFY(DBHelper::insertPlaceholderInFolder({ first, second }, folder, library.db()));
    const std::optional<QList<Placeholder>> placed = DBHelper::getFolderPlaceholders(folder, library.db());
    // QVERIFY leaves the test function on failure, so the dereferences below are reached only with
    // a value.
    QVERIFY(placed);
    QCOMPARE(placed->size(), 2);
    QCOMPARE(placed->at(0).number.toString(), QStringLiteral("1"));
    QCOMPARE(placed->at(0).coverKey, std::optional<QString>(QStringLiteral("k1")));
    QCOMPARE(placed->at(1).coverKey, std::optional<QString>());
}

// Inserts two placeholders into a folder that does not exist, to show where the work stops and
// what it leaves behind.
void TestDBHelperPlaceholders::aFailedPlacementStopsTheInsert()
{
    Library library;
    Placeholder placeholder;
    placeholder.number = QStringLiteral("1");
    // No folder 99: the placement breaks the foreign key after the first insert.
    QVERIFY(!DBHelper::insertPlaceholderInFolder({ placeholder, placeholder }, 99, library.db()));
    // One row, not two and not zero: the first placeholder was written before its placement
    // failed, and the loop ended before the second. The call does not undo that first row, so a
    // caller that needs all or nothing has to roll back its own transaction.
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM placeholder")), 1u);
}

// A placeholder lives as long as a folder or a list entry names it. The removal returns the cover
// keys that nothing needs any more, so an empty list means success with no file to delete, while
// an unset result means failure.
void TestDBHelperPlaceholders::removingFromOneOfTwoFoldersKeepsThePlaceholder()
{
    Library library;
    const quint64 folderA = library.addFolder(1, QStringLiteral("A"));
    const quint64 folderB = library.addFolder(1, QStringLiteral("B"));
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("P"), QStringLiteral("key"));
    library.placeInFolder(placeholder, folderA);
    library.placeInFolder(placeholder, folderB);

    RemovalResult removed =
        DBHelper::removePlaceholdersFromFolder({ PlaceholderId(placeholder) }, FolderId(folderA), library.db());
    QVERIFY(removed);
    // Folder B still holds the placeholder, so its row and its key both stay.
    QVERIFY(removed->isEmpty());
    QVERIFY(DBHelper::loadPlaceholder(placeholder, library.db()));

    removed = DBHelper::removePlaceholdersFromFolder({ PlaceholderId(placeholder) }, FolderId(folderB), library.db());
    QVERIFY(removed);
    // B was the last folder and no list names the placeholder, so the row goes and its key is
    // handed back to the caller.
    QCOMPARE(*removed, QList<QString>({ QStringLiteral("key") }));
    QVERIFY(!DBHelper::loadPlaceholder(placeholder, library.db()));

    // A placeholder that a list entry names stays when it leaves its last folder.
    const quint64 listed = library.addPlaceholder(QStringLiteral("Q"), QStringLiteral("q"));
    library.placeInFolder(listed, folderA);
    const quint64 list = library.addReadingList(QStringLiteral("L"));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, list, { PlaceholderId(listed) }, library.db()));
    removed = DBHelper::removePlaceholdersFromFolder({ PlaceholderId(listed) }, FolderId(folderA), library.db());
    QVERIFY(removed);
    QVERIFY(removed->isEmpty());
    QVERIFY(DBHelper::loadPlaceholder(listed, library.db()));
    // Keeping the placeholder does not keep the placement: the row for folder A is gone, as are
    // both placements of the first placeholder.
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM folder_placeholder")), 0u);
}

// The sweep must respect three kinds of reference: a folder placement, a reading list entry and a
// label entry. One placeholder is set up for each.
void TestDBHelperPlaceholders::unusedPlaceholdersAreDeletedWithTheirCoverKeys()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    const quint64 list = library.addReadingList(QStringLiteral("L"));
    const quint64 label = DBHelper::insertLabel(QStringLiteral("Label"), Tessary::red, library.db());
    const quint64 placed = library.addPlaceholder(QStringLiteral("placed"), QStringLiteral("a"));
    const quint64 inList = library.addPlaceholder(QStringLiteral("in list"), QStringLiteral("b"));
    const quint64 inLabel = library.addPlaceholder(QStringLiteral("in label"), QStringLiteral("c"));
    library.placeInFolder(placed, folder);
    QVERIFY(DBHelper::addEntries(readingListEntryTable, list, { PlaceholderId(inList) }, library.db()));
    QVERIFY(DBHelper::addEntries(labelEntryTable, label, { PlaceholderId(inLabel) }, library.db()));

    std::optional<QList<QString>> keys = DBHelper::removeUnusedPlaceholders(library.db());
    QVERIFY(keys);
    QVERIFY(keys->isEmpty());
    // With one reference apiece, all three placeholders survive the first sweep.
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM placeholder")), 3u);

    library.addPlaceholder(QStringLiteral("unused with cover"), QStringLiteral("d"));
    library.addPlaceholder(QStringLiteral("unused without cover"));
    keys = DBHelper::removeUnusedPlaceholders(library.db());
    QVERIFY(keys);
    // Two placeholders are swept but one key is returned: the one without a cover contributes
    // nothing to the list. The count below, back at 3, shows that both rows went.
    QCOMPARE(*keys, QList<QString>({ QStringLiteral("d") }));
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM placeholder")), 3u);
}

// The placeholders of tracked issues all take the one cover the user chose: a
// removal hands the key back for deletion only with the last of them.
void TestDBHelperPlaceholders::aSharedCoverStaysWhileAPlaceholderNamesIt()
{
    // The same key goes through three ways of losing a placeholder in turn: removal from the
    // folder, the unused sweep, and a link. The steps build on each other, so their order matters.
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    const QString key = QStringLiteral("shared");
    QVERIFY(writeCover(placeholderCover(library, key), 40, 60));
    // QCOMPARE returns only from this lambda on failure, so the test itself would carry on. The
    // lambda has to return void for the macro to compile.
    const auto createIssues = [&](const QList<QString> &numbers) {
        QCOMPARE(createTrackedIssuePlaceholders(folder, numbers, {}, key, library.db()),
                 std::optional<int>(int(numbers.size())));
    };
    // Looks the id up by issue number. Each number from 1 to 6 is used once in this test, so the
    // query matches one row at most; without a match the id is 0.
    const auto placeholderOf = [&](const QString &number) {
        return count(library, QStringLiteral("SELECT id FROM placeholder WHERE number = '%1'").arg(number));
    };

    // Removed from its folder through the removal runner.
    createIssues({ QStringLiteral("1"), QStringLiteral("2") });
    RemovalResult removed =
        DBHelper::removePlaceholdersFromFolder({ PlaceholderId(placeholderOf(QStringLiteral("1"))) }, FolderId(folder),
                                               library.db());
    QVERIFY(removed);
    // Placeholder 2 still names the shared key, so removing placeholder 1 must not report it.
    QVERIFY(removed->isEmpty());
    removed = DBHelper::removePlaceholdersFromFolder({ PlaceholderId(placeholderOf(QStringLiteral("2"))) },
                                                     FolderId(folder), library.db());
    QVERIFY(removed);
    // Placeholder 2 was the last to name the key, so now it is reported.
    QCOMPARE(*removed, QList<QString>({ key }));

    // Swept as unused while another one is still placed.
    createIssues({ QStringLiteral("3"), QStringLiteral("4") });
    // Deleting the placement with raw SQL leaves placeholder 3 without a reference but still in
    // its table, which is the state the sweep looks for. Going through
    // removePlaceholdersFromFolder would have deleted it at once.
    QVERIFY(library.exec(QStringLiteral("DELETE FROM folder_placeholder WHERE placeholder_id = %1")
                                 .arg(placeholderOf(QStringLiteral("3")))));
    std::optional<QList<QString>> swept = DBHelper::removeUnusedPlaceholders(library.db());
    QVERIFY(swept);
    // Placeholder 3 is unused, but its key stays out of the result because placeholder 4 names it
    // too.
    QVERIFY(swept->isEmpty());

    // Linked to a real comic of the folder.
    const quint64 comic = library.addComic(folder, QStringLiteral("4.cbz"), 1);
    // Collects the file work of one link. The tests use a fresh one for each link, so that the
    // keys and paths of two links do not mix.
    MissingComicLinkFiles files;
    QVERIFY(library.db().transaction());
    QVERIFY(assignComicToPlaceholder(placeholderOf(QStringLiteral("4")), library.comicInfoIdOf(comic),
                                     library.dataFolder(), library.db(), files));
    QVERIFY(library.db().commit());
    // The last argument says whether the transaction was committed. With true, the covers of the
    // recorded placeholder keys are deleted; doing this before the commit could lose a file whose
    // row then comes back.
    finishPlaceholderLinkCovers(library.dataFolder(), files, true);
    // Nothing is left: 1 and 2 were removed, 3 was swept and 4 was replaced by the comic.
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM placeholder")), 0u);
    QCOMPARE(files.placeholderCoverKeys, QStringList({ key }));
    QVERIFY(!QFile::exists(placeholderCover(library, key)));

    // With a second placeholder left, the link keeps the file.
    QVERIFY(writeCover(placeholderCover(library, key), 40, 60));
    // The cover had to be written again above, because finishing the previous link deleted it.
    createIssues({ QStringLiteral("5"), QStringLiteral("6") });
    // The last argument selects the comic's hash. A number other than the 1 used above gives this
    // comic its own cover path, where no cover lies yet.
    const quint64 other = library.addComic(folder, QStringLiteral("5.cbz"), 2);
    MissingComicLinkFiles kept;
    QVERIFY(library.db().transaction());
    QVERIFY(assignComicToPlaceholder(placeholderOf(QStringLiteral("5")), library.comicInfoIdOf(other),
                                     library.dataFolder(), library.db(), kept));
    QVERIFY(library.db().commit());
    finishPlaceholderLinkCovers(library.dataFolder(), kept, true);
    // Placeholder 6 still names the key, so the link of placeholder 5 records nothing to delete
    // and the file stays.
    QVERIFY(kept.placeholderCoverKeys.isEmpty());
    QVERIFY(QFile::exists(placeholderCover(library, key)));
}

// Four issues meet four situations: 100 is held by a comic in the folder, 200 has placeholders
// without a cover, 300 has a placeholder with one, and 400 is new. Covers that were supplied but
// not put to use come back to the caller.
void TestDBHelperPlaceholders::comicVineIssuesReusePlaceholdersAndReturnUntakenCovers()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Volume"));
    const quint64 elsewhere = library.addFolder(1, QStringLiteral("Elsewhere"));
    const quint64 comic = library.addComic(folder, QStringLiteral("1.cbz"), 1);
    DescriptiveComicMetadataUpdate held;
    held.setField(MetadataField::ComicVineID, QStringLiteral("100"));
    // Writing the id into the comic's metadata is what makes the folder count as holding issue
    // 100.
    QVERIFY(DBHelper::updateComicMetadata(library.comicInfoIdOf(comic), held, library.db()));

    // Two placeholders elsewhere carry issue 200: the lower id is reused.
    // Issue 300's placeholder has a cover already.
    const auto withComicVineId = [&](const QString &id, const std::optional<QString> &cover) {
        // Builds a placeholder with nothing but its Comic Vine id and perhaps a cover. A failed
        // insert yields id 0, which the comparisons below would expose.
        Placeholder placeholder;
        placeholder.comicVineID = id;
        placeholder.coverKey = cover;
        return DBHelper::insertPlaceholder(placeholder, library.db()).value_or(0);
    };
    const quint64 reused = withComicVineId(QStringLiteral("200"), {});
    const quint64 later = withComicVineId(QStringLiteral("200"), {});
    const quint64 covered = withComicVineId(QStringLiteral("300"), QStringLiteral("old"));
    // Placed in another folder only, so reusing it has to add a second placement rather than move
    // the first. The one for issue 300 is in no folder at all.
    library.placeInFolder(reused, elsewhere);

    // The id goes in twice: as the field of the issue and as part of the metadata to be written to
    // the placeholder.
    const auto issue = [](const QString &id, const QString &title, const std::optional<QString> &cover) {
        MissingIssue missing;
        missing.comicVineID = id;
        missing.metadata.setField(MetadataField::Title, title);
        missing.metadata.setField(MetadataField::ComicVineID, id);
        missing.coverKey = cover;
        return missing;
    };
    const QList<MissingIssue> issues { issue(QStringLiteral("100"), QStringLiteral("held"), QStringLiteral("c100")),
                                       issue(QStringLiteral("200"), QStringLiteral("two"), QStringLiteral("c200")),
                                       issue(QStringLiteral("300"), QStringLiteral("three"), QStringLiteral("c300")),
                                       issue(QStringLiteral("400"), QStringLiteral("four"), {}) };
    const std::optional<QList<QString>> untaken =
        DBHelper::placeholdersForComicVineIssues(issues, folder, library.db());
    QVERIFY(untaken);
    // c100 is unused because a comic already covers that issue, and c300 because its placeholder
    // keeps "old". c200 was taken, and issue 400 brought no cover to return.
    QCOMPARE(*untaken, QList<QString>({ QStringLiteral("c100"), QStringLiteral("c300") }));

    const std::optional<QList<Placeholder>> placed = DBHelper::getFolderPlaceholders(folder, library.db());
    QVERIFY(placed);
    // Three placements for four issues: the one a comic already holds gets none.
    QCOMPARE(placed->size(), 3);
    QCOMPARE(placed->at(0).id, reused);
    // The reused row was inserted without a title, so "two" shows that the issue's metadata is
    // written to an existing placeholder and not just to a new one.
    QCOMPARE(placed->at(0).title.toString(), QStringLiteral("two"));
    QCOMPARE(placed->at(0).coverKey, std::optional<QString>(QStringLiteral("c200")));
    QCOMPARE(placed->at(1).id, covered);
    // A cover that is already set wins over the supplied one.
    QCOMPARE(placed->at(1).coverKey, std::optional<QString>(QStringLiteral("old")));
    QCOMPARE(placed->at(2).title.toString(), QStringLiteral("four"));
    QCOMPARE(placed->at(2).comicVineID.toString(), QStringLiteral("400"));
    QCOMPARE(placed->at(2).coverKey, std::optional<QString>());
    // The reused placeholder stays in its other folder too; the later twin is untouched.
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM folder_placeholder WHERE placeholder_id = %1").arg(reused)),
             2u);
    // Its title stays null: when two placeholders carry one id, metadata goes to the lower one
    // alone.
    QVERIFY(DBHelper::loadPlaceholder(later, library.db())->title.isNull());

    // An empty list of issues is a success with no covers to return, not a failure.
    QVERIFY(DBHelper::placeholdersForComicVineIssues({}, folder, library.db())->isEmpty());
}

// One blank id refuses the whole call. The id is two spaces, so an id of nothing but whitespace
// counts as blank.
void TestDBHelperPlaceholders::aBlankComicVineIdChangesNothing()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Volume"));
    MissingIssue good;
    good.comicVineID = QStringLiteral("1");
    MissingIssue blank;
    blank.comicVineID = QStringLiteral("  ");
    QVERIFY(!DBHelper::placeholdersForComicVineIssues({ good, blank }, folder, library.db()));
    // The valid issue comes first in the list, yet not even its placeholder exists afterwards. A
    // check made issue by issue, with no undo, would have left one row.
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM placeholder")), 0u);
}

// A moved list goes behind the lists already at its destination. The first argument picks the kind
// of list: 0 works on reading lists and 1 on smart lists.
void TestDBHelperPlaceholders::movingListsIntoFolders()
{
    Library library;
    const std::optional<ListFolderId> folder =
        DBHelper::insertListFolder(ListFolderKind::ReadingList, {}, QStringLiteral("Folder"), library.db());
    QVERIFY(folder);
    const quint64 inFolderA = library.addReadingList(QStringLiteral("A"));
    const quint64 inFolderB = library.addReadingList(QStringLiteral("B"));
    // The last two arguments are the parent list and the ordering, so Top stands at 5 with Child
    // below it, and Loose at 4.
    const quint64 top = library.addReadingList(QStringLiteral("Top"), {}, 5);
    const quint64 child = library.addReadingList(QStringLiteral("Child"), top, 0);
    library.addReadingList(QStringLiteral("Loose"), {}, 4);
    QVERIFY(DBHelper::moveListToFolder(0, inFolderA, folder->id, library.db()));
    QVERIFY(DBHelper::moveListToFolder(0, inFolderB, folder->id, library.db()));
    // A came first, so B is the second list in the folder and gets ordering 1.
    QCOMPARE(count(library, QStringLiteral("SELECT ordering FROM reading_list WHERE id = %1").arg(inFolderB)), 1u);

    const auto folderOf = [&](quint64 list) {
        return library.scalar(QStringLiteral("SELECT folder_id FROM reading_list WHERE id = %1").arg(list));
    };
    // A list with a parent list cannot be put into a folder, and the refusal leaves its folder_id
    // null.
    QVERIFY(!DBHelper::moveListToFolder(0, child, folder->id, library.db()));
    QVERIFY(folderOf(child).isNull());
    // No list folder has the id 999, so the move must fail without touching the list.
    QVERIFY(!DBHelper::moveListToFolder(0, top, 999, library.db()));
    QVERIFY(folderOf(top).isNull());
    // 7 is not a known kind of list. The list and the folder are both valid here, so the refusal
    // can only come from the kind.
    QVERIFY(!DBHelper::moveListToFolder(7, top, folder->id, library.db()));

    QVERIFY(DBHelper::moveListToFolder(0, top, folder->id, library.db()));
    QCOMPARE(folderOf(top).toULongLong(), folder->id);
    // The ordering is assigned anew on the move: Top leaves its old 5 behind and becomes 2, after
    // B at 1.
    QCOMPARE(count(library, QStringLiteral("SELECT ordering FROM reading_list WHERE id = %1").arg(top)), 2u);

    // Out of the folder: after the other top-level lists in no folder (Loose
    // at 4; the child list, in no folder either, does not count).
    library.exec(QStringLiteral("UPDATE reading_list SET ordering = 9 WHERE id = %1").arg(child));
    // Passing no folder moves the list back out to the top level.
    QVERIFY(DBHelper::moveListToFolder(0, inFolderA, std::nullopt, library.db()));
    QVERIFY(folderOf(inFolderA).isNull());
    // Loose at 4 is the highest that counts, so A gets 5. Counting the child at 9 would have given
    // 10; Top, now inside the folder, plays no part.
    QCOMPARE(count(library, QStringLiteral("SELECT ordering FROM reading_list WHERE id = %1").arg(inFolderA)), 5u);

    // Smart lists have no parent rule.
    const std::optional<ListFolderId> smartFolder =
        DBHelper::insertListFolder(ListFolderKind::SmartList, {}, QStringLiteral("Smart"), library.db());
    const std::optional<quint64> smart =
        DBHelper::insertSmartList(QStringLiteral("S"), QStringLiteral("read:true"), library.db());
    // Both optionals are dereferenced below, so both must be set.
    QVERIFY(smartFolder && smart);
    QVERIFY(DBHelper::moveListToFolder(1, *smart, smartFolder->id, library.db()));
    QCOMPARE(library.scalar(QStringLiteral("SELECT folder_id FROM smart_list WHERE id = %1").arg(*smart)).toULongLong(),
             smartFolder->id);
    // The connection is usable afterwards: no transaction was left open.
    QVERIFY(library.db().transaction());
    // Qt's SQLite driver fails to begin a transaction inside an open one, so the begin above would
    // fail if one of the moves, refused ones included, had left its own running.
    QVERIFY(library.db().rollback());
}

// Removing a folder must reach everything below it, not just its direct content, so the comic and
// the placeholder sit one level down in a subfolder.
void TestDBHelperPlaceholders::removingAFolderCascades()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    Folder sub;
    sub.parentId = folder;
    sub.name = QStringLiteral("S");
    sub.path = QStringLiteral("/F/S");
    const quint64 subfolder = DBHelper::insert(sub, library.db());
    const quint64 comic = library.addComic(subfolder, QStringLiteral("a.cbz"), 1);
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("P"));
    library.placeInFolder(placeholder, subfolder);
    // The id is read before the removal, because the lookup starts from the comic row that is
    // about to go.
    const quint64 info = library.comicInfoIdOf(comic);

    DBHelper::removeFolder(folder, library.db());
    // Folder 1 is left out of the count because it is the parent of the removed folder and stays.
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM folder WHERE id <> 1")), 0u);
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM comic")), 0u);
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM folder_placeholder")), 0u);
    // Only the comic row goes. Its comic_info outlives it, and this remaining row is what
    // mergeDeletedComicState later works from.
    QVERIFY(DBHelper::loadComicInfo(info, library.db()));

    // A comic directly in folder 1, removed on its own, covers the case without a cascade.
    const quint64 other = library.addComic(1, QStringLiteral("b.cbz"), 2);
    DBHelper::removeComic(other, library.db());
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM comic")), 0u);
}

// Follows a complete, committed link. The placeholder's values fill the gaps of the comic, its
// list entries turn into entries of the comic, and its cover becomes the comic's.
void TestDBHelperPlaceholders::linkingHandsEntriesMetadataAndCoverToTheComic()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    // The comic has a series but no title, while the placeholder has both. That separates a gap
    // that is filled from a value that is kept.
    const quint64 comic = library.addComic(folder, QStringLiteral("a.cbz"), 1, {}, QStringLiteral("Series"));
    const quint64 info = library.comicInfoIdOf(comic);
    Placeholder missing;
    missing.title = QStringLiteral("Title");
    missing.series = QStringLiteral("Other series");
    missing.coverKey = QStringLiteral("cover");
    const quint64 placeholder = DBHelper::insertPlaceholder(missing, library.db()).value_or(0);
    // The size is unusual enough to recognise afterwards in the metadata and in the copied file.
    QVERIFY(writeCover(placeholderCover(library, QStringLiteral("cover")), 400, 600));
    library.placeInFolder(placeholder, folder);

    const quint64 list = library.addReadingList(QStringLiteral("List"));
    const quint64 label = DBHelper::insertLabel(QStringLiteral("Label"), Tessary::red, library.db());
    // Both lists hold the comic and the placeholder side by side. Once linked, both entries name
    // the same comic, and the two kinds of list must treat that differently.
    QVERIFY(DBHelper::addEntries(readingListEntryTable, list, { ComicId(comic), PlaceholderId(placeholder) },
                                 library.db()));
    QVERIFY(DBHelper::addEntries(labelEntryTable, label, { ComicId(comic), PlaceholderId(placeholder) }, library.db()));

    MissingComicLinkFiles files;
    QVERIFY(library.db().transaction());
    QVERIFY(assignComicToPlaceholder(placeholder, info, library.dataFolder(), library.db(), files));
    QVERIFY(library.db().commit());
    finishPlaceholderLinkCovers(library.dataFolder(), files, true);

    const std::optional<ComicInfo> linked = DBHelper::loadComicInfo(info, library.db());
    QVERIFY(linked);
    QCOMPARE(linked->title.toString(), QStringLiteral("Title"));
    // The comic's own series wins over "Other series".
    QCOMPARE(linked->series.toString(), QStringLiteral("Series"));
    // Taking over metadata marks the comic as edited.
    QVERIFY(linked->edited);
    QCOMPARE(linked->originalCoverSize.toString(), QStringLiteral("400x600"));
    // The ratio is width divided by height, here 400 / 600, or about 0.667.
    QCOMPARE(linked->coverSizeRatio.toDouble(), 400.0 / 600.0);
    // The cover now comes from a file outside the comic, so no page number may be set along with
    // usesExternalCover.
    QVERIFY(linked->coverPage.isNull());
    QVERIFY(linked->usesExternalCover.toBool());
    QVERIFY(linked->lastTimeCoverSet.toLongLong() > 0);
    // Comic covers are found by the hash of the comic, placeholder covers by their key; the link
    // copies from one scheme to the other.
    const QString comicCover = coverPathForComicHash(library.dataFolder(), linked->hash);
    QCOMPARE(QImage(comicCover).size(), QSize(400, 600));

    // The label holds the comic once, the reading list twice; the placeholder
    // and its cover are gone.
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM label_entry WHERE comic_info_id = %1").arg(info)), 1u);
    // Two entries are right here: a reading list may hold a comic more than once, so the
    // placeholder's entry is converted and not dropped.
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM reading_list_entry WHERE comic_info_id = %1").arg(info)),
             2u);
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM reading_list_entry WHERE placeholder_id IS NOT NULL")),
             0u);
    QVERIFY(!DBHelper::loadPlaceholder(placeholder, library.db()));
    QCOMPARE(files.placeholderCoverKeys, QStringList({ QStringLiteral("cover") }));
    // The copied path is recorded even though the link succeeds, since a rollback would need it to
    // find the file.
    QCOMPARE(files.copiedCoverPaths, QStringList({ comicCover }));
    QVERIFY(!QFile::exists(placeholderCover(library, QStringLiteral("cover"))));
    QVERIFY(QFile::exists(comicCover));
}

// A rollback restores rows but not files. The cover is copied during the link, so after a rollback
// something has to delete the copy again.
void TestDBHelperPlaceholders::aRolledBackLinkLeavesNoCopiedCover()
{
    Library library;
    const quint64 comic = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 info = library.comicInfoIdOf(comic);
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("Title"), QStringLiteral("cover"));
    QVERIFY(writeCover(placeholderCover(library, QStringLiteral("cover")), 10, 20));

    MissingComicLinkFiles files;
    QVERIFY(library.db().transaction());
    QVERIFY(assignComicToPlaceholder(placeholder, info, library.dataFolder(), library.db(), files));
    QVERIFY(library.db().rollback());
    // With false, the copied covers are deleted and the placeholder's own cover is left alone, the
    // opposite of the committed case.
    finishPlaceholderLinkCovers(library.dataFolder(), files, false);

    // The record still lists the path after the file is gone, which lets the next check look for
    // the right file.
    QCOMPARE(files.copiedCoverPaths.size(), 1);
    QVERIFY(!QFile::exists(files.copiedCoverPaths.first()));
    QVERIFY(QFile::exists(placeholderCover(library, QStringLiteral("cover"))));
    QVERIFY(DBHelper::loadPlaceholder(placeholder, library.db()));
    // The title that the link had filled in is gone again with the transaction.
    QVERIFY(DBHelper::loadComicInfo(info, library.db())->title.isNull());
}

// A link settles the placeholder for the folder of the comic only. Another folder may still miss
// the issue, so the placement there, the row and the cover all stay.
void TestDBHelperPlaceholders::aPlaceholderPlacedElsewhereSurvivesTheLink()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    const quint64 other = library.addFolder(1, QStringLiteral("G"));
    const quint64 comic = library.addComic(folder, QStringLiteral("a.cbz"), 1);
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("Title"), QStringLiteral("cover"));
    QVERIFY(writeCover(placeholderCover(library, QStringLiteral("cover")), 10, 20));
    library.placeInFolder(placeholder, folder);
    library.placeInFolder(placeholder, other);

    MissingComicLinkFiles files;
    QVERIFY(assignComicToPlaceholder(placeholder, library.comicInfoIdOf(comic), library.dataFolder(), library.db(),
                                     files));
    QVERIFY(DBHelper::loadPlaceholder(placeholder, library.db()));
    // Reads the folder id of the remaining placement. The count below makes sure that it is the
    // only one, since this query would show just the first of several.
    QCOMPARE(count(library, QStringLiteral("SELECT folder_id FROM folder_placeholder WHERE placeholder_id = %1")
                                    .arg(placeholder)),
             other);
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM folder_placeholder")), 1u);
    // The surviving placeholder still needs its cover, so its key must not be up for deletion.
    QVERIFY(files.placeholderCoverKeys.isEmpty());
}

// A cover that the comic already has is neither replaced nor described anew, whatever the
// placeholder brings.
void TestDBHelperPlaceholders::aComicWithACoverKeepsIt()
{
    Library library;
    const quint64 comic = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 info = library.comicInfoIdOf(comic);
    // addComic with 1 as its last argument gives the comic the hash hashFor(1), so this is the
    // path where the link looks for an existing cover.
    const QString comicCover = coverPathForComicHash(library.dataFolder(), DBHelperTest::hashFor(1));
    QVERIFY(writeCover(comicCover, 30, 30));
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("Title"), QStringLiteral("cover"));
    // A different size from the comic's 30x30, so that an overwrite would show.
    QVERIFY(writeCover(placeholderCover(library, QStringLiteral("cover")), 10, 20));

    MissingComicLinkFiles files;
    QVERIFY(assignComicToPlaceholder(placeholder, info, library.dataFolder(), library.db(), files));
    // It matters that the path is not recorded: the paths listed here are deleted after a
    // rollback, which would take away the comic's own cover.
    QVERIFY(files.copiedCoverPaths.isEmpty());
    QCOMPARE(QImage(comicCover).size(), QSize(30, 30));
    QVERIFY(DBHelper::loadComicInfo(info, library.db())->originalCoverSize.isNull());
    // The placeholder is used up by the link all the same, so its cover is due for deletion
    // although it was not copied.
    QCOMPARE(files.placeholderCoverKeys, QStringList({ QStringLiteral("cover") }));
}

// Qt Test calls this first and then runs the test of the same name once for each row. The column
// names must match the names given to QFETCH.
void TestDBHelperPlaceholders::aCoverThatCannotBeCopiedFailsTheLink_data()
{
    QTest::addColumn<QString>("coverKey");
    QTest::addColumn<bool>("writeUnreadable");
    QTest::newRow("not an image") << QStringLiteral("broken") << true;
    QTest::newRow("no file") << QStringLiteral("absent") << false;
    // Placeholder covers lie in covers/placeholders, so two steps up lead to outside.jpg in the
    // data folder itself, where the test puts a readable image.
    QTest::newRow("key leaving the folder") << QStringLiteral("../../outside") << false;
    // The key is a, one backslash and b. Windows treats the backslash as a path separator, so such
    // a key is refused like one with a slash that leaves the folder.
    QTest::newRow("key with a backslash") << QStringLiteral("a\\b") << false;
}

// A placeholder that names a cover must not be linked without it: if the copy fails, the whole
// link fails and the caller rolls back.
void TestDBHelperPlaceholders::aCoverThatCannotBeCopiedFailsTheLink()
{
    QFETCH(QString, coverKey);
    QFETCH(bool, writeUnreadable);
    Library library;
    const quint64 comic = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("Title"), coverKey);
    if (writeUnreadable) {
        // QFile does not create directories when it opens a file for writing.
        QDir().mkpath(library.dataFolder() + QStringLiteral("/covers/placeholders"));
        QFile file(placeholderCover(library, coverKey));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed and flushed when this block ends, so the link reads the full content.
        file.write("not an image");
    }
    // A readable image where an escaping key would lead, to show it is not used.
    QVERIFY(writeCover(library.dataFolder() + QStringLiteral("/outside.jpg"), 5, 5));

    MissingComicLinkFiles files;
    QVERIFY(library.db().transaction());
    QVERIFY(!assignComicToPlaceholder(placeholder, library.comicInfoIdOf(comic), library.dataFolder(), library.db(),
                                      files));
    QVERIFY(library.db().rollback());
    QVERIFY(files.copiedCoverPaths.isEmpty());
    // A failed copy must leave nothing at the comic's cover path, because a later link would take
    // it for a cover that the comic already has.
    QVERIFY(!QFile::exists(coverPathForComicHash(library.dataFolder(), DBHelperTest::hashFor(1))));
    QVERIFY(DBHelper::loadPlaceholder(placeholder, library.db()));
}

namespace {

// A comic whose file left the library: its comic_info stays while entries name it.
struct DeletedComic
{
    // The ids of the comic_info left behind and of the two lists that name it. There is no id for
    // the comic row, as that is gone.
    quint64 info = 0;
    quint64 list = 0;
    quint64 label = 0;
};

// Makes a comic, names it in a new reading list and a new label, then removes it. The order
// matters: the comic_info id and the entries are taken through the comic row, so both come before
// the removal. The number n sets the hash and the names, so it must not repeat one already used in
// the same library.
DeletedComic deleteComicNamedByLists(Library &library, int n)
{
    const quint64 comic = library.addComic(1, QStringLiteral("gone%1.cbz").arg(n), n);
    DeletedComic deleted;
    deleted.info = library.comicInfoIdOf(comic);
    deleted.list = library.addReadingList(QStringLiteral("List %1").arg(n));
    deleted.label = DBHelper::insertLabel(QStringLiteral("Label %1").arg(n), Tessary::blue, library.db());
    // Results go unchecked here because QVERIFY returns without a value, which does not compile in
    // a function that returns one.
    DBHelper::addEntries(readingListEntryTable, deleted.list, { ComicId(comic) }, library.db());
    DBHelper::addEntries(labelEntryTable, deleted.label, { ComicId(comic) }, library.db());
    DBHelper::removeComic(comic, library.db());
    return deleted;
}

// Writes the reading state straight into the row, so a test can set combinations and times that
// normal use would not produce on demand. The bools are inserted as 1 or 0.
void setState(Library &library, quint64 info, bool read, bool opened, int rating, qint64 lastOpened)
{
    library.exec(QStringLiteral("UPDATE comic_info SET read = %1, hasBeenOpened = %2, rating = %3, lastTimeOpened = %4 "
                                "WHERE id = %5")
                         .arg(read)
                         .arg(opened)
                         .arg(rating)
                         .arg(lastOpened)
                         .arg(info));
}

} // namespace

// The found comic was never opened and has no rating or title, so it takes all of these from the
// deleted one. Afterwards the old comic_info and its cover are gone.
void TestDBHelperPlaceholders::mergingADeletedComicHandsOverItsReadingState()
{
    Library library;
    const DeletedComic deleted = deleteComicNamedByLists(library, 1);
    // Removing the comic left its name in the entry, so that the list can still show what is
    // missing.
    QVERIFY(!library.scalar(QStringLiteral("SELECT last_known_name FROM reading_list_entry")).isNull());
    DescriptiveComicMetadataUpdate title;
    title.setField(MetadataField::Title, QStringLiteral("Old title"));
    QVERIFY(DBHelper::updateComicMetadata(deleted.info, title, library.db()));
    setState(library, deleted.info, true, true, 4, 2000);
    const QString deletedCover = coverPathForComicHash(library.dataFolder(), DBHelperTest::hashFor(1));
    QVERIFY(writeCover(deletedCover, 4, 4));

    const quint64 comic = library.addComic(1, QStringLiteral("found.cbz"), 2);
    const quint64 info = library.comicInfoIdOf(comic);
    // Unread, unopened and rated 0, with an earlier time than the deleted comic's 2000, so each
    // value that is handed over shows.
    setState(library, info, false, false, 0, 1000);
    // The label holds the found comic already: the deleted comic's entry goes.
    QVERIFY(DBHelper::addEntries(labelEntryTable, deleted.label, { ComicId(comic) }, library.db()));

    MissingComicLinkFiles files;
    QVERIFY(library.db().transaction());
    // No placeholder takes part in a merge, but the same record is used; it collects the hashes of
    // removed comics.
    QVERIFY(mergeDeletedComicState(deleted.info, info, library.db(), files));
    QVERIFY(library.db().commit());
    finishPlaceholderLinkCovers(library.dataFolder(), files, true);

    const std::optional<ComicInfo> merged = DBHelper::loadComicInfo(info, library.db());
    QVERIFY(merged);
    QVERIFY(merged->read);
    QVERIFY(merged->hasBeenOpened);
    QCOMPARE(merged->rating, 4);
    // 2000 is the later of the two times.
    QCOMPARE(merged->lastTimeOpened.toLongLong(), 2000);
    QCOMPARE(merged->title.toString(), QStringLiteral("Old title"));
    QVERIFY(!DBHelper::loadComicInfo(deleted.info, library.db()));
    // The old comic_info was the last to use this hash, so its cover is reported and then deleted
    // by finishPlaceholderLinkCovers.
    QCOMPARE(files.removedComicHashes, QStringList({ DBHelperTest::hashFor(1) }));
    QVERIFY(!QFile::exists(deletedCover));

    // The entry is kept and pointed at the found comic, so the list does not lose its place.
    QCOMPARE(count(library, QStringLiteral("SELECT comic_info_id FROM reading_list_entry WHERE reading_list_id = %1")
                                    .arg(deleted.list)),
             info);
    // The entry names an existing comic again, so the stored name is cleared.
    QVERIFY(library.scalar(QStringLiteral("SELECT last_known_name FROM reading_list_entry")).isNull());
    // The label already held the found comic, and a label holds a comic once, so the count stays
    // at 1 instead of rising to 2.
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM label_entry WHERE label_id = %1").arg(deleted.label)),
             1u);
}

// The opposite case: the found comic has been opened and rated, so its own state stands against
// the deleted one's.
void TestDBHelperPlaceholders::mergingKeepsTheProgressOfAnOpenedComic()
{
    Library library;
    const DeletedComic deleted = deleteComicNamedByLists(library, 1);
    setState(library, deleted.info, true, true, 2, 1000);
    const quint64 info = library.comicInfoIdOf(library.addComic(1, QStringLiteral("found.cbz"), 2));
    setState(library, info, false, true, 3, 5000);

    MissingComicLinkFiles files;
    QVERIFY(mergeDeletedComicState(deleted.info, info, library.db(), files));
    const std::optional<ComicInfo> merged = DBHelper::loadComicInfo(info, library.db());
    // The deleted comic was read, but its read mark does not carry over to a comic with progress
    // of its own. A plain "read if either was read" would fail here.
    QVERIFY(!merged->read);
    QVERIFY(merged->hasBeenOpened);
    // The comic's own 3 stays; the deleted comic's rating is used when there is none, as with 0 in
    // the test before.
    QCOMPARE(merged->rating, 3);
    QCOMPARE(merged->lastTimeOpened.toLongLong(), 5000);
}

// The source must be a comic_info that no comic uses, and the target one that a comic does use.
// Each call breaks one of these conditions.
void TestDBHelperPlaceholders::mergingRefusesRowsThatAreNotADeletedComic()
{
    Library library;
    const quint64 first = library.comicInfoIdOf(library.addComic(1, QStringLiteral("a.cbz"), 1));
    const quint64 second = library.comicInfoIdOf(library.addComic(1, QStringLiteral("b.cbz"), 2));
    MissingComicLinkFiles files;
    // Merging a row into itself would end in deleting the very row that was to be kept.
    QVERIFY(!mergeDeletedComicState(first, first, library.db(), files));
    // The first comic still exists, so its comic_info is not a leftover to merge away.
    QVERIFY(!mergeDeletedComicState(first, second, library.db(), files));
    QVERIFY(!mergeDeletedComicState(999, second, library.db(), files));
    // Hash numbers 1 and 2 are taken by the comics above, hence 3.
    const DeletedComic deleted = deleteComicNamedByLists(library, 3);
    // A comic_info that no comic uses cannot receive the state either.
    QVERIFY(!mergeDeletedComicState(first, deleted.info, library.db(), files));
    // A refusal must come before anything is deleted: both rows are still there and no hash was
    // recorded.
    QVERIFY(DBHelper::loadComicInfo(first, library.db()));
    QVERIFY(DBHelper::loadComicInfo(deleted.info, library.db()));
    QVERIFY(files.removedComicHashes.isEmpty());
}

// Assigns the comic to one entry at a time, unlike a link, which deals with all the entries of a
// placeholder.
void TestDBHelperPlaceholders::assigningAnEntry()
{
    Library library;
    const quint64 comic = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 info = library.comicInfoIdOf(comic);
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("P"));
    const quint64 label = DBHelper::insertLabel(QStringLiteral("Label"), Tessary::red, library.db());
    const quint64 list = library.addReadingList(QStringLiteral("List"));
    QVERIFY(DBHelper::addEntries(labelEntryTable, label, { ComicId(comic), PlaceholderId(placeholder) }, library.db()));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, list, { ComicId(comic), PlaceholderId(placeholder) },
                                 library.db()));

    const QList<ListItemId> labelEntries = library.entriesOf(labelEntryTable, label);
    // Index 1 is the placeholder's entry, as it was added second. The label already holds the
    // comic, so this entry is dropped and only the first remains.
    QVERIFY(assignComicToEntry(labelEntries.at(1), info, library.db()));
    QCOMPARE(library.entriesOf(labelEntryTable, label), QList<ListItemId>({ labelEntries.at(0) }));

    const QList<ListItemId> listEntries = library.entriesOf(readingListEntryTable, list);
    // In the reading list the same step converts the entry instead, which gives the comic a second
    // one.
    QVERIFY(assignComicToEntry(listEntries.at(1), info, library.db()));
    QCOMPARE(count(library, QStringLiteral("SELECT COUNT(*) FROM reading_list_entry WHERE comic_info_id = %1").arg(info)),
             2u);
    // No entry has the id 999, and assigning to nothing is reported as a failure.
    QVERIFY(!assignComicToEntry({ ListItemId::readingListEntry, 999 }, info, library.db()));
}

// Names the lists in which a comic would appear once it replaces the given placeholders and
// deleted comics, leaving out the list that is currently open.
void TestDBHelperPlaceholders::listsGainingTheComicAreNamedWithoutTheCurrentList()
{
    Library library;
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("P"));
    const quint64 current = library.addReadingList(QStringLiteral("Current"));
    const quint64 zed = library.addReadingList(QStringLiteral("Zed"));
    // Nothing adds the placeholder to this list, so its name must not turn up in either result.
    library.addReadingList(QStringLiteral("Unrelated"));
    const quint64 alpha = DBHelper::insertLabel(QStringLiteral("alpha"), Tessary::red, library.db());
    for (const quint64 list : { current, zed })
        QVERIFY(DBHelper::addEntries(readingListEntryTable, list, { PlaceholderId(placeholder) }, library.db()));
    QVERIFY(DBHelper::addEntries(labelEntryTable, alpha, { PlaceholderId(placeholder) }, library.db()));
    const DeletedComic deleted = deleteComicNamedByLists(library, 1);

    // Kind 0 stands for reading lists, so this leaves out "Current" by its id.
    std::optional<QStringList> names =
        listNamesGainingComic({ PlaceholderId(placeholder) }, 0, { current }, library.db());
    QVERIFY(names);
    // The names are sorted without regard to case: by character code, "Zed" would come before
    // "alpha".
    QCOMPARE(*names, QStringList({ QStringLiteral("alpha"), QStringLiteral("Zed") }));

    // The same id as the current reading list does not exclude a label.
    names = listNamesGainingComic({ PlaceholderId(placeholder), ComicInfoId(deleted.info) }, 1, { alpha },
                                  library.db());
    // Here kind 1 stands for labels, not for smart lists as in moveListToFolder. It leaves out
    // "alpha" and lets "Current" appear, and the deleted comic adds "Label 1" and "List 1".
    QVERIFY(names);
    QCOMPARE(*names, QStringList({ QStringLiteral("Current"), QStringLiteral("Label 1"), QStringLiteral("List 1"),
                                   QStringLiteral("Zed") }));
    QVERIFY(listNamesGainingComic({}, 0, {}, library.db())->isEmpty());
}

// Starts the tests with a QCoreApplication, which is enough because QImage needs no GUI
// application. The moc include has to follow, since a class with Q_OBJECT that is defined in a
// .cpp file needs its generated code compiled into the same file.
QTEST_GUILESS_MAIN(TestDBHelperPlaceholders)
#include "tst_dbhelper_placeholders.moc"
