/*
 * Checks that the shared column lists, the SQL text built from them, the value binders and the row
 * readers agree with one another and with a real library database. The usual path is to join a
 * column list into a statement, run it, turn the names in its record into positions with
 * resolveColumnPositions, and hand the query and those positions to a reader. Positions follow the
 * order of the column list, not of the result, so the list used to resolve them must be one the
 * reader expects. Each test that needs a database makes its own fixture, so row ids start afresh
 * and no test depends on another.
 */
#include "dbfixture.h"

#include "db/columnlists.h"
#include "db/dbrowreaders.h"

#include <QSqlRecord>
#include <QTest>

namespace {

// %1 takes the aliased comic columns and %2 the comic_info ones. Both tables have an id, so the
// aliases c_id and ci_id are what keep the two apart in the joined result.
const QString comicSelect = QStringLiteral("SELECT %1, %2 FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) "
                                           "WHERE c.id = :id");

} // namespace

// Every private slot is run by QTest as a test of its own. A failed QVERIFY or QCOMPARE returns
// from that slot only, and the later slots still run.
class TestRowReaders : public QObject
{
    Q_OBJECT

private slots:
    void columnLists();
    void statementPieces();
    void comicRoundTripThroughBinders();
    void comicInfoNullsAndMissingColumns();
    void partialUpdateWritesOnlyItsFields();
    void folderRows();
    void placeholderRows();
    void listRows();
    void entryRows();
};

// Pins sizes and a few fixed places in the lists. Other code cuts the lists by index, so a column
// added, dropped or moved must show up here first.
void TestRowReaders::columnLists()
{
    QCOMPARE(comicInfoColumns().size(), 61);
    QCOMPARE(comicInfoColumns().first(), QStringLiteral("hash"));
    // Index 23 is the last column before the descriptive metadata and index 24 the first of it.
    // From title to tags that leaves 61 - 24 = 37 columns, the same count that
    // metadataAssignments() has in statementPieces(). The round trip test relies on this border
    // when it calls mid(24).
    QCOMPARE(comicInfoColumns().at(23), QStringLiteral("lastTimeMetadataSet"));
    QCOMPARE(comicInfoColumns().at(24), QStringLiteral("title"));
    QCOMPARE(comicInfoColumns().last(), QStringLiteral("tags"));
    QCOMPARE(comicFileColumns().size(), 4);
    QCOMPARE(folderColumns().size(), 11);
    QCOMPARE(DBRowReaders::placeholderColumns().size(), 38);
    QCOMPARE(DBRowReaders::placeholderColumns().last(), QStringLiteral("coverKey"));
    QCOMPARE(DBRowReaders::entryColumns(ListItemId::labelEntry).first(), QStringLiteral("label_id"));
    QCOMPARE(DBRowReaders::entryColumns(ListItemId::readingListEntry).size(), 6);
    // 7 stands for a kind that is not known: the lookup falls back to the reading list columns
    // instead of giving an empty list.
    QCOMPARE(DBRowReaders::entryColumns(7), DBRowReaders::entryColumns(ListItemId::readingListEntry));
    // Built once: the same object every time.
    QCOMPARE(&comicInfoColumns(), &comicInfoColumns());
}

// Compares the generated SQL text directly, with no database, so a wrong separator or alias is
// seen here and not as a failed statement in a later test.
void TestRowReaders::statementPieces()
{
    const QString folderSelect = selectColumns(QStringLiteral("f"), folderColumns());
    QVERIFY(folderSelect.startsWith(QStringLiteral("f.id AS f_id, f.parentId AS f_parentId, ")));
    QVERIFY(folderSelect.endsWith(QStringLiteral(", f.updated AS f_updated")));
    // The id is put in front of the listed columns, so 11 folder columns give 12 pieces.
    QCOMPARE(folderSelect.split(QStringLiteral(", ")).size(), 12);
    // An empty list still selects the id, with no comma left hanging behind it.
    QCOMPARE(selectColumns(QStringLiteral("x"), {}), QStringLiteral("x.id AS x_id"));
    QCOMPARE(bindNameList(comicFileColumns()), QStringLiteral(":parentId, :comicInfoId, :fileName, :path"));
    // Unlike selectColumns, assignmentList adds no id: the text begins with parentId. An UPDATE
    // therefore has to name the row in its own WHERE clause.
    const QString assignments = assignmentList(folderColumns());
    QVERIFY(assignments.startsWith(QStringLiteral("parentId = :parentId, name = :name")));
    QVERIFY(assignments.endsWith(QStringLiteral("updated = :updated")));
    QCOMPARE(metadataAssignments().size(), 37);
    QCOMPARE(metadataAssignments().at(5), QStringLiteral("storyArc = :storyArc"));
}

// Writes one comic with the metadata binder and reads it back through the joined SELECT, so that a
// binder and a reader that disagree on a column give a wrong value.
void TestRowReaders::comicRoundTripThroughBinders()
{
    LibraryDatabaseFixture fixture;
    QVERIFY(fixture.db().isOpen());

    ComicInfo info;
    // Each metadata field gets a text made from its own column name, such as "v writer" for
    // writer. Two swapped columns would then show as a wrong text, which one shared value would
    // hide.
    for (const MetadataColumn &row : metadataColumnTable())
        info.field(row.field) = QStringLiteral("v ") + row.column;
    // These two must come after the loop, which would otherwise overwrite them with text. They
    // show that a boolean and a number come through the same binder.
    info.isBis = true;
    info.count = 12;
    QSqlQuery insert(fixture.db());
    // The metadata column names are put together from two sources: the first row of the metadata
    // table, then the column list from index 25 on. The bind names run from index 24. That is 1 +
    // 36 names against 37 placeholders, and they pair up only while the first table row is the
    // column at index 24, title.
    QVERIFY(insert.prepare(QStringLiteral("INSERT INTO comic_info (hash, read, currentPage, bookmark2, type, "
                                          "usesExternalCover, numPages, %1) VALUES ('h1', 1, 7, 3, 1, 1, 22, %2)")
                               .arg(metadataColumnTable()[0].column + QStringLiteral(", ")
                                        + QStringList(comicInfoColumns().mid(25)).join(QStringLiteral(", ")),
                                    bindNameList(comicInfoColumns().mid(24)))));
    // Fills only the metadata placeholders. The seven columns before them are literals in the
    // statement, so nothing else is left to bind.
    bindMetadataValues(info, insert);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    // Both ids are 1: the parent is the root folder that the fixture's database starts with, and
    // the comic_info row is the one just inserted.
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) "
                                        "VALUES (1, 1, 'a.cbz', '/a.cbz')")));

    QSqlQuery query(fixture.db());
    query.prepare(comicSelect.arg(selectColumns(QStringLiteral("c"), comicFileColumns()),
                                  selectColumns(QStringLiteral("ci"), comicInfoColumns())));
    query.bindValue(QStringLiteral(":id"), 1);
    QVERIFY(query.exec());
    // The record knows its column names once the query has run, so positions can be resolved
    // before the first next() and kept for all rows of the result.
    const ColumnPositions c = resolveColumnPositions(query.record(), QStringLiteral("c"), comicFileColumns());
    const ColumnPositions ci = resolveColumnPositions(query.record(), QStringLiteral("ci"), comicInfoColumns());
    // Slot 0 holds the id, then one slot follows per listed column: 4 + 1 = 5 here and 61 + 1 = 62
    // below.
    QCOMPARE(c.size(), 5);
    QCOMPARE(ci.size(), 62);
    // A column that the result lacks gets -1, so this proves that the SELECT supplied every listed
    // column.
    QVERIFY(!ci.contains(-1));
    QVERIFY(query.next());

    const ComicDB comic = DBRowReaders::readComic(query, c, ci);
    QCOMPARE(comic.id, quint64(1));
    QCOMPARE(comic.parentId, quint64(1));
    QCOMPARE(comic.comicInfoId, quint64(1));
    // The value comes from the column fileName. ComicDB calls it name, while ComicFileFields keeps
    // the name of the column.
    QCOMPARE(comic.name, QStringLiteral("a.cbz"));
    QCOMPARE(comic.path, QStringLiteral("/a.cbz"));
    QCOMPARE(comic.info.id, quint64(1));
    QCOMPARE(comic.info.hash, QStringLiteral("h1"));
    QVERIFY(comic.info.read);
    // edited was left out of the INSERT, as was coverPage below, so both checks read what the
    // table fills in by itself.
    QVERIFY(!comic.info.edited);
    QCOMPARE(comic.info.currentPage, 7);
    QCOMPARE(comic.info.bookmark1, -1); // the column default
    QCOMPARE(comic.info.bookmark2, 3);
    QCOMPARE(comic.info.coverPage.toInt(), 1);
    QCOMPARE(comic.info.numPages.toInt(), 22);
    QCOMPARE(comic.info.type.toInt(), 1);
    QCOMPARE(comic.info.usesExternalCover, QVariant(true));
    QCOMPARE(comic.info.writer.toString(), QStringLiteral("v writer"));
    QCOMPARE(comic.info.tags.toString(), QStringLiteral("v tags"));
    QCOMPARE(comic.info.count.toInt(), 12);
    QVERIFY(comic.info.isBis.toBool());

    // The record twins read the same values.
    const ComicFileFields fields = DBRowReaders::readComicFieldsFromRecord(query.record(), c);
    QCOMPARE(fields.fileName, QStringLiteral("a.cbz"));
    // Compares the whole ComicInfo, which also takes in the fields that have no check of their own
    // above.
    QVERIFY(DBRowReaders::readComicInfoFromRecord(query.record(), ci) == comic.info);
    QCOMPARE(DBRowReaders::readComicFields(query, c).comicInfoId, quint64(1));
}

// Keeps two cases apart: a column that is in the result but holds NULL, and a column that is not
// in the result at all. The same member can end up with a different value in each.
void TestRowReaders::comicInfoNullsAndMissingColumns()
{
    LibraryDatabaseFixture fixture;
    // The two NULLs are written out because a column that is merely left out of an INSERT gets its
    // default, and the NULL case would not be reached.
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic_info (hash, usesExternalCover, currentPage) "
                                        "VALUES ('h', NULL, NULL)")));

    QSqlQuery query(fixture.db());
    QVERIFY(query.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("ci"), comicInfoColumns())
                       + QStringLiteral(" FROM comic_info ci")));
    ColumnPositions positions = resolveColumnPositions(query.record(), QStringLiteral("ci"), comicInfoColumns());
    QVERIFY(query.next());
    ComicInfo info = DBRowReaders::readComicInfo(query, positions);
    // The flag is a boolean to every consumer; the title stays without value.
    QCOMPARE(info.usesExternalCover, QVariant(false));
    QVERIFY(info.title.isNull());
    QVERIFY(info.lastTimeOpened.isNull());
    QCOMPARE(info.currentPage, 0); // a NULL in a plain column reads as 0

    // A result without some columns leaves those members at their defaults.
    QSqlQuery partial(fixture.db());
    // Only three of the 62 expected columns are selected. The aliases must keep the ci_ form,
    // since resolving goes by these names.
    QVERIFY(partial.exec(QStringLiteral("SELECT ci.id AS ci_id, ci.hash AS ci_hash, ci.read AS ci_read FROM comic_info ci")));
    positions = resolveColumnPositions(partial.record(), QStringLiteral("ci"), comicInfoColumns());
    QCOMPARE(positions.at(0), 0);
    QCOMPARE(positions.at(1), 1);
    // Slot 2 belongs to the second name in the column list. The third column of this result is
    // read, which has its slot further on, so slot 2 stays at -1.
    QCOMPARE(positions.at(2), -1);
    QVERIFY(partial.next());
    info = DBRowReaders::readComicInfo(partial, positions);
    QCOMPARE(info.hash, QStringLiteral("h"));
    // Here 1 is the default of the member itself. The same row gave 0 above, where the column was
    // selected and held NULL.
    QCOMPARE(info.currentPage, 1);
    QCOMPARE(info.bookmark3, -1);
    // The missing column leaves the variant without a value, whereas the stored NULL was turned
    // into false.
    QVERIFY(info.usesExternalCover.isNull());
    QVERIFY(info.tags.isNull());
}

// An update object names just the fields that were set on it, and both the SET clause and the
// bound values come from that same object, so the two cannot drift apart.
void TestRowReaders::partialUpdateWritesOnlyItsFields()
{
    LibraryDatabaseFixture fixture;
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic_info (hash, title, series, tags) VALUES ('h', 'Old', 'S', 'x')")));
    DescriptiveComicMetadataUpdate update;
    update.setField(MetadataField::Title, QStringLiteral("New"));
    // An empty QVariant is a change too: it clears the column. Leaving a field alone means not
    // calling setField for it, as with series here.
    update.setField(MetadataField::Tags, QVariant());
    QSqlQuery query(fixture.db());
    QVERIFY(query.prepare(QStringLiteral("UPDATE comic_info SET ") + update.assignments().join(QStringLiteral(", "))
                          + QStringLiteral(" WHERE id = :id")));
    bindMetadataUpdate(update, query);
    // The id is not part of the update, so it has to be bound separately.
    query.bindValue(QStringLiteral(":id"), 1);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.exec(QStringLiteral("SELECT title, series, tags FROM comic_info")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("New"));
    // series was never set on the update, so it must keep its old text.
    QCOMPARE(query.value(1).toString(), QStringLiteral("S"));
    // The stored 'x' has become a real NULL and not an empty string.
    QVERIFY(query.value(2).isNull());
}

// Sends a folder through its binder and both readers, with every listed column given a value that
// can be told from the others where its type allows.
void TestRowReaders::folderRows()
{
    LibraryDatabaseFixture fixture;
    Folder folder;
    folder.parentId = 1;
    folder.name = QStringLiteral("Series");
    folder.path = QStringLiteral("/Series");
    folder.finished = true;
    folder.completed = false;
    folder.numChildren = 4;
    folder.firstChildHash = QStringLiteral("abc");
    folder.customImage = QStringLiteral("img.jpg");
    folder.type = Tessary::FileType::WesternManga;
    folder.added = 1700000000;
    folder.updated = 1800000000;
    QSqlQuery insert(fixture.db());
    insert.prepare(QStringLiteral("INSERT INTO folder (%1) VALUES (%2)")
                       .arg(folderColumns().join(QStringLiteral(", ")), bindNameList(folderColumns())));
    bindFolderValues(folder, insert);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    // The binder does not write the id; the database assigns it. It is copied back so that the
    // comparisons of whole folders below can hold.
    folder.id = insert.lastInsertId().toULongLong();
    // The type is stored as its number, so WesternManga must stay 2 for existing rows to keep
    // their meaning. The new row has id 2 because the root already holds 1.
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT type FROM folder WHERE id = 2")).toInt(), 2);

    QSqlQuery query(fixture.db());
    QVERIFY(query.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("f"), folderColumns())
                       + QStringLiteral(" FROM folder f ORDER BY f.id")));
    const ColumnPositions positions = resolveColumnPositions(query.record(), QStringLiteral("f"), folderColumns());
    QVERIFY(query.next());
    // The root comes first through ORDER BY f.id. It is its own parent, with id and parentId both
    // 1, so code that walks up the tree has to stop there.
    const Folder root = DBRowReaders::readFolder(query, positions);
    QCOMPARE(root.id, quint64(1));
    QCOMPARE(root.parentId, quint64(1));
    QCOMPARE(root.name, QStringLiteral("root"));
    QVERIFY(root.completed);
    QVERIFY(query.next());
    QCOMPARE(DBRowReaders::readFolder(query, positions), folder);
    QCOMPARE(DBRowReaders::readFolderFromRecord(query.record(), positions), folder);

    // A type that is not a number reads as Comic.
    QVERIFY(fixture.exec(QStringLiteral("UPDATE folder SET type = 'odd' WHERE id = 2")));
    // SQLite keeps text that is not a number as text, even in a numeric column, so such a value
    // can really be there. The positions remain good for the second run because the selected
    // columns are the same.
    QVERIFY(query.exec());
    // The first next() passes the root, the second reaches the changed folder.
    QVERIFY(query.next() && query.next());
    QCOMPARE(DBRowReaders::readFolder(query, positions).type, Tessary::FileType::Comic);
}

// coverKey has three states that must survive storage: no key, an empty key and a real key. The
// three placeholders differ in nothing else.
void TestRowReaders::placeholderRows()
{
    LibraryDatabaseFixture fixture;
    const QString insertText = QStringLiteral("INSERT INTO placeholder (%1) VALUES (%2)")
                                   .arg(DBRowReaders::placeholderColumns().join(QStringLiteral(", ")),
                                        bindNameList(DBRowReaders::placeholderColumns()));
    Placeholder withoutCover;
    withoutCover.title = QStringLiteral("Missing #1");
    withoutCover.number = QStringLiteral("1");
    Placeholder emptyKey = withoutCover;
    // The optional now holds a value, though that value is a null QString. The binder has to store
    // it as an empty text; as NULL it would read back as no key at all.
    emptyKey.coverKey = QString();
    Placeholder withKey = withoutCover;
    withKey.coverKey = QStringLiteral("k1");
    for (const Placeholder &placeholder : { withoutCover, emptyKey, withKey }) {
        // A new query for each row, so no bound value can carry over from the placeholder before.
        QSqlQuery insert(fixture.db());
        insert.prepare(insertText);
        DBRowReaders::bindPlaceholder(placeholder, insert);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    // Only the first placeholder may give NULL. A count of 2 would mean that the empty key was
    // lost on the way in.
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM placeholder WHERE coverKey IS NULL")).toInt(), 1);

    QSqlQuery query(fixture.db());
    QVERIFY(query.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("p"), DBRowReaders::placeholderColumns())
                       + QStringLiteral(" FROM placeholder p ORDER BY p.id")));
    const ColumnPositions positions =
        resolveColumnPositions(query.record(), QStringLiteral("p"), DBRowReaders::placeholderColumns());
    QList<Placeholder> read;
    // The rows come back by id, which is the order of the inserts: no key, empty key, "k1".
    while (query.next())
        read.append(DBRowReaders::readPlaceholder(query, positions));
    QCOMPARE(read.size(), 3);
    QCOMPARE(read.at(0).id, quint64(1));
    QVERIFY(!read.at(0).coverKey.has_value());
    QVERIFY(read.at(1).coverKey.has_value());
    QVERIFY(read.at(1).coverKey->isEmpty());
    QCOMPARE(read.at(2).coverKey, std::optional<QString>(QStringLiteral("k1")));
    QCOMPARE(read.at(2).title.toString(), QStringLiteral("Missing #1"));
    QVERIFY(read.at(2).series.isNull());
}

// Runs the same resolve and read steps for reading lists, their folders, smart lists and labels.
// Ids such as 7 and 3 are given explicitly so that a parent id cannot be mistaken for a row
// number.
void TestRowReaders::listRows()
{
    LibraryDatabaseFixture fixture;
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list_folder (id, name, ordering) VALUES (7, 'Folder', 2)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list_folder (id, parent_id, name) VALUES (8, 7, 'Inner')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list (id, name, folder_id) VALUES (3, 'Top', 7)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list (id, parentId, name, ordering, finished, completed) "
                                        "VALUES (4, 3, 'Child', 5, 1, 0)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO smart_list (name, query, ordering) VALUES ('Unread', 'read:false', 1)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO label (name, color, ordering) VALUES ('Red', 'red', 0)")));

    QSqlQuery lists(fixture.db());
    QVERIFY(lists.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("rl"), DBRowReaders::readingListColumns())
                       + QStringLiteral(" FROM reading_list rl ORDER BY rl.id")));
    // The variable is reused for each table below, but it has to be resolved anew every time, as
    // positions fit only the query and column list they came from.
    ColumnPositions positions = resolveColumnPositions(lists.record(), QStringLiteral("rl"), DBRowReaders::readingListColumns());
    QVERIFY(lists.next());
    const ReadingList top = DBRowReaders::readReadingList(lists, positions);
    QCOMPARE(top.name, QStringLiteral("Top"));
    // A list can hang below another list through parentId or lie in a folder through folder_id.
    // Either one that is NULL becomes an empty optional, not the id 0.
    QVERIFY(!top.parentId.has_value());
    QCOMPARE(top.folderId, std::optional<quint64>(7));
    // Neither flag was given for 'Top', so these are the defaults of the table: not finished, but
    // completed.
    QVERIFY(!top.finished);
    QVERIFY(top.completed);
    QVERIFY(lists.next());
    const ReadingList child = DBRowReaders::readReadingList(lists, positions);
    QCOMPARE(child.parentId, std::optional<quint64>(3));
    QVERIFY(!child.folderId.has_value());
    QCOMPARE(child.ordering, 5);
    QVERIFY(child.finished);
    QVERIFY(!child.completed);

    QSqlQuery folders(fixture.db());
    QVERIFY(folders.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("lf"), DBRowReaders::listFolderColumns())
                         + QStringLiteral(" FROM reading_list_folder lf ORDER BY lf.id")));
    positions = resolveColumnPositions(folders.record(), QStringLiteral("lf"), DBRowReaders::listFolderColumns());
    QVERIFY(folders.next());
    ListFolder folder = DBRowReaders::readListFolder(folders, positions, ListFolderKind::ReadingList);
    // The extra parentheses keep the comma inside the braces from being taken as a separator of
    // macro arguments.
    QCOMPARE(folder.id, (ListFolderId { ListFolderKind::ReadingList, 7 }));
    QVERIFY(!folder.parentId.has_value());
    QCOMPARE(folder.ordering, 2);
    QVERIFY(folders.next());
    // The row comes from the same table as the one before, yet the kind is now SmartList: it is
    // taken from the argument and not from the row, so the caller must pass the one that fits its
    // table.
    folder = DBRowReaders::readListFolder(folders, positions, ListFolderKind::SmartList);
    QCOMPARE(folder.id.kind, ListFolderKind::SmartList);
    QCOMPARE(folder.parentId, std::optional<quint64>(7));
    QCOMPARE(folder.name, QStringLiteral("Inner"));

    QSqlQuery smart(fixture.db());
    QVERIFY(smart.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("sl"), DBRowReaders::smartListColumns())
                       + QStringLiteral(" FROM smart_list sl")));
    positions = resolveColumnPositions(smart.record(), QStringLiteral("sl"), DBRowReaders::smartListColumns());
    QVERIFY(smart.next());
    const SmartList smartList = DBRowReaders::readSmartList(smart, positions);
    QCOMPARE(smartList.query, QStringLiteral("read:false"));
    QCOMPARE(smartList.ordering, 1);
    QVERIFY(!smartList.folderId.has_value());

    QSqlQuery labels(fixture.db());
    QVERIFY(labels.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("l"), DBRowReaders::labelColumns())
                        + QStringLiteral(" FROM label l")));
    positions = resolveColumnPositions(labels.record(), QStringLiteral("l"), DBRowReaders::labelColumns());
    QVERIFY(labels.next());
    // The label was inserted without an id and is the first of its table, hence the 1.
    QCOMPARE(DBRowReaders::readLabel(labels, positions), (Label { 1, QStringLiteral("Red"), QStringLiteral("red"), 0 }));
}

// Entries of reading lists and labels share one reader, and the kind passed in decides which parts
// are filled. The optional parts, lastKnown and source, are checked both present and absent.
void TestRowReaders::entryRows()
{
    LibraryDatabaseFixture fixture;
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic_info (hash) VALUES ('h')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list (id, name) VALUES (1, 'L')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO label (id, name, color, ordering) VALUES (2, 'B', 'blue', 0)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id, "
                                        "last_known_path, source, source_format) VALUES (1, 3, 1, '/x.cbz', 'list.cbl', 'cbl')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) "
                                        "VALUES (1, 4, 1)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO label_entry (label_id, ordering, comic_info_id, last_known_name) "
                                        "VALUES (2, 0, 1, 'x.cbz')")));

    const QStringList &readingColumns = DBRowReaders::entryColumns(ListItemId::readingListEntry);
    QSqlQuery entries(fixture.db());
    QVERIFY(entries.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("e"), readingColumns)
                         + QStringLiteral(" FROM reading_list_entry e ORDER BY e.id")));
    ColumnPositions positions = resolveColumnPositions(entries.record(), QStringLiteral("e"), readingColumns);
    QVERIFY(entries.next());
    ListEntry entry = DBRowReaders::readEntry(entries, positions, ListItemId::readingListEntry);
    QCOMPARE(entry.id, (ListItemId { ListItemId::readingListEntry, 1 }));
    QCOMPARE(entry.listId, quint64(1));
    QCOMPARE(entry.ordering, 3);
    // One of the two last known columns is enough for lastKnown to exist. Only the path was
    // stored, so the name is there but empty.
    QVERIFY(entry.lastKnown.has_value());
    QVERIFY(entry.lastKnown->name.isEmpty());
    QCOMPARE(entry.lastKnown->path, QStringLiteral("/x.cbz"));
    QVERIFY(entry.source.has_value());
    QCOMPARE(entry.source->source, QStringLiteral("list.cbl"));
    QCOMPARE(entry.source->format, QStringLiteral("cbl"));
    QVERIFY(entries.next());
    entry = DBRowReaders::readEntry(entries, positions, ListItemId::readingListEntry);
    // With all of the last known and source columns NULL, both optionals stay empty, and a caller
    // must test them before use.
    QVERIFY(!entry.lastKnown.has_value());
    QVERIFY(!entry.source.has_value());

    // A label entry carries no source, even when the query hands more columns.
    QSqlQuery labelEntries(fixture.db());
    QVERIFY(labelEntries.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("e"), DBRowReaders::entryColumns(1))
                              + QStringLiteral(", 'stray' AS e_source, 'cbl' AS e_source_format FROM label_entry e")));
    // Resolved on purpose with the reading list columns, so that the two stray source columns do
    // get valid positions. Only the kind passed to readEntry can then keep them out.
    positions = resolveColumnPositions(labelEntries.record(), QStringLiteral("e"), readingColumns);
    QVERIFY(labelEntries.next());
    entry = DBRowReaders::readEntry(labelEntries, positions, ListItemId::labelEntry);
    QCOMPARE(entry.id.kind, ListItemId::labelEntry);
    QCOMPARE(entry.listId, quint64(0)); // no reading_list_id column in this result
    QCOMPARE(entry.lastKnown->name, QStringLiteral("x.cbz"));
    QVERIFY(!entry.source.has_value());
}

// Values and SQL need no window system, so a plain core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestRowReaders)
#include "tst_rowreaders.moc"
