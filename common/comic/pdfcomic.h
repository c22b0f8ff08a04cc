#pragma once

#include "comic/comic.h"

#include <memory>

class PdfiumDocument;

// A comic in a PDF file; every page is rendered (PdfiumDocument's size rule)
// and delivered as JPEG of quality 96.
class PDFComic : public Comic
{
    Q_OBJECT

public:
    PDFComic();
    ~PDFComic() override;

    using Comic::load;
    bool load(const QString &path, int atPage) override;
    bool load(const QString &path, const ComicReadingState &state) override;

    // A page as the comic delivers it: JPEG of quality 96; empty when the
    // page cannot be rendered.
    static QByteArray encodePage(const QImage &image);

public slots:
    void process() override;

private:
    void renderPage(int page);

    std::unique_ptr<PdfiumDocument> m_document;
};
