// The entry operations of matching a list again, each inside a transaction
// of the test: giving a placeholder's comic to all its entries, pointing one
// entry at another comic, merging a deleted comic, and making entries
// missing; a rollback leaves the database as it was.

#include "cbl/cbllistentries.h"
#include "cblfixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Checks the list-entry operations against a real library database in a temporary directory, which
// init() builds anew before each test. Tests insert rows with plain SQL through entry() and
// labelEntry(), run the operations through apply(), and read the tables back as short texts with
// link() or dump(). apply() owns the transaction, because the operations work on a connection
// where one is already open. The member ids are filled by init() and tie the rows of one test
// together, so nothing carries over from one test to the next.
class TestCblListEntries : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can replace it: assigning a new directory destroys the former
    // one and removes its library from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_library;
    // Row ids in comic_info, except m_placeholder, which is a placeholder id. Zero stands for a
    // row that was not found, which init() checks before a test starts.
    quint64 m_a = 0, m_b = 0, m_c = 0, m_deleted = 0, m_placeholder = 0;
    quint64 m_list = 0, m_otherList = 0, m_label = 0;

    QStringList sql(const QString &statement) const { return MaintenanceFixtures::sql(m_library, statement); }
    quint64 insert(const QString &statement) const
    {
        // RETURNING makes the INSERT yield the new id as its one result row. With no row, value(0)
        // is an empty string and the id becomes 0.
        return sql(statement + QStringLiteral(" RETURNING id")).value(0).toULongLong();
    }
    quint64 entry(quint64 list, int ordering, const QString &link, const QString &source = QStringLiteral("NULL, NULL"))
    {
        // The link and the source each fill two columns with one piece of SQL. With list 1,
        // ordering 0 and comic(5) the values read (1, 0, 5, NULL, NULL, NULL). Both go into one
        // arg() call, so a percent sign followed by a digit inside the first text is not taken for
        // a place marker by the second.
        return insert(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id, "
                                     "placeholder_id, source, source_format) VALUES (%1, %2, %3, %4)")
                              .arg(list)
                              .arg(ordering)
                              .arg(link, source));
    }
    quint64 labelEntry(int ordering, const QString &link)
    {
        // As in entry(), the link text supplies both the comic and the placeholder column; the
        // entry goes into the one label that init() made.
        return insert(
                QStringLiteral("INSERT INTO label_entry (label_id, ordering, comic_info_id, placeholder_id) VALUES "
                               "(%1, %2, %3)")
                        .arg(m_label)
                        .arg(ordering)
                        .arg(link));
    }
    // The two column values comic_info_id and placeholder_id, in that order. An entry made with
    // comic() or missing() has one of them set and the other NULL.
    static QString comic(quint64 id) { return QStringLiteral("%1, NULL").arg(id); }
    static QString missing(quint64 id) { return QStringLiteral("NULL, %1").arg(id); }
    // Every entry of both tables and the rows they point to.
    QStringList dump() const
    {
        // The prefixes r, l, p and ci keep equal ids of different tables apart, as in "r1:3:-:-"
        // for a reading list entry on comic 3. Without ifnull, one NULL column would turn the
        // whole joined text into NULL. Sorting by the text makes two dumps comparable whatever
        // order SQLite returns the rows in.
        return sql(
                "SELECT 'r' || id || ':' || ifnull(comic_info_id, '-') || ':' || ifnull(placeholder_id, '-') || ':' || "
                "ifnull(last_known_name, '-') FROM reading_list_entry UNION ALL SELECT 'l' || id || ':' || "
                "ifnull(comic_info_id, '-') || ':' || ifnull(placeholder_id, '-') || ':' || ifnull(last_known_name, "
                "'-') FROM label_entry UNION ALL SELECT 'p' || id || ':' || ifnull(series, '-') FROM placeholder UNION "
                "ALL SELECT 'ci' || id FROM comic_info ORDER BY 1");
    }
    QString link(const QString &table, quint64 id) const
    {
        // Gives "3:-" for an entry on comic 3 and "-:2" for one on placeholder 2. An entry that no
        // longer exists gives an empty string, which is how a test sees that it was deleted.
        return sql(QStringLiteral(
                           "SELECT ifnull(comic_info_id, '-') || ':' || ifnull(placeholder_id, '-') FROM %1 WHERE "
                           "id = %2")
                           .arg(table)
                           .arg(id))
                .value(0);
    }
    // Applies the matches in one transaction; commits on success.
    bool apply(const QList<EntryMatch> &matches, bool commit = true)
    {
        CblFixtures::Connection connection(m_library);
        if (!connection.db.transaction())
            return false;
        MissingComicLinkFiles files;
        const bool applied = applyListEntryMatches(matches, libraryDataFolderPath(m_library), connection.db, files);
        // The order of the operands matters: commit() runs only when the operations succeeded and
        // the caller wants the result kept. Otherwise committed is false and the rollback below
        // undoes what was done so far.
        const bool committed = applied && commit && connection.db.commit();
        if (!committed)
            connection.db.rollback();
        // Runs after the commit or rollback, since the cover files collected in files have to
        // follow what really happened to the database.
        finishPlaceholderLinkCovers(libraryDataFolderPath(m_library), files, committed);
        // Reports whether the operations worked, not whether they were committed, so a test can
        // ask for a rollback and still see that each step succeeded.
        return applied;
    }

private slots:
    void init();
    void readsEntries();
    void placeholderGivesItsComicEverywhere();
    void sameComicChangesNothing();
    void otherComicRewritesOneEntry();
    void labelEntryRepeatingTheComicGoes();
    void deletedComicIsMerged();
    void makeMissing();
    void rollbackKeepsEverything();
};

void TestCblListEntries::init()
{
    // Qt Test calls init() before every test function, so ids and rows never depend on which tests
    // ran earlier.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_library = m_dir->filePath(QStringLiteral("library"));
    // Comic b has a volume and a date so that makeMissing() can see both copied to a placeholder.
    // Comic d is created without a file: its comic_info row exists, but it counts as deleted.
    QVERIFY(CblFixtures::createLibrary(m_library,
                                       {
                                               CblFixtures::comic("a", "Alpha", "1", "2001"),
                                               CblFixtures::comic("b", "Beta", "2", "2002", "1/2/2002"),
                                               CblFixtures::comic("c", "Gamma", "3"),
                                               CblFixtures::comic("d", "Delta", "4", "", "", "", "", false),
                                       }));
    m_a = CblFixtures::comicInfoId(m_library, "a");
    m_b = CblFixtures::comicInfoId(m_library, "b");
    m_c = CblFixtures::comicInfoId(m_library, "c");
    m_deleted = CblFixtures::comicInfoId(m_library, "d");
    // Has the series and number of comic c, the comic that the tests later give to it.
    m_placeholder = CblFixtures::addPlaceholder(m_library, "p", "Gamma", "3");
    QVERIFY(m_a && m_b && m_c && m_deleted && m_placeholder);
    m_list = insert("INSERT INTO reading_list (name) VALUES ('One')");
    m_otherList = insert("INSERT INTO reading_list (name) VALUES ('Two')");
    m_label = insert("INSERT INTO label (name, color, ordering) VALUES ('Red', 'red', 0)");
    QVERIFY(m_list && m_otherList && m_label);
}

void TestCblListEntries::readsEntries()
{
    // The source argument is SQL text, so it brings its own quotes and both columns: the XML and
    // its format.
    const quint64 withSource = entry(m_list, 0, comic(m_a), "'<Book Series=\"Kept\"/>', 'xml'");
    const quint64 onPlaceholder = entry(m_list, 1, missing(m_placeholder));
    const quint64 onDeleted = labelEntry(0, comic(m_deleted));
    CblFixtures::Connection connection(m_library);
    const auto first = readListEntry({ ListItemId::readingListEntry, withSource }, connection.db);
    QVERIFY(first);
    QCOMPARE(first->comicInfoId, std::optional<quint64>(m_a));
    QVERIFY(!first->placeholderId);
    // comicExists speaks of the comic's file, not of its comic_info row: it is true here and false
    // for the deleted comic below, although that entry still carries a comic id.
    QVERIFY(first->comicExists);
    QCOMPARE(first->source, (std::optional<ListEntryState::Source>({ "<Book Series=\"Kept\"/>", "xml" })));
    const auto second = readListEntry({ ListItemId::readingListEntry, onPlaceholder }, connection.db);
    QVERIFY(second && !second->comicInfoId && second->placeholderId == m_placeholder && !second->comicExists
            && !second->source);
    const auto third = readListEntry({ ListItemId::labelEntry, onDeleted }, connection.db);
    QVERIFY(third && third->comicInfoId == m_deleted && !third->comicExists && !third->source);
    // An id without a row gives an empty result rather than a state with empty fields, so callers
    // can tell a vanished entry from an unlinked one.
    QVERIFY(!readListEntry({ ListItemId::labelEntry, withSource + 100 }, connection.db));
}

void TestCblListEntries::placeholderGivesItsComicEverywhere()
{
    const quint64 here = entry(m_list, 0, missing(m_placeholder));
    const quint64 there = entry(m_otherList, 0, missing(m_placeholder));
    const quint64 labelled = labelEntry(0, missing(m_placeholder));
    // The match names one entry, yet the other list and the label must follow, because they share
    // the placeholder. Once nothing points to the placeholder, its row must be gone too.
    QVERIFY(apply({ { { ListItemId::readingListEntry, here }, m_c } }));
    const QString onC = QStringLiteral("%1:-").arg(m_c);
    QCOMPARE(link("reading_list_entry", here), onC);
    QCOMPARE(link("reading_list_entry", there), onC);
    QCOMPARE(link("label_entry", labelled), onC);
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM placeholder WHERE id = %1").arg(m_placeholder)),
             QStringList { "0" });
}

void TestCblListEntries::sameComicChangesNothing()
{
    const quint64 onC = entry(m_list, 0, comic(m_c));
    // The dump also holds the last known names, the placeholders and the comic_info ids, so a
    // needless rewrite of one of these would show as well.
    const QStringList before = dump();
    QVERIFY(apply({ { { ListItemId::readingListEntry, onC }, m_c } }));
    QCOMPARE(dump(), before);
}

void TestCblListEntries::otherComicRewritesOneEntry()
{
    const quint64 mine = entry(m_list, 0, comic(m_b));
    const quint64 other = entry(m_otherList, 0, comic(m_b));
    const quint64 labelled = labelEntry(0, comic(m_b));
    // Comic b still has its file, so the other entries on it are correct as they are. This is the
    // opposite of a placeholder or a deleted comic, where the entries sharing it move together.
    QVERIFY(apply({ { { ListItemId::readingListEntry, mine }, m_c } }));
    QCOMPARE(link("reading_list_entry", mine), QStringLiteral("%1:-").arg(m_c));
    QCOMPARE(link("reading_list_entry", other), QStringLiteral("%1:-").arg(m_b));
    QCOMPARE(link("label_entry", labelled), QStringLiteral("%1:-").arg(m_b));
}

void TestCblListEntries::labelEntryRepeatingTheComicGoes()
{
    const quint64 onC = labelEntry(0, comic(m_c));
    const quint64 onB = labelEntry(1, comic(m_b));
    // The label already holds comic c, and a label must not list one comic twice. The entry being
    // matched is the one removed; the entry that was on c before stays.
    QVERIFY(apply({ { { ListItemId::labelEntry, onB }, m_c } }));
    QCOMPARE(link("label_entry", onB), QString());
    QCOMPARE(link("label_entry", onC), QStringLiteral("%1:-").arg(m_c));
}

void TestCblListEntries::deletedComicIsMerged()
{
    // Gives the deleted comic a reading state that differs from comic a's, so that the merge has
    // something visible to carry over.
    QVERIFY(sql(QStringLiteral("UPDATE comic_info SET read = 1 WHERE id = %1").arg(m_deleted)).isEmpty());
    const quint64 here = entry(m_list, 0, comic(m_deleted));
    // The remembered file name belongs to the deleted comic; it has to be cleared once the entry
    // points to a comic that is there.
    QVERIFY(sql(QStringLiteral("UPDATE reading_list_entry SET last_known_name = 'd.cbz' WHERE id = %1").arg(here))
                    .isEmpty());
    const quint64 labelled = labelEntry(0, comic(m_deleted));
    // Matching one entry of a deleted comic moves the label entry as well, removes the comic_info
    // row of d and hands its read mark to a.
    QVERIFY(apply({ { { ListItemId::readingListEntry, here }, m_a } }));
    QCOMPARE(link("reading_list_entry", here), QStringLiteral("%1:-").arg(m_a));
    QCOMPARE(link("label_entry", labelled), QStringLiteral("%1:-").arg(m_a));
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM comic_info WHERE id = %1").arg(m_deleted)), QStringList { "0" });
    QCOMPARE(sql(QStringLiteral("SELECT read FROM comic_info WHERE id = %1").arg(m_a)), QStringList { "1" });
    QCOMPARE(sql(QStringLiteral("SELECT ifnull(last_known_name, '-') FROM reading_list_entry WHERE id = %1").arg(here)),
             QStringList { "-" });
}

void TestCblListEntries::makeMissing()
{
    const quint64 labelled = labelEntry(0, comic(m_b));
    const quint64 withSource = entry(m_list, 0, comic(m_a), "'<Book Series=\"From the file\" Number=\"9\"/>', 'xml'");
    // Starts like a Book element but cannot be parsed, so the metadata has to come from comic a
    // instead.
    const quint64 brokenSource = entry(m_list, 1, comic(m_a), "'<Book', 'xml'");
    const quint64 onPlaceholder = entry(m_list, 2, missing(m_placeholder));
    const quint64 onDeleted = entry(m_list, 3, comic(m_deleted));
    // Both entries are missing already, one on a placeholder and one on a deleted comic. Their
    // links are kept here to show that making them missing again does nothing.
    const QStringList untouched = { link("reading_list_entry", onPlaceholder), link("reading_list_entry", onDeleted) };
    // An empty comic id in a match asks for the entry to be made missing. The five entries go
    // through one transaction.
    QVERIFY(apply({ { { ListItemId::labelEntry, labelled }, std::nullopt },
                    { { ListItemId::readingListEntry, withSource }, std::nullopt },
                    { { ListItemId::readingListEntry, brokenSource }, std::nullopt },
                    { { ListItemId::readingListEntry, onPlaceholder }, std::nullopt },
                    { { ListItemId::readingListEntry, onDeleted }, std::nullopt } }));
    // The join together with the NULL check gives an empty text unless the entry has really moved
    // from its comic to a placeholder. Empty fields show as dashes.
    auto placeholderOf = [this](const QString &table, quint64 id) {
        return sql(QStringLiteral(
                           "SELECT p.series || '|' || ifnull(p.number, '-') || '|' || ifnull(p.volume, '-') || '|' "
                           "|| ifnull(p.date, '-') FROM %1 e JOIN placeholder p ON p.id = e.placeholder_id WHERE "
                           "e.id = %2 AND e.comic_info_id IS NULL")
                           .arg(table)
                           .arg(id))
                .value(0);
    };
    // A label entry has no source: the comic's metadata goes over.
    QCOMPARE(placeholderOf("label_entry", labelled), QStringLiteral("Beta|2|2002|1/2/2002"));
    // A readable source replaces the comic's metadata as a whole: volume and date stay empty
    // although comic a has the volume 2001.
    QCOMPARE(placeholderOf("reading_list_entry", withSource), QStringLiteral("From the file|9|-|-"));
    QCOMPARE(placeholderOf("reading_list_entry", brokenSource), QStringLiteral("Alpha|1|2001|-"));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE((QStringList { link("reading_list_entry", onPlaceholder), link("reading_list_entry", onDeleted) }),
             untouched);
    CblFixtures::Connection connection(m_library);
    // A default state does not describe the entry, and the call must refuse it even though the
    // entry id is real.
    QVERIFY(!makeListEntryMissing({ ListItemId::readingListEntry, withSource }, ListEntryState(), connection.db));
}

void TestCblListEntries::rollbackKeepsEverything()
{
    // The three entries cover three kinds of change: a placeholder that would be removed, a comic
    // that would be merged away, and a placeholder that would be created.
    const quint64 here = entry(m_list, 0, missing(m_placeholder));
    const quint64 onDeleted = entry(m_list, 1, comic(m_deleted));
    const quint64 onB = labelEntry(0, comic(m_b));
    const QStringList before = dump();
    // The last item names no entry: the whole step fails.
    QVERIFY(!apply({ { { ListItemId::readingListEntry, here }, m_c },
                     { { ListItemId::readingListEntry, onDeleted }, m_a },
                     { { ListItemId::labelEntry, onB }, std::nullopt },
                     { { ListItemId::readingListEntry, here + 1000 }, m_c } }));
    // The dump lists comic_info and placeholder rows too, so the merged comic and the used
    // placeholder must be back and no new placeholder may remain.
    QCOMPARE(dump(), before);
    // The same step committed, without the bad item, changes all three.
    QVERIFY(apply({ { { ListItemId::readingListEntry, here }, m_c },
                    { { ListItemId::readingListEntry, onDeleted }, m_a },
                    { { ListItemId::labelEntry, onB }, std::nullopt } },
                  false));
    // With commit set to false the operations succeed, apply() returns true, and the rollback then
    // restores the rows. The first half covers a failing step, this one a step given up after it
    // worked.
    QCOMPARE(dump(), before);
}

// Starts with a core application, as no widget is needed. The moc file has to be included because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCblListEntries)
#include "tst_cbllistentries.moc"
