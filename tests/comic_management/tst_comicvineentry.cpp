// "Download tags from Comic Vine" from the comic coordinator: the API key
// dialog first when no key is stored (even when nothing is selected), then
// the wizard given the library, the folder shown (none for a list) and the
// records of the selection, shown and bracketed. Nothing reaches the web
// service: the wizard is only opened and closed.

#include "coordinatorharness.h"

#include "comic_vine/apikeydialog.h"
#include "comic_vine/comicvinedialog.h"
#include "comic_vine/comicvinesettings.h"
#include "support/modalanswer.h"

#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace ComicManagementTest;

namespace {

// Folder "F": a.cbz and b.cbz and the placeholder "P"; reading list "L": b.
struct Library
{
    DBHelperTest::Library db;
    quint64 f = 0;
    quint64 list = 0;

    Library()
    {
        // The placeholder is created without a folder and placed in "F" afterwards, which gives
        // the folder three rows while the list gets only b.cbz.
        f = db.addFolder(1, QStringLiteral("F"));
        db.addComic(f, QStringLiteral("a.cbz"), 1, QStringLiteral("1"), QStringLiteral("Saga"));
        const quint64 b = db.addComic(f, QStringLiteral("b.cbz"), 2, QStringLiteral("2"), QStringLiteral("Saga"));
        const quint64 p = db.addPlaceholder(QStringLiteral("P"), {}, QStringLiteral("3"));
        db.placeInFolder(p, f);
        list = db.addReadingList(QStringLiteral("L"));
        DBHelper::addEntries(readingListEntryTable, list, { ComicId(b) }, db.db());
        db.release();
    }
};

// A null string removes the key, while an empty but non-null one would be stored as a value. The
// settings object is destroyed on return, which writes the change out before a coordinator is
// asked for the wizard.
void storeKey(const QString &key)
{
    QSettings settings(ComicVineSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(ComicVineSettings::group);
    if (key.isNull())
        settings.remove(ComicVineSettings::apiKeyKey);
    else
        settings.setValue(ComicVineSettings::apiKeyKey, key);
}

// The coordinator of the harness's models, with a Comic Vine wizard.
struct Tagging
{
    // The lambdas hold the harness by reference and read it at each call, so a selection made
    // after construction is the one used. The harness must therefore outlive this object.
    explicit Tagging(Harness &harness)
        : wizard(new ComicVineDialog(harness.window()))
        , coordinator(new ComicManagementCoordinator(
                  harness.window(), &harness.settings(), &harness.comics(), &harness.folders(), &harness.folderProxy(),
                  nullptr, wizard, [&harness] { return harness.selection; }, [&harness] { return harness.currentList; },
                  [&harness] { return harness.currentFolder; }, [&harness] { return harness.currentComic; },
                  [&harness] { return harness.actionsEnabled; }, [] { return qulonglong(1); },
                  [&harness] { return harness.libraryPath; }))
        , started(coordinator, &ComicManagementCoordinator::currentSourceRefreshStarted)
        , accepted(coordinator, &ComicManagementCoordinator::currentSourceRefreshAccepted)
        , cancelled(coordinator, &ComicManagementCoordinator::currentSourceRefreshCancelled)
    {
    }
    // The order is started, accepted, cancelled: { 1, 0, 1 } is a wizard that was opened and then
    // closed without accepting.
    QList<int> counts() const { return { int(started.count()), int(accepted.count()), int(cancelled.count()) }; }

    // Members are initialised in the order declared here, whatever the constructor's list says:
    // the coordinator needs the wizard, and the spies need the coordinator.
    ComicVineDialog *wizard;
    ComicManagementCoordinator *coordinator;
    QSignalSpy started;
    QSignalSpy accepted;
    QSignalSpy cancelled;
};

// Keeps the order of the records. A placeholder has no file and is named by its title; a record of
// any other kind adds nothing, so it shows up as a shorter list.
QStringList recordNames(const QList<ComicRecord> &records)
{
    QStringList names;
    for (const ComicRecord &record : records) {
        if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record))
            names.append(comic->comic.name);
        else if (const auto *placeholder = std::get_if<ComicRecordCase::Placeholder>(&record))
            names.append(placeholder->placeholder.title.toString());
    }
    return names;
}

} // namespace

class TestComicVineEntry : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well, so a key saved by one row is gone before the next.
    void init() { storeKey(QString()); }
    void cleanup() { ModalAnswer::clear(); }

    void withoutAKeyTheKeyDialogComesFirst_data();
    void withoutAKeyTheKeyDialogComesFirst();
    void aStoredKeyAndNothingToTagShowNothing();
    void fromAFolder();
    void fromAList();
};

void TestComicVineEntry::withoutAKeyTheKeyDialogComesFirst_data()
{
    QTest::addColumn<bool>("selectNothing");
    QTest::addColumn<QString>("typedKey"); // empty: the dialog is cancelled
    // The four rows pair each kind of selection with each way of leaving the key dialog; only the
    // last one may lead to the wizard.
    QTest::newRow("nothing to tag, cancelled") << true << QString();
    QTest::newRow("comics, cancelled") << false << QString();
    QTest::newRow("nothing to tag, key given") << true << QStringLiteral("key-1234");
    QTest::newRow("comics, key given") << false << QStringLiteral("key-1234");
}

void TestComicVineEntry::withoutAKeyTheKeyDialogComesFirst()
{
    QFETCH(bool, selectNothing);
    QFETCH(QString, typedKey);
    Library library;
    Harness harness(library.db);
    Tagging tagging(harness);
    harness.showFolder(library.f);
    // An empty working set: the view has no row to select.
    if (selectNothing)
        harness.select({});
    else
        harness.select({ harness.rowOf(QStringLiteral("a.cbz")), harness.rowOf(QStringLiteral("b.cbz")) });

    ModalAnswer::Scope answers;
    // Armed before the wizard is asked for, because the key dialog is answered and closed within
    // that call.
    const auto keyDialog
            = answers.when<ApiKeyDialog>(std::function<void(ApiKeyDialog *)>([typedKey](ApiKeyDialog *dialog) {
                  QVERIFY(!dialog->parent());
                  if (typedKey.isEmpty()) {
                      dialog->reject();
                      return;
                  }
                  // Fills the field and saves through the dialog's own method, so the key takes
                  // the dialog's path to the settings and not that of storeKey().
                  dialog->findChild<QLineEdit *>()->setText(typedKey);
                  dialog->saveApiKey();
              }));
    tagging.coordinator->showComicVineScraper();
    QVERIFY(keyDialog->seen);
    // The dialog is due in all rows, but the wizard needs both a key and a selection: "nothing to
    // tag, key given" yields false, "comics, key given" yields true.
    const bool shown = !typedKey.isEmpty() && !selectNothing;
    QCOMPARE(tagging.wizard->isVisible(), shown);
    // When no wizard opens all three counts stay 0, so a refresh is not even started, let alone
    // cancelled.
    QCOMPARE(tagging.counts(), (QList<int> { shown ? 1 : 0, 0, 0 }));
    if (shown)
        QCOMPARE(recordNames(tagging.wizard->comics()), (QStringList { "a.cbz", "b.cbz" }));
    if (shown) {
        // Closing the wizard must end the refresh that its opening started, so the cancelled count
        // goes from 0 to 1.
        tagging.wizard->reject();
        QCOMPARE(tagging.counts(), (QList<int> { 1, 0, 1 }));
    }
}

void TestComicVineEntry::aStoredKeyAndNothingToTagShowNothing()
{
    storeKey(QStringLiteral("key-1234"));
    Library library;
    Harness harness(library.db);
    Tagging tagging(harness);
    harness.showFolder(library.f);
    harness.select({});
    ModalAnswer::Scope answers;
    // This answer is meant to stay unused. If a key dialog did come, it would be closed here
    // instead of holding up the test, and allGiven() would then turn true.
    answers.when<ApiKeyDialog>(std::function<void(ApiKeyDialog *)>([](ApiKeyDialog *dialog) { dialog->reject(); }));
    tagging.coordinator->showComicVineScraper();
    // No key dialog came.
    QVERIFY(!answers.allGiven());
    QVERIFY(!tagging.wizard->isVisible());
    QCOMPARE(tagging.counts(), (QList<int> { 0, 0, 0 }));
}

void TestComicVineEntry::fromAFolder()
{
    storeKey(QStringLiteral("key-1234"));
    Library library;
    Harness harness(library.db);
    Tagging tagging(harness);
    harness.showFolder(library.f);
    // Placeholders are tagged too; the records come in row order.
    harness.select({ harness.rowOf(QStringLiteral("b.cbz")), harness.rowOf(QStringLiteral("P")),
                     harness.rowOf(QStringLiteral("a.cbz")) });
    // The expected names are read from the harness's selection, not from the order passed to
    // select(), which is deliberately b, P, a. An empty file name marks the placeholder, written
    // as "P" to match the title recordNames() gives.
    QStringList inRowOrder;
    for (const QModelIndex &index : std::as_const(harness.selection))
        inRowOrder.append(harness.comics().items().at(index.row()).fileName().isEmpty()
                                  ? QStringLiteral("P")
                                  : harness.comics().items().at(index.row()).fileName());
    tagging.coordinator->showComicVineScraper();
    QVERIFY(tagging.wizard->isVisible());
    QCOMPARE(tagging.wizard->databasePath(), library.db.dataFolder());
    QCOMPARE(tagging.wizard->libraryPath(), library.db.path());
    QCOMPARE(tagging.wizard->currentFolderId(), std::optional<FolderId>(FolderId(library.f)));
    QCOMPARE(recordNames(tagging.wizard->comics()), inRowOrder);
    // Guards the comparison above, which two equally short lists would also pass.
    QCOMPARE(inRowOrder.size(), 3);
    QCOMPARE(tagging.counts(), (QList<int> { 1, 0, 0 }));
    tagging.wizard->reject();
    QCOMPARE(tagging.counts(), (QList<int> { 1, 0, 1 }));
}

void TestComicVineEntry::fromAList()
{
    storeKey(QStringLiteral("key-1234"));
    Library library;
    Harness harness(library.db);
    Tagging tagging(harness);
    // The list shows b.cbz alone although its folder has three rows, so the records must come from
    // the list's own rows.
    harness.showReadingList(library.list);
    harness.select({ harness.rowOf(QStringLiteral("b.cbz")) });
    tagging.coordinator->showComicVineScraper();
    QVERIFY(tagging.wizard->isVisible());
    // The comic does lie in folder "F", yet the wizard is told of no folder, because what is shown
    // is a list.
    QCOMPARE(tagging.wizard->currentFolderId(), std::nullopt);
    QCOMPARE(recordNames(tagging.wizard->comics()), QStringList { QStringLiteral("b.cbz") });
    tagging.wizard->reject();
    QCOMPARE(tagging.counts(), (QList<int> { 1, 0, 1 }));
}

QTEST_MAIN(TestComicVineEntry)
#include "tst_comicvineentry.moc"
