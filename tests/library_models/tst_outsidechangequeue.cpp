// The servers' change reports folded into batches: what a batch holds, when
// it is applied, and that a report arriving while one is applied waits for
// the next.

#include "models/outsidechangequeue.h"
#include "support/windowwait.h"

#include <QSignalSpy>
#include <QTest>

namespace {

ComicDB reportOf(quint64 id, int page)
{
    ComicDB comic;
    comic.id = id;
    comic.info.id = id + 1000;
    comic.info.currentPage = page;
    return comic;
}

// A batch as text, so that a table can name it: "L<library> content
// ids:<...> reports:<id>@<page>...".
QString describe(const OutsideChanges &batch)
{
    QStringList parts { QStringLiteral("L%1").arg(batch.libraryId) };
    if (batch.contentChanged)
        parts << QStringLiteral("content");
    QStringList ids;
    for (const qulonglong id : batch.changedComicIds)
        ids << QString::number(id);
    if (!ids.isEmpty())
        parts << QStringLiteral("ids:") + ids.join(QLatin1Char(','));
    QStringList reports;
    for (const ComicDB &comic : batch.reportedComics)
        reports << QStringLiteral("%1@%2").arg(comic.id).arg(comic.info.currentPage);
    if (!reports.isEmpty())
        parts << QStringLiteral("reports:") + reports.join(QLatin1Char(','));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestOutsideChangeQueue : public QObject
{
    Q_OBJECT

private slots:
    // Reports are written "c<library>" (content), "i<library>:<comic>" (a
    // comic changed) and "r<library>:<comic>:<page>" (the viewer's report).
    void batches_data()
    {
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QStringList>("batches");
        QTest::newRow("one burst, every kind") << QStringList { "i1:5", "c1", "r1:7:3", "i1:6", "c1" }
                                               << QStringList { "L1 content ids:5,6 reports:7@3" };
        QTest::newRow("a comic changed twice is read once")
                << QStringList { "i1:5", "i1:6", "i1:5" } << QStringList { "L1 ids:5,6" };
        QTest::newRow("the viewer's last report holds")
                << QStringList { "r1:7:3", "r1:8:1", "r1:7:9" } << QStringList { "L1 reports:7@9,8@1" };
        QTest::newRow("another library applies the batch before it")
                << QStringList { "i1:5", "c2", "i2:6" } << QStringList { "L1 ids:5", "L2 content ids:6" };
    }

    void batches()
    {
        QFETCH(QStringList, reports);
        QFETCH(QStringList, batches);
        QStringList applied;
        OutsideChangeQueue queue([&](const OutsideChanges &batch) { applied << describe(batch); });
        for (const QString &report : reports) {
            const QStringList f = report.mid(1).split(QLatin1Char(':'));
            const int library = f.at(0).toInt();
            switch (report.at(0).toLatin1()) {
            case 'c':
                queue.addContentChange(library);
                break;
            case 'i':
                queue.addChangedComic(library, f.at(1).toULongLong());
                break;
            default:
                queue.addReportedComic(library, reportOf(f.at(1).toULongLong(), f.at(2).toInt()));
                break;
            }
        }
        // Nothing is applied while the reports come in, but for a batch of
        // another library.
        QCOMPARE(applied.size(), batches.size() - 1);
        QVERIFY(queue.isPending());
        QSignalSpy done(&queue, &OutsideChangeQueue::applied);
        QVERIFY(done.wait(TestSupport::windowWaitMs));
        QCOMPARE(applied, batches);
        QVERIFY(!queue.isPending());
    }

    // What comes in while a batch is applied (the apply runs the event loop,
    // or reports a change itself) is the next batch, not lost in this one.
    void reportDuringApplyIsNextBatch()
    {
        QStringList applied;
        OutsideChangeQueue *queue = nullptr;
        OutsideChangeQueue q([&](const OutsideChanges &batch) {
            applied << describe(batch);
            if (applied.size() == 1)
                queue->addChangedComic(1, 9);
        });
        queue = &q;
        q.addChangedComic(1, 5);
        QSignalSpy done(&q, &OutsideChangeQueue::applied);
        QVERIFY(done.wait(TestSupport::windowWaitMs));
        QCOMPARE(applied, QStringList { "L1 ids:5" });
        QVERIFY(q.isPending());
        QVERIFY(done.wait(TestSupport::windowWaitMs));
        QCOMPARE(applied, (QStringList { "L1 ids:5", "L1 ids:9" }));
    }

    void flushAppliesAtOnceAndOnlyWhatIsPending()
    {
        int calls = 0;
        OutsideChangeQueue queue([&](const OutsideChanges &) { ++calls; });
        queue.flush();
        QCOMPARE(calls, 0);
        queue.addContentChange(3);
        queue.flush();
        QCOMPARE(calls, 1);
        QVERIFY(!queue.isPending());
        // The next report starts a batch of its own, applied in its time.
        queue.addChangedComic(3, 4);
        QSignalSpy done(&queue, &OutsideChangeQueue::applied);
        QVERIFY(done.wait(TestSupport::windowWaitMs));
        QCOMPARE(calls, 2);
        QCOMPARE(done.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOutsideChangeQueue)
#include "tst_outsidechangequeue.moc"
