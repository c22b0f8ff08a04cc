#include "library/librarycreator.h"

#include "library/initialcomicinfoextractor.h"
#include "library/librarycreator_p.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QThread>

#include <algorithm>

// New files go in windows: a window's hashes are computed by the pool as
// soon as it is collected, its archives read by the worker threads while
// the windows before it are stored, and its rows stored in walk order.

using LibraryCreatorDetail::PoolBatch;

void LibraryCreator::queueComic(const QFileInfo &file, bool matchPlaceholders)
{
    m_collecting.append(
            { file, relativePathOf(file.absoluteFilePath()), m_folderStack.constLast(), matchPlaceholders });
    // Small windows keep a stop request prompt and bound the covers written
    // ahead of the rows; on one or two cores a window of a few comics would
    // hand every comic from thread to thread, ten times the switches.
    const qsizetype window = std::max(16, QThread::idealThreadCount() * 2);
    if (m_collecting.size() >= window)
        dispatchQueuedComics();
}

std::unique_ptr<LibraryCreator::ComicWindow> LibraryCreator::collectWindow(QList<QueuedComic> comics)
{
    auto window = std::make_unique<ComicWindow>();
    window->comics = std::move(comics);
    window->fileHashes.resize(std::size_t(window->comics.size()));
    ComicWindow *collected = window.get();
    window->hashing
            = PoolBatch::start(window->comics.size(), LibraryCreatorDetail::hashPriority, [collected](qsizetype i) {
                  collected->fileHashes[std::size_t(i)] = comicHash(collected->comics.at(i).file);
              });
    return window;
}

void LibraryCreator::startReadyWindows()
{
    for (const std::unique_ptr<ComicWindow> &window : m_inFlight) {
        if (window->readingStarted)
            continue;
        if (!window->hashing->isDone())
            break;
        startReading(*window);
    }
}

void LibraryCreator::startReading(ComicWindow &window)
{
    window.readingStarted = true;
    window.hashing->finish();
    window.hashing.reset();

    // Which files need their archive read is decided here, against the rows
    // stored so far, exactly as adding them one by one would. A hash that a
    // file stored before this one (earlier in this window or in the window
    // still being stored) may add is not looked up now: that file finds the
    // row itself when it is stored, and a hash met twice is read once.
    window.prefetched.resize(window.comics.size());
    for (qsizetype i = 0; i < window.comics.size(); ++i) {
        Prefetched &prefetched = window.prefetched[i];
        prefetched.hash = window.fileHashes.at(std::size_t(i));
        const QString &hash = prefetched.hash;
        if (hash.isEmpty())
            continue;
        const bool pending = window.hashes.contains(hash)
                || std::any_of(m_inFlight.cbegin(), m_inFlight.cend(),
                               [&hash](const std::unique_ptr<ComicWindow> &earlier) {
                                   return earlier->hashes.contains(hash);
                               });
        window.hashes.insert(hash);
        if (pending)
            continue;
        prefetched.lookedUp = true;
        prefetched.stored = m_statements->findInfo(hash);
        const QString cover = coverPathForComicHash(m_job.target, hash);
        const bool hasCover = coverExists(hash);
        if (prefetched.stored && prefetched.stored->numPages.toInt() > 0 && hasCover)
            continue;
        ComicWindow::Job job { i,
                               QDir::cleanPath(window.comics.at(i).file.absoluteFilePath()),
                               cover,
                               prefetched.stored ? prefetched.stored->coverPage.toInt() : 1,
                               {} };
        job.result.coverExisted = hasCover;
        window.jobs.push_back(job);
    }

    const bool importXml = m_importXml;
    ComicWindow::Job *jobs = window.jobs.data();
    window.reading = PoolBatch::start(
            qsizetype(window.jobs.size()), LibraryCreatorDetail::readPriority, [importXml, jobs](qsizetype i) {
                ComicWindow::Job &job = jobs[i];
                Tessary::InitialComicInfoExtractor extractor(job.path, job.cover, job.coverPage, importXml);
                extractor.extract();
                job.result.fileSupported = extractor.isFileSupported();
                job.result.numPages = extractor.getNumPages();
                job.result.coverSize = extractor.getOriginalCoverSize();
                job.result.xml = extractor.getXMLInfoRawData();
                job.result.coverWritten = extractor.coverWritten();
            });
}

void LibraryCreator::storeWindow(ComicWindow &window)
{
    // The windows before it are stored, so this one is the first not started
    // when it is not started yet.
    if (!window.readingStarted)
        startReading(window);
    window.reading->waitForAll();
    for (const ComicWindow::Job &job : window.jobs) {
        Prefetched &prefetched = window.prefetched[job.comic];
        prefetched.extracted = true;
        prefetched.extraction = job.result;
        if (job.result.coverWritten)
            noteCoverWritten(prefetched.hash);
    }
    for (qsizetype i = 0; i < window.comics.size(); ++i) {
        if (m_stopRequested)
            break;
        const QueuedComic &comic = window.comics.at(i);
        QLOG_TRACE() << "Parsing file" << comic.file.filePath();
        countAdded(addComic(comic.relativePath, comic.file, comic.matchPlaceholders, comic.folder,
                            &window.prefetched.at(i)));
    }
}

void LibraryCreator::dispatchQueuedComics()
{
    if (m_collecting.isEmpty())
        return;
    // The archives of the windows ahead are read while the oldest is stored;
    // six ahead keep the workers busy past a window's slowest file and past
    // the moments the creator spends storing (with three, a thread per core
    // sat idle a tenth of the time at 100,000 small comics).
    constexpr std::size_t windowsAhead = 6;
    if (!m_stopRequested)
        m_inFlight.push_back(collectWindow(std::move(m_collecting)));
    m_collecting.clear();
    startReadyWindows();
    while (m_inFlight.size() > windowsAhead) {
        if (!m_stopRequested)
            storeWindow(*m_inFlight.front());
        m_inFlight.pop_front();
        if (!m_stopRequested)
            startReadyWindows();
    }
}

void LibraryCreator::storeQueuedComics()
{
    dispatchQueuedComics();
    // The walk is over, so no further window comes to start the reads of
    // those whose hashes were still being computed: without this each
    // would wait for the one before it to be stored, and the workers would
    // sit idle while a window is stored. A library of a few hundred large
    // comics is nothing but this tail.
    for (const std::unique_ptr<ComicWindow> &window : m_inFlight) {
        if (m_stopRequested)
            break;
        if (!window->readingStarted)
            startReading(*window);
    }
    while (!m_inFlight.empty()) {
        if (!m_stopRequested)
            storeWindow(*m_inFlight.front());
        m_inFlight.pop_front();
    }
}
