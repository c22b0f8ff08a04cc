/*
 * Checks, from tables of examples, how an issue number is brought to a normal form and when two
 * numbers count as the same issue. The comparison goes by text, not by numeric value.
 */
#include "db/issuenumber.h"

#include <QTest>

class TestIssueNumber : public QObject
{
    Q_OBJECT

private slots:
    void normalForm_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        // A leading zero goes only while another ASCII digit follows it, after an optional minus.
        // So "00.5" loses one zero and keeps the one before the point, and "0A" keeps its zero.
        QTest::newRow("leading zeros") << "007" << "7";
        QTest::newRow("all zeros keep one") << "000" << "0";
        QTest::newRow("sign stays") << "-007" << "-7";
        QTest::newRow("zero before a point") << "00.5" << "0.5";
        QTest::newRow("single zero before a point") << "0.5" << "0.5";
        QTest::newRow("trimmed") << " \t7 \n" << "7";
        QTest::newRow("case folded") << "12A" << "12a";
        // Folding, not lower-casing: a final sigma folds to the plain one.
        QTest::newRow("folding beyond lower case") << QString::fromUtf8("1\u03c2") << QString::fromUtf8("1\u03c3");
        QTest::newRow("zeros after text stay") << "Annual 007" << "annual 007";
        QTest::newRow("zeros before letters stay") << "0A" << "0a";
        QTest::newRow("double sign untouched") << "--07" << "--07";
        QTest::newRow("plus sign untouched") << "+07" << "+07";
        QTest::newRow("other scripts' digits are no digits") << QString::fromUtf8("0\u0663") << QString::fromUtf8("0\u0663");
        QTest::newRow("empty") << "" << "";
        // QString's == treats null and empty as equal, so this row does not tell which of the two
        // comes back.
        QTest::newRow("null") << QString() << "";
    }
    void normalForm()
    {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        QCOMPARE(normalizedNumber(number), expected);
    }

    void sameIssue_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("007 and 7") << "007" << " 7" << true;
        QTest::newRow("1A and 1a") << "1A" << "1a" << true;
        QTest::newRow("Annual") << "Annual 1" << "annual 1" << true;
        // Equal values written differently stay different issues: no zero is added before the
        // point, and none is dropped after it.
        QTest::newRow("0.5 and .5") << "0.5" << ".5" << false;
        QTest::newRow("7 and 7.0") << "7" << "7.0" << false;
        QTest::newRow("-1 and 1") << "-1" << "1" << false;
        QTest::newRow("empty and blank") << "" << "  " << true;
    }
    void sameIssue()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(sameNumber(a, b), same);
        // The order of the arguments must not matter.
        QCOMPARE(sameNumber(b, a), same);
    }
};

QTEST_GUILESS_MAIN(TestIssueNumber)
#include "tst_issuenumber.moc"
