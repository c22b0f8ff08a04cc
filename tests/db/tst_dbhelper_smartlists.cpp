/*
 * Saves three queries as smart lists in one library and reads their items back over the same
 * connection, checking matches, order, and the difference between a query that does not parse and
 * a list that does not exist.
 */
#include "tst_dbhelper_fixture.h"

#include <QTest>

using DBHelperTest::Library;

class TestDBHelperSmartLists : public QObject
{
    Q_OBJECT

private slots:
    void smartListItems();
};

void TestDBHelperSmartLists::smartListItems()
{
    Library library;
    QSqlDatabase &db = library.db();
    library.addComic(1, QStringLiteral("b.cbz"), 1, QStringLiteral("2"), QStringLiteral("Saga"));
    library.addComic(1, QStringLiteral("a.cbz"), 2, QStringLiteral("10"), QStringLiteral("Saga"));
    library.addComic(1, QStringLiteral("other.cbz"), 3, QStringLiteral("1"), QStringLiteral("Other"));
    const quint64 saga = DBHelper::insertSmartList(QStringLiteral("Saga"), QStringLiteral("series:saga"), db).value();
    library.addComic(1, QStringLiteral("loose.cbz"), 4);
    // The loose comic has no series at all; it still is "not series:saga".
    const quint64 notSaga = DBHelper::insertSmartList(QStringLiteral("Not saga"), QStringLiteral("not series:saga"), db).value();
    // The parenthesis is never closed. The list can still be saved, and asking for its items gives
    // an empty list, not a failure.
    const quint64 broken = DBHelper::insertSmartList(QStringLiteral("Broken"), QStringLiteral("(series:saga"), db).value();

    const auto items = DBHelper::getSmartListItems(saga, db);
    QVERIFY(items);
    QStringList names;
    for (const ComicItem &item : *items)
        names.append(item.fileName());
    // Issue 2 comes before issue 10; sorted as text or by file name, a.cbz would be first.
    QCOMPARE(names, (QStringList{"b.cbz", "a.cbz"}));

    const auto others = DBHelper::getSmartListItems(notSaga, db);
    QVERIFY(others);
    QStringList otherNames;
    for (const ComicItem &item : *others)
        otherNames.append(item.fileName());
    otherNames.sort();
    QCOMPARE(otherNames, (QStringList{"loose.cbz", "other.cbz"}));

    const auto none = DBHelper::getSmartListItems(broken, db);
    QVERIFY(none);
    QVERIFY(none->isEmpty());
    // No list has this id, so there is no value at all.
    QVERIFY(!DBHelper::getSmartListItems(broken + 5, db));
}

QTEST_GUILESS_MAIN(TestDBHelperSmartLists)
#include "tst_dbhelper_smartlists.moc"
