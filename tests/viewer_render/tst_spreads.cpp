#include <QTest>
class TestSpreads : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestSpreads)
#include "tst_spreads.moc"
