// The match-to-library-comic dialog on a fixture library: an unreadable
// library, the suggested folder, the folder restriction, choosing, and
// cancelling or closing while the library loads.

#include "cbl/cblfindcomicpage.h"
#include "cbl/cblmatchcomicdialog.h"
#include "cbl/cblwriters.h"
#include "cblfixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeView>

namespace {

// A label is found by its object name: its text is what a reader hears.
QLabel *labelled(QWidget &root, const QString &objectName)
{
    // Searches the whole widget tree below root and gives null when no label has that name.
    return root.findChild<QLabel *>(objectName);
}

// Finds a widget by accessible name among the widgets of one type, so a label with the same name
// as a view does not get in the way. The first hit wins; without one the result is null.
template<typename Widget> Widget *named(QWidget &root, const QString &name)
{
    for (Widget *widget : root.findChildren<Widget *>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

DescriptiveComicMetadata metadata(const QString &series, const QString &number)
{
    DescriptiveComicMetadata m;
    // An empty series becomes a null variant, the way metadata says that a field is absent, rather
    // than a text that happens to be empty.
    m.series = series.isEmpty() ? QVariant() : QVariant(series);
    m.number = number;
    return m;
}

bool waitForPage(CblMatchComicDialog &dialog)
{
    auto *pages = dialog.findChild<QStackedWidget *>();
    // Page 0 holds the loading text or the error, page 1 the comics to choose from. qWaitFor keeps
    // the event loop running, which the loader needs to deliver its result, and gives up after 30
    // seconds with false.
    return QTest::qWaitFor([pages] { return pages->currentIndex() == 1; }, 30000);
}

} // namespace

// Drives real dialogs on one library that initTestCase() builds for all tests. Every test makes
// its own dialog, waits for the loader, and then reaches the inner widgets by type, object name,
// accessible name or button text, so renaming one of these in the dialog breaks the lookups here.
class TestCblMatchComicDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_library;

private slots:
    void initTestCase();
    void unreadableLibrary();
    void suggestsTheFolder();
    void noSuggestion();
    void restrictedToAFolder();
    void choosingAccepts();
    void cancelAndCloseReject();
};

void TestCblMatchComicDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_library = m_dir.filePath(QStringLiteral("library"));
    // The last argument is the folder. Image holds both Saga issues, which makes it the folder to
    // suggest; the comic in Other has no file.
    QVERIFY(CblFixtures::createLibrary(m_library,
                                       { CblFixtures::comic("saga1", "Saga", "1", "", "", "", "", true, "Image"),
                                         CblFixtures::comic("saga2", "Saga", "2", "", "", "", "", true, "Image"),
                                         CblFixtures::comic("gone", "Lost", "1", "", "", "", "", false, "Other"),
                                         CblFixtures::comic("bat", "Batman", "1", "", "", "", "", true, "DC") }));
}

void TestCblMatchComicDialog::unreadableLibrary()
{
    // The directory exists but contains no library, so loading starts normally and then fails.
    const QString empty = m_dir.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    CblMatchComicDialog dialog(metadata("Saga", "1"), empty, std::nullopt);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Match to library comic"));
    QLabel *status = labelled(dialog, QStringLiteral("status"));
    // Checked before the test has processed any events, while the dialog still shows its first
    // text.
    QCOMPARE(status->text(), QStringLiteral("Loading the library..."));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("The library cannot be read."), 30000);
    QCOMPARE(dialog.findChild<QStackedWidget *>()->currentIndex(), 0);
    QVERIFY(!dialog.chosenComic());
    // Calls the loading function directly, without a dialog, on a path that does not exist: the
    // folder list comes back empty.
    QVERIFY(!loadLibraryForMatching(CblBook(), m_dir.filePath(QStringLiteral("nowhere"))).folders.size());
}

void TestCblMatchComicDialog::suggestsTheFolder()
{
    // No comic 5, but the series' closest comics are in "Image".
    const LoadedLibrary loaded = loadLibraryForMatching(cblBookFromMetadata(metadata("Saga", "5")), m_library);
    // The function runs here on the test's own thread, so its result can be checked without
    // waiting. The dialog below must come to the same folder.
    QVERIFY(!loaded.failed);
    QCOMPARE(loaded.suggestedFolder, QStringLiteral("/Image"));
    QCOMPARE(loaded.folders.size(), 3);
    // A deleted comic is no candidate: "Lost" suggests nothing.
    QCOMPARE(loadLibraryForMatching(cblBookFromMetadata(metadata("Lost", "1")), m_library).suggestedFolder, QString());

    CblMatchComicDialog dialog(metadata("Saga", "5"), m_library, std::nullopt);
    QVERIFY(waitForPage(dialog));
    auto *page = dialog.findChild<CblFindComicPage *>();
    QCOMPARE(labelled(*page, QStringLiteral("shownComics"))->text(), QStringLiteral("Library / <b>Image</b>"));
    QCOMPARE(labelled(*page, QStringLiteral("problemLine"))->text(),
             QStringLiteral("Missing: no comic found. Browse or search the library."));
    // Saga 1 and Saga 2, the two comics in Image: the suggested folder is already opened although
    // no comic has the number 5.
    QCOMPARE(named<QTreeView>(*page, QStringLiteral("Comics"))->model()->rowCount(), 2);
}

void TestCblMatchComicDialog::noSuggestion()
{
    // Without a series there is nothing to look for, so the page starts at the library's root with
    // no comics listed but the folder tree ready to browse.
    CblMatchComicDialog dialog(metadata("", "1"), m_library, std::nullopt);
    QVERIFY(waitForPage(dialog));
    auto *page = dialog.findChild<CblFindComicPage *>();
    QCOMPARE(labelled(*page, QStringLiteral("shownComics"))->text(), QStringLiteral("Library"));
    QCOMPARE(named<QTreeView>(*page, QStringLiteral("Comics"))->model()->rowCount(), 0);
    // isHidden() is asked because the dialog is never shown: isVisible() would be false for its
    // children in any case, while isHidden() tells whether the view was hidden on purpose.
    QVERIFY(!named<QTreeView>(*page, QStringLiteral("Folders"))->isHidden());
}

void TestCblMatchComicDialog::restrictedToAFolder()
{
    // Folder ids come from the database, so the id is looked up by name; a missing folder would
    // give 0.
    const quint64 dc
            = MaintenanceFixtures::sql(m_library, "SELECT id FROM folder WHERE name = 'DC'").value(0).toULongLong();
    QVERIFY(dc != 0);
    // The metadata would suggest Image, but the given folder takes precedence: the tree is hidden
    // and the list holds the one comic in DC.
    CblMatchComicDialog dialog(metadata("Saga", "5"), m_library, dc);
    QVERIFY(waitForPage(dialog));
    auto *page = dialog.findChild<CblFindComicPage *>();
    QVERIFY(named<QTreeView>(*page, QStringLiteral("Folders"))->isHidden());
    QCOMPARE(page->findChild<QLineEdit *>()->placeholderText(), QStringLiteral("Search in this folder"));
    const QAbstractItemModel *comics = named<QTreeView>(*page, QStringLiteral("Comics"))->model();
    QCOMPARE(comics->rowCount(), 1);
    QCOMPARE(comics->index(0, 0).data().toString(), QStringLiteral("bat.cbz"));
}

void TestCblMatchComicDialog::choosingAccepts()
{
    CblMatchComicDialog dialog(metadata("Saga", "5"), m_library, std::nullopt);
    QVERIFY(waitForPage(dialog));
    auto *page = dialog.findChild<CblFindComicPage *>();
    // The id 42 is made up. The dialog takes the comic it is handed by the signal and does not
    // look it up again.
    CblLibraryComic comic;
    comic.id = 42;
    comic.series = QStringLiteral("Saga");
    // The page's second argument does not matter.
    emit page->comicChosen(comic, false);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.chosenComic());
    QCOMPARE(dialog.chosenComic()->id, 42u);

    CblMatchComicDialog again(metadata("Saga", "5"), m_library, std::nullopt);
    QVERIFY(waitForPage(again));
    // Second way to choose: select a row, then press the button. The selection has to come first,
    // as it decides which comic is used; row 1 is the second comic in Image, saga2.
    auto *list = named<QTreeView>(*again.findChild<CblFindComicPage *>(), QStringLiteral("Comics"));
    list->setCurrentIndex(list->model()->index(1, 0));
    for (QPushButton *button : again.findChildren<QPushButton *>()) {
        if (button->text() == u"Use this comic")
            button->click();
    }
    QCOMPARE(again.result(), int(QDialog::Accepted));
    QCOMPARE(again.chosenComic()->id, CblFixtures::comicInfoId(m_library, "saga2"));
}

void TestCblMatchComicDialog::cancelAndCloseReject()
{
    {
        CblMatchComicDialog dialog(metadata("Saga", "5"), m_library, std::nullopt);
        QVERIFY(waitForPage(dialog));
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == u"Cancel")
                button->click();
        }
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.chosenComic());
    }
    // Closed while loading: the loader finishes alone and deletes itself.
    auto dialog = std::make_unique<CblMatchComicDialog>(metadata("Saga", "5"), m_library, std::nullopt);
    dialog->show();
    dialog->close();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->chosenComic());
    dialog.reset();
    // Let the loader end and its deferred delete run; nothing may touch the
    // dialog that is gone (the sanitizers would tell).
    QTest::qWait(0);
    // Waits until no database connection is registered in the whole process, the sign that the
    // loader has closed its own. The test must not end earlier, or the loader would still be
    // reading a library whose directory is being removed.
    QTRY_VERIFY_WITH_TIMEOUT(QSqlDatabase::connectionNames().isEmpty(), 30000);
}

// Widgets need a full application object, so the variant without a GUI will not do here.
QTEST_MAIN(TestCblMatchComicDialog)
#include "tst_cblmatchcomicdialog.moc"
