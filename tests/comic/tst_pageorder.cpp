/*
 * Checks the reading order of page file names, where a name such as p1112 may stand for the double
 * page 11 and 12. The parts are tested one by one: finding the prefix that most names share,
 * recognising a double page behind that prefix, and merging the doubles into the sorted singles.
 * The readingOrder rows then run the whole sort, which works in place on the list.
 */
#include "comic/pageorder.h"

#include <QTest>

namespace {
QStringList numbered(const QString &pattern, int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names.append(pattern.arg(i));
    return names;
}
} // namespace

class TestPageOrder : public QObject
{
    Q_OBJECT

private slots:
    void readingOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("natural order") << QStringList { "p1.jpg", "p10.jpg", "p2.jpg" }
                                       << QStringList { "p1.jpg", "p2.jpg", "p10.jpg" };

        // Natural order would read 1112 as a number and put it after 29. As a double page it
        // belongs between 10 and 13, and comparing as text gives that place: p10, then p1112, then
        // p13.
        QStringList spread = QStringList { "p1112.jpg", "p10.jpg" } + numbered("p%1.jpg", 13, 29);
        QStringList spreadExpected = QStringList { "p10.jpg", "p1112.jpg" } + numbered("p%1.jpg", 13, 29);
        QTest::newRow("double page among singles") << spread << spreadExpected;

        QStringList nested;
        QStringList nestedExpected;
        for (const QString &name : spreadExpected)
            nestedExpected.append("Book 01/" + name);
        for (const QString &name : spread)
            nested.append("Book 01/" + name);
        QTest::newRow("only the last component counts") << nested << nestedExpected;

        QTest::newRow("nine pages never hold a double")
            << QStringList { "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg", "p8.jpg", "p910.jpg" }
            << QStringList { "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg", "p8.jpg", "p910.jpg" };

        // The 999 singles and one more name make 1000, and at that size p1112.jpg stays behind
        // p999.jpg and is not moved in between p11 and p12.
        QStringList thousand = numbered("p%1.jpg", 1, 999) + QStringList { "p1112.jpg" };
        thousand.removeAll("p1112.jpg");
        thousand.append("p1112.jpg");
        QStringList thousandNatural = thousand;
        thousandNatural.removeAll("p1112.jpg");
        thousandNatural.append("p1112.jpg");
        QTest::newRow("1000 names keep the natural order") << thousand << thousandNatural;

        QStringList digitsOnly = numbered("%1.jpg", 1, 40);
        // The padding counts the suffix as well: 1.jpg has five characters and becomes 0001.jpg,
        // 40.jpg becomes 0040.jpg.
        for (QString &name : digitsOnly)
            name = name.rightJustified(8, '0');
        QStringList digitsWithSpread = digitsOnly;
        digitsWithSpread.append("1112.jpg");
        QStringList digitsExpected = digitsOnly;
        digitsExpected.append("1112.jpg"); // the text merge puts it after "0040.jpg"
        QTest::newRow("digit-only prefix") << digitsWithSpread << digitsExpected;
    }

    void readingOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        sortPageNames(names);
        QCOMPARE(names, expected);
    }

    // The digits after the prefix are split into two equal halves, which must be consecutive and
    // not zero: 099100 gives 99 and 100, while 1100 gives 11 and 0. Six digits fail where
    // maxDigits is 4.
    void doublePageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxDigits");
        QTest::addColumn<bool>("isDouble");
        QTest::newRow("12 and 13") << "p1213.jpg" << 4 << true;
        QTest::newRow("not consecutive") << "p1214.jpg" << 4 << false;
        QTest::newRow("first half zero") << "p0012.jpg" << 4 << false;
        QTest::newRow("second half zero") << "p1100.jpg" << 4 << false;
        QTest::newRow("three digits") << "p123.jpg" << 6 << false;
        QTest::newRow("99 and 100") << "p099100.jpg" << 6 << true;
        QTest::newRow("too many digits") << "p099100.jpg" << 4 << false;
        QTest::newRow("other prefix") << "q1213.jpg" << 4 << false;
        QTest::newRow("non-ASCII digits read as zero") << QString::fromUtf8("p١٢١٣.jpg") << 4 << false;
    }

    void doublePageNames()
    {
        QFETCH(QString, name);
        QFETCH(int, maxDigits);
        QFETCH(bool, isDouble);
        QCOMPARE(isDoublePageName(name, QStringLiteral("p"), maxDigits), isDouble);
    }

    // The prefix needs 60% of the names, not all of them: x is shared by 3 of 5 and counts, a by 2
    // of 5 does not. It may end in a digit, as in page0, but shared text made of digits alone
    // gives an empty prefix.
    void commonPrefix_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("empty") << QStringList() << QString();
        QTest::newRow("shared by all") << QStringList { "page01.jpg", "page02.jpg", "page03.jpg" } << "page0";
        QTest::newRow("digits only") << numbered("00%1.jpg", 10, 19) << QString();
        QTest::newRow("fewer than 60%") << QStringList { "a1.jpg", "a2.jpg", "b1.jpg", "c1.jpg", "d1.jpg" } << QString();
        QTest::newRow("60% exactly") << QStringList { "cover.jpg", "x1.jpg", "x2.jpg", "x3.jpg", "zz.jpg" } << "x";
    }

    void commonPrefix()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, prefix);
        QCOMPARE(commonPageNamePrefix(names), prefix);
    }

    // P1112.jpg and p1112.jpg differ only in case and count as equal here, and then the name from
    // the second list goes first.
    void mergeTieTakesTheDoubleFirst()
    {
        QCOMPARE(mergeSortedNames({ "P1112.jpg", "p2.jpg" }, { "p1112.jpg" }),
                 QStringList({ "p1112.jpg", "P1112.jpg", "p2.jpg" }));
        QCOMPARE(mergeSortedNames({ "a", "c" }, { "b", "d" }), QStringList({ "a", "b", "c", "d" }));
    }
};

QTEST_GUILESS_MAIN(TestPageOrder)
#include "tst_pageorder.moc"
