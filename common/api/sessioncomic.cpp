#include "api/sessioncomic.h"

#include "comic/comic.h"
#include "comic/comicfactory.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The comic may still be extracting on its thread: invalidate() makes
// process() stop early, and a deferred delete posted to the comic follows it
// when it moves itself back to the main thread on the way out.
void releaseComic(Comic *comic)
{
    comic->invalidate();
    comic->deleteLater();
}

} // namespace

std::shared_ptr<Comic> openComicOnOwnThread(const QString &filePath)
{
    Comic *comic = createComic(filePath);
    if (!comic)
        return nullptr;

    auto *thread = new QThread;
    comic->moveToThread(thread);
    QObject::connect(comic, qOverload<>(&Comic::errorOpening), thread, &QThread::quit);
    QObject::connect(comic, qOverload<const QString &>(&Comic::errorOpening), thread, &QThread::quit);
    QObject::connect(comic, &Comic::imagesLoaded, thread, &QThread::quit);
    QObject::connect(thread, &QThread::started, comic, &Comic::process);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Handler threads may run no event loop of their own: the thread object
    // is deleted by the main thread once it has finished.
    if (QCoreApplication *application = QCoreApplication::instance())
        thread->moveToThread(application->thread());

    comic->load(filePath, -1);
    thread->start(QThread::InheritPriority);
    return std::shared_ptr<Comic>(comic, &releaseComic);
}
