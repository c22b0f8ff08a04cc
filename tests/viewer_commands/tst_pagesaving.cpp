// Saving the shown page and extracting the shown pages' stored bytes: file
// names, contents, the remembered folders, overwriting and the failures.

#include "commandsfixture.h"

#include "viewer/viewerfixtures.h"
#include "support/windowwait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>

using Tessary::MainWindowViewer;
using ViewerFixtures::MessageBoxWatcher;

namespace {

// Even pages (0-based) are PNG, odd ones JPEG, so any double page shows one
// of each.
QByteArray storedPage(int page, QSize size)
{
    // The tests call this a second time to get the bytes they expect of an extracted file, so the
    // comparison relies on one page, size and format giving the same bytes on both calls.
    return ViewerFixtures::pageImage(page, size, page % 2 ? "JPEG" : "PNG");
}

// Page indices count from 0 and entry names from 1: index 0 becomes p01.png, index 1 p02.jpg,
// index 9 p10.png. The padding to two digits keeps the names in page order when sorted as text;
// without it p10 would come before p2.
bool writeMixedComic(const QString &path, int pages, QSize size)
{
    QList<TestArchives::Entry> entries;
    for (int i = 0; i < pages; ++i)
        entries.append({ QStringLiteral("p%1.%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(i % 2 ? "jpg" : "png"),
                         storedPage(i, size) });
    return TestArchives::writeArchive(path, entries);
}

// A file that cannot be opened gives an empty array, so a missing file shows up as a failed
// comparison with the expected bytes and needs no check of its own.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// JPEG changes colours slightly, so an exact comparison would fail. Red, green and blue may each
// be off by at most 11: 100 against 111 passes, 100 against 112 does not. Alpha is not compared.
bool closeColour(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

} // namespace

// Runs saveImage() and extractPages() on a real window whose folder dialog is replaced by a hook.
// The hook notes the caption and the start folder and answers with m_target, so a test decides the
// outcome by setting m_target before the command: newTarget() for a fresh folder, an empty string
// for a cancelled dialog. Settings are written before the window is made. init() and cleanup()
// keep settings, notes and windows of one test out of the next.
class TestPageSaving : public QObject
{
    Q_OBJECT

private:
    // Holds the comics and the target folders, and removes them when it is destroyed. It is
    // declared before m_window and so outlives it.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowViewer> m_window;
    // The answer of the folder dialog, read by the hook at the moment it is called.
    QString m_target;
    // Filled by the hook together with m_startFolders, one entry in both for one dialog, in the
    // order the dialogs came up.
    QStringList m_captions;
    QStringList m_startFolders;
    // Two of these side by side make a double page of 600 x 450.
    const QSize m_pageSize { 300, 450 };

    QString comic() const { return m_dir.filePath(QStringLiteral("Hero 001.cbz")); }

    // Failures are only warned about: QVERIFY returns without a value and cannot be used in a
    // function that has to return the window. The test then fails at its own checks. The window
    // stays owned by m_window, so callers must not keep the pointer past cleanup().
    MainWindowViewer *openAtFirstPage(const QString &path)
    {
        m_window = std::make_unique<MainWindowViewer>();
        m_window->show();
        // The comic is opened only once the window is exposed; if that wait fails, the second half
        // is skipped.
        if (!QTest::qWaitForWindowExposed(m_window.get(), TestSupport::windowWaitMs) || !CommandsFixture::openAtFirstPage(m_window.get(), path))
            qWarning("the comic did not open");
        return m_window.get();
    }

    // A fresh, empty folder the dialogs answer with.
    QString newTarget(const QString &name)
    {
        // Setting m_target here is what points the next dialog at the folder. The old folder is
        // removed first because the rows of a data-driven test use the same name again and would
        // otherwise find the files of the row before.
        m_target = m_dir.filePath(name);
        QDir(m_target).removeRecursively();
        QDir().mkpath(m_target);
        return m_target;
    }

    // Folders are listed along with files, so a check for an empty target notices both. The list
    // comes sorted by name.
    QStringList targetFiles() const { return QDir(m_target).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CommandsFixture::prepare();
        QVERIFY(writeMixedComic(comic(), 10, m_pageSize));
        // Set once for the whole run. The lambda keeps a pointer to this object and not a copy of
        // m_target, so a test can still change the answer afterwards.
        MainWindowViewer::setFileDialogHookForTesting(
                [this](const QString &caption, const QString &folder, const QString &) {
                    m_captions << caption;
                    m_startFolders << folder;
                    return m_target;
                });
    }

    // m_target is not reset here: a test that runs a command sets or clears it first.
    void init()
    {
        CommandsFixture::forgetSettings();
        m_captions.clear();
        m_startFolders.clear();
    }

    // Runs after a failed test too. m_window is still null if the test stopped before making one,
    // hence the check.
    void cleanup()
    {
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    void savesTheFirstPageAsJpeg()
    {
        MainWindowViewer *window = openAtFirstPage(comic());
        newTarget(QStringLiteral("saved"));
        // In place before the command runs, since a message box would come up during the call and
        // not after it.
        MessageBoxWatcher boxes;
        window->saveImage();
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(m_captions, QStringList { "Save current page" });
        // The name counts pages from 1, so index 0 is saved as 1. The page is a PNG inside the
        // comic, yet the file is a JPEG: this command writes the page as rendered, where
        // extractPages() writes the stored bytes.
        QCOMPARE(targetFiles(), QStringList { "Hero 001-1.jpg" });
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("SAVE_RENDERED_PAGE_DIRECTORY")).toString(), m_target);

        const QImage saved(QDir(m_target).filePath(QStringLiteral("Hero 001-1.jpg")), "JPG");
        // The page's own size, not the size it has on screen.
        QCOMPARE(saved.size(), m_pageSize);
        QVERIFY2(closeColour(saved.pixelColor(40, 40), ViewerFixtures::pageColour(0)),
                 qPrintable(saved.pixelColor(40, 40).name()));
    }

    // Both shown pages, composed at full resolution, in one file.
    void savesADoublePageInOneFile()
    {
        CommandsFixture::writeSetting(QStringLiteral("DOUBLE_PAGE"), true);
        MainWindowViewer *window = openAtFirstPage(comic());
        window->pageView()->goTo(4);
        QTRY_COMPARE(window->pageView()->visiblePageIndices().size(), 2);
        const QList<int> pages = window->pageView()->visiblePageIndices();
        // visiblePageIndices() may already name both pages while the old pixmap is still on
        // screen. Waiting for a width of 600 rules that out, as one page alone is 300 wide. The
        // null check comes first because there may be no pixmap yet.
        QTRY_VERIFY(window->pageView()->isShowingPage() && window->pageView()->currentPagePixmap()
                    && window->pageView()->currentPagePixmap()->width() == 2 * m_pageSize.width());
        newTarget(QStringLiteral("double"));
        window->saveImage();
        // For the indices 4 and 5 this gives "Hero 001-5-6.jpg".
        const QString name = QStringLiteral("Hero 001-%1-%2.jpg").arg(pages.at(0) + 1).arg(pages.at(1) + 1);
        QCOMPARE(targetFiles(), QStringList { name });
        const QImage saved(QDir(m_target).filePath(name), "JPG");
        QCOMPARE(saved.width(), 2 * m_pageSize.width());
        QCOMPARE(saved.height(), m_pageSize.height());
    }

    // Turned to a spread whose second page is still decoding, the view keeps
    // the previous page (the cover) on screen: saving is refused rather than
    // writing the cover under the spread's name.
    void spreadWaitingForItsSecondPageIsNotReady()
    {
        CommandsFixture::writeSetting(QStringLiteral("DOUBLE_PAGE"), true);
        MainWindowViewer *window = openAtFirstPage(comic());
        Viewer *view = window->pageView();
        // Page 4 is decoded ahead of the cover; page 5, beyond the buffer's
        // reach, only starts decoding with the turn.
        QTRY_VERIFY(view->isShowingPage() && view->pageBuffer()->bufferedImage(4));
        // A copy taken before the turn, so that the comparison after goTo() can show that the
        // pixmap did not change.
        const QList<int> before = view->currentPixmapPages();
        QVERIFY(!before.contains(4));
        view->goTo(4);
        // isShowingPage() stays true here, although the pixmap belongs to other pages than the
        // ones turned to. That flag alone cannot tell whether saving is possible;
        // currentPixmapPages() shows the difference.
        QVERIFY(view->isShowingPage());
        QCOMPARE(view->currentPixmapPages(), before);
        // Nothing between goTo() and saveImage() waits for the view. A wait would give page 5 time
        // to arrive, and the refusal could no longer be observed.
        newTarget(QStringLiteral("spread"));
        MessageBoxWatcher boxes;
        window->saveImage();
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().constFirst().text, QStringLiteral("The current page is not ready. Please try again later."));
        QVERIFY(targetFiles().isEmpty());

        // Once the spread is on screen it saves as one file.
        QTRY_COMPARE(view->currentPixmapPages(), QList<int>({ 4, 5 }));
        // The same command in the same folder now succeeds, so the refusal before came from the
        // pixmap and left nothing behind that blocks a later save.
        window->saveImage();
        QCOMPARE(targetFiles(), QStringList { "Hero 001-5-6.jpg" });
    }

    // The stored bytes, unchanged, each in its own format's name.
    void extractsTheShownPagesUnchanged()
    {
        CommandsFixture::writeSetting(QStringLiteral("DOUBLE_PAGE"), true);
        MainWindowViewer *window = openAtFirstPage(comic());
        window->pageView()->goTo(4);
        QTRY_COMPARE(window->pageView()->visiblePageIndices().size(), 2);
        const QList<int> pages = window->pageView()->visiblePageIndices();
        newTarget(QStringLiteral("extracted"));
        MessageBoxWatcher boxes;
        window->extractPages();
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(m_captions, QStringList { "Extract page(s)" });
        QStringList expected;
        for (int page : pages) {
            // Index 4 gives "Hero 001-5.png" and index 5 "Hero 001-6.jpg", two files where saving
            // a double page makes one.
            const QString name =
                    QStringLiteral("Hero 001-%1.%2").arg(page + 1).arg(page % 2 ? QStringLiteral("jpg") : QStringLiteral("png"));
            expected << name;
            // Compared byte for byte: a page that was decoded and encoded again might look the
            // same but would fail here.
            QCOMPARE(readAll(QDir(m_target).filePath(name)), storedPage(page, m_pageSize));
        }
        // The folder listing is sorted by name while the pages come in the order the view reports
        // them, so the expected names are sorted too.
        expected.sort();
        QCOMPARE(targetFiles(), expected);
        QCOMPARE(CommandsFixture::readSetting(QStringLiteral("EXTRACT_PAGE_DIRECTORY")).toString(), m_target);
    }

    void extractsEveryVisiblePageOfTheStrip()
    {
        const QString strip = m_dir.filePath(QStringLiteral("Strip.cbz"));
        // Pages much wider than high, so that several fit into the view below each other.
        QVERIFY(writeMixedComic(strip, 12, QSize(600, 120)));
        CommandsFixture::writeSetting(QStringLiteral("CONTINUOUS_SCROLL"), true);
        MainWindowViewer *window = openAtFirstPage(strip);
        QVERIFY(window->pageView()->isContinuous());
        // Half way down, so that the first visible page is not page 0 and names that merely
        // counted from the start would be wrong.
        window->pageView()->verticalScrollBar()->setValue(window->pageView()->verticalScrollBar()->maximum() / 2);
        QTRY_VERIFY(window->pageView()->visiblePageIndices().size() >= 3
                    && window->pageView()->visiblePageIndices().constFirst() > 0);
        const QList<int> pages = window->pageView()->visiblePageIndices();
        newTarget(QStringLiteral("strip"));
        window->extractPages();
        // Together with the loop below this also excludes extra files: the number matches and the
        // name of each visible page is found.
        QCOMPARE(targetFiles().size(), pages.size());
        for (int page : pages) {
            const QString name = QStringLiteral("Strip-%1.%2").arg(page + 1).arg(page % 2 ? "jpg" : "png");
            QCOMPARE(readAll(QDir(m_target).filePath(name)), storedPage(page, QSize(600, 120)));
        }
    }

    // A visible page whose bytes never arrive (its entry fails the archive's
    // check): nothing is written, not even the pages that are there.
    void pagesNotArrivedWriteNothing()
    {
        const QString damaged = m_dir.filePath(QStringLiteral("Damaged.cbz"));
        const QSize size(600, 120);
        QList<TestArchives::Entry> entries;
        // PNG throughout and without padding, as four pages stay below ten.
        for (int i = 0; i < 4; ++i)
            entries.append({ QStringLiteral("p%1.png").arg(i + 1), ViewerFixtures::pageImage(i, size) });
        // Stored without compression, so the bytes of a page stand in the archive as they are and
        // can be found by a plain search.
        QVERIFY(TestArchives::writeArchive(damaged, entries, TestArchives::Kind::ZipStored));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // 64 bytes from the middle of page 2 locate its data without knowing where the entry
        // begins. indexOf() gives -1 if they are not found, which the check below catches.
        const qsizetype at = bytes.indexOf(entries.at(2).data.mid(200, 64));
        QVERIFY(at > 0);
        // XOR with a value other than zero changes the byte whatever it was, and the length of the
        // archive stays the same. The entry can still be found, but its content no longer matches
        // its checksum.
        bytes[at + 10] = char(bytes[at + 10] ^ 0x55);
        // readAll() left the position at the end of the file; without going back, the changed copy
        // would be appended to the old bytes.
        file.seek(0);
        file.write(bytes);
        file.close();

        CommandsFixture::writeSetting(QStringLiteral("CONTINUOUS_SCROLL"), true);
        MessageBoxWatcher boxes;
        MainWindowViewer *window = openAtFirstPage(damaged);
        QTRY_VERIFY(window->pageView()->visiblePageIndices().contains(2));
        // Page 3 comes after the damaged one. Once its bytes are there, page 2 has had its turn,
        // and its being empty counts as a failure and not as a page still on its way.
        QTRY_VERIFY(!window->pageView()->pageBuffer()->getRawPage(3).isEmpty());
        QVERIFY(window->pageView()->pageBuffer()->getRawPage(2).isEmpty());
        // Opening a damaged comic may raise boxes of its own. Dropping them leaves only those of
        // extractPages() to be counted.
        boxes.clear();
        newTarget(QStringLiteral("damaged"));
        window->extractPages();
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().constFirst().title, QStringLiteral("Extract page(s)"));
        QCOMPARE(boxes.boxes().constFirst().text, QStringLiteral("The selected pages are not ready. Please try again later."));
        QVERIFY(targetFiles().isEmpty());
    }

    // The part before the page number comes from the item's name: a folder keeps its whole name, a
    // file loses what follows its last dot, so "Hero.vol 2.cbz" becomes "Hero.vol 2". Nothing is
    // left of ".cbz", and "page" takes its place.
    void baseNames_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("saved");
        QTest::newRow("image folder") << "Chapter 3" << true << "Chapter 3-1.jpg";
        QTest::newRow("only a suffix") << ".cbz" << false << "page-1.jpg";
        QTest::newRow("two dots") << "Hero.vol 2.cbz" << false << "Hero.vol 2-1.jpg";
    }

    void baseNames()
    {
        QFETCH(QString, item);
        QFETCH(bool, folder);
        QFETCH(QString, saved);
        const QString path = m_dir.filePath(QStringLiteral("names/") + item);
        QDir().mkpath(m_dir.filePath(QStringLiteral("names")));
        if (folder) {
            QDir().mkpath(path);
            QVERIFY(ViewerFixtures::writeFile(path + QStringLiteral("/01.png"), storedPage(0, m_pageSize)));
        } else {
            QVERIFY(writeMixedComic(path, 2, m_pageSize));
        }
        // A folder is opened by another call than a comic file, so its row makes the window itself
        // and waits for page 0 on its own.
        MainWindowViewer *window = folder ? nullptr : openAtFirstPage(path);
        if (folder) {
            m_window = std::make_unique<MainWindowViewer>();
            m_window->show();
            m_window->openFolderFromPath(path);
            QVERIFY(CommandsFixture::waitForPage(m_window.get(), 0));
            window = m_window.get();
        }
        newTarget(QStringLiteral("names-out"));
        window->saveImage();
        QCOMPARE(targetFiles(), QStringList { saved });
    }

    // Declining keeps the old file; accepting overwrites every kept one. The
    // folder is remembered before the question, declined or not.
    void overwriting_data()
    {
        QTest::addColumn<bool>("extract");
        QTest::addColumn<int>("answer");
        QTest::newRow("save, No") << false << int(QMessageBox::No);
        QTest::newRow("save, Yes") << false << int(QMessageBox::Yes);
        QTest::newRow("extract, No") << true << int(QMessageBox::No);
        QTest::newRow("extract, Yes") << true << int(QMessageBox::Yes);
    }

    void overwriting()
    {
        QFETCH(bool, extract);
        QFETCH(int, answer);
        // Extracting runs on a double page so that two files are to be written of which one exists
        // already; saving runs on a single page.
        CommandsFixture::writeSetting(QStringLiteral("DOUBLE_PAGE"), extract);
        MainWindowViewer *window = openAtFirstPage(comic());
        if (extract) {
            window->pageView()->goTo(4);
            QTRY_COMPARE(window->pageView()->visiblePageIndices().size(), 2);
        }
        newTarget(QStringLiteral("overwrite"));
        const QList<int> pages = window->pageView()->visiblePageIndices();
        // The file of the first shown page. With the pages 4 and 5, "Hero 001-5.png" exists and
        // "Hero 001-6.jpg" is still free.
        const QString existing = extract ? QStringLiteral("Hero 001-%1.%2").arg(pages.at(0) + 1).arg(pages.at(0) % 2 ? "jpg" : "png")
                                         : QStringLiteral("Hero 001-1.jpg");
        QVERIFY(ViewerFixtures::writeFile(QDir(m_target).filePath(existing), "old"));

        MessageBoxWatcher boxes;
        boxes.answerWith(QMessageBox::StandardButton(answer));
        extract ? window->extractPages() : window->saveImage();
        // One question for the whole command, also when two pages are extracted.
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().constFirst().title, extract ? QStringLiteral("Overwrite files?") : QStringLiteral("Overwrite file?"));
        QCOMPARE(CommandsFixture::readSetting(extract ? QStringLiteral("EXTRACT_PAGE_DIRECTORY")
                                                      : QStringLiteral("SAVE_RENDERED_PAGE_DIRECTORY"))
                         .toString(),
                 m_target);
        // No stops the whole extraction: the second page is not written either, although its name
        // was free.
        if (answer == QMessageBox::No) {
            QCOMPARE(readAll(QDir(m_target).filePath(existing)), QByteArray("old"));
            QCOMPARE(targetFiles(), QStringList { existing });
        } else {
            QVERIFY(readAll(QDir(m_target).filePath(existing)) != QByteArray("old"));
            // One file in the save rows and two in the extract rows, so this also covers the page
            // that had no old file.
            QCOMPARE(targetFiles().size(), pages.size());
        }
    }

    // A file that cannot be written (its name is taken by a folder).
    void writeFailures_data()
    {
        QTest::addColumn<bool>("extract");
        QTest::addColumn<QString>("message");
        QTest::newRow("save") << false << "The current page could not be saved.";
        QTest::newRow("extract") << true << "Some pages could not be extracted.";
    }

    void writeFailures()
    {
        QFETCH(bool, extract);
        QFETCH(QString, message);
        CommandsFixture::writeSetting(QStringLiteral("DOUBLE_PAGE"), extract);
        MainWindowViewer *window = openAtFirstPage(comic());
        if (extract) {
            window->pageView()->goTo(4);
            QTRY_COMPARE(window->pageView()->visiblePageIndices().size(), 2);
        }
        newTarget(QStringLiteral("blocked"));
        const QList<int> pages = window->pageView()->visiblePageIndices();
        const QString blocked = extract ? QStringLiteral("Hero 001-%1.%2").arg(pages.at(0) + 1).arg(pages.at(0) % 2 ? "jpg" : "png")
                                        : QStringLiteral("Hero 001-1.jpg");
        // A folder under the file's name counts as existing, which brings up the overwrite
        // question first, and it cannot be opened as a file even after the answer Yes.
        QVERIFY(QDir(m_target).mkdir(blocked));
        MessageBoxWatcher boxes;
        boxes.answerWith(QMessageBox::Yes);
        extract ? window->extractPages() : window->saveImage();
        // The overwrite question comes first, at index 0, the warning about the failed write
        // second, at index 1. Answering anything but Yes would end the command before the write is
        // tried.
        QCOMPARE(boxes.boxes().size(), 2);
        QCOMPARE(boxes.boxes().at(1).text, message);
        QCOMPARE(boxes.boxes().at(1).icon, QMessageBox::Warning);
        // The other page is still written.
        if (extract) {
            // One failed page does not end the extraction, unlike a page whose bytes have not
            // arrived, which keeps the whole set from being written.
            const int other = pages.at(1);
            QCOMPARE(readAll(QDir(m_target).filePath(QStringLiteral("Hero 001-%1.%2").arg(other + 1).arg(other % 2 ? "jpg" : "png"))),
                     storedPage(other, m_pageSize));
        }
    }

    void nothingShown_data()
    {
        QTest::addColumn<bool>("extract");
        QTest::addColumn<QString>("message");
        QTest::newRow("save") << false << "The current page is not ready. Please try again later.";
        QTest::newRow("extract") << true << "The current page could not be extracted.";
    }

    void nothingShown()
    {
        QFETCH(bool, extract);
        QFETCH(QString, message);
        // Neither shown nor given a comic, so openAtFirstPage() is of no use here.
        m_window = std::make_unique<MainWindowViewer>();
        newTarget(QStringLiteral("empty"));
        MessageBoxWatcher boxes;
        extract ? m_window->extractPages() : m_window->saveImage();
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().constFirst().text, message);
        QVERIFY(targetFiles().isEmpty());
    }

    // While the next page loads the view still holds the previous one; it
    // must not be saved under the new page's name.
    void pageStillLoadingIsNotReady()
    {
        MainWindowViewer *window = openAtFirstPage(comic());
        // Puts the view into its loading state directly. With a real page turn the page might
        // arrive before the command runs.
        window->pageView()->setLoadingMessage();
        QVERIFY(!window->pageView()->isShowingPage());
        newTarget(QStringLiteral("loading"));
        MessageBoxWatcher boxes;
        window->saveImage();
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().constFirst().text, QStringLiteral("The current page is not ready. Please try again later."));
        QVERIFY(targetFiles().isEmpty());
    }

    void cancelledDialogStoresNothing()
    {
        MainWindowViewer *window = openAtFirstPage(comic());
        // An empty folder name is the answer of a cancelled dialog.
        m_target.clear();
        window->saveImage();
        window->extractPages();
        // A key that was written, even with an empty string, would give a valid value, so this
        // also notices an empty folder being stored.
        QVERIFY(!CommandsFixture::readSetting(QStringLiteral("SAVE_RENDERED_PAGE_DIRECTORY")).isValid());
        QVERIFY(!CommandsFixture::readSetting(QStringLiteral("EXTRACT_PAGE_DIRECTORY")).isValid());
    }

    // A remembered folder that is gone: the dialog starts in the default.
    void startFolders()
    {
        // newTarget() serves only to create the folder. m_target is cleared again below, so both
        // dialogs are cancelled and just their start folders are noted.
        const QString kept = newTarget(QStringLiteral("kept"));
        // A path that is not created, standing for a folder removed since it was remembered.
        const QString gone = m_dir.filePath(QStringLiteral("gone"));
        CommandsFixture::writeSetting(QStringLiteral("SAVE_RENDERED_PAGE_DIRECTORY"), gone);
        CommandsFixture::writeSetting(QStringLiteral("EXTRACT_PAGE_DIRECTORY"), kept);
        MainWindowViewer *window = openAtFirstPage(comic());
        m_target.clear();
        window->saveImage();
        window->extractPages();
        // One dialog for each command, in the order they ran: saving falls back to the default
        // folder, extracting starts in the one that still exists.
        QCOMPARE(m_startFolders, QStringList({ Tessary::Configuration::defaultPicturesFolder(), kept }));
        // If both paths were the same, the comparison above could not tell the fallback from the
        // remembered folder.
        QVERIFY(Tessary::Configuration::defaultPicturesFolder() != gone);
    }
};

QTEST_MAIN(TestPageSaving)
#include "tst_pagesaving.moc"
