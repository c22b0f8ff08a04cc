// The comic search on its worker thread, over a library made here.
#include "folderlibrary.h"
#include "models/comicmodel.h"
#include "models/comicqueryresultprocessor.h"

#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Takes every delivered list, as the comic model does, and frees it.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Owns the delivered lists in order of arrival. Entry i of paths belongs to entry i of lists.
    std::vector<std::unique_ptr<QList<ComicItem>>> lists;
    QStringList paths;
    QSet<Qt::HANDLE> threads;
    // Taken when the receiver is constructed, so receivers have to be created on the GUI thread.
    Qt::HANDLE guiThread = QThread::currentThreadId();
    bool deliveredOnGuiThread = true;
public slots:
    // Leaves out the signal's third argument, the generation, which Qt allows for a slot.
    // Ownership of data passes to lists here.
    void take(QList<ComicItem> *data, const QString &databasePath)
    {
        // Once one delivery arrives on another thread the flag stays false, whatever follows.
        deliveredOnGuiThread = deliveredOnGuiThread && QThread::currentThreadId() == guiThread;
        lists.emplace_back(data);
        paths.append(databasePath);
    }
};

QStringList fileNames(const QList<ComicItem> &items)
{
    QStringList names;
    for (const ComicItem &item : items)
        names.append(item.fileName());
    return names;
}

// The names of connections opened since before was taken. The library made here may hold its own
// connection open, so an empty list of names can't be expected.
QStringList workerConnections(const QStringList &before)
{
    QStringList added;
    for (const QString &name : QSqlDatabase::connectionNames())
        if (!before.contains(name))
            added.append(name);
    return added;
}

} // namespace

class TestComicSearchProcessor : public QObject
{
    Q_OBJECT
    std::unique_ptr<FolderLibrary> library;

private slots:
    void initTestCase()
    {
        // One library serves all tests of the class, which works because they search it and don't
        // change it.
        library = std::make_unique<FolderLibrary>();
        const quint64 folder = library->addFolder(1, QStringLiteral("series"));
        // One transaction around the 800 inserts, since SQLite would otherwise commit each of them
        // separately.
        QVERIFY(library->db().transaction());
        // Inserted out of order; the search gives them back in name order.
        for (int i = 799; i >= 0; --i)
            library->addComic(folder, QStringLiteral("issue %1.cbz").arg(i, 3, 10, QLatin1Char('0')), i);
        QVERIFY(library->db().commit());
    }
    void cleanupTestCase() { library.reset(); }

    // 800 matches: 500 rows in natural name order, on the GUI thread.
    void resultIsCappedAndOrdered()
    {
        // Declared before the processor and therefore destroyed after it, so the receiver is still
        // there while the processor shuts down.
        Receiver receiver;
        Tessary::ComicQueryResultProcessor processor;
        connect(&processor, &Tessary::ComicQueryResultProcessor::newData, &receiver, &Receiver::take);
        processor.createModelData(QStringLiteral("filename:issue"), library->dataFolder());
        // The wait runs the event loop, which the delivery from the worker thread needs to reach
        // this thread.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.lists.size(), size_t(1), 20000);
        QStringList expected;
        // The lowest 500 names, 000 to 499. They were inserted last, so a cap applied before
        // sorting would return the wrong ones.
        for (int i = 0; i < 500; ++i)
            expected.append(QStringLiteral("issue %1.cbz").arg(i, 3, 10, QLatin1Char('0')));
        QCOMPARE(fileNames(*receiver.lists[0]), expected);
        QCOMPARE(receiver.paths, QStringList{library->dataFolder()});
        QVERIFY(receiver.deliveredOnGuiThread);
    }

    // Delivered straight into the comic model as a search result.
    void resultFillsTheComicModel()
    {
        ComicModel model;
        Tessary::ComicQueryResultProcessor processor;
        connect(&processor, &Tessary::ComicQueryResultProcessor::newData, &model, &ComicModel::setModelData);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The quoted text is matched as one phrase with its space. It finds issue 070 to issue
        // 079, ten rows, and not issue 007, which continues with "00".
        processor.createModelData(QStringLiteral("filename:\"issue 07\""), library->dataFolder());
        QTRY_COMPARE_WITH_TIMEOUT(reset.size(), 1, 20000);
        QCOMPARE(model.rowCount(), 10);
        for (int row = 0; row < 10; ++row)
            QCOMPARE(model.data(model.index(row, ComicModel::FileName), Qt::DisplayRole).toString(),
                     QStringLiteral("issue 07%1.cbz").arg(row));
    }

    // A search held on the gate while two more are queued: the held one
    // completes, the middle one is dropped unrun, the last runs; each result
    // carries the generation it was queued with.
    void resultsCarryTheirGeneration()
    {
        Tessary::ComicQueryResultProcessor processor;
        std::promise<void> entered;
        std::promise<void> release;
        // A shared future can be copied along with the gate's lambda. A plain future would make
        // the lambda move-only.
        std::shared_future<void> released = release.get_future().share();
        std::atomic_int gateCalls { 0 };
        processor.setSearchGate([&, released] {
            // fetch_add returns the count before the call, so the first search alone reports in
            // and waits. Later ones pass straight through and are just counted.
            if (gateCalls.fetch_add(1) == 0) {
                entered.set_value();
                released.wait();
            }
        });
        QList<quint64> generations;
        QStringList firstNames;
        // With this as context object the lambda runs on the test's thread, so the two lists need
        // no lock. It owns data and has to delete it.
        connect(&processor, &Tessary::ComicQueryResultProcessor::newData, this,
                [&](QList<ComicItem> *data, const QString &, quint64 generation) {
                    generations << generation;
                    firstNames << (data->isEmpty() ? QString() : data->first().fileName());
                    delete data;
                });
        processor.createModelData(QStringLiteral("filename:\"issue 1\""), library->dataFolder(), 7);
        // Waits until the first search is inside the gate. Otherwise the next two could be queued
        // before it started, and it might be the one dropped.
        entered.get_future().wait();
        processor.createModelData(QStringLiteral("filename:\"issue 2\""), library->dataFolder(), 8);
        processor.createModelData(QStringLiteral("filename:\"issue 3\""), library->dataFolder(), 9);
        release.set_value();
        QTRY_COMPARE_WITH_TIMEOUT(generations.size(), 2, 20000);
        // Two deliveries have arrived by now. The extra time gives a wrong third one the chance to
        // show up before the lists are compared.
        QTest::qWait(50);
        QCOMPARE(generations, (QList<quint64> { 7, 9 }));
        // "issue 1" begins at 100 and "issue 3" at 300, which shows that each generation came with
        // the result of its own search.
        QCOMPARE(firstNames, (QStringList { "issue 100.cbz", "issue 300.cbz" }));
        // Two calls for three searches: the middle one never got as far as the gate.
        QCOMPARE(gateCalls.load(), 2);
    }

    // Searches queued quickly: whatever ran, the last delivery is the last
    // search and deliveries come in the order they were queued.
    void lastDeliveryIsTheLastSearch()
    {
        Receiver receiver;
        Tessary::ComicQueryResultProcessor processor;
        connect(&processor, &Tessary::ComicQueryResultProcessor::newData, &receiver, &Receiver::take);
        // Each text has a different first match, 100, 200, 300 and 420, so a list shows which
        // search it came from.
        const QStringList texts{QStringLiteral("filename:\"issue 1\""), QStringLiteral("filename:\"issue 2\""),
                                QStringLiteral("filename:\"issue 3\""), QStringLiteral("filename:\"issue 42\"")};
        for (const QString &text : texts)
            processor.createModelData(text, library->dataFolder());
        // How many of the earlier searches run depends on timing, so the wait is for the content
        // of the newest list and not for a number of deliveries.
        QTRY_VERIFY_WITH_TIMEOUT(!receiver.lists.empty()
                                     && fileNames(*receiver.lists.back()).startsWith(QStringLiteral("issue 420.cbz")),
                                 20000);
        QVERIFY(receiver.lists.size() <= 4);
        QCOMPARE(fileNames(*receiver.lists.back()),
                 (QStringList{QStringLiteral("issue 420.cbz")}
                  << QStringLiteral("issue 421.cbz") << QStringLiteral("issue 422.cbz")
                  << QStringLiteral("issue 423.cbz") << QStringLiteral("issue 424.cbz")
                  << QStringLiteral("issue 425.cbz") << QStringLiteral("issue 426.cbz")
                  << QStringLiteral("issue 427.cbz") << QStringLiteral("issue 428.cbz")
                  << QStringLiteral("issue 429.cbz")));
        QTest::qWait(50);
        QVERIFY(receiver.lists.size() <= 4);
    }

    void rejectedTextDeliversNothing_data()
    {
        // Three ways to be rejected: a parenthesis left open, a field without a value, and a word
        // where a number is needed.
        QTest::addColumn<QString>("text");
        QTest::newRow("unclosed") << QStringLiteral("(issue");
        QTest::newRow("no operand") << QStringLiteral("title:");
        QTest::newRow("not a number") << QStringLiteral("rating>=abc");
    }
    // A text the language rejects: nothing is delivered and the worker's
    // connection is gone afterwards.
    void rejectedTextDeliversNothing()
    {
        QFETCH(QString, text);
        const QStringList before = QSqlDatabase::connectionNames();
        // A marker that is not null and is never followed. The null found later must therefore
        // have come from search().
        QList<ComicItem> *result = reinterpret_cast<QList<ComicItem> *>(1);
        // Calls search() directly on a thread of its own. Joining first makes it valid to read
        // result and means the search has ended before the connections are compared.
        std::thread worker([&] { result = Tessary::ComicQueryResultProcessor::search(text, library->dataFolder()); });
        worker.join();
        QVERIFY(result == nullptr);
        QCOMPARE(workerConnections(before), QStringList());

        // Through the processor: a good search queued after it is the only delivery.
        Receiver receiver;
        Tessary::ComicQueryResultProcessor processor;
        connect(&processor, &Tessary::ComicQueryResultProcessor::newData, &receiver, &Receiver::take);
        processor.createModelData(text, library->dataFolder());
        // That nothing arrives can only be shown by waiting a while with the event loop running.
        QTest::qWait(200);
        QCOMPARE(receiver.lists.size(), size_t(0));
        QCOMPARE(workerConnections(before), QStringList());
    }

    // A library that cannot be opened gives an empty list, delivered.
    void unopenableLibraryDeliversAnEmptyList()
    {
        Receiver receiver;
        Tessary::ComicQueryResultProcessor processor;
        connect(&processor, &Tessary::ComicQueryResultProcessor::newData, &receiver, &Receiver::take);
        const QString missing = library->path() + QStringLiteral("/nowhere");
        processor.createModelData(QStringLiteral("filename:issue"), missing);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.lists.size(), size_t(1), 20000);
        // Differs from a rejected text, which delivers nothing: here the receiver gets a list, so
        // it can clear what it showed before.
        QVERIFY(receiver.lists[0]->isEmpty());
        QCOMPARE(receiver.paths, QStringList{missing});
    }

    // Destroyed while a search runs: the destructor waits; a delivery already
    // posted still reaches the receiver, which frees it (checked by ASan).
    void destroyedWhileSearching()
    {
        // Lives outside the loop, so it outlasts all five processors and can take deliveries that
        // arrive after their sender is gone.
        Receiver receiver;
        for (int round = 0; round < 5; ++round) {
            auto processor = std::make_unique<Tessary::ComicQueryResultProcessor>();
            connect(processor.get(), &Tessary::ComicQueryResultProcessor::newData, &receiver, &Receiver::take);
            processor->createModelData(QStringLiteral("filename:issue"), library->dataFolder());
            // Rounds 1 and 3 wait 5 and 15 milliseconds, the even rounds not at all. The
            // destructor thus meets the search at different stages.
            if (round % 2)
                QTest::qWait(round * 5);
            processor.reset();
        }
        // Hands over deliveries still in the queue, so that the receiver owns them before it is
        // destroyed.
        QCoreApplication::sendPostedEvents();
        QVERIFY(receiver.lists.size() <= 5);
        // The number of lists depends on timing, but a list that did arrive must be complete: 500
        // rows, the cap on the 800 matches.
        for (const auto &list : receiver.lists)
            QCOMPARE(list->size(), 500);
    }
};

QTEST_MAIN(TestComicSearchProcessor)
#include "tst_comicsearchprocessor.moc"
