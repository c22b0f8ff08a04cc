#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

class QPdfDocument;

// One PDF file, its page count and its pages rendered for reading on a
// screen: 150 dpi, the longer side at least 2560 px, at most 32768 px a side
// and 16777216 px in all, on opaque white.
//
// Rendering goes through Qt PDF (PDFium inside), which needs no GUI
// application object, so the headless server uses it too. Every call into
// the PDF library, from any document and any thread, runs under one
// process-wide lock; documents themselves may live on any thread, one thread
// each. open() and renderPage() read the disk.
class PdfiumDocument
{
public:
    PdfiumDocument();
    ~PdfiumDocument();

    PdfiumDocument(const PdfiumDocument &) = delete;
    PdfiumDocument &operator=(const PdfiumDocument &) = delete;

    // Loads the document; false when the file cannot be read or is not a
    // PDF the library can open (damaged, password protected).
    bool open(const QString &path);
    // 0 when no document is loaded.
    int pageCount() const;
    // The page (from 0) in QImage::Format_ARGB32; null on any failure.
    QImage renderPage(int pageIndex);
    // The pixel size renderPage() gives the page; invalid when it gives none.
    QSize renderSize(int pageIndex) const;

    // The pixel size a page of that many points renders at; invalid when
    // the point size is not a usable page size.
    static QSize renderSizeForPointSize(const QSizeF &points);
    // The most pixels a page renders at.
    static constexpr qint64 maximumPixels = 16777216;

private:
    std::unique_ptr<QPdfDocument> m_document;
    bool m_loaded = false;
};

// True when both are finite and at least 1.
bool isValidPageSize(double width, double height);
