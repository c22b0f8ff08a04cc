#include "pdfcomic.h"

#include "comic/bookmarks.h"
#include "comic/pdfiumdocument.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

PDFComic::PDFComic() = default;

PDFComic::~PDFComic()
{
    waitForProcessToEnd();
}

bool PDFComic::load(const QString &path, int atPage)
{
    if (!QFileInfo::exists(path)) {
        moveToMainThread();
        emit errorOpening();
        return false;
    }
    m_path = path;
    if (atPage == -1) {
        bookmarks()->openFile(m_path);
        emit bookmarksUpdated();
    }
    m_firstPage = atPage;
    return true;
}

bool PDFComic::load(const QString &path, const ComicReadingState &state)
{
    return loadFileWithReadingState(path, state);
}

QByteArray PDFComic::encodePage(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "jpg", 96))
        return QByteArray();
    return bytes;
}

void PDFComic::process()
{
    const ProcessRun running(*this);
    PdfiumDocument document;
    if (!document.open(m_path)) {
        // Back on the main thread like every other way out, so the thread
        // ends and the comic can be deleted.
        finishLoading();
        emit errorOpening();
        return;
    }

    const int count = document.pageCount();
    emit pageChanged(0);
    emit numPages(unsigned(count));
    resetPages(count);
    setLoaded();

    const int first = decideFirstPage(count);
    emit openAt(first);

    for (int page = first; page < count; ++page) {
        if (isInvalidated()) {
            finishLoading();
            return;
        }
        renderPage(document, page);
    }
    for (int page = 0; page < first; ++page) {
        if (isInvalidated()) {
            finishLoading();
            return;
        }
        renderPage(document, page);
    }

    finishLoading();
    emit imagesLoaded();
}

void PDFComic::renderPage(PdfiumDocument &document, int page)
{
    const QByteArray bytes = encodePage(document.renderPage(page));
    if (bytes.isEmpty())
        return;
    deliverPage(page, bytes);
}
