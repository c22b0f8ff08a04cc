/*
 * Reads the image files of a folder as pages. load() records the path and the wished page, and
 * process() lists and sorts the files, publishes the count and delivers the bytes file by file.
 */
#include "foldercomic.h"

#include "comic/bookmarks.h"
#include "util/naturalsort.h"

#include <QDir>
#include <QFile>

#include <algorithm>

FolderComic::FolderComic() = default;

FolderComic::~FolderComic()
{
    // Waits here, while this is still a FolderComic, because process() belongs to this class.
    waitForProcessToEnd();
}

bool FolderComic::load(const QString &path, int atPage)
{
    m_path = path;
    if (atPage == -1) {
        bookmarks()->openFile(m_path);
        emit bookmarksUpdated();
    }
    m_firstPage = atPage;
    return true;
}

void FolderComic::process()
{
    const ProcessRun running(*this);
    QDir dir(m_path);
    dir.setNameFilters(supportedImageNameFilters());
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    QFileInfoList files = dir.entryInfoList();
    std::sort(files.begin(), files.end(), naturalFileInfoLessThan);

    const int count = int(files.size());
    resetPages(count);

    if (count == 0) {
        finishLoading();
        emit errorOpening();
        emit imagesLoaded();
        return;
    }

    const int first = decideFirstPage(count);
    emit openAt(first);
    emit pageChanged(0);
    emit numPages(unsigned(count));
    setLoaded();

    for (int step = 0; step < count; ++step) {
        // Wraps round the end: with 5 pages and first 3 the order is 3, 4, 0, 1, 2.
        const int page = (first + step) % count;
        if (isInvalidated()) {
            finishLoading();
            return;
        }
        // A file that cannot be opened is still delivered, with empty bytes, so no page is
        // skipped.
        QFile file(files.at(page).absoluteFilePath());
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        deliverPage(page, bytes);
    }

    finishLoading();
    emit imagesLoaded();
}
