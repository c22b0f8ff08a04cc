// The navigation history: call sequences as table rows checked against the
// entries, the position and the exact signals; view states carried by back
// and forward; and entries whose folder or list the models have freed.

#include "comics_views/tessaryhistorycontroller.h"

#include "library_models/listlibrary.h"
#include "models/foldermodel.h"
#include "models/readinglistmodel.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Records the controller's signals as short words: "B1" enabledBackward(true),
// "F0" enabledForward(false), "S:A" modelIndexSelected of source A.
class SignalLog : public QObject
{
public:
    // Each connection uses the log as its context object, so they end with it. All three write to
    // one list, which keeps the order in which the signals were emitted across the three kinds,
    // not just their counts. The name callback is copied into the last lambda because it is called
    // long after the constructor returns.
    SignalLog(TessaryHistoryController &controller, std::function<QString(const TessaryLibrarySourceContainer &)> name)
    {
        connect(&controller, &TessaryHistoryController::enabledBackward, this,
                [this](bool on) { words << (on ? QStringLiteral("B1") : QStringLiteral("B0")); });
        connect(&controller, &TessaryHistoryController::enabledForward, this,
                [this](bool on) { words << (on ? QStringLiteral("F1") : QStringLiteral("F0")); });
        connect(&controller, &TessaryHistoryController::modelIndexSelected, this,
                [this, name](const TessaryLibrarySourceContainer &source) { words << QStringLiteral("S:") + name(source); });
    }
    QStringList words;
};

// Builds a state that differs for each row, so that a comparison tells which stored state came
// back. Row 3 gives scroll row 3, offset 1.5, comic 103 and folder 10. The anchor is a comic and
// the current item a folder, so mixing up the two would show.
ContentViewState stateAtRow(int row)
{
    ContentViewState state;
    state.scrollRow = row;
    state.scrollOffset = row / 2.0;
    state.itemExtent = 30;
    state.scrollAnchor.kind = ContentViewAnchor::Comic;
    state.scrollAnchor.comicRowId = ComicId{quint64(row) + 100};
    state.currentItem.kind = ContentViewAnchor::Folder;
    state.currentItem.folderId = quint64(row) + 7;
    return state;
}

} // namespace

class TestHistoryController : public QObject
{
    Q_OBJECT

    // Folders A, B, C of a plain model; "LA" is A's index as a list.
    QStandardItemModel sources;

    // Turns a script word into a source: "B" is a folder with the index of row 1, "LB" the same
    // index typed as a list, and "root" a folder with an invalid index.
    TessaryLibrarySourceContainer source(const QString &word)
    {
        TessaryLibrarySourceContainer entry;
        entry.type = TessaryLibrarySourceContainer::Folder;
        QString name = word;
        if (name.startsWith(QLatin1Char('L'))) {
            entry.type = TessaryLibrarySourceContainer::List;
            name = name.mid(1);
        }
        // The letter is the row, counted from 'A', so "C" gives row 2. A letter past the last row
        // gives an invalid index, which then reads as the root.
        if (name != QLatin1String("root"))
            entry.sourceModelIndex = sources.index(name.at(0).unicode() - 'A', 0);
        return entry;
    }
    // The inverse of source(), so that entries and signals can be compared in the words of the
    // script. An entry whose index has become invalid also reads as "root", or as "Lroot" when it
    // is a list.
    QString nameOf(const TessaryLibrarySourceContainer &entry) const
    {
        QString name = entry.sourceModelIndex.isValid() ? entry.sourceModelIndex.data().toString()
                                                        : QStringLiteral("root");
        if (entry.type == TessaryLibrarySourceContainer::List)
            name.prepend(QLatin1Char('L'));
        return name;
    }

private slots:
    void initTestCase()
    {
        // The order matters: source() computes the row from the letter, so "A" has to be row 0.
        // The model takes ownership of the items.
        for (const char *name : { "A", "B", "C" })
            sources.appendRow(new QStandardItem(QLatin1String(name)));
    }

    void sequences_data()
    {
        // Each row holds a script of words separated by single spaces, the entries left at the
        // end, the zero-based position among them, and the signals of the whole script, including
        // those of its first clear.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("signalWords");

        QTest::newRow("after clear") << "clear" << "root" << 0 << "B0 F0";
        // Signals by step: clear B0 F0, A B1 F0, B B1 F0, back S:A F1, C B1 F0. Going back leaves
        // B ahead of the position; choosing C then removes it, so C lands at position 2.
        QTest::newRow("A, B, back, C cuts B") << "clear A B back C" << "root A C" << 2
                                              << "B0 F0 B1 F0 B1 F0 S:A F1 B1 F0";
        QTest::newRow("the current source again drops the forward entries")
                << "clear A B back A" << "root A" << 1 << "B0 F0 B1 F0 B1 F0 S:A F1 F0";
        QTest::newRow("the current source again, nothing forward") << "clear A A" << "root A" << 1
                                                                   << "B0 F0 B1 F0 F0";
        // clear has already made the root the current entry, so choosing it adds nothing. Unlike
        // the repeated A above, it does not even emit F0.
        QTest::newRow("root right after clear emits nothing") << "clear root" << "root" << 0 << "B0 F0";
        QTest::newRow("root later is a new entry") << "clear A root" << "root A root" << 2 << "B0 F0 B1 F0 B1 F0";
        QTest::newRow("root while the root is current") << "clear A back root" << "root" << 0
                                                       << "B0 F0 B1 F0 S:root F1 B0 F0";
        QTest::newRow("back at the first entry") << "clear back" << "root" << 0 << "B0 F0 B0";
        QTest::newRow("forward at the last entry") << "clear A fwd" << "root A" << 1 << "B0 F0 B1 F0 F0";
        // After the two first choices the steps give S:A F1, S:root F1 B0, S:A B1, S:B B1 F0, and
        // a last F0 for the forward call that finds no entry. A step that moves selects before it
        // reports the directions.
        QTest::newRow("back to the root, then forward to the end")
                << "clear A B back back fwd fwd fwd" << "root A B" << 2
                << "B0 F0 B1 F0 B1 F0 S:A F1 S:root F1 B0 S:A B1 S:B B1 F0 F0";
        QTest::newRow("back twice past the root") << "clear A back back" << "root A" << 0
                                                  << "B0 F0 B1 F0 S:root F1 B0 B0";
        // Both words carry the same model index, so the type alone keeps them apart. Comparing
        // indexes only would take LA for the current source and add no entry.
        QTest::newRow("the same index as a list is another source") << "clear A LA" << "root A LA" << 2
                                                                     << "B0 F0 B1 F0 B1 F0";
        QTest::newRow("clear restarts a used history") << "clear A B clear" << "root" << 0
                                                        << "B0 F0 B1 F0 B1 F0 B0 F0";
        // No clear has run, so the history is empty; the first choice puts the root in front of A,
        // which ends at position 1 with a way back.
        QTest::newRow("before the first clear the root is implied") << "A" << "root A" << 1 << "B1 F0";
        QTest::newRow("back and forward before the first clear") << "back fwd" << "" << 0 << "B0";
    }

    void sequences()
    {
        QFETCH(QString, script);
        QFETCH(QString, entries);
        QFETCH(int, position);
        QFETCH(QString, signalWords);

        TessaryHistoryController controller;
        SignalLog log(controller, [this](const TessaryLibrarySourceContainer &e) { return nameOf(e); });
        // Any word that is not a command goes to source() as a name, so a new command needs its
        // own branch here before a row can use it.
        for (const QString &word : script.split(QLatin1Char(' '))) {
            if (word == QLatin1String("clear"))
                controller.clear();
            else if (word == QLatin1String("back"))
                controller.backward(ContentViewState());
            else if (word == QLatin1String("fwd"))
                controller.forward(ContentViewState());
            else
                controller.updateHistory(source(word));
        }
        QStringList shown;
        for (const TessaryLibrarySourceContainer &entry : controller.history())
            shown << nameOf(entry);
        QCOMPARE(shown.join(QLatin1Char(' ')), entries);
        QCOMPARE(controller.currentPosition(), position);
        QCOMPARE(log.words.join(QLatin1Char(' ')), signalWords);
        // The row that never clears ends with no entries, where shown.at(position) would be out of
        // range. What the accessors return then is checked in emptyHistoryReadsTheRoot().
        if (!controller.history().isEmpty()) {
            QCOMPARE(nameOf(controller.currentSourceContainer()), shown.at(position));
            QCOMPARE(nameOf(controller.lastSourceContainer()), shown.last());
        }
    }

    void emptyHistoryReadsTheRoot()
    {
        TessaryHistoryController controller;
        // With no entry to hold it, the state is dropped: the history stays empty and both
        // accessors return a default view state, not that of row 3.
        controller.recordViewStateForCurrentEntry(stateAtRow(3));
        QVERIFY(controller.history().isEmpty());
        for (const TessaryLibrarySourceContainer &entry :
             { controller.currentSourceContainer(), controller.lastSourceContainer() }) {
            QVERIFY(!entry.sourceModelIndex.isValid());
            QCOMPARE(entry.type, TessaryLibrarySourceContainer::Folder);
            QCOMPARE(entry.viewState, ContentViewState());
        }
    }

    // The navigation controller records where the view stood before it
    // chooses the next source; back and forward store the state of the
    // entry being left and hand out the one stored in the entry reached.
    void viewStatesTravelWithTheEntries()
    {
        TessaryHistoryController controller;
        controller.clear();
        QSignalSpy selected(&controller, &TessaryHistoryController::modelIndexSelected);

        // This state goes into the root's entry, so it has to be recorded before A becomes
        // current. It comes back when the second backward call reaches the root.
        controller.recordViewStateForCurrentEntry(stateAtRow(1)); // root
        controller.updateHistory(source(QStringLiteral("A")));
        controller.recordViewStateForCurrentEntry(stateAtRow(2)); // A
        TessaryLibrarySourceContainer b = source(QStringLiteral("B"));
        b.viewState = stateAtRow(9); // an entry keeps the state it carries
        controller.updateHistory(b);
        QCOMPARE(controller.currentSourceContainer().viewState, stateAtRow(9));

        // State 3 replaces the 9 that B arrived with, and the signal carries the 2 recorded for A.
        controller.backward(stateAtRow(3)); // leaving B
        QCOMPARE(selected.size(), 1);
        // takeFirst() empties the spy, so each later takeFirst() reads the signal of the call just
        // before it.
        auto reached = selected.takeFirst().at(0).value<TessaryLibrarySourceContainer>();
        QCOMPARE(nameOf(reached), QStringLiteral("A"));
        QCOMPARE(reached.viewState, stateAtRow(2));
        QCOMPARE(controller.lastSourceContainer().viewState, stateAtRow(3));
        QCOMPARE(nameOf(controller.lastSourceContainer()), QStringLiteral("B"));

        controller.backward(stateAtRow(4)); // leaving A
        reached = selected.takeFirst().at(0).value<TessaryLibrarySourceContainer>();
        QCOMPARE(nameOf(reached), QStringLiteral("root"));
        QCOMPARE(reached.viewState, stateAtRow(1));

        // The root's 1 becomes 5, while A arrives with the 4 stored when it was left, no longer
        // the 2 recorded at first.
        controller.forward(stateAtRow(5)); // leaving the root
        reached = selected.takeFirst().at(0).value<TessaryLibrarySourceContainer>();
        QCOMPARE(reached.viewState, stateAtRow(4));
        controller.forward(stateAtRow(6));
        reached = selected.takeFirst().at(0).value<TessaryLibrarySourceContainer>();
        QCOMPARE(nameOf(reached), QStringLiteral("B"));
        QCOMPARE(reached.viewState, stateAtRow(3));
        // The states given on leaving stay in the entries after the move: 5 in the root, 6 in A.
        QCOMPARE(controller.history().at(0).viewState, stateAtRow(5));
        QCOMPARE(controller.history().at(1).viewState, stateAtRow(6));
    }

    // A folder the folder model freed on reload: its entry becomes the
    // library root and going back to it reads no freed node (ASan watches).
    void entryOfADeletedFolder()
    {
        ListLibrary library;
        const quint64 marvel = library.addFolder(1, QStringLiteral("Marvel"));
        const quint64 xmen = library.addFolder(marvel, QStringLiteral("X-Men"));
        const quint64 dc = library.addFolder(1, QStringLiteral("DC"));
        FolderModel folders;
        folders.setupModelData(library.dataFolder());

        TessaryHistoryController controller;
        controller.clear();
        // The index is looked up at the time of the call, so an entry made here refers to the tree
        // as it is then. The entry keeps it as a persistent index, which the model updates or
        // invalidates when its rows change.
        auto folderEntry = [&](quint64 id) {
            TessaryLibrarySourceContainer entry;
            entry.type = TessaryLibrarySourceContainer::Folder;
            entry.sourceModelIndex = folders.getIndexFromFolderId(id);
            return entry;
        };
        controller.updateHistory(folderEntry(xmen));
        controller.updateHistory(folderEntry(dc));
        QVERIFY(controller.history().at(1).sourceModelIndex.isValid());

        // The row is deleted straight in the database, so the model still holds the folder's node
        // until reload() compares the two.
        QVERIFY(library.exec(QStringLiteral("DELETE FROM folder WHERE id = %1").arg(xmen)));
        folders.reload();
        QVERIFY(!folders.getIndexFromFolderId(xmen).isValid());

        QSignalSpy selected(&controller, &TessaryHistoryController::modelIndexSelected);
        // Moves from DC at position 2 to the X-Men entry at position 1. The entry is still there
        // and still selected, although its index is now invalid.
        controller.backward(ContentViewState());
        const auto reached = selected.takeFirst().at(0).value<TessaryLibrarySourceContainer>();
        QVERIFY(!reached.sourceModelIndex.isValid());
        QCOMPARE(reached.type, TessaryLibrarySourceContainer::Folder);
        // The gone folder now denotes the root, which is an entry of its own.
        QVERIFY(reached.denotesSameSource(controller.history().at(0)));
        // The folder that stayed is still reachable.
        controller.forward(ContentViewState());
        const auto kept = selected.takeFirst().at(0).value<TessaryLibrarySourceContainer>();
        // The reload removed one folder without resetting the model, so DC's persistent index
        // survived and equals a fresh lookup.
        QCOMPARE(kept.sourceModelIndex, QPersistentModelIndex(folders.getIndexFromFolderId(dc)));
        QCOMPARE(folders.getFolder(kept.sourceModelIndex).name, QStringLiteral("DC"));

        // A reset frees every node: no entry points into the old tree.
        folders.setupModelData(library.dataFolder());
        // DC still exists in the database, yet its entry loses its index too, because a model
        // reset invalidates all persistent indexes.
        for (const TessaryLibrarySourceContainer &entry : controller.history())
            QVERIFY(!entry.sourceModelIndex.isValid());
        // The entries remain although none has an index, so going back from position 2 still emits
        // one selection.
        controller.backward(ContentViewState());
        QCOMPARE(selected.size(), 1);
    }

    // A list the list model freed: its entry names nothing (a list entry
    // with no index), which is not the library root.
    void entryOfADeletedList()
    {
        ListLibrary library;
        const quint64 first = library.addReadingList(QStringLiteral("Crossovers"));
        const quint64 second = library.addReadingList(QStringLiteral("Events"));
        ReadingListModel lists;
        lists.setupReadingListsData(library.dataFolder());

        TessaryHistoryController controller;
        controller.clear();
        auto listEntry = [&](quint64 id) {
            TessaryLibrarySourceContainer entry;
            entry.type = TessaryLibrarySourceContainer::List;
            entry.sourceModelIndex = lists.indexOf(ReadingListModel::ReadingListType, id);
            return entry;
        };
        controller.updateHistory(listEntry(first));
        controller.updateHistory(listEntry(second));
        QVERIFY(controller.history().at(1).sourceModelIndex.isValid());

        // Here the model itself deletes the list, so its persistent index becomes invalid at once,
        // with no reload in between.
        lists.deleteItem(lists.indexOf(ReadingListModel::ReadingListType, first));
        QVERIFY(!lists.indexOf(ReadingListModel::ReadingListType, first).isValid());

        QSignalSpy selected(&controller, &TessaryHistoryController::modelIndexSelected);
        controller.backward(ContentViewState());
        const auto reached = selected.takeFirst().at(0).value<TessaryLibrarySourceContainer>();
        QVERIFY(!reached.sourceModelIndex.isValid());
        QCOMPARE(reached.type, TessaryLibrarySourceContainer::List);
        // Both entries lack an index, but this one is still typed as a list and the first is a
        // folder. Were the type ignored, a deleted list would open the library root.
        QVERIFY(!reached.denotesSameSource(controller.history().at(0)));

        // Reloading the lists (a reset) leaves no entry pointing at freed items.
        lists.setupReadingListsData(library.dataFolder());
        controller.forward(ContentViewState());
        const auto kept = selected.takeFirst().at(0).value<TessaryLibrarySourceContainer>();
        QVERIFY(!kept.sourceModelIndex.isValid());
        QCOMPARE(kept.type, TessaryLibrarySourceContainer::List);
        // Choosing the list again after the reload is a new source.
        controller.updateHistory(listEntry(second));
        // The four are the root, the deleted list, the "Events" entry that lost its index in the
        // reset, and the new "Events" entry. The old one has no index to match the fresh one, so
        // the choice is not taken for a repeat.
        QCOMPARE(controller.history().size(), 4);
        QCOMPARE(controller.currentSourceContainer().sourceModelIndex.data().toString(), QStringLiteral("Events"));
    }
};

// Supplies main() with an application object and runs the private slots, calling sequences() once
// per row of sequences_data(). The moc include below is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(TestHistoryController)
#include "tst_historycontroller.moc"
