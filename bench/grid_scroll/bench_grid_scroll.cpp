// Usage: xvfb-run -a -s '-screen 0 1600x1000x24' bench_grid_scroll
// The grid scene scrolling over 2,000 comic cards, one wheel notch per frame,
// with real 300 x 450 JPEG covers, against the same library with 1 x 1
// covers in the same run (target at most 1.3x: covers load asynchronously,
// and no frame waits for a decode). Prints the mean frame time of each and
// their ratio; then the same for the information view's flow stepping
// through the same comics, one step per frame.

#include "benchlibrary.h"

#include "db/databasemanagement.h"
#include "grid/gridcomicsview.h"
#include "info_view/infocomicsview.h"
#include "models/comicmodel.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cstdio>
#include <memory>

namespace {

constexpr int comics = 2000;
constexpr int frames = 300;

// Reaches the scene window of a comics view.
class GridBench : public GridComicsView
{
public:
    QQuickView *scene() const { return m_sceneView; }
};
class InfoBench : public InfoComicsView
{
public:
    QQuickView *scene() const { return m_sceneView; }
};

struct Library
{
    explicit Library(QSize coverSize)
    {
        const QString data = libraryDataFolderPath(dir.path());
        QDir().mkpath(data);
        QSqlDatabase db = DataBaseManagement::createDatabase(data + QStringLiteral("/library.tdb"));
        const QString name = db.connectionName();
        db.transaction();
        folder = Bench::generateBigFolder(db, comics, [](int n) {
            Bench::GeneratedComic comic;
            comic.fileName = QStringLiteral("comic %1.cbz").arg(n);
            comic.number = n + 1;
            comic.opened = n % 3 == 0;
            comic.read = n % 5 == 0;
            return comic;
        });
        db.commit();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        QImage cover(coverSize, QImage::Format_RGB32);
        for (int n = 0; n < comics; ++n) {
            cover.fill(QColor::fromHsv((n * 37) % 360, 160, 200));
            if (coverSize.width() > 1) {
                QPainter painter(&cover);
                painter.setPen(Qt::white);
                painter.drawText(cover.rect(), Qt::AlignCenter, QString::number(n));
            }
            const QString path = coverPathForComicHash(data, Bench::comicHash(n));
            QDir().mkpath(QFileInfo(path).path());
            cover.save(path, "JPG", 85);
        }
        model.setupFolderModelData(folder, data);
    }
    QTemporaryDir dir;
    quint64 folder = 0;
    ComicModel model;
};

// The mean time between frames while `step` runs once per frame.
double meanFrameMs(QQuickWindow *window, const std::function<void()> &step)
{
    int swapped = 0;
    const QMetaObject::Connection counting = QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [&swapped] { ++swapped; }, Qt::DirectConnection);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i) {
        const int before = swapped;
        step();
        QElapsedTimer wait;
        wait.start();
        while (swapped == before && wait.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6 / frames;
    QObject::disconnect(counting);
    return ms;
}

// A view of the library shown at the benchmark's size, its scene left to
// settle, then step measured on that scene.
template<typename View, typename Step> double settledFrameMs(Library &library, bool activate, Step step)
{
    View view;
    view.resize(1400, 900);
    view.setModel(&library.model);
    view.show();
    QQuickView *scene = view.scene();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (activate)
        scene->requestActivate();
    return meanFrameMs(scene, [&] { step(scene); });
}

double gridScroll(Library &library)
{
    return settledFrameMs<GridBench>(library, false, [](QQuickView *scene) {
        const QPointF at(500, 600);
        QWheelEvent wheel(at, scene->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scene, &wheel);
    });
}

double flowSteps(Library &library)
{
    return settledFrameMs<InfoBench>(library, true, [](QQuickView *scene) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(scene, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(scene, &release);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    QApplication::setOrganizationName(QStringLiteral("Tessary"));
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));

    Library covers(QSize(300, 450));
    Library tiny(QSize(1, 1));

    const double gridReference = gridScroll(tiny);
    const double grid = gridScroll(covers);
    std::printf("grid scroll, %d comic cards, one wheel notch per frame, %d frames\n", comics, frames);
    std::printf("  1 x 1 covers (reference): %.2f ms per frame\n", gridReference);
    std::printf("  300 x 450 JPEG covers:    %.2f ms per frame  (%.2fx, target at most 1.3x)\n", grid,
                grid / gridReference);

    const double flowReference = flowSteps(tiny);
    const double flow = flowSteps(covers);
    std::printf("information view flow, one step per frame, %d frames\n", frames);
    std::printf("  1 x 1 covers (reference): %.2f ms per frame\n", flowReference);
    std::printf("  300 x 450 JPEG covers:    %.2f ms per frame  (%.2fx)\n", flow, flow / flowReference);
    return 0;
}
