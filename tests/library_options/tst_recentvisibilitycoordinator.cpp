// The recent marks over a small library: the action's choice and the
// number of days reach both models, each only when its own value changes,
// and a shown "Recent" list is read again with the new number of days.

#include "library_models/modelsignallog.h"

#include "db/tst_dbhelper_fixture.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "options/recentvisibilitycoordinator.h"

#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The library: folders "A" (with "A1" below it) and "B"; in "A" the comic
// "new.cbz" added an hour ago and "old.cbz" added ten days ago.
struct Fixture
{
    // Owning the library through a pointer lets the fixture be moved out of buildLibrary() and
    // emptied by assigning a new one.
    std::unique_ptr<DBHelperTest::Library> library;
    quint64 folderA = 0;
};

// The ages are set against the current time, so they fit the day ranges of the tests: 3600 seconds
// lies within one day (86400), while 864000 seconds lies outside one day but within 15 days
// (1296000).
Fixture buildLibrary()
{
    Fixture f;
    f.library = std::make_unique<DBHelperTest::Library>();
    DBHelperTest::Library &library = *f.library;
    f.folderA = library.addFolder(1, QStringLiteral("A"));
    library.addFolder(f.folderA, QStringLiteral("A1"));
    library.addFolder(1, QStringLiteral("B"));
    const quint64 fresh = library.addComic(f.folderA, QStringLiteral("new.cbz"), 1);
    const quint64 old = library.addComic(f.folderA, QStringLiteral("old.cbz"), 2);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    library.exec(QStringLiteral("UPDATE comic_info SET added = %1 WHERE id = %2")
                         .arg(now - 3600)
                         .arg(library.comicInfoIdOf(fresh)));
    library.exec(QStringLiteral("UPDATE comic_info SET added = %1 WHERE id = %2")
                         .arg(now - 10 * 86400)
                         .arg(library.comicInfoIdOf(old)));
    // Comes after the last write and before any model reads the data folder.
    library.release();
    return f;
}

// Every value the folder model gives for the role, top level and below.
QVariantList folderValues(const FolderModel &model, int role, const QModelIndex &parent = {})
{
    // Each folder's value is followed by those below it, so the library gives three values in the
    // order A, A1, B. Streaming a list into a list appends its elements, which keeps the result
    // flat.
    QVariantList values;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        values << model.data(index, role) << folderValues(model, role, index);
    }
    return values;
}

QVariantList repeated(const QVariant &value, int count)
{
    // The length is compared too: with a count of 3, a folder missing from the model fails the
    // test just as a wrong value does.
    return QVariantList(count, value);
}

} // namespace

// Each test starts with a new library, an empty settings folder and two freshly filled models. The
// coordinator is not a member: a test makes its own over these objects, after any preparation that
// has to come first, and it is gone before cleanup() destroys the models and settings it was
// given. Signal logs are made after the coordinator, so they hold only what the test itself
// causes.
class TestRecentVisibilityCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noSettingsFileShowsOneDay();
    void togglingReachesBothModels();
    void changedDaysReachBothModels_data();
    void changedDaysReachBothModels();
    void shownRecentListReloads();

private:
    Fixture m_fixture;
    // Holds the settings file, so it has to outlive m_settings.
    std::unique_ptr<QTemporaryDir> m_settingsDir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<FolderModel> m_folders;
    std::unique_ptr<ComicModel> m_comics;
};

void TestRecentVisibilityCoordinator::init()
{
    m_fixture = buildLibrary();
    m_settingsDir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QSettings>(m_settingsDir->filePath(QStringLiteral("TessaryLibrary.ini")),
                                             QSettings::IniFormat);
    // The group stays open for the whole test, so the plain keys used by the tests all lie under
    // "libraryConfig".
    m_settings->beginGroup(QStringLiteral("libraryConfig"));
    m_folders = std::make_unique<FolderModel>();
    m_folders->setupModelData(m_fixture.library->dataFolder());
    m_comics = std::make_unique<ComicModel>();
    m_comics->setupFolderModelData(m_fixture.folderA, m_fixture.library->dataFolder());
    // Only the top level is counted: A and B, with A1 below A. The comic model holds both comics
    // of A whatever their age, as it shows a folder here and not the recent list.
    QCOMPARE(m_folders->rowCount(), 2);
    QCOMPARE(m_comics->rowCount(), 2);
}

void TestRecentVisibilityCoordinator::cleanup()
{
    // Goes from the users to what they use. The settings are destroyed before their folder,
    // because QSettings still writes pending changes in its destructor, and the library goes last,
    // after the models that read from it.
    m_comics.reset();
    m_folders.reset();
    m_settings.reset();
    m_settingsDir.reset();
    m_fixture = {};
}

void TestRecentVisibilityCoordinator::noSettingsFileShowsOneDay()
{
    // QSettings creates no file until something is written, so the coordinator finds no stored
    // values and the defaults show: marks on, one day.
    QVERIFY(!QFile::exists(m_settings->fileName()));
    RecentVisibilityCoordinator coordinator(m_settings.get(), m_folders.get(), m_comics.get());
    QCOMPARE(folderValues(*m_folders, FolderModel::ShowRecentRole), repeated(true, 3));
    // The role gives the range in seconds, 86400 for one day, while recentDays() gives it in days.
    QCOMPARE(folderValues(*m_folders, FolderModel::RecentRangeRole), repeated(qint64(86400), 3));
    QVERIFY(m_comics->showRecent());
    QCOMPARE(m_comics->recentDays(), qint64(1));
    QCOMPARE(m_comics->data(m_comics->index(1, 0), ComicModel::ShowRecentRole), QVariant(true));
    // Reading writes nothing.
    QVERIFY(!m_settings->contains(QStringLiteral("DISPLAY_RECENTLY_INDICATOR")));
}

void TestRecentVisibilityCoordinator::togglingReachesBothModels()
{
    RecentVisibilityCoordinator coordinator(m_settings.get(), m_folders.get(), m_comics.get());
    // Logging starts once the coordinator exists, so whatever its constructor sets in the models
    // is not counted.
    ModelSignalLog folderLog(m_folders.get());
    ModelSignalLog comicLog(m_comics.get());

    coordinator.toggleVisibility(false);
    QCOMPARE(m_settings->value(QStringLiteral("DISPLAY_RECENTLY_INDICATOR")), QVariant(false));
    QCOMPARE(folderValues(*m_folders, FolderModel::ShowRecentRole), repeated(false, 3));
    QVERIFY(!m_comics->showRecent());
    // Every level of the tree, and every comic row once.
    QCOMPARE(folderLog.take(), (QStringList { "changed top 0,0-1,0 [266]", "changed A 0,0-0,0 [266]" }));
    QCOMPARE(comicLog.take(), QStringList { "changed top 0,0-1,0 [274]" });

    // The argument is the wanted state and not a flip, so a repeated false changes nothing.
    // Reading the unchanged setting again is just as silent.
    coordinator.toggleVisibility(false);
    coordinator.updateVisibility();
    QCOMPARE(folderLog.take(), QStringList());
    QCOMPARE(comicLog.take(), QStringList());

    coordinator.toggleVisibility(true);
    QCOMPARE(m_settings->value(QStringLiteral("DISPLAY_RECENTLY_INDICATOR")), QVariant(true));
    QCOMPARE(folderValues(*m_folders, FolderModel::ShowRecentRole), repeated(true, 3));
    QVERIFY(m_comics->showRecent());
    QCOMPARE(folderLog.take().size(), 2);
    QCOMPARE(comicLog.take().size(), 1);

    // A new coordinator, as at the next start, follows the stored choice.
    coordinator.toggleVisibility(false);
    // This model has seen none of the toggles above, so the false expected below has to reach it
    // through the constructor of the second coordinator.
    FolderModel folders;
    folders.setupModelData(m_fixture.library->dataFolder());
    RecentVisibilityCoordinator next(m_settings.get(), &folders, m_comics.get());
    QCOMPARE(folderValues(folders, FolderModel::ShowRecentRole), repeated(false, 3));
}

void TestRecentVisibilityCoordinator::changedDaysReachBothModels_data()
{
    QTest::addColumn<int>("folderDaysBefore");
    QTest::addColumn<qint64>("comicDaysBefore");
    QTest::addColumn<QStringList>("folderSignals");
    QTest::addColumn<QStringList>("comicSignals");
    const QStringList folderChange { "changed top 0,0-1,0 [267]", "changed A 0,0-0,0 [267]" };
    const QStringList comicChange { "changed top 0,0-1,0 [275]" };
    // The test changes the setting to 15 days, so a model that starts at 1 must signal and one
    // that starts at 15 must stay silent. The four rows cover each pairing, which shows that one
    // model's value does not decide for the other.
    QTest::newRow("both change") << 1 << qint64(1) << folderChange << comicChange;
    QTest::newRow("only the comics") << 15 << qint64(1) << QStringList() << comicChange;
    QTest::newRow("only the folders") << 1 << qint64(15) << folderChange << QStringList();
    QTest::newRow("neither") << 15 << qint64(15) << QStringList() << QStringList();
}

void TestRecentVisibilityCoordinator::changedDaysReachBothModels()
{
    QFETCH(int, folderDaysBefore);
    QFETCH(qint64, comicDaysBefore);
    QFETCH(QStringList, folderSignals);
    QFETCH(QStringList, comicSignals);

    RecentVisibilityCoordinator coordinator(m_settings.get(), m_folders.get(), m_comics.get());
    // Set after the coordinator is made, so its constructor cannot replace these values, and
    // before the logs, so these changes are not recorded.
    m_folders->setRecentRange(folderDaysBefore);
    m_comics->setRecentRange(comicDaysBefore);
    ModelSignalLog folderLog(m_folders.get());
    ModelSignalLog comicLog(m_comics.get());

    // What the options dialog writes before it reports its change.
    m_settings->setValue(QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT"), 15);
    // The coordinator takes the number from the settings and not from an argument, so the value
    // has to be written first.
    coordinator.updateTimeRange();
    QCOMPARE(folderLog.take(), folderSignals);
    QCOMPARE(comicLog.take(), comicSignals);
    // Holds in every row, signalled or not: 15 days are 1296000 seconds in all three folders.
    QCOMPARE(folderValues(*m_folders, FolderModel::RecentRangeRole), repeated(qint64(15 * 86400), 3));
    QCOMPARE(m_comics->recentDays(), qint64(15));
    QCOMPARE(m_comics->data(m_comics->index(0, 0), ComicModel::RecentRangeRole), QVariant(qint64(15 * 86400)));
    // Not the Recent list: the folder's rows stay as they were.
    QCOMPARE(m_comics->rowCount(), 2);
}

void TestRecentVisibilityCoordinator::shownRecentListReloads()
{
    // Here the model shows the recent list and not a folder, which is the case where a new number
    // of days also changes the rows.
    m_comics->setupRecentModelData(m_fixture.library->dataFolder());
    RecentVisibilityCoordinator coordinator(m_settings.get(), m_folders.get(), m_comics.get());
    // With the default of one day only "new.cbz", an hour old, is in the list.
    QCOMPARE(m_comics->rowCount(), 1);
    ModelSignalLog comicLog(m_comics.get());

    m_settings->setValue(QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT"), 15);
    coordinator.updateTimeRange();
    QCOMPARE(m_comics->rowCount(), 2);
    // The range change is signalled while the list still has one row, hence 0 to 0. Then
    // "old.cbz", ten days old and now within 15 days, comes in as row 1; the row already shown
    // stays, with no reset of the model.
    QCOMPARE(comicLog.take(), (QStringList { "changed top 0,0-0,0 [275]", "insert top 1-1" }));

    // The same number again reads nothing.
    coordinator.updateTimeRange();
    QCOMPARE(comicLog.take(), QStringList());

    // Shrinking the range works as well: ten days are more than one, so "old.cbz" leaves the list
    // again.
    m_settings->setValue(QStringLiteral("NUM_DAYS_TO_CONSIDER_RECENT"), 1);
    coordinator.updateTimeRange();
    QCOMPARE(m_comics->rowCount(), 1);
}

QTEST_MAIN(TestRecentVisibilityCoordinator)
#include "tst_recentvisibilitycoordinator.moc"
