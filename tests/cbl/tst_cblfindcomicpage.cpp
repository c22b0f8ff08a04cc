// The find-comic page on a fixture library: its texts in both modes, the
// folder tree and folder display, the delayed search, the folder
// restriction, the colours and the choice; and its data functions.

#include "cbl/cblfindcomicpage.h"
#include "cbl/cbllibraryloader.h"
#include "cbl/cblmatcher.h"
#include "cblentries.h"
#include "cblfixtures.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace CblEntries;

namespace {

// A label is found by its object name: its text is what a reader hears.
QLabel *labelNamed(QWidget &page, const QString &objectName)
{
    // The search covers all descendants and gives null when no label has this object name. The
    // tests dereference the result directly, so a name used here must exist on the page.
    return page.findChild<QLabel *>(objectName);
}

// The page's trees share one class, so they are told apart by accessible name, "Folders" or
// "Comics"; null means that no tree has the name.
QTreeView *viewNamed(QWidget &page, const QString &name)
{
    for (QTreeView *view : page.findChildren<QTreeView *>()) {
        if (view->accessibleName() == name)
            return view;
    }
    return nullptr;
}

// The whole text has to match, since "‹" is also the start of "‹ All entries". Null is a usable
// answer: singleComicMode takes it as proof that a page has no "Cancel" button.
QPushButton *buttonWithText(QWidget &page, const QString &text)
{
    for (QPushButton *button : page.findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The texts of the comic list, one "file|series|no.|volume|year" per row.
QStringList rows(QWidget &page)
{
    QStringList texts;
    // An empty cell adds an empty string, so a comic without volume and year reads
    // "ten.cbz|Saga|10||".
    const QAbstractItemModel *model = viewNamed(page, QStringLiteral("Comics"))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 5; ++column)
            cells.append(model->index(row, column).data().toString());
        texts.append(cells.join(u'|'));
    }
    return texts;
}

} // namespace

// One library serves the whole class, while the tests that need a page build their own, so no page
// state passes between tests. The expected rows and search hits depend on the five fixture comics;
// a new one can change several tests.
class TestCblFindComicPage : public QObject
{
    Q_OBJECT

private:
    // Deletes the library from disk when it is destroyed, so it must live as long as the tests.
    QTemporaryDir m_dir;
    QString m_library;
    QList<CblFolderRow> m_folders;

    // The number "007", the volume 2012 and the year 2014 matter to colours(), which compares them
    // with the library's "7", 2012 and 2014.
    CblImportEntry ambiguousEntry() const
    {
        return entry(book("Saga", "007", "2012", "2014"), { comic(1, "Saga", "7"), comic(2, "Saga", "7") }, false);
    }

private slots:
    void initTestCase();
    void loadsFolders();
    void entryTexts();
    void singleComicMode();
    void folderDisplay();
    void delayedSearch();
    void rejectedSearch();
    void restrictedToFolder();
    void colours();
    void chooses();
    void dataFunctions();
};

// A failed check here keeps Qt Test from running the test functions, so they can rely on m_library
// and m_folders being filled.
void TestCblFindComicPage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_library = m_dir.filePath(QStringLiteral("library"));
    // "Deep" lies below "Vol 2" to show that a folder lists only its own comics, and "rooted" has
    // no folder at all. The series "Sage" is one letter off "Saga", so searches and colour checks
    // can separate the two.
    QVERIFY(CblFixtures::createLibrary(
            m_library,
            { CblFixtures::comic("saga7", "Saga", "7", "2012", "1/1/2014", "", "", true, "Image/Vol 2"),
              CblFixtures::comic("saga8", "Sage", "8", "", "1/1/2016", "", "", true, "Image/Vol 2"),
              CblFixtures::comic("deep", "Saga", "9", "", "", "", "", true, "Image/Vol 2/Deep"),
              CblFixtures::comic("ten", "Saga", "10", "", "", "", "", true, "Image/Vol 10"),
              CblFixtures::comic("rooted", "Rooted", "1") }));
    CblFixtures::Connection connection(m_library);
    const auto folders = loadCblFolders(connection.db);
    QVERIFY(folders);
    m_folders = *folders;
}

// The list is flat and sorted by folder name, not by path: "Deep" comes first although it lies two
// levels below "Image".
void TestCblFindComicPage::loadsFolders()
{
    QStringList names;
    for (const CblFolderRow &folder : m_folders)
        names.append(folder.name + u'=' + folder.path);
    // Natural order: "Vol 2" before "Vol 10"; the root is not listed.
    QCOMPARE(names,
             (QStringList { "Deep=/Image/Vol 2/Deep", "Image=/Image", "Vol 2=/Image/Vol 2", "Vol 10=/Image/Vol 10" }));
    // A default-constructed QSqlDatabase cannot be queried. The loader must return no value here,
    // so that a failed read differs from a library without folders.
    QSqlDatabase closed;
    QVERIFY(!loadCblFolders(closed));
}

void TestCblFindComicPage::entryTexts()
{
    CblFindComicPage page(m_library, 0);
    page.setFolders(m_folders);
    // Positions are passed from zero and shown from one: entry 4 of 20 reads "Entry 5 of 20", and
    // problem 1 of 3 reads "Problem 2 of 3". The last two flags enable "‹" and "›".
    page.showEntry(ambiguousEntry(), 4, 20, 1, QStringLiteral("/Image/Vol 2"), 1, 3, true, false);
    QCOMPARE(labelNamed(page, "entryTitle")->text(),
             QStringLiteral("Entry 5 of 20 · <b>Saga #007 (2012)</b> (volume 2012, 2014)"));
    QCOMPARE(labelNamed(page, "problemLine")->text(),
             QStringLiteral("Ambiguous: 2 possible comic(s). Browse or search the library."));
    QCOMPARE(labelNamed(page, "problemPosition")->text(), QStringLiteral("Problem 2 of 3"));
    QVERIFY(buttonWithText(page, QStringLiteral("‹"))->isEnabled());
    QVERIFY(!buttonWithText(page, QStringLiteral("›"))->isEnabled());
    QCOMPARE(buttonWithText(page, QStringLiteral("‹"))->toolTip(), QStringLiteral("Previous problem"));

    // A problem position of -1 means that the entry is not one of the problems, so only their
    // total is shown.
    page.showEntry(entry(book("Saga", "1"), { comic(1, "Saga", "1") }, true), 0, 20, 3, QString(), -1, 3, false, true);
    QCOMPARE(labelNamed(page, "problemLine")->text(),
             QStringLiteral("Browse or search the library to choose another comic."));
    QCOMPARE(labelNamed(page, "problemPosition")->text(), QStringLiteral("3 problem(s)"));
    page.showEntry(entry(book("Saga", "1"), {}, false), 0, 20, 2, QString(), 0, 1, false, false);
    QCOMPARE(labelNamed(page, "problemLine")->text(),
             QStringLiteral("Missing: no comic found. Browse or search the library."));

    QSignalSpy back(&page, &CblFindComicPage::backRequested);
    QSignalSpy previous(&page, &CblFindComicPage::previousProblemRequested);
    buttonWithText(page, QStringLiteral("‹ All entries"))->click();
    QCOMPARE(back.size(), 1);
    // The entry is shown again because the last call passed false for both flags, and click() does
    // nothing on a disabled button.
    page.showEntry(ambiguousEntry(), 4, 20, 1, QString(), 1, 3, true, true);
    buttonWithText(page, QStringLiteral("‹"))->click();
    QCOMPARE(previous.size(), 1);
}

// With 1 as the second constructor argument, the title loses its "Entry 1 of 1" part and the ways
// to other entries are hidden. "Cancel" then sends the same backRequested that "‹ All entries"
// sends on a page built with 0.
void TestCblFindComicPage::singleComicMode()
{
    CblFindComicPage page(m_library, 1);
    page.setFolders(m_folders);
    page.showEntry(ambiguousEntry(), 0, 1, 1, QString(), -1, 0, false, false);
    page.show();
    QCOMPARE(labelNamed(page, "entryTitle")->text(), QStringLiteral("<b>Saga #007 (2012)</b> (volume 2012, 2014)"));
    QCOMPARE(labelNamed(page, "problemLine")->text(),
             QStringLiteral("Missing: no comic found. Browse or search the library."));
    QVERIFY(buttonWithText(page, QStringLiteral("‹ All entries"))->isHidden());
    QVERIFY(buttonWithText(page, QStringLiteral("‹"))->isHidden());
    QVERIFY(buttonWithText(page, QStringLiteral("›"))->isHidden());
    QVERIFY(labelNamed(page, "problemPosition")->isHidden());
    QVERIFY(page.findChild<QCheckBox *>()->isHidden());
    QSignalSpy back(&page, &CblFindComicPage::backRequested);
    buttonWithText(page, QStringLiteral("Cancel"))->click();
    QCOMPARE(back.size(), 1);

    CblFindComicPage listPage(m_library, 0);
    QVERIFY(!buttonWithText(listPage, QStringLiteral("Cancel")));
    QVERIFY(listPage.findChild<QCheckBox *>()->isChecked());
}

void TestCblFindComicPage::folderDisplay()
{
    CblFindComicPage page(m_library, 0);
    page.setFolders(m_folders);
    page.showEntry(ambiguousEntry(), 0, 1, 1, QStringLiteral("/Image/Vol 2"), 0, 1, false, false);
    QCOMPARE(labelNamed(page, "shownComics")->text(), QStringLiteral("Library / Image / <b>Vol 2</b>"));
    // Direct children only: the comic of "Deep" is not listed.
    QCOMPARE(rows(page), (QStringList { "saga7.cbz|Saga|7|2012|2014", "saga8.cbz|Sage|8||2016" }));
    QTreeView *folders = viewNamed(page, QStringLiteral("Folders"));
    QCOMPARE(folders->currentIndex().data().toString(), QStringLiteral("Vol 2"));
    // The tree: Image holds Vol 2 (which holds Deep) and Vol 10, in natural order.
    const QModelIndex image = folders->model()->index(0, 0);
    // This index is used again after the second showEntry to reach "Vol 10", which works only as
    // long as showing an entry does not rebuild the tree model.
    QCOMPARE(image.data().toString(), QStringLiteral("Image"));
    QCOMPARE(folders->model()->index(0, 0, image).data().toString(), QStringLiteral("Vol 2"));
    QCOMPARE(folders->model()->index(1, 0, image).data().toString(), QStringLiteral("Vol 10"));

    // A comic in the root folder, or an unknown path: "Library" and nothing.
    page.showEntry(ambiguousEntry(), 0, 1, 1, QString(), 0, 1, false, false);
    QCOMPARE(labelNamed(page, "shownComics")->text(), QStringLiteral("Library"));
    QVERIFY(rows(page).isEmpty());
    QVERIFY(!folders->currentIndex().isValid());
    // Picking a folder in the tree shows it.
    folders->setCurrentIndex(folders->model()->index(1, 0, image));
    QCOMPARE(rows(page), (QStringList { "ten.cbz|Saga|10||" }));
}

void TestCblFindComicPage::delayedSearch()
{
    CblFindComicPage page(m_library, 0);
    page.setFolders(m_folders);
    page.showEntry(ambiguousEntry(), 0, 1, 1, QStringLiteral("/Image/Vol 10"), 0, 1, false, false);
    auto *timer = page.findChild<QTimer *>();
    QVERIFY(timer && timer->isSingleShot());
    QCOMPARE(timer->interval(), 300);
    QLineEdit *search = page.findChild<QLineEdit *>();
    QCOMPARE(search->placeholderText(), QStringLiteral("Search the whole library"));
    QTest::keyClicks(search, QStringLiteral("series:Sage"));
    // Nothing before the pause.
    QVERIFY(timer->isActive());
    QCOMPARE(rows(page), (QStringList { "ten.cbz|Saga|10||" }));
    // The macro runs the event loop and checks again until the title matches, so the 10 seconds
    // are a limit and not a fixed wait. The rows are compared only once the title says that
    // results are in.
    QTRY_COMPARE_WITH_TIMEOUT(labelNamed(page, "shownComics")->text(), QStringLiteral("Search results"), 10000);
    QCOMPARE(rows(page), (QStringList { "saga8.cbz|Sage|8||2016" }));
    // Clearing the field returns to the folder.
    search->clear();
    // Clearing is checked without waiting: the folder must be back at once and the timer stopped,
    // or a pending search would replace the rows again.
    QCOMPARE(labelNamed(page, "shownComics")->text(), QStringLiteral("Library / Image / <b>Vol 10</b>"));
    QCOMPARE(rows(page), (QStringList { "ten.cbz|Saga|10||" }));
    QVERIFY(!timer->isActive());
}

void TestCblFindComicPage::rejectedSearch()
{
    CblFindComicPage page(m_library, 0);
    page.setFolders(m_folders);
    page.showEntry(ambiguousEntry(), 0, 1, 1, QStringLiteral("/Image/Vol 10"), 0, 1, false, false);
    QLineEdit *search = page.findChild<QLineEdit *>();
    QTest::keyClicks(search, QStringLiteral("(a"));
    auto *timer = page.findChild<QTimer *>();
    // "(a" leaves a bracket open and is rejected. That changes nothing on the page, so the timer
    // running out is the only sign to wait for.
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 10000);
    QCOMPARE(labelNamed(page, "shownComics")->text(), QStringLiteral("Library / Image / <b>Vol 10</b>"));
    QCOMPARE(rows(page), (QStringList { "ten.cbz|Saga|10||" }));
}

void TestCblFindComicPage::restrictedToFolder()
{
    // The lookup relies on the fixture containing "Vol 2"; without it the iterator would be end()
    // and have no id to read.
    const quint64 vol2 = std::find_if(m_folders.begin(), m_folders.end(), [](const CblFolderRow &f) {
                             return f.name == u"Vol 2";
                         })->id;
    CblFindComicPage page(m_library, 1);
    page.setFolders(m_folders);
    page.restrictToFolder(vol2);
    // On an unrestricted page the empty path would list no comics, as folderDisplay shows; the
    // restriction makes this page list the two comics of "Vol 2".
    page.showEntry(ambiguousEntry(), 0, 1, 2, QString(), -1, 0, false, false);
    QVERIFY(viewNamed(page, QStringLiteral("Folders"))->isHidden());
    QVERIFY(labelNamed(page, "problemLine")->isHidden());
    QLineEdit *search = page.findChild<QLineEdit *>();
    QCOMPARE(search->placeholderText(), QStringLiteral("Search in this folder"));
    QCOMPARE(rows(page).size(), 2);
    // "series:Saga" over the library would find three more.
    QTest::keyClicks(search, QStringLiteral("series:Saga"));
    QTRY_COMPARE_WITH_TIMEOUT(labelNamed(page, "shownComics")->text(), QStringLiteral("Search results"), 10000);
    // "ten" is in another folder and "deep" in a subfolder, so neither is found: the restriction
    // covers the folder itself and not what lies below it.
    QCOMPARE(rows(page), (QStringList { "saga7.cbz|Saga|7|2012|2014" }));
    search->clear();
    QCOMPARE(rows(page).size(), 2);
}

void TestCblFindComicPage::colours()
{
    CblFindComicPage page(m_library, 0);
    page.setFolders(m_folders);
    page.showEntry(ambiguousEntry(), 0, 1, 1, QStringLiteral("/Image/Vol 2"), 0, 1, false, false);
    // The same pointer is read after the second showEntry, so the page has to refill this model
    // rather than replace it.
    auto *model = qobject_cast<QStandardItemModel *>(viewNamed(page, QStringLiteral("Comics"))->model());
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < 5; ++column)
            QVERIFY(!model->item(row, column)->data(Qt::ForegroundRole).isValid());
    }
    const QColor amber(224, 160, 48);
    // The problem line takes the colour at once: 224, 160 and 48 are e0, a0 and 30 in hexadecimal.
    page.setDifferenceColor(amber);
    QCOMPARE(labelNamed(page, "problemLine")->styleSheet(), QStringLiteral("color: #e0a030;"));
    page.showEntry(ambiguousEntry(), 0, 1, 1, QStringLiteral("/Image/Vol 2"), 0, 1, false, false);
    // saga7: '007' is '7', same series, volume and year: nothing marked.
    for (int column = 0; column < 5; ++column)
        QVERIFY(!model->item(0, column)->data(Qt::ForegroundRole).isValid());
    // saga8: series, number and year differ; its blank volume does not.
    QCOMPARE(model->item(1, 1)->foreground().color(), amber);
    QCOMPARE(model->item(1, 2)->foreground().color(), amber);
    QVERIFY(!model->item(1, 3)->data(Qt::ForegroundRole).isValid());
    QCOMPARE(model->item(1, 4)->foreground().color(), amber);
    QVERIFY(!model->item(1, 0)->data(Qt::ForegroundRole).isValid());
}

void TestCblFindComicPage::chooses()
{
    CblFindComicPage page(m_library, 0);
    page.setFolders(m_folders);
    page.showEntry(ambiguousEntry(), 0, 1, 1, QStringLiteral("/Image/Vol 2"), 0, 1, false, false);
    QSignalSpy chosen(&page, &CblFindComicPage::comicChosen);
    QPushButton *use = buttonWithText(page, QStringLiteral("Use this comic"));
    QVERIFY(!use->isEnabled());
    QTreeView *comics = viewNamed(page, QStringLiteral("Comics"));
    // Row 1 is saga8; making it current is enough to enable the button.
    comics->setCurrentIndex(comics->model()->index(1, 0));
    QVERIFY(use->isEnabled());
    use->click();
    QCOMPARE(chosen.size(), 1);
    const auto comic = chosen.first().at(0).value<CblLibraryComic>();
    QCOMPARE(comic.id, CblFixtures::comicInfoId(m_library, "saga8"));
    QCOMPARE(comic.path, QStringLiteral("/Image/Vol 2/saga8.cbz"));
    QVERIFY(comic.hasFile);
    QCOMPARE(comic.series, QStringLiteral("Sage"));
    QCOMPARE(chosen.first().at(1).toBool(), true);
    // The row is still current after the first choice, so the button can be clicked again without
    // a new pick, and the signal now carries the cleared check box.
    page.findChild<QCheckBox *>()->setChecked(false);
    use->click();
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen.last().at(1).toBool(), false);
}

void TestCblFindComicPage::dataFunctions()
{
    // The word "volume" appears only when the book has a volume; a year alone reads "2014".
    QCOMPARE(volumeDescription(book("Saga", "1", "2012", "2014")), QStringLiteral("volume 2012, 2014"));
    QCOMPARE(volumeDescription(book("Saga", "1", "", "2014")), QStringLiteral("2014"));
    QCOMPARE(volumeDescription(book("Saga", "1")), QString());

    CblFixtures::Connection connection(m_library);
    const auto comics = loadCblLibraryComics(connection.db);
    QVERIFY(comics);
    const CblMatcher matcher(*comics, {});
    // The chosen comic first, then the candidates, then the closest series.
    CblImportEntry chosen = entry(book("Saga", "7"), { comic(1, "Saga", "7", true, "/Image/Vol 2/saga7.cbz") }, true);
    QCOMPARE(suggestedFolderPath(chosen, matcher), QStringLiteral("/Image/Vol 2"));
    CblImportEntry candidates = entry(book("Saga", "7"),
                                      { comic(1, "Saga", "7", false), comic(2, "Saga", "7", true, "/A/b.cbz") }, false);
    // The first candidate, built with false and no path, is passed over, and the folder is the
    // second one's path without its file name.
    QCOMPARE(suggestedFolderPath(candidates, matcher), QStringLiteral("/A"));
    // The only "Rooted" comic lies in the root folder, whose path is empty, so the result equals
    // that of the blank series below.
    QCOMPARE(suggestedFolderPath(entry(book("Rooted", "99"), {}, false), matcher), QString());
    // No comic has the number 99, so the series alone decides and leads to the folder of saga8.
    QCOMPARE(suggestedFolderPath(entry(book("Sage", "99"), {}, false), matcher), QStringLiteral("/Image/Vol 2"));
    QCOMPARE(suggestedFolderPath(entry(book("", "99"), {}, false), matcher), QString());
}

// Sets up a QApplication, which the widgets need. The .moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCblFindComicPage)
#include "tst_cblfindcomicpage.moc"
