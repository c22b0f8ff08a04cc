#pragma once

#include "db/databaselifecycletypes.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPair>
#include <QString>

namespace Tessary {

// Opens one comic file (an archive, an image-based EPUB or a PDF) once: counts
// its pages, picks the cover page, writes the scaled cover and hands out the
// raw bytes of an embedded ComicInfo.xml. One object per file, used once on
// the caller's thread; extract() reads the disk and, with a cover target,
// writes the cover file. Failures are log lines and leave the results at their
// start values or at the built-in no-cover picture.
class InitialComicInfoExtractor : public QObject
{
    Q_OBJECT

public:
    // coverTarget: where the cover goes; empty writes nothing, "None" reads
    // only the metadata of an archive (no page listing, no cover). A cover
    // page below 1 is 1.
    InitialComicInfoExtractor(const QString &fileSource, const QString &coverTarget, int coverPage, bool getMetadata);

    // The picture a comic without a usable cover gets.
    static QImage noCoverImage();

public slots:
    void extract();

    int getNumPages() const { return m_numPages; }
    // An image, not a pixmap: the headless server has no GUI application, and
    // a window turns it into a pixmap itself. The cover page, decoded no
    // larger than its cover file needs (at least that size); its own size is
    // getOriginalCoverSize().
    QImage getCover() const { return m_coverImage; }
    bool hasValidCover() const { return m_hasValidCover; }
    bool isFileSupported() const { return m_fileSupported; }
    // Whether extract() wrote the cover file (the page's cover, or the
    // no-cover picture of a comic without pages).
    bool coverWritten() const { return m_coverWritten; }
    QPair<int, int> getOriginalCoverSize() const { return m_originalCoverSize; }
    QByteArray getXMLInfoRawData() const { return m_xmlInfoRawData; }
    // The cover page used; an archive with fewer pages than asked falls back to 1.
    int getCoverPage() const { return m_coverPage; }

private:
    void extractFromPdf();
    void extractFromArchive();
    void useNoCover();
    // No page: the no-cover picture, written to the target when there is one.
    void useEmptyComic();

    QString m_fileSource;
    QString m_coverTarget;
    int m_numPages = 0;
    QPair<int, int> m_originalCoverSize { 0, 0 };
    QImage m_coverImage;
    bool m_hasValidCover = false;
    int m_coverPage = 1;
    bool m_fileSupported = true;
    bool m_coverWritten = false;
    bool m_getMetadata = false;
    QByteArray m_xmlInfoRawData;
};

// The cover writer the comics information import asks for when it changed a
// comic's cover page (DatabaseLifecycle::importComicsInfo): the extractor
// above, writing that page's cover without reading the metadata. Reads the
// comic file and writes the cover file.
ComicCoverExtractor initialComicInfoCoverExtractor();

} // namespace Tessary
