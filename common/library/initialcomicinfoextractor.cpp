#include "library/initialcomicinfoextractor.h"

#include "comic/comic.h"
#include "comic/compressedarchive.h"
#include "comic/filecomic.h"
#include "comic/pageimage.h"
#include "comic/pdfiumdocument.h"
#include "db/coverimage.h"
#include "log/logger.h"
#include "util/naturalsort.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace {

const QString metadataOnlyTarget = QStringLiteral("None");

// No real ComicInfo.xml comes near this (they are a few kilobytes, a long
// page list some hundreds); a larger one is damaged metadata, and every
// request that read it would hold it whole, and the record made of it, at
// once.
constexpr qint64 maxComicInfoXmlBytes = qint64(4) * 1024 * 1024;

// Set once by the first extraction that finds the archive readers missing;
// every later archive is skipped at once.
std::atomic_bool archiveLibraryUnavailable { false };

// Whether an image entry other than the cover can be extracted. Reads the
// archive.
bool anyOtherImageExtracts(CompressedArchive &archive, const QStringList &entries, int coverIndex)
{
    const QStringList suffixes = Comic::supportedImageSuffixes();
    QList<quint32> others;
    for (int i = 0; i < entries.size(); ++i) {
        if (i != coverIndex && FileComic::isPageImageName(entries.at(i), suffixes))
            others.append(quint32(i));
    }
    return archive.canExtractAnyOf(others);
}

} // namespace

// The resource lives in a static library, so it is registered by hand, once.
// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace.
static void initLibraryResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(library_images);
        return true;
    }();
    (void)registered;
}

namespace Tessary {

InitialComicInfoExtractor::InitialComicInfoExtractor(const QString &fileSource, const QString &coverTarget,
                                                     int coverPage, bool getMetadata)
    : m_fileSource(fileSource)
    , m_coverTarget(coverTarget)
    , m_coverPage(std::max(coverPage, 1))
    , m_getMetadata(getMetadata)
{
}

QImage InitialComicInfoExtractor::noCoverImage()
{
    initLibraryResources();
    return QImage(QStringLiteral(":/images/notCover.png"));
}

void InitialComicInfoExtractor::useNoCover()
{
    m_coverImage = noCoverImage();
}

void InitialComicInfoExtractor::useEmptyComic()
{
    QLOG_WARN() << "Extracting cover: empty comic " << m_fileSource;
    useNoCover();
    if (!m_coverTarget.isEmpty())
        m_coverWritten = m_coverImage.save(m_coverTarget);
}

void InitialComicInfoExtractor::extract()
{
    const QFileInfo file(m_fileSource);
    if (!file.exists()) {
        useNoCover();
        QLOG_WARN() << "Extracting cover: file not found " << m_fileSource;
        return;
    }
    if (file.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0)
        extractFromPdf();
    else
        extractFromArchive();
}

void InitialComicInfoExtractor::extractFromPdf()
{
    PdfiumDocument document;
    if (!document.open(m_fileSource))
        return;
    m_numPages = document.pageCount();
    if (m_numPages < m_coverPage) {
        QLOG_WARN() << "Extracting cover: requested cover index greater than numPages " << m_fileSource;
        return;
    }
    const QImage page = document.renderPage(m_coverPage - 1);
    if (page.isNull())
        return;
    m_coverImage = page;
    m_originalCoverSize = { page.width(), page.height() };
    m_hasValidCover = true;
    if (!m_coverTarget.isEmpty() && m_coverTarget != metadataOnlyTarget)
        m_coverWritten = saveCoverImage(m_coverTarget, m_coverImage);
}

void InitialComicInfoExtractor::extractFromArchive()
{
    if (archiveLibraryUnavailable.load())
        return;

    CompressedArchive archive(m_fileSource);
    if (!archive.toolsLoaded()) {
        QLOG_WARN() << "Extracting cover: 7z lib not loaded";
        archiveLibraryUnavailable.store(true);
        return;
    }
    if (!archive.isValid()) {
        QLOG_WARN() << "Extracting cover: file format not supported " << m_fileSource;
    }

    const QStringList entries = archive.getFileNames();

    if (m_getMetadata) {
        for (int i = 0; i < entries.size(); ++i) {
            const QString &entry = entries.at(i);
            const QString lastComponent = entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1);
            if (lastComponent.compare(QStringLiteral("ComicInfo.xml"), Qt::CaseInsensitive) == 0) {
                CompressedArchive::EntryRead read;
                read.limit = maxComicInfoXmlBytes;
                m_xmlInfoRawData = archive.readEntry(i, read);
                if (read.tooLarge)
                    QLOG_WARN() << "Extracting metadata: ComicInfo.xml larger than" << maxComicInfoXmlBytes
                                << "bytes, damaged metadata left out" << m_fileSource;
                break;
            }
        }
    }

    if (m_coverTarget == metadataOnlyTarget)
        return;

    int coverIndex = -1;
    if (isEpubFile(m_fileSource)) {
        const TessaryEpub::ScanInfo scan = FileComic::epubScanInfo(entries, archive, m_coverPage);
        if (!scan.error.isEmpty() || scan.pageCount < 1) {
            QLOG_INFO() << "Skipping EPUB, it is not an image based comic" << m_fileSource << scan.error;
            m_fileSupported = false;
            useNoCover();
            return;
        }
        m_numPages = scan.pageCount;
        coverIndex = scan.coverEntryIndex;
    } else {
        QStringList pages = FileComic::filterImageEntries(entries);
        std::sort(pages.begin(), pages.end(), naturalLessThan);
        m_numPages = int(pages.size());
        if (m_coverPage > m_numPages)
            m_coverPage = 1;
        if (m_numPages > 0)
            coverIndex = int(entries.indexOf(pages.at(m_coverPage - 1)));
    }

    if (m_numPages == 0) {
        useEmptyComic();
        return;
    }
    if (coverIndex < 0) {
        QLOG_WARN() << "Extracting cover: unable to resolve cover image " << m_fileSource;
        useNoCover();
        return;
    }

    // The page's room in the inflate budget is kept until it is decoded.
    CompressedArchive::EntryRead read;
    QByteArray data = archive.readEntry(coverIndex, read);
    if (!read.extracted && !anyOtherImageExtracts(archive, entries, coverIndex)) {
        // Encrypted, or every image entry fails: the archive is as unreadable
        // as one that cannot be opened, and counts no page.
        QLOG_WARN() << "Extracting cover: file format not supported " << m_fileSource;
        m_numPages = 0;
        useEmptyComic();
        return;
    }
    // Decoded no larger than the cover file needs: the reader scales while
    // it decodes, and only the small image is smooth-scaled to the cover.
    QSize originalSize;
    const QImage image = decodePageImageAtLeast(
            data, [](const QSize &pageSize) { return coverFileSize(pageSize); }, &originalSize);
    data = QByteArray();
    read.share.release();
    if (image.isNull() && originalSize.isValid() && !isSensiblePageSize(originalSize))
        QLOG_WARN() << "Extracting cover: refused, the page claims" << originalSize << m_fileSource;
    if (image.isNull()) {
        QLOG_WARN() << "Extracting cover: unable to load image from extracted cover " << m_fileSource;
        if (m_coverTarget.isEmpty())
            useNoCover();
        return;
    }
    m_coverImage = image;
    m_originalCoverSize = { originalSize.width(), originalSize.height() };
    m_hasValidCover = true;
    if (!m_coverTarget.isEmpty())
        m_coverWritten = saveCoverImage(m_coverTarget, m_coverImage, originalSize);
}

ComicCoverExtractor initialComicInfoCoverExtractor()
{
    return [](const QString &comicFilePath, const QString &coverPath, int coverPage) {
        InitialComicInfoExtractor extractor(comicFilePath, coverPath, coverPage, false);
        extractor.extract();
    };
}

} // namespace Tessary
