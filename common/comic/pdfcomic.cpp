#include "pdfcomic.h"

#include "comic/bookmarks.h"
#include "comic/pdfiumdocument.h"
#include "util/sharebudget.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace {

// The pixels of the pages PDF comics render at once. A rendered page is held
// whole, converted and encoded before its JPEG is kept, tens of megabytes
// each: comics that all render at once (a server's sessions) would hold
// that many times over.
ShareBudget &renderingPixels()
{
    static ShareBudget *budget = new ShareBudget(PdfiumDocument::maximumPixels);
    return *budget;
}

} // namespace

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
    QByteArray bytes;
    {
        // Given back before the page waits for room to be kept.
        const QSize size = document.renderSize(page);
        const ShareBudget::Share share
                = renderingPixels().take(size.isValid() ? qint64(size.width()) * size.height() : 0);
        bytes = encodePage(document.renderPage(page));
    }
    if (bytes.isEmpty())
        return;
    deliverPage(page, bytes);
}
