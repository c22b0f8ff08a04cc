// The QR code of the running banner: two module rows a text line, the
// margin, and the half blocks chosen for each pair of modules.

#include "server/runningbanner.h"

#include <QTest>

class TestRunningBanner : public QObject
{
    Q_OBJECT

private slots:
    void halfBlockLines()
    {
        // Fits a 21-module code (version 1).
        const QStringList lines = qrCodeHalfBlockLines(QStringLiteral("192.168.1.20:8080"));
        const int size = 21;
        QCOMPARE(lines.size(), (size + 8 + 1) / 2);
        for (const QString &line : lines)
            QCOMPARE(line.size(), size + 10);
        // Four light margin rows: two lines of full blocks.
        QCOMPARE(lines.at(0), QString(size + 10, QChar(0x2588)));
        QCOMPARE(lines.at(1), QString(size + 10, QChar(0x2588)));
        // Rows 0 and 1 of the top-left finder pattern: a dark row over a row
        // dark only at its ends, after five margin columns.
        const QString finderTop = QStringLiteral(" ") + QString(5, QChar(0x2584)) + QStringLiteral(" ");
        QCOMPARE(lines.at(2).mid(0, 5), QString(5, QChar(0x2588)));
        QCOMPARE(lines.at(2).mid(5, 7), finderTop);
        QCOMPARE(lines.at(2).mid(5 + size - 7, 7), finderTop);
        // Rows 6 and 7: the finder's dark bottom row over its light separator.
        QCOMPARE(lines.at(5).mid(5, 7), QString(7, QChar(0x2584)));
    }

    void textTooLongForAnyCode()
    {
        QVERIFY(qrCodeHalfBlockLines(QString(4000, QLatin1Char('x'))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRunningBanner)
#include "tst_runningbanner.moc"
