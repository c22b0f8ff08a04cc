/*
 * Runs searches through DBHelper against real SQLite databases and compares the names, order and
 * number of the rows that come back. LibraryFixture creates a database and inserts folders and
 * comics with ages counted back from one stored moment; searchComics() and searchFolders() run a
 * query and read its rows into name lists. initTestCase() builds one library that the tests share
 * and must leave unchanged. The test on empty fields builds a small library of its own for each
 * search instead. The last test runs searches in parallel, with a separate connection in each
 * thread.
 */
#include "db/columnlists.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "search/queryparser.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const qint64 day = 86400;

// The comics and folders of a small library, written straight into a new
// database so the searches are the only code under test.
class LibraryFixture
{
public:
    explicit LibraryFixture(const QString &dataFolder)
        : m_file(dataFolder + QStringLiteral("/library.tdb"))
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(m_file);
        m_connection = db.connectionName();
        m_now = QDateTime::currentSecsSinceEpoch();
    }
    ~LibraryFixture()
    {
        // The temporary handle ends with this statement, so the fixture holds no handle when
        // removeDatabase() runs. Queries on this connection must be gone by then too.
        QSqlDatabase::database(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    QSqlDatabase db() const { return QSqlDatabase::database(m_connection); }
    qint64 now() const { return m_now; }

    // Parent 1 is the root folder, which a new database already holds. The defaults keep a folder
    // out of searches such as completed:false, foldertype:manga or updated>7 unless the caller
    // asks otherwise. Returns the id of the new row.
    quint64 addFolder(quint64 parentId, const QString &name, int type = 0, bool completed = true,
                      bool finished = false, qint64 updatedDaysAgo = 100)
    {
        QSqlQuery query(db());
        query.prepare(QStringLiteral("INSERT INTO folder (parentId, name, path, type, completed, finished, added, "
                                     "updated) VALUES (:parentId, :name, :path, :type, :completed, :finished, "
                                     ":added, :updated)"));
        query.bindValue(QStringLiteral(":parentId"), parentId);
        query.bindValue(QStringLiteral(":name"), name);
        query.bindValue(QStringLiteral(":path"), QStringLiteral("/") + name);
        query.bindValue(QStringLiteral(":type"), type);
        query.bindValue(QStringLiteral(":completed"), completed);
        query.bindValue(QStringLiteral(":finished"), finished);
        query.bindValue(QStringLiteral(":added"), m_now - 200 * day);
        query.bindValue(QStringLiteral(":updated"), m_now - updatedDaysAgo * day);
        if (!query.exec())
            qFatal("folder insert failed: %s", qPrintable(query.lastError().text()));
        return query.lastInsertId().toULongLong();
    }

    // columns: comic_info column -> value; "added" is given in days ago.
    quint64 addComic(quint64 folderId, const QString &fileName, QVariantMap columns = {})
    {
        // A null "added" stays null; otherwise it is given in days ago.
        const bool noAdded = columns.contains(QStringLiteral("added")) && columns.value(QStringLiteral("added")).isNull();
        // take() works on this function's own copy and must come after the null check above, as it
        // removes the key. A missing age and an age of 0 both read as 0 here and become 100 days.
        const qint64 addedDaysAgo = columns.take(QStringLiteral("added")).toLongLong();
        columns.insert(QStringLiteral("added"),
                       noAdded ? QVariant() : QVariant(m_now - (addedDaysAgo ? addedDaysAgo : 100) * day));
        // A counter padded to 40 digits, so every comic of a fixture gets a different hash: the
        // first is 39 zeros and a 1. It replaces a hash given by the caller.
        columns.insert(QStringLiteral("hash"), QStringLiteral("%1").arg(++m_hashes, 40, 10, QLatin1Char('0')));
        QStringList names;
        QStringList binds;
        // Names and placeholders come from one pass over the map, so they line up. QVariantMap
        // sorts by key: a comic given only a rating yields added,hash,rating and
        // :added,:hash,:rating.
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            names.append(it.key());
            binds.append(QLatin1Char(':') + it.key());
        }
        QSqlQuery info(db());
        info.prepare(QStringLiteral("INSERT INTO comic_info (%1) VALUES (%2)").arg(names.join(u','), binds.join(u',')));
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            info.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!info.exec())
            qFatal("comic_info insert failed: %s", qPrintable(info.lastError().text()));

        // The comic row comes second because it points to its comic_info row through the id that
        // insert just produced.
        QSqlQuery comic(db());
        comic.prepare(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) "
                                     "VALUES (:parentId, :infoId, :fileName, :path)"));
        comic.bindValue(QStringLiteral(":parentId"), folderId);
        comic.bindValue(QStringLiteral(":infoId"), info.lastInsertId());
        comic.bindValue(QStringLiteral(":fileName"), fileName);
        comic.bindValue(QStringLiteral(":path"), QStringLiteral("/") + fileName);
        if (!comic.exec())
            qFatal("comic insert failed: %s", qPrintable(comic.lastError().text()));
        return comic.lastInsertId().toULongLong();
    }

    // Gives -1 when the table cannot be read, which no expected size equals, so a dropped table
    // fails the comparison. A table name cannot be bound, so it is joined as text; callers pass
    // fixed names.
    int count(const QString &table) const
    {
        QSqlQuery query(db());
        query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return query.next() ? query.value(0).toInt() : -1;
    }

private:
    QString m_file;
    QString m_connection;
    qint64 m_now = 0;
    int m_hashes = 0;
};

QStringList comicFileNames(QSqlQuery &query)
{
    // Both tables have an id column, so positions are looked up per alias, c and ci. This is done
    // once for the record and reused for all rows.
    const ColumnPositions comicPositions = resolveColumnPositions(query.record(), QStringLiteral("c"), comicFileColumns());
    const ColumnPositions infoPositions = resolveColumnPositions(query.record(), QStringLiteral("ci"), comicInfoColumns());
    QStringList names;
    while (query.next())
        names.append(DBHelper::readComic(query, comicPositions, infoPositions).name);
    return names;
}

QStringList folderNames(QSqlQuery &query)
{
    const ColumnPositions positions = resolveColumnPositions(query.record(), QStringLiteral("f"), folderColumns());
    QStringList names;
    while (query.next())
        names.append(DBHelper::readFolder(query, positions).name);
    return names;
}

// Passing std::nullopt as limit returns all matches, and as folderId it searches the entire
// library. The limit is 500 unless a test names another, so a longer result is cut without notice.
QStringList searchComics(const QSqlDatabase &db, const QString &search, std::optional<int> limit = 500,
                         std::optional<qulonglong> folderId = std::nullopt)
{
    QSqlQuery query = DBHelper::comicsSearchQuery(db, search, limit, folderId);
    return comicFileNames(query);
}

QStringList searchFolders(const QSqlDatabase &db, const QString &search)
{
    QSqlQuery query = DBHelper::foldersSearchQuery(db, search);
    return folderNames(query);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// In the order the searches must return them: sf10 after sf2 because numbers count by value,
// sfnonum after the numbered ones, sfv2 last because it has a volume.
const QStringList starfall = { "sf1.cbz", "sf2.cbz", "sf10.cbz", "sfnonum.cbz", "sfv2.cbz" };

} // namespace

class TestSearchQueries : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<LibraryFixture> m_library;
    quint64 m_example = 0;
    quint64 m_nested = 0;
    QStringList m_everyComic;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_library = std::make_unique<LibraryFixture>(m_dir.path());
        LibraryFixture &lib = *m_library;
        QVERIFY(lib.db().isOpen());

        // One transaction around more than a thousand inserts; SQLite would otherwise commit each
        // of them to disk on its own.
        QVERIFY(lib.db().transaction());
        // The root holds a comic of its own that matches many searches.
        lib.addComic(1, "root-moon.cbz", { { "title", "Moonbound Special" } });

        // Type 1 and an update 2 days ago make this the one folder found by foldertype:manga and
        // by updated>7.
        m_example = lib.addFolder(1, "Example Comics", 1, true, false, 2);
        lib.addComic(m_example, "sf1.cbz",
                     { { "series", "Starfall Chronicles" }, { "number", "1" }, { "title", "Dawn" }, { "rating", 5 },
                       { "read", true }, { "type", 1 }, { "added", 1 }, { "writer", "Alex Smith" } });
        lib.addComic(m_example, "sf2.cbz",
                     { { "series", "Starfall Chronicles" }, { "number", "2" }, { "title", "Moonbound" },
                       { "rating", 3 }, { "added", 10 } });
        // Blanks around the series must not matter for sorting or a contains search, but they do
        // for ==. Number 10 would sort before 2 if compared as text.
        lib.addComic(m_example, "sf10.cbz",
                     { { "series", "  starfall chronicles " }, { "number", "10" }, { "added", 3 } });
        lib.addComic(m_example, "sfv2.cbz",
                     { { "series", "Starfall Chronicles" }, { "volume", "2" }, { "number", "1" } });
        lib.addComic(m_example, "sfnonum.cbz", { { "series", "Starfall Chronicles" } });

        m_nested = lib.addFolder(m_example, "Nested");
        lib.addComic(m_nested, "nested.cbz", { { "title", "Moonbound Nested" } });
        const quint64 alpha = lib.addFolder(1, "Alpha");
        lib.addComic(alpha, "alpha.cbz", { { "title", "moonbound alpha" } });
        // Has a matching name but no comic, so folder searches must leave it out.
        lib.addFolder(1, "Moonbound Empty");

        const quint64 archive = lib.addFolder(1, "Archive", 0, false, true, 30);
        // These titles differ just where a wildcard would blur them: 50_off would also find 50Xoff
        // if the underscore stood for any character, and 100% would find 100 percent real.
        lib.addComic(archive, "pct50.cbz", { { "title", "50% off" } });
        lib.addComic(archive, "under.cbz", { { "title", "50_off" } });
        lib.addComic(archive, "x50.cbz", { { "title", "50Xoff" } });
        lib.addComic(archive, "pct100.cbz", { { "title", "100% real" } });
        lib.addComic(archive, "pct100b.cbz", { { "title", "100 percent real" } });
        lib.addComic(archive, "drop.cbz", { { "title", "x'; DROP TABLE comic; --y" } });
        lib.addComic(archive, "obrien.cbz", { { "writer", "O'Brien" } });
        lib.addComic(archive, "select.cbz", { { "title", "SELECT * FROM comic" } });
        lib.addComic(archive, "backslash.cbz", { { "title", "a\\b" } });
        lib.addComic(archive, "cafe.cbz", { { "title", QString::fromUtf8("Caf\xc3\xa9 Noir") } });

        const quint64 bulk = lib.addFolder(1, "Bulk");
        // Inserted backwards, so an order that merely follows insertion would fail. 520 comics are
        // more than the default limit of 500 can return.
        for (int i = 520; i >= 1; --i)
            lib.addComic(bulk, QStringLiteral("bulk%1.cbz").arg(i), { { "series", "Bulk" }, { "number", QString::number(i) } });
        QVERIFY(lib.db().commit());

        m_everyComic = searchComics(lib.db(), "filename:cbz", std::nullopt);
        // Root, Example Comics, Nested, Alpha, Archive and Bulk, 538 in all. A wrong sum here
        // means the fixture changed and the positions in orderingAndLimit() may no longer hold.
        QCOMPARE(m_everyComic.size(), 1 + 5 + 1 + 1 + 10 + 520);
    }

    // The database must be closed before m_dir removes its folder, which happens when the test
    // object is destroyed.
    void cleanupTestCase() { m_library.reset(); }

    void comicSearches_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("ordered");

        QTest::newRow("bare word in order") << "starfall" << starfall << true;
        QTest::newRow("series contains") << "series:\"Starfall Chronicles\"" << starfall << true;
        // sf10.cbz is absent because its stored series has blanks around it; == ignores case but
        // does not trim.
        QTest::newRow("series exact ignores case, not blanks")
            << "series==\"starfall chronicles\"" << QStringList { "sf1.cbz", "sf2.cbz", "sfnonum.cbz", "sfv2.cbz" } << true;
        // sfv2.cbz has number 1, and sfnonum.cbz has none: comparing NULL is unknown, so it is not
        // selected.
        QTest::newRow("number compared as a number") << "number>=2 series:starfall" << QStringList { "sf2.cbz", "sf10.cbz" } << true;
        QTest::newRow("integer") << "rating>=4" << QStringList { "sf1.cbz" } << true;
        QTest::newRow("boolean") << "read:true" << QStringList { "sf1.cbz" } << true;
        QTest::newRow("reading format") << "type:manga" << QStringList { "sf1.cbz" } << true;
        QTest::newRow("unknown reading format matches nothing") << "type:novel" << QStringList {} << true;
        // On a days field, > 7 means stored later than 7 days ago, so it finds the younger ones.
        // The comics added 1 and 3 days ago match, the one of 10 days ago does not.
        QTest::newRow("added within days") << "added>7" << QStringList { "sf1.cbz", "sf10.cbz" } << true;
        QTest::newRow("added earlier") << "added<7 series:starfall" << QStringList { "sf2.cbz", "sfnonum.cbz", "sfv2.cbz" } << true;
        QTest::newRow("folder updated") << "updated>7" << QStringList { "sf1.cbz", "sf2.cbz", "sf10.cbz", "sfnonum.cbz", "sfv2.cbz" } << false;
        QTest::newRow("folder name") << "folder:example" << starfall << true;
        QTest::newRow("folder type") << "foldertype:manga" << starfall << true;
        QTest::newRow("folder boolean") << "completed:false writer:o"
                                        << QStringList { "obrien.cbz" } << true;
        QTest::newRow("writer") << "writer:smith" << QStringList { "sf1.cbz" } << true;
        QTest::newRow("bare word ignores case, any column")
            << "MOONBOUND" << QStringList { "alpha.cbz", "nested.cbz", "root-moon.cbz", "sf2.cbz" } << false;
        QTest::newRow("not") << "not read:true series:starfall" << QStringList { "sf2.cbz", "sf10.cbz", "sfnonum.cbz", "sfv2.cbz" } << true;
        QTest::newRow("or") << "title:dawn or title:\"50%\"" << QStringList { "sf1.cbz", "pct50.cbz" } << true;
        QTest::newRow("utf-8 text") << QString::fromUtf8("caf\xc3\xa9") << QStringList { "cafe.cbz" } << true;
        QTest::newRow("unknown field") << "hash:0" << QStringList {} << true;
        // A search with an unlisted name finds nothing as a whole; not does not turn that into
        // everything.
        QTest::newRow("unknown field under not") << "not hash:0" << QStringList {} << true;

        // Search text is only ever matched as text.
        QTest::newRow("percent is no wildcard") << "title:100%" << QStringList { "pct100.cbz" } << true;
        QTest::newRow("bare percent") << "%" << QStringList { "pct100.cbz", "pct50.cbz" } << true;
        QTest::newRow("underscore is no wildcard") << "title:50_off" << QStringList { "under.cbz" } << true;
        QTest::newRow("bare underscore") << "_" << QStringList { "under.cbz" } << true;
        QTest::newRow("backslash") << "title:a\\b" << QStringList { "backslash.cbz" } << true;
        QTest::newRow("quote in a word") << "writer:O'Brien" << QStringList { "obrien.cbz" } << true;
        QTest::newRow("sql in quoted text") << "\"'; DROP TABLE comic; --\"" << QStringList { "drop.cbz" } << true;
        QTest::newRow("sql as words") << "'; DROP TABLE comic; --" << QStringList { "drop.cbz" } << true;
        QTest::newRow("sql keywords") << "title:\"SELECT * FROM\"" << QStringList { "select.cbz" } << true;
        QTest::newRow("sql in a field value") << "title==\"x' OR '1'='1\"" << QStringList {} << true;
        // SQLite's CAST reads the leading number and stops, so this compares with -1, and no comic
        // has a number below that.
        QTest::newRow("sql in a number") << "number<\"-1) OR (1=1\"" << QStringList {} << true;
    }
    void comicSearches()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        QFETCH(bool, ordered);
        const QStringList found = searchComics(m_library->db(), search);
        if (ordered)
            QCOMPARE(found, expected);
        else
            QCOMPARE(sorted(found), sorted(expected));
        QCOMPARE(m_library->count("comic"), m_everyComic.size());
    }

    // A term on an empty (NULL) column is unknown, neither true nor false;
    // its negation must still select the comic. One kind of field per row.
    void negationOverEmptyFields_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("comics");
        QTest::addColumn<QStringList>("folders");
        // The two comics left when a negated term is true just for filled.cbz. second.cbz stands
        // on the Filled Shelf, so that shelf is still listed through it.
        const QStringList both = { "empty.cbz", "second.cbz" };
        const QStringList shelves = { "Empty Shelf", "Filled Shelf" };
        const QStringList emptyOnly = { "empty.cbz" };
        const QStringList emptyShelf = { "Empty Shelf" };
        QTest::newRow("bare word") << "not batman" << both << shelves;
        QTest::newRow("text") << "not writer:Smith" << both << shelves;
        QTest::newRow("and not") << "Starfall and not Second" << QStringList { "filled.cbz" } << QStringList { "Filled Shelf" };
        QTest::newRow("or not") << "batman or not series:starfall" << QStringList { "filled.cbz", "empty.cbz" } << shelves;
        QTest::newRow("text exact") << "not title==\"Batman Returns\"" << both << shelves;
        QTest::newRow("text as number") << "not number>=3" << both << shelves;
        QTest::newRow("integer") << "not rating>=3" << both << shelves;
        QTest::newRow("integer equal") << "not count:12" << both << shelves;
        QTest::newRow("boolean") << "not read:true" << both << shelves;
        QTest::newRow("reading format") << "not type:manga" << both << shelves;
        // type:novel compares with NULL and is unknown for each comic, which counts as 0, so its
        // negation selects all three.
        QTest::newRow("no reading format") << "not type:novel" << QStringList { "filled.cbz", "empty.cbz", "second.cbz" } << shelves;
        QTest::newRow("days") << "not added>7" << both << shelves;
        // A folder condition holds for every comic on the shelf: the Filled Shelf was updated 2
        // days ago, so both its comics drop out and just the other shelf remains.
        QTest::newRow("folder days") << "not updated>7" << emptyOnly << emptyShelf;
        QTest::newRow("folder boolean") << "not completed:false" << emptyOnly << emptyShelf;
        QTest::newRow("folder reading format") << "not foldertype:manga" << emptyOnly << emptyShelf;
        QTest::newRow("folder name") << "not folder:filled" << emptyOnly << emptyShelf;
        QTest::newRow("file name") << "not filename:filled" << both << shelves;
        QTest::newRow("group") << "not (batman or writer:nobody)" << both << shelves;
        QTest::newRow("double negation") << "not not batman" << QStringList { "filled.cbz" } << QStringList { "Filled Shelf" };
        QTest::newRow("unknown field stays empty") << "not hash:0" << QStringList {} << QStringList {};
    }
    void negationOverEmptyFields()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, comics);
        QFETCH(QStringList, folders);
        // Each row builds its own library, and lib is declared after dir so that the database is
        // closed before the folder is deleted.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        LibraryFixture lib(dir.path());
        const quint64 filled = lib.addFolder(1, "Filled Shelf", 1, false, false, 2);
        lib.addComic(filled, "filled.cbz",
                     { { "title", "Batman Returns" }, { "writer", "Alex Smith" }, { "series", "Starfall" },
                       { "number", "5" }, { "rating", 4 }, { "count", 12 }, { "read", true }, { "type", 1 },
                       { "added", 1 } });
        lib.addComic(filled, "second.cbz", { { "series", "Starfall Second" } });
        const quint64 empty = lib.addFolder(1, "Empty Shelf");
        // The nulls are written out because a column left out of an INSERT takes its default,
        // which need not be NULL.
        lib.addComic(empty, "empty.cbz",
                     { { "read", QVariant() }, { "type", QVariant() }, { "rating", QVariant() },
                       { "added", QVariant() } });
        QSqlQuery nulls(lib.db());
        QVERIFY(nulls.exec(QStringLiteral("UPDATE folder SET type = NULL, completed = NULL, updated = NULL WHERE id = %1")
                                   .arg(empty)));

        QCOMPARE(sorted(searchComics(lib.db(), search)), sorted(comics));
        QCOMPARE(searchFolders(lib.db(), search), folders);
    }

    void orderingAndLimit()
    {
        const QSqlDatabase db = m_library->db();
        // Series first (trimmed, ignoring case), no volume before a volume,
        // numbers by value, unnumbered last, then comics without series by
        // file name.
        QCOMPARE(m_everyComic.mid(0, 5), (QStringList { "bulk1.cbz", "bulk2.cbz", "bulk3.cbz", "bulk4.cbz", "bulk5.cbz" }));
        QCOMPARE(m_everyComic.mid(520, 5), starfall);
        QCOMPARE(m_everyComic.mid(525, 3), (QStringList { "alpha.cbz", "backslash.cbz", "cafe.cbz" }));
        QCOMPARE(m_everyComic.last(), QStringLiteral("x50.cbz"));

        const QStringList limited = searchComics(db, "series:bulk", 500);
        QCOMPARE(limited.size(), 500);
        QCOMPARE(limited.first(), QStringLiteral("bulk1.cbz"));
        // Position 99 counts from 0. With the numbers sorted as text, bulk100 would come right
        // after bulk10.
        QCOMPARE(limited.at(99), QStringLiteral("bulk100.cbz"));
        QCOMPARE(limited.last(), QStringLiteral("bulk500.cbz"));
        QCOMPARE(searchComics(db, "series:bulk", std::nullopt).size(), 520);
        // A limit of 0 is a real limit and returns nothing, unlike std::nullopt on the line
        // before.
        QCOMPARE(searchComics(db, "series:bulk", 0).size(), 0);
    }

    void folderRestriction()
    {
        const QSqlDatabase db = m_library->db();
        // nested.cbz matches too but lies one folder deeper: the restriction covers a folder's own
        // comics, not those of its subfolders.
        QCOMPARE(searchComics(db, "moonbound", 500, m_example), QStringList { "sf2.cbz" });
        QCOMPARE(searchComics(db, "moonbound", std::nullopt, m_nested), QStringList { "nested.cbz" });
        QCOMPARE(searchComics(db, "moonbound", 500, 1), QStringList { "root-moon.cbz" });
        QCOMPARE(searchComics(db, "hash:1", 500, m_example), QStringList {});
    }

    void folderSearches_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Ordered by parent id, then name; every folder once; never the root,
        // whose own comic matches, and never a folder without comics.
        QTest::newRow("bare word") << "moonbound" << QStringList { "Alpha", "Example Comics", "Nested" };
        QTest::newRow("folder name lists the folder once") << "example" << QStringList { "Example Comics" };
        // Nested comes last because its parent is Example Comics, whose id is greater than the
        // root's 1.
        QTest::newRow("matches in many comics") << "filename:cbz"
                                                << QStringList { "Alpha", "Archive", "Bulk", "Example Comics", "Nested" };
        QTest::newRow("folder field") << "completed:false" << QStringList { "Archive" };
        // updated<7 means updated longer than 7 days ago. Archive at 30 days and the folders with
        // the default of 100 qualify, Example Comics at 2 does not.
        QTest::newRow("folder days") << "updated<7" << QStringList { "Alpha", "Archive", "Bulk", "Nested" };
        QTest::newRow("root comic only") << "title:special" << QStringList {};
        QTest::newRow("sql as text") << "'; DROP TABLE folder; --" << QStringList {};
        QTest::newRow("unknown field") << "nosuchfield:x" << QStringList {};
    }
    void folderSearches()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        QCOMPARE(searchFolders(m_library->db(), search), expected);
        QCOMPARE(m_library->count("folder"), 7);
    }

    void badSearchesThrow_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax") << "(a" << "missing )'";
        QTest::newRow("empty") << "" << "Invalid syntax. Expected a lookup name or a word";
        QTest::newRow("missing operand") << "title:" << "missing right operand";
        QTest::newRow("not a number") << "rating>=abc" << "invalid stoi argument";
        QTest::newRow("too long") << QString("a ").repeated(1000) << "Too many terms in search";
    }
    void badSearchesThrow()
    {
        QFETCH(QString, search);
        QFETCH(QString, message);
        const QSqlDatabase db = m_library->db();
        // Both query functions must report a bad search with the same message, so each row is run
        // through one and then the other.
        for (int which = 0; which < 2; ++which) {
            try {
                if (which == 0)
                    DBHelper::comicsSearchQuery(db, search, 500, std::nullopt);
                else
                    DBHelper::foldersSearchQuery(db, search);
                QFAIL("no exception");
            } catch (const std::exception &error) {
                QCOMPARE(QString::fromUtf8(error.what()), message);
            }
        }
        // Checked apart because the loop catches std::exception and would not notice a different
        // class. The value exceeds a 32-bit int.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 DBHelper::comicsSearchQuery(db, "count>99999999999", 500, std::nullopt));
    }

    // The longest and the most deeply nested searches the parser accepts
    // still prepare and run.
    void widestAcceptedSearchesRun_data()
    {
        QTest::addColumn<QString>("search");
        // 111 is the number of bulk files whose name starts with bulk1: 1 itself, 10 to 19 and 100
        // to 199. Rows that match all 520 expect 500, the limit.
        QTest::addColumn<int>("rows");
        const int depth = QueryParser::maxNesting;
        QString orAnd = QStringLiteral("bulk1 or bulk1 ");
        QString notOrAnd = QStringLiteral("bulk1 or bulk1 ");
        for (int i = 0; i < depth; ++i)
            orAnd += QStringLiteral("(bulk1 or bulk1 ");
        // Half as many rounds, because each one opens both a not and a parenthesis.
        for (int i = 0; i < depth / 2; ++i)
            notOrAnd += QStringLiteral("not (bulk1 or bulk1 ");
        QTest::newRow("or and and under every parenthesis")
            << orAnd + QStringLiteral("bulk1") + QString(depth, u')') << 111;
        QTest::newRow("not, or and and at every level")
            << notOrAnd + QStringLiteral("bulk1") + QString(depth / 2, u')') << 111;
        // An even number of negations cancels out, so 111 relies on maxNesting being even; an odd
        // one would select the other 427 comics.
        QTest::newRow("not chain") << QStringLiteral("not ").repeated(depth) + QStringLiteral("bulk1") << 111;
        QStringList words;
        for (int i = 0; i < QueryParser::maxTerms; ++i)
            words.append(QStringLiteral("bulk%1").arg(i + 1));
        // Every bulk file name starts with one of the words.
        QTest::newRow("most terms in an or chain") << words.join(QStringLiteral(" or ")) << 500;
        QTest::newRow("most terms in an and chain") << QStringLiteral("bulk ").repeated(QueryParser::maxTerms) << 500;
    }
    void widestAcceptedSearchesRun()
    {
        QFETCH(QString, search);
        QFETCH(int, rows);
        QSqlQuery comics = DBHelper::comicsSearchQuery(m_library->db(), search, 500, std::nullopt);
        // A query that failed would read as an empty list, so its error is reported before the
        // rows are counted.
        QVERIFY2(comics.isActive(), qPrintable(comics.lastError().text()));
        QCOMPARE(comicFileNames(comics).size(), rows);
        QSqlQuery folders = DBHelper::foldersSearchQuery(m_library->db(), search);
        QVERIFY2(folders.isActive(), qPrintable(folders.lastError().text()));
        QCOMPARE(folderNames(folders), QStringList { "Bulk" });
    }

    // Each thread searches on a connection of its own.
    void concurrentSearches()
    {
        const QString dataFolder = m_dir.path();
        std::atomic<int> failures { 0 };
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            // The folder name is copied into the thread, while failures is shared by reference; it
            // is atomic because the four threads may add to it at the same time.
            threads.emplace_back(QThread::create([&failures, dataFolder] {
                QString name;
                {
                    // Qt allows a connection to be used only in the thread that created it, so the
                    // shared fixture's connection is no choice here. The inner block ends the life
                    // of db before removeDatabase() is called for its name.
                    QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
                    name = db.connectionName();
                    for (int i = 0; i < 20; ++i) {
                        // Mismatches are counted and judged in the main thread, since a failing
                        // QCOMPARE in here would merely return from the lambda.
                        if (searchComics(db, "starfall") != starfall)
                            ++failures;
                        if (searchFolders(db, "moonbound").size() != 3)
                            ++failures;
                    }
                }
                QSqlDatabase::removeDatabase(name);
            }));
            threads.back()->start();
        }
        // wait() returns false after a minute, which turns a hanging search into a failure.
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));
        QCOMPARE(failures.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSearchQueries)
#include "tst_searchqueries.moc"
