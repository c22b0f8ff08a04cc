// The context is the one answer to "what is current": the library it was
// told about, and the selections of the trees it reads.

#include "context/librarycontext.h"

#include "models/readinglistmodelproxy.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

namespace {

LibraryContext::Library library(const QString &name, std::optional<LibraryId> id, const QString &path = {})
{
    LibraryContext::Library library;
    library.name = name;
    library.id = id;
    library.uuid = name.isEmpty() ? QUuid() : QUuid::createUuidV5(QUuid(), name);
    library.path = path;
    return library;
}

} // namespace

class TestLibraryContext : public QObject
{
    Q_OBJECT

private slots:
    void currentLibrary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id"); // -1: the list holds no number for it
        QTest::addColumn<qulonglong>("asked");
        QTest::addColumn<bool>("current");
        // 0 is a valid number: the library numbered 0 is current for a
        // report about 0, no library is current for any report.
        QTest::newRow("library 0") << QStringLiteral("Comics") << 0 << qulonglong(0) << true;
        QTest::newRow("library 0, report about 7") << QStringLiteral("Comics") << 0 << qulonglong(7) << false;
        QTest::newRow("library 7") << QStringLiteral("Comics") << 7 << qulonglong(7) << true;
        QTest::newRow("no library") << QStringLiteral("") << -1 << qulonglong(0) << false;
        QTest::newRow("a name without number") << QStringLiteral("Gone") << -1 << qulonglong(0) << false;
    }

    void currentLibrary()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(qulonglong, asked);
        QFETCH(bool, current);
        LibraryContext context(nullptr, nullptr, nullptr, nullptr, {});
        context.setCurrentLibrary(library(name, id < 0 ? std::nullopt : std::optional<LibraryId>(LibraryId(id))));
        QCOMPARE(context.isCurrentLibrary(LibraryId(asked)), current);
        QCOMPARE(context.hasLibrary(), !name.isEmpty());
        QCOMPARE(context.hasLibraryId(), id >= 0);
        QCOMPARE(context.isCurrentLibrary(QUuid::createUuidV5(QUuid(), name)), !name.isEmpty());
        QVERIFY(!context.isCurrentLibrary(QUuid()));
    }

    void changeSignalledOnce()
    {
        LibraryContext context(nullptr, nullptr, nullptr, nullptr, {});
        QSignalSpy changed(&context, &LibraryContext::currentLibraryChanged);
        context.setCurrentLibrary(library(QStringLiteral("Comics"), 3, "/a"));
        context.setCurrentLibrary(library(QStringLiteral("Comics"), 3, "/a"));
        QCOMPARE(changed.size(), 1);
        // The same name over a moved folder is a new answer for the parts.
        context.setCurrentLibrary(library(QStringLiteral("Comics"), 3, "/b"));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(context.libraryPath(), QStringLiteral("/b"));
        context.setCurrentLibrary({});
        QCOMPARE(changed.size(), 3);
        QVERIFY(!context.hasLibrary());
        QCOMPARE(context.libraryPath(), QString());
    }

    void currentListAndFirstSelectedList()
    {
        // Two answers a person tells apart: the list the cursor is on, and
        // the first of the lists selected.
        QStandardItemModel lists;
        for (const char *name : { "Favorites", "Reading", "Marvel", "DC" })
            lists.appendRow(new QStandardItem(QLatin1String(name)));
        ReadingListModelProxy proxy;
        proxy.setSourceModel(&lists);
        QTreeView tree;
        tree.setModel(&proxy);
        tree.setSelectionMode(QAbstractItemView::ExtendedSelection);

        LibraryContext::Models models;
        models.readingListProxy = &proxy;
        LibraryContext context(nullptr, nullptr, nullptr, nullptr, models);
        LibraryContext::Views views;
        views.listsTree = &tree;
        context.setViews(views);
        QCOMPARE(context.currentList(), QModelIndex());
        QCOMPARE(context.firstSelectedList(), QModelIndex());

        QItemSelectionModel *selection = tree.selectionModel();
        selection->select(proxy.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->setCurrentIndex(proxy.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(context.currentList().data().toString(), QStringLiteral("DC"));
        QCOMPARE(context.firstSelectedList().data().toString(), QStringLiteral("Reading"));
        // Answers are rows of the source model, never of the proxy.
        QCOMPARE(context.currentList().model(), &lists);
        QCOMPARE(context.firstSelectedList().model(), &lists);

        // The cursor alone, with nothing selected, is no current list.
        selection->clearSelection();
        QVERIFY(tree.currentIndex().isValid());
        QCOMPARE(context.currentList(), QModelIndex());
    }

    void withoutViews()
    {
        // Asked before the window has built its views.
        LibraryContext context(nullptr, nullptr, nullptr, nullptr, {});
        QVERIFY(context.selectedComics().isEmpty());
        QCOMPARE(context.currentFolder(), QModelIndex());
        QCOMPARE(context.currentFolderUnlessSearching(), QModelIndex());
        QCOMPARE(context.treeCurrentFolder(), QModelIndex());
        QCOMPARE(context.comicsViewCurrentIndex(), QModelIndex());
        QVERIFY(!context.treesShowLibraryModels());
        QVERIFY(!context.libraryWritable());
    }
};

QTEST_MAIN(TestLibraryContext)
#include "tst_librarycontext.moc"
