// The folder search on its worker thread and the proxy that shows its
// result, over a library made here.
#include "folderlibrary.h"
#include "models/folderitem.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/folderqueryresultprocessor.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// One delivered search result with its ownership made explicit. The map holds plain pointers into
// the tree under root and owns none of the items, so it must not be used for lookups once the tree
// is freed.
struct Result
{
    std::unique_ptr<QMap<qulonglong, FolderItem *>> map;
    std::unique_ptr<FolderItem> root;
};

// Takes every delivered result and frees it, as the coordinator would.
class Receiver : public QObject
{
    Q_OBJECT
public:
    std::vector<Result> results;
public slots:
    // Takes two of the signal's three arguments; Qt drops the generation, which is checked in
    // resultsCarryTheirGeneration().
    void take(QMap<qulonglong, FolderItem *> *map, FolderItem *root)
    {
        results.push_back(Result{std::unique_ptr<QMap<qulonglong, FolderItem *>>(map), std::unique_ptr<FolderItem>(root)});
    }
};

// "a(b(c)),top": names, children in brackets, siblings in tree order.
QString dump(const FolderItem *node)
{
    QStringList parts;
    for (const FolderItem *child : node->children)
        parts << (child->childCount() ? child->folder.name + QLatin1Char('(') + dump(child) + QLatin1Char(')')
                                      : child->folder.name);
    return parts.join(QLatin1Char(','));
}

// Writes a model in the same form as the tree above, so the raw result and the proxy can be
// compared with one expected string.
QString dump(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString name = index.data().toString();
        parts << (model.rowCount(index) ? name + QLatin1Char('(') + dump(model, index) + QLatin1Char(')') : name);
    }
    return parts.join(QLatin1Char(','));
}

// The folders the proxy says never have children, by name: while a result
// shows, exactly those without subfolders in the model.
QStringList childless(const QSortFilterProxyModel &proxy, const QModelIndex &parent = {})
{
    QStringList names;
    for (int row = 0; row < proxy.rowCount(parent); ++row) {
        const QModelIndex index = proxy.index(row, 0, parent);
        // This flag lets a view leave out the expand arrow without asking for rows.
        if (proxy.flags(index) & Qt::ItemNeverHasChildren)
            names << index.data().toString();
        names << childless(proxy, index);
    }
    return names;
}

// Every copy is in the map under its id and sits under the copy of its
// parent; the map holds nothing else.
bool consistent(const Result &result)
{
    // Counts the copies reached from the root, without the root itself.
    int nodes = 0;
    bool ok = result.map->value(1) == result.root.get();
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const FolderItem *)> walk = [&](const FolderItem *node) {
        for (const FolderItem *child : node->children) {
            ++nodes;
            ok = ok && child->parentItem == node && result.map->value(child->folder.id) == child
                && child->folder.parentId == node->folder.id;
            walk(child);
        }
    };
    walk(result.root.get());
    // With every reached copy found under its own id, equal sizes rule out extra entries. The one
    // added is the root: for s(x,y) three nodes are counted and the map holds four.
    return ok && result.map->size() == nodes + 1;
}

} // namespace

// All tests search one library that is built once; ids maps the short folder names to their
// database ids.
class TestFolderSearch : public QObject
{
    Q_OBJECT
    std::unique_ptr<FolderLibrary> library;
    QHash<QString, quint64> ids;

    // Runs one search with a processor of its own and waits up to 20 seconds for the delivery. On
    // a timeout both pointers of the result are null, so a caller should check root before using
    // it.
    Result runSearch(FolderModel &model, const QString &text)
    {
        Receiver receiver;
        Tessary::FolderQueryResultProcessor processor(&model);
        connect(&processor, &Tessary::FolderQueryResultProcessor::newData, &receiver, &Receiver::take);
        processor.createModelData(text);
        if (!QTest::qWaitFor([&] { return !receiver.results.empty(); }, 20000))
            return {};
        return std::move(receiver.results.front());
    }

private slots:
    // Builds a(b(c)), s(x,y), top and other. The comic names are chosen for the searches: "deep"
    // is found only in c, "shared" in both x and y, "alpha" in a, and "cbz" in every comic. b and
    // s hold no comic and can appear only as ancestors.
    void initTestCase()
    {
        library = std::make_unique<FolderLibrary>();
        ids["a"] = library->addFolder(1, "a");
        ids["b"] = library->addFolder(ids["a"], "b");
        ids["c"] = library->addFolder(ids["b"], "c");
        ids["s"] = library->addFolder(1, "s");
        ids["x"] = library->addFolder(ids["s"], "x");
        ids["y"] = library->addFolder(ids["s"], "y");
        ids["top"] = library->addFolder(1, "top");
        ids["other"] = library->addFolder(1, "other");
        library->addComic(ids["c"], "deep.cbz", 1);
        library->addComic(ids["x"], "shared-x.cbz", 2);
        library->addComic(ids["y"], "shared-y.cbz", 3);
        library->addComic(ids["top"], "top.cbz", 4);
        library->addComic(ids["other"], "zzz.cbz", 5);
        library->addComic(ids["a"], "alpha.cbz", 6);
    }
    void cleanupTestCase() { library.reset(); }

    // "expected" uses the form of dump(). An ancestor is written around its matches, while folders
    // below a match stay out unless they match too: "filename:alpha" gives a without b and c.
    void resultTreeAndProxy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three levels down") << "filename:deep" << "a(b(c))";
        QTest::newRow("two matches, one ancestor") << "filename:shared" << "s(x,y)";
        QTest::newRow("right under the root") << "filename:top" << "top";
        QTest::newRow("a match and a match below it") << "filename:deep or filename:alpha" << "a(b(c))";
        QTest::newRow("a match above folders without any") << "filename:alpha" << "a";
        QTest::newRow("no match") << "filename:nothing" << "";
        QTest::newRow("everything") << "filename:cbz" << "a(b(c)),other,s(x,y),top";
    }
    // The result tree holds the matches and their ancestors once each, and
    // the proxy shows exactly that; clear() shows everything again without a
    // reset.
    void resultTreeAndProxy()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        FolderModel model;
        model.setupModelData(library->dataFolder());
        // Kept from before the search, to compare with the proxy after clear().
        const QString everything = dump(model);

        Result result = runSearch(model, text);
        QVERIFY(result.root);
        QCOMPARE(dump(result.root.get()), expected);
        QVERIFY(consistent(result));

        FolderModelProxy proxy;
        proxy.setSourceModel(&model);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
        // The proxy takes over the tree, hence release(), while the map stays with result. As
        // result is declared before the proxy, the map outlives it.
        proxy.setFilterData(result.map.get(), result.root.release());
        // The new filter arrives as one reset; the count must still be 1 after clear().
        QCOMPARE(resets.size(), 1);
        QVERIFY(proxy.isFilterEnabled());
        QCOMPARE(dump(proxy), expected);
        QStringList leaves;
        // These five have no subfolders in the model. Those among them that the expected text
        // names must carry the flag; a, b and s must not, even when shown without children.
        for (const char *name : { "c", "x", "y", "top", "other" })
            if (expected.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name))))
                leaves << name;
        QStringList shownChildless = childless(proxy);
        // Both lists are sorted, since one follows the tree and the other the order of the names
        // above.
        shownChildless.sort();
        leaves.sort();
        // "a" alone shows no children but has some in the model: not marked.
        QCOMPARE(shownChildless, leaves);
        QVERIFY(proxy.flags(QModelIndex()) == model.flags(QModelIndex()));

        proxy.clear();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(dump(proxy), everything);
        // Without a filter no folder carries the flag, not even one that has no subfolders.
        QCOMPARE(childless(proxy), QStringList());
    }

    // A newer result replaces the shown one (and frees its tree).
    void newResultReplacesTheShownOne()
    {
        FolderModel model;
        model.setupModelData(library->dataFolder());
        FolderModelProxy proxy;
        proxy.setSourceModel(&model);
        // Both results are made before either is shown, so the second call replaces a filter that
        // is in use. Each tree passes to the proxy; the two maps stay here.
        Result first = runSearch(model, "filename:deep");
        Result second = runSearch(model, "filename:shared");
        proxy.setFilterData(first.map.get(), first.root.release());
        proxy.setFilterData(second.map.get(), second.root.release());
        QCOMPARE(dump(proxy), QStringLiteral("s(x,y)"));
    }

    // A match whose ancestor the tree lacks (the model is older than the
    // database) is left out; the others stay.
    void matchWithoutItsAncestorIsLeftOut()
    {
        // Calls buildResult() directly with a snapshot made by hand, which gives a gap in the
        // ancestors without any timing between model and database.
        Tessary::FolderTreeSnapshot snapshot;
        auto folder = [](quint64 id, quint64 parentId, const QString &name) {
            Folder f;
            f.id = id;
            f.parentId = parentId;
            f.name = name;
            return f;
        };
        // The key is the folder's id; the value pairs its parent's id with the folder itself.
        snapshot.nodes.insert(2, {1, folder(2, 1, "a")});
        snapshot.nodes.insert(5, {1, folder(5, 1, "s")});
        // Folder 3 ("b", below a) is missing.
        const QList<Folder> matches{folder(4, 3, "c"), folder(6, 5, "x")};
        QMap<qulonglong, FolderItem *> map;
        std::unique_ptr<FolderItem> root(Tessary::FolderQueryResultProcessor::buildResult(matches, snapshot, map));
        QCOMPARE(dump(root.get()), QStringLiteral("s(x)"));
        // Root, s and x are in the map. Folder 2 is in the snapshot but not here: no match that
        // was kept lies below it.
        QCOMPARE(map.keys(), (QList<qulonglong>{1, 5, 6}));
    }

    // Checks text that is no valid query twice: by calling search() directly, and through the
    // processor, which must send no signal for it.
    void rejectedTextDeliversNothing()
    {
        FolderModel model;
        model.setupModelData(library->dataFolder());
        const QStringList before = QSqlDatabase::connectionNames();
        const Tessary::FolderTreeSnapshot snapshot = Tessary::FolderTreeSnapshot::of(model);
        // Starts with a pointer that is not null and is never followed, so the check below proves
        // that search() returned an empty root.
        Tessary::FolderQueryResultProcessor::Result result{nullptr, reinterpret_cast<FolderItem *>(1)};
        // Runs on a thread of its own, as a real search does, because a Qt database connection may
        // be used only in the thread that made it. The join comes before the result is read.
        std::thread worker([&] {
            result = Tessary::FolderQueryResultProcessor::search("(a", library->dataFolder(), snapshot);
        });
        worker.join();
        QVERIFY(!result.root && !result.filteredItems);
        // The search must remove its database connection on the failing path too, or each rejected
        // text would leave one behind.
        QCOMPARE(QSqlDatabase::connectionNames(), before);

        Receiver receiver;
        Tessary::FolderQueryResultProcessor processor(&model);
        connect(&processor, &Tessary::FolderQueryResultProcessor::newData, &receiver, &Receiver::take);
        processor.createModelData("title:");
        // Absence can only be watched for a while: events are handled for 200 ms and nothing may
        // arrive.
        QTest::qWait(200);
        QVERIFY(receiver.results.empty());
    }

    // The GUI thread changes and frees folders while searches run: each
    // result is whole and consistent (ASan watches the reads), and the last
    // delivery is the last search.
    void searchesRaceTreeChanges()
    {
        FolderModel model;
        model.setupModelData(library->dataFolder());
        Receiver receiver;
        Tessary::FolderQueryResultProcessor processor(&model);
        connect(&processor, &Tessary::FolderQueryResultProcessor::newData, &receiver, &Receiver::take);
        // Each round starts a search, adds a folder below "top", starts another and then removes
        // folders in one of two ways. Odd rounds delete theirs through the model at once; a folder
        // from an even round goes one round later, when its row is deleted and the reload drops
        // it, as n0 does in round 1.
        for (int round = 0; round < 30; ++round) {
            processor.createModelData("filename:cbz");
            const QModelIndex top = model.getIndexFromFolderId(ids["top"]);
            const QModelIndex added = model.addFolder(QStringLiteral("n%1").arg(round), top);
            QVERIFY(added.isValid());
            processor.createModelData("filename:cbz");
            if (round % 2)
                model.deleteFolder(added);
            library->exec(QStringLiteral("DELETE FROM folder WHERE name = 'n%1'").arg(round - 1));
            model.reload();
            // Lets finished searches deliver between the rounds.
            QCoreApplication::processEvents();
        }
        // A different text from the rounds above, so its result can be told from theirs when it
        // comes last.
        processor.createModelData("filename:deep");
        QVERIFY(QTest::qWaitFor(
            [&] { return !receiver.results.empty() && dump(receiver.results.back().root.get()) == "a(b(c))"; },
            20000));
        // Every delivery is checked, including those from searches that ran while the tree was
        // changing.
        for (const Result &result : receiver.results)
            QVERIFY(consistent(result));
    }

    // A held search and two more queued: the held one and the last deliver,
    // each with the generation it was queued with; the middle one never runs.
    void resultsCarryTheirGeneration()
    {
        FolderModel model;
        model.setupModelData(library->dataFolder());
        Tessary::FolderQueryResultProcessor processor(&model);
        // "entered" tells the test that the first search has reached the gate, and "release" lets
        // it go on. Together they fix an order that sleeping could only make likely.
        std::promise<void> entered;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic_int gateCalls { 0 };
        // The gate is called once for each search that starts. The first call blocks and later
        // ones pass straight through.
        processor.setSearchGate([&, released] {
            if (gateCalls.fetch_add(1) == 0) {
                entered.set_value();
                released.wait();
            }
        });
        QList<quint64> generations;
        QStringList trees;
        // With this test object as context, the lambda runs in the test's thread, so the two lists
        // need no lock. It owns what it receives and frees it after writing the tree down.
        connect(&processor, &Tessary::FolderQueryResultProcessor::newData, this,
                [&](QMap<qulonglong, FolderItem *> *map, FolderItem *root, quint64 generation) {
                    generations << generation;
                    trees << dump(root);
                    delete root;
                    delete map;
                });
        processor.createModelData("filename:deep", 3);
        // Waits until search 3 is really running. Queued earlier, search 4 could take its place
        // before it began.
        entered.get_future().wait();
        processor.createModelData("filename:cbz", 4);
        processor.createModelData("filename:deep", 5);
        release.set_value();
        QTRY_COMPARE_WITH_TIMEOUT(generations.size(), 2, 20000);
        // Time for a third delivery to show up, if there were one.
        QTest::qWait(50);
        QCOMPARE(generations, (QList<quint64> { 3, 5 }));
        QCOMPARE(trees, (QStringList { "a(b(c))", "a(b(c))" }));
        // Two gate calls for three requests: search 4 was replaced by 5 while it waited and did
        // not start.
        QCOMPARE(gateCalls.load(), 2);
    }

    // The model goes while its search runs: the search works on its snapshot.
    void modelDestroyedWhileSearching()
    {
        auto model = std::make_unique<FolderModel>();
        model->setupModelData(library->dataFolder());
        Receiver receiver;
        Tessary::FolderQueryResultProcessor processor(model.get());
        connect(&processor, &Tessary::FolderQueryResultProcessor::newData, &receiver, &Receiver::take);
        processor.createModelData("filename:deep");
        // Destroys the model right after the request, with the search waiting or running. The
        // result must still be complete.
        model.reset();
        QVERIFY(QTest::qWaitFor([&] { return !receiver.results.empty(); }, 20000));
        QCOMPARE(dump(receiver.results[0].root.get()), QStringLiteral("a(b(c))"));
        // Without a model nothing is queued.
        processor.createModelData("filename:deep");
        QTest::qWait(100);
        QCOMPARE(receiver.results.size(), size_t(1));
    }
};

QTEST_MAIN(TestFolderSearch)
#include "tst_foldersearch.moc"
