/*
 * Checks an ordering of text in which a run of digits counts as a number, so that "p2" comes
 * before "p10". The same idea is reached in several ways: direct comparison, sort keys computed
 * ahead, a built-in comparison, and variants for cell values and files. Sort keys are held to the
 * sign of the direct comparison, the others to fixed results. The tests share no state, so a new
 * case is usually just a new data row.
 */
#include "util/naturalsort.h"

#include <QTest>

// Comparisons run under C.UTF-8 in CTest, where Qt ignores a collator's
// numeric mode unless it is given a real locale.
class TestNaturalSort : public QObject
{
    Q_OBJECT

private slots:
    // Shows whether the collator in use puts numbers in order by value in the environment the
    // tests run in.
    void collatorOrdersNumbers() { QVERIFY(collatorSupportsNaturalSort()); }

    // Each row is a strictly ordered pair, smaller first. Equal pairs don't belong here, because
    // the test requires a difference in both directions.
    void naturalOrder_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("a2 < a10") << "a2" << "a10";
        QTest::newRow("page9 < page10") << "page9" << "page10";
        QTest::newRow("x < x1") << "x" << "x1";
        QTest::newRow("empty first") << "" << "a";
        QTest::newRow("numbers in the middle") << "Vol 2 - 3" << "Vol 2 - 12";
        QTest::newRow("leading zeros") << "007" << "10";
    }
    void naturalOrder()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Both directions are checked because std::sort needs a strict order: a comparator that
        // said true both ways would break it.
        QVERIFY(naturalLessThan(first, second));
        QVERIFY(!naturalLessThan(second, first));
        QVERIFY(naturalCompare(first, second) < 0);
        QVERIFY(naturalCompare(second, first) > 0);
    }

    void naturalCompareIgnoresCase()
    {
        QCOMPARE(naturalCompare(QStringLiteral("Page"), QStringLiteral("page")), 0);
        // By character code "BETA" would come first, since B is 66 and a is 97. Ignoring case puts
        // "alpha" first.
        QVERIFY(naturalLessThan(QStringLiteral("alpha"), QStringLiteral("BETA")));
    }

    void sortsAList()
    {
        QStringList pages { "p10.jpg", "P2.jpg", "p1.jpg", "p9.jpg", "p100.jpg" };
        // "P2.jpg" has to land between "p1.jpg" and "p9.jpg", which takes both the numeric order
        // and the disregard of case.
        std::sort(pages.begin(), pages.end(), naturalLessThan);
        QCOMPARE(pages, QStringList({ "p1.jpg", "P2.jpg", "p9.jpg", "p10.jpg", "p100.jpg" }));
    }

    // Sort keys order as naturalCompare does, equal names included.
    void sortKeyOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("numbers") << "Vol 2" << "Vol 10";
        QTest::newRow("case") << "b" << "B";
        QTest::newRow("accents") << QString::fromUtf8("\u00C9clair") << "eagle";
        QTest::newRow("prefix") << "x" << "x1";
        QTest::newRow("empty") << "" << "a";
        QTest::newRow("punctuation") << "a-b" << "a b";
        QTest::newRow("same") << "same 12" << "same 12";
    }
    void sortKeyOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // The two comparisons may return numbers of different size, so only their signs are
        // compared: -7 becomes 0 - 1 = -1, and 0 stays 0.
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sign(NaturalSortKey(a).compare(NaturalSortKey(b))), sign(naturalCompare(a, b)));
        QCOMPARE(sign(NaturalSortKey(b).compare(NaturalSortKey(a))), sign(naturalCompare(b, a)));
    }

    // The expected values are exactly -1, 0 or 1, one for each case mode, and describe a compared
    // with b.
    void builtIn_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("caseInsensitive");
        QTest::addColumn<int>("caseSensitive");
        QTest::newRow("a2 a10") << "a2" << "a10" << -1 << -1;
        // Both numbers are 1, so the plain text decides: at the first difference "0" comes before
        // "1", which puts "a01" first.
        QTest::newRow("equal numbers, plain tie-break") << "a01" << "a1" << -1 << -1;
        // Case-sensitive runs go to the collator, which puts lower case first.
        QTest::newRow("upper before lower on a tie") << "A" << "a" << -1 << 1;
        QTest::newRow("equal strings") << "same 12" << "same 12" << 0 << 0;
        QTest::newRow("empty before anything") << "" << "a" << -1 << -1;
        QTest::newRow("anything after empty") << "a" << "" << 1 << 1;
        QTest::newRow("digit before non-digit") << "1a" << "a1" << -1 << -1;
        // By character code "!" (33) would come before "9" (57), so this row shows that a digit
        // goes ahead of any other character.
        QTest::newRow("digit before punctuation") << "9" << "!" << -1 << -1;
        QTest::newRow("prefix first") << "x" << "x1" << -1 << -1;
        // The digit counts as 3 and so comes before 4, although its character code is far above
        // that of "4".
        QTest::newRow("arabic-indic digits by value")
                << QString::fromUtf8("p\u0663") /* ٣ */ << "p4" << -1 << -1;
        QTest::newRow("full-width digits by value")
                << QString::fromUtf8("p\uFF11\uFF10") /* １０ */ << "p9" << 1 << 1;
        // Both numbers are 0, so the plain comparison decides, and "a0" comes first because it is
        // the beginning of "a000".
        QTest::newRow("all zeros are equal numbers, then plain") << "a000" << "a0" << 1 << 1;
    }
    void builtIn()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, caseInsensitive);
        QFETCH(int, caseSensitive);
        QCOMPARE(builtInNaturalCompare(a, b, Qt::CaseInsensitive), caseInsensitive);
        QCOMPARE(builtInNaturalCompare(a, b, Qt::CaseSensitive), caseSensitive);
        // Swapping the arguments must flip the sign, and 0 stays 0.
        QCOMPARE(builtInNaturalCompare(b, a, Qt::CaseInsensitive), -caseInsensitive);
    }

    void builtInKeepsSurrogatePairsWhole()
    {
        // U+1D7D9 MATHEMATICAL DOUBLE-STRUCK DIGIT ONE is a digit outside the BMP:
        // its two code units are one character of one digit run.
        const QString one = QString::fromUcs4(U"p\U0001D7D9");
        // The digit has the value 1, so it comes before both 2 and 10.
        QCOMPARE(builtInNaturalCompare(one, QStringLiteral("p2"), Qt::CaseInsensitive), -1);
        QCOMPARE(builtInNaturalCompare(one, QStringLiteral("p10"), Qt::CaseInsensitive), -1);
        // A non-digit outside the BMP is one letter of a text run.
        const QString emoji = QString::fromUcs4(U"\U0001F600a");
        QCOMPARE(builtInNaturalCompare(emoji, emoji, Qt::CaseInsensitive), 0);
        // An ordinary digit goes before the emoji, as before any other non-digit.
        QVERIFY(builtInNaturalCompare(QStringLiteral("1"), emoji, Qt::CaseInsensitive) < 0);
    }

    // The last two columns hold the answer for each direction. False in both means that neither
    // goes first.
    void variantOrder_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QString>("aName");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<QString>("bName");
        QTest::addColumn<bool>("aFirst");
        QTest::addColumn<bool>("bFirst");
        // With no values to compare, the names decide, and by number: "b2" goes before "b10".
        QTest::newRow("both null: names") << QVariant() << "b2" << QVariant() << "b10" << true << false;
        QTest::newRow("null after a value") << QVariant() << "a" << QVariant(5) << "b" << false << true;
        QTest::newRow("9 before 10") << QVariant(10) << "a" << QVariant(9) << "b" << false << true;
        // Names don't break a tie between equal values, so the order of such rows is left to the
        // sorting that uses this comparison.
        QTest::newRow("equal values ignore names") << QVariant(3) << "a" << QVariant(3) << "b" << false << false;
    }
    void variantOrder()
    {
        QFETCH(QVariant, a);
        QFETCH(QString, aName);
        QFETCH(QVariant, b);
        QFETCH(QString, bName);
        QFETCH(bool, aFirst);
        QFETCH(bool, bFirst);
        QCOMPARE(naturalVariantLessThan(a, aName, b, bName), aFirst);
        QCOMPARE(naturalVariantLessThan(b, bName, a, aName), bFirst);
    }

    void fileInfoOrderUsesFileNames()
    {
        // The directories are in the opposite order, so comparing whole paths would fail here. The
        // files needn't exist, since the name comes from the path alone.
        QVERIFY(naturalFileInfoLessThan(QFileInfo(QStringLiteral("/z/p2.jpg")), QFileInfo(QStringLiteral("/a/p10.jpg"))));
    }
};

QTEST_GUILESS_MAIN(TestNaturalSort)
#include "tst_naturalsort.moc"
