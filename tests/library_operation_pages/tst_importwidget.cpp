// The progress page: the looks of the five operations, the covers strip fed
// by newComic on a clock the test drives, and the covers toggle's place.

#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "library/libraryfixtures.h"

#include "operation_pages/importwidget.h"
#include "support/windowwait.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Drives a shown ImportWidget through its looks and feeds it covers with newComic, while the
// test's own clock value decides how much time has passed. Every test gets a fresh page with that
// clock at 0, because init builds the page and cleanup destroys it. A cover enters the strip only
// when the page is visible, no scroll is running and enough time has gone by, so helpers finish
// the scroll and move the clock before adding one. The results are read back from the strip's
// width, the scene's items, the scroll animation and the visibility of the controls.
bool samePixels(const QPixmap &a, const QPixmap &b)
{
    // Two null pictures would compare equal as images, so the null check keeps a missing icon from
    // passing against a missing theme picture.
    return !a.isNull() && a.toImage() == b.toImage();
}

} // namespace

class TestImportWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void looks_data();
    void looks();
    void importLookShowsCoversWithTheToggleChecked();
    void hiddenPageChangesNothing();
    void coversComeAtMostEvery500ms();
    void fullStripWaits1100ms();
    void runningScrollHoldsTheCoverBack();
    void unreadableCoverMovesTheStripOn();
    void coversScrolledOutAreDeleted();
    void clearEmptiesTheStrip();
    void toggleStaysAtTheCorner();
    void stopButtonEmitsStop();

private:
    // One cover added: the clock moved on and any scroll finished first.
    void addCover(const QString &path);
    // Setting the current time to the full duration ends a running animation at once, so no test
    // waits for it in real time.
    void finishScroll() { m_page->scrollAnimation()->setCurrentTime(m_page->scrollAnimation()->duration()); }

    QTemporaryDir m_dir;
    QString m_cover;
    std::unique_ptr<ImportWidget> m_page;
    // The page's time in milliseconds. The page reads it through the lambda given in init, so a
    // test moves time by assigning here.
    qint64 m_now = 0;
};

void TestImportWidget::initTestCase()
{
    LibraryWidgetsTest::startThemedTest();
    m_cover = m_dir.filePath(QStringLiteral("cover.jpg"));
    // The strip tests count on this size: 200 pixels of picture and a gap of 10 make each cover
    // 210 wide in the strip.
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(m_cover));
}

void TestImportWidget::init()
{
    m_now = 0;
    m_page = std::make_unique<ImportWidget>();
    m_page->setClock([this] { return m_now; });
    m_page->resize(800, 700);
    m_page->setImportLook();
    m_page->show();
    // The page must be on screen before a test starts, since newComic on a hidden page changes
    // nothing and isVisible is false for the children of a hidden one.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), TestSupport::windowWaitMs));
}

void TestImportWidget::cleanup()
{
    m_page.reset();
}

// Adds one cover under conditions the page must accept, and leaves the scroll it starts running.
// The 1200 ms step is longer than both waits, 500 ms for a strip with room and 1100 ms for a full
// one.
void TestImportWidget::addCover(const QString &path)
{
    finishScroll();
    m_now += 1200;
    const int before = m_page->stripWidth();
    m_page->newComic(QStringLiteral("/comic.cbz"), path);
    QVERIFY(m_page->stripWidth() > before);
    // The view takes the scene's new extent from the event loop, as it does
    // between the comics of a real job.
    QCoreApplication::processEvents();
}

// The stop button and the covers vary separately: the XML rescan and the repair can be stopped but
// show no covers, and the upgrade has neither. Descriptions are compared by their start only.
void TestImportWidget::looks_data()
{
    QTest::addColumn<QString>("look");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("descriptionStart");
    QTest::addColumn<bool>("importingIcon");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("covers");
    QTest::newRow("create") << "import"
                            << "Importing comics"
                            << "<p>TessaryLibrary is now creating" << true << true << true;
    QTest::newRow("update") << "update"
                            << "Updating the library"
                            << "<p>The current library is being updated." << false << true << true;
    QTest::newRow("upgrade") << "upgrade"
                             << "Upgrading the library"
                             << "<p>The current library is being upgraded" << false << false << false;
    QTest::newRow("XML rescan") << "xml"
                                << "Scanning the library"
                                << "<p>The current library is being scanned" << false << true << false;
    QTest::newRow("repair") << "repair"
                            << "Repair covers and comic info"
                            << "<p>The current library is being checked" << false << true << false;
}

void TestImportWidget::looks()
{
    QFETCH(QString, look);
    QFETCH(QString, title);
    QFETCH(QString, descriptionStart);
    QFETCH(bool, importingIcon);
    QFETCH(bool, stop);
    QFETCH(bool, covers);

    // From the opposite look, so every visibility really changes.
    m_page->setUpgradeLook();
    // The upgrade row would otherwise start from its own look, and its hidden controls would prove
    // nothing.
    if (look == QLatin1String("upgrade"))
        m_page->setImportLook();
    // A row names its setter by one of these keys. A name missing here would give a null member
    // pointer, which must not be called.
    const QMap<QString, void (ImportWidget::*)()> looks { { "import", &ImportWidget::setImportLook },
                                                          { "update", &ImportWidget::setUpdateLook },
                                                          { "upgrade", &ImportWidget::setUpgradeLook },
                                                          { "xml", &ImportWidget::setXMLScanLook },
                                                          { "repair", &ImportWidget::setRepairLook } };
    (m_page.get()->*looks.value(look))();

    QCOMPARE(m_page->titleLabel()->text(), title);
    QVERIFY2(m_page->descriptionLabel()->text().startsWith(descriptionStart),
             qPrintable(m_page->descriptionLabel()->text()));
    const Theme theme = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
    QVERIFY(samePixels(m_page->modeIconLabel()->pixmap(),
                       importingIcon ? theme.importWidget.importingImage : theme.importWidget.updatingImage));
    QCOMPARE(m_page->stopButton()->isVisible(), stop);
    QCOMPARE(m_page->coversLabel()->isVisible(), covers);
    QCOMPARE(m_page->coversContainer()->isVisible(), covers);
    QCOMPARE(m_page->coversToggle()->isVisible(), covers);
}

void TestImportWidget::importLookShowsCoversWithTheToggleChecked()
{
    // The click checks the toggle and hides the covers. The next look shows them again but leaves
    // the toggle checked, so its state alone does not tell whether covers are visible.
    m_page->coversToggle()->click();
    QVERIFY(m_page->coversToggle()->isChecked());
    QVERIFY(!m_page->coversContainer()->isVisible());
    QVERIFY(!m_page->coversLabel()->isVisible());
    m_page->setUpdateLook();
    QVERIFY(m_page->coversContainer()->isVisible());
    QVERIFY(m_page->coversLabel()->isVisible());
    QVERIFY(m_page->coversToggle()->isChecked());
}

void TestImportWidget::hiddenPageChangesNothing()
{
    m_page->hide();
    // Far beyond the 500 ms wait, so only the hidden page can explain why nothing is added.
    m_now = 5000;
    m_page->newComic(QStringLiteral("/a.cbz"), m_cover);
    QCOMPARE(m_page->currentComicLabel()->text(), QStringLiteral("..."));
    QCOMPARE(m_page->stripWidth(), 0);
    QVERIFY(m_page->coversScene()->items().isEmpty());
}

void TestImportWidget::coversComeAtMostEvery500ms()
{
    m_now = 499;
    m_page->newComic(QStringLiteral("/a.cbz"), m_cover);
    QCOMPARE(m_page->currentComicLabel()->text(), QStringLiteral("/a.cbz"));
    QCOMPARE(m_page->stripWidth(), 0);

    m_now = 500;
    m_page->newComic(QStringLiteral("/b.cbz"), m_cover);
    QCOMPARE(m_page->currentComicLabel()->text(), QStringLiteral("/b.cbz"));
    QCOMPARE(m_page->stripWidth(), 210);
    const QList<QGraphicsItem *> items = m_page->coversScene()->items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(static_cast<QGraphicsPixmapItem *>(items.first())->pixmap().height(), 300);
    // 525 ms for 210 pixels comes to 2.5 ms a pixel.
    QCOMPARE(m_page->scrollAnimation()->duration(), 525);

    // 499 ms after that cover: the label only.
    finishScroll();
    // The wait counts from the last cover taken, at 500. The refused call at 999 must not restart
    // it, or the one at 1000 would fail too.
    m_now = 999;
    m_page->newComic(QStringLiteral("/c.cbz"), m_cover);
    QCOMPARE(m_page->stripWidth(), 210);
    m_now = 1000;
    m_page->newComic(QStringLiteral("/d.cbz"), m_cover);
    QCOMPARE(m_page->stripWidth(), 420);
}

void TestImportWidget::fullStripWaits1100ms()
{
    const int viewWidth = m_page->coversView()->width();
    QVERIFY(viewWidth > 0);
    // Covers are added until the strip is at least as wide as the view. A view 700 wide would take
    // four, at 210, 420, 630 and 840.
    while (m_page->stripWidth() < viewWidth)
        addCover(m_cover);
    finishScroll();
    const int full = m_page->stripWidth();
    const qint64 last = m_now;
    // 600 ms would be enough while the strip has room, so a refusal here shows the longer wait of
    // a full strip.
    m_now = last + 600;
    m_page->newComic(QStringLiteral("/e.cbz"), m_cover);
    QCOMPARE(m_page->stripWidth(), full);
    m_now = last + 1100;
    m_page->newComic(QStringLiteral("/f.cbz"), m_cover);
    QCOMPARE(m_page->stripWidth(), full + 210);
}

void TestImportWidget::runningScrollHoldsTheCoverBack()
{
    addCover(m_cover);
    QCOMPARE(m_page->scrollAnimation()->state(), QAbstractAnimation::Running);
    // The animation runs on real time and not on this clock, so it is still running although 5000
    // ms seem to have passed.
    m_now += 5000;
    m_page->newComic(QStringLiteral("/g.cbz"), m_cover);
    QCOMPARE(m_page->stripWidth(), 210);
    QCOMPARE(m_page->currentComicLabel()->text(), QStringLiteral("/g.cbz"));
    finishScroll();
    // The clock has not moved since the refused call, so ending the scroll is all that was needed.
    m_page->newComic(QStringLiteral("/h.cbz"), m_cover);
    QCOMPARE(m_page->stripWidth(), 420);
}

void TestImportWidget::unreadableCoverMovesTheStripOn()
{
    const QString broken = m_dir.filePath(QStringLiteral("broken.jpg"));
    QVERIFY(LibraryFixtures::writeFile(broken, "not a picture"));
    m_now = 600;
    m_page->newComic(QStringLiteral("/x.cbz"), broken);
    // The null picture has no width, so the strip grows by the gap of 10 alone, yet an item is
    // still put in the scene.
    QCOMPARE(m_page->stripWidth(), 10);
    const QList<QGraphicsItem *> items = m_page->coversScene()->items();
    QCOMPARE(items.size(), 1);
    QVERIFY(static_cast<QGraphicsPixmapItem *>(items.first())->pixmap().isNull());
}

void TestImportWidget::coversScrolledOutAreDeleted()
{
    int added = 0;
    QScrollBar *scrollBar = m_page->coversView()->horizontalScrollBar();
    // Goes on until the view has scrolled past the first cover's 210 pixels. The limit of 20 ends
    // the loop if the strip never scrolls.
    while (scrollBar->value() <= 210 && added < 20) {
        addCover(m_cover);
        ++added;
        finishScroll();
    }
    QVERIFY(scrollBar->value() > 210);
    addCover(m_cover);
    ++added;
    // The first cover (0 to 200) is left of the view now, and gone.
    const QList<QGraphicsItem *> items = m_page->coversScene()->items();
    QVERIFY(items.size() < added);
    // The right edge of the first cover is 200 and fails this check, while the second runs from
    // 210 to 410 and passes.
    for (QGraphicsItem *item : items)
        QVERIFY(item->x() + static_cast<QGraphicsPixmapItem *>(item)->pixmap().width() >= 210);
}

void TestImportWidget::clearEmptiesTheStrip()
{
    addCover(m_cover);
    addCover(m_cover);
    QGraphicsScene *before = m_page->coversScene();
    m_page->clear();
    QCOMPARE(m_page->stripWidth(), 0);
    // Clearing swaps in a new scene, so a scene pointer taken earlier must not be used afterwards.
    // Here the old one is only compared.
    QVERIFY(m_page->coversScene() != before);
    QCOMPARE(m_page->coversView()->scene(), m_page->coversScene());
    QVERIFY(m_page->coversScene()->items().isEmpty());
    QCOMPARE(m_page->currentComicLabel()->text(), QStringLiteral("..."));
}

void TestImportWidget::toggleStaysAtTheCorner()
{
    for (const QSize size : { QSize(900, 650), QSize(1100, 760) }) {
        m_page->resize(size);
        QTRY_COMPARE(m_page->size(), size);
        const int half = m_page->currentComicLabel()->height() / 2;
        // With a label 20 high, half is 10, and a page of 900 by 650 puts the toggle at 865, 622.
        QCOMPARE(m_page->coversToggle()->pos(), QPoint(size.width() - half - 25, size.height() - half - 18));
    }
}

void TestImportWidget::stopButtonEmitsStop()
{
    int stops = 0;
    connect(m_page.get(), &ImportWidget::stop, this, [&stops] { ++stops; });
    m_page->stopButton()->click();
    QCOMPARE(stops, 1);
}

QTEST_MAIN(TestImportWidget)
#include "tst_importwidget.moc"
