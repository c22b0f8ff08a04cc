// Page turns while the buffer's decodes finish: the GUI thread asks for the
// window's images at every moment a decode may be ending on its own thread,
// with and without letting the decodes' signals through in between. Run it
// under the thread sanitizer to see the buffer's threads share nothing
// unguarded; under any build it checks every page lands in its own slot.

#include "renderfixtures.h"
#include "scriptedcomic.h"

#include <QPixmap>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace RenderFixtures;

namespace {

int redAt(const QImage *image)
{
    return image ? qRed(image->pixel(image->width() / 2, image->height() / 2)) : -1;
}

} // namespace

class TestRenderTurns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useViewerSettingsLocation();
        QFile::remove(settingsPath());
    }
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void turnsWhileDecodesFinish_data()
    {
        QTest::addColumn<bool>("doublePage");
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {1u, 2u, 3u}) {
            QTest::addRow("single pages, run %u", seed) << false << seed;
            QTest::addRow("double pages, run %u", seed) << true << seed;
        }
    }
    void turnsWhileDecodesFinish()
    {
        QFETCH(bool, doublePage);
        QFETCH(quint32, seed);
        constexpr int pageCount = 40;
        Render render;
        auto *comic = new ScriptedComic();
        render.setComic(comic);
        if (doublePage)
            render.doublePageSwitch();
        // Large enough that a decode lasts a while, so turns meet decodes
        // that are running, ending and ended but not yet announced.
        comic->openWith(numberedPages(pageCount, QSize(400, 600)), 0);

        QRandomGenerator random(seed);
        for (int step = 0; step < 120; ++step) {
            switch (random.bounded(4)) {
            case 0:
                render.nextPage();
                break;
            case 1:
                render.previousPage();
                break;
            case 2:
                render.goTo(int(random.bounded(pageCount)));
                break;
            default:
                break;
            }
            const int current = RenderTestAccess::currentPage(render);
            // Polls the window while its decodes come to an end.
            for (int poll = 0; poll < 10; ++poll) {
                render.currentPageIsDoublePage();
                for (int page = current - 4; page <= current + 4; ++page) {
                    if (const QImage *image = render.bufferedImage(page))
                        QCOMPARE(redAt(image), page);
                }
                render.getCurrentPage();
                render.getCurrentDoublePage();
                render.getCurrentPagesInformation();
                if (random.bounded(3) == 0)
                    QCoreApplication::processEvents();
                else
                    QThread::usleep(50);
            }
        }

        settle(render);
        const int current = RenderTestAccess::currentPage(render);
        for (int page = std::max(0, current - 4); page <= std::min(pageCount - 1, current + 4); ++page)
            QCOMPARE(redAt(render.bufferedImage(page)), page);
    }
};

QTEST_MAIN(TestRenderTurns)
#include "tst_renderturns.moc"
