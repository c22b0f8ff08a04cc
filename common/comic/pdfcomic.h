#pragma once

#include "comic/comic.h"

class PdfiumDocument;

// A comic in a PDF file; every page is rendered (PdfiumDocument's size rule)
// and delivered as JPEG of quality 96. The document is open only while
// process() runs: a loaded comic keeps its pages and no file or renderer.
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
    void renderPage(PdfiumDocument &document, int page);
};
