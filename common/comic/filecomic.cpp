/*
 * Turns an archive into numbered pages and delivers their bytes, starting at the page to be shown
 * first. Loading only records the path and the wished page; process() then lists the entries,
 * picks and orders the pages, publishes their count and extracts batch by batch. The archive calls
 * back with entry positions, which m_pagesOfEntry translates to page numbers, so that map has to
 * be complete before the first batch. When ranges are wanted, an extracted entry is also compared
 * with the bytes in the file, and pageFileRange() later hands out those that matched.
 */
#include "filecomic.h"

#include "comic/bookmarks.h"
#include "comic/compressedarchive.h"
#include "comic/pageorder.h"
#include "comic/zipstoredentries.h"
#include "log/logger.h"
#include "util/filedescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>

bool isEpubFile(const QString &path)
{
    // Only the part after the last dot counts, so "Vol.1.EPUB" is a match; the contents are not
    // looked at.
    return QFileInfo(path).suffix().compare(QLatin1String("epub"), Qt::CaseInsensitive) == 0;
}

// The archive as the pages were checked against it: read once more through
// a descriptor of its own, so the ranges hold for this very file.
struct FileComic::StoredEntries
{
    FileDescriptor file;
    ZipStoredEntries entries;
    // Entry names by archive position: extraction reports an index, while the ranges are looked up
    // by name.
    QStringList names;
};

// Defined here because m_stored is a unique_ptr to StoredEntries, which the header only declares;
// creating and destroying the members needs the complete type.
FileComic::FileComic() = default;

FileComic::~FileComic()
{
    // The wait has to come first: process() fills and reads these containers and receives
    // callbacks on this object. Left to the base destructor it would be too late, as the members
    // here are gone by then.
    waitForProcessToEnd();
    m_pageOrder.clear();
    m_pagesOfEntry.clear();
}

bool FileComic::load(const QString &path, int atPage)
{
    // A missing path returns before m_path and m_firstPage change, so the object keeps what it
    // had.
    if (!QFileInfo::exists(path)) {
        emit errorOpening();
        return false;
    }
    m_path = QDir::cleanPath(path);
    // -1 means that no page was asked for, and only then are the bookmarks opened for this path.
    if (atPage == -1) {
        bookmarks()->openFile(m_path);
        emit bookmarksUpdated();
    }
    m_firstPage = atPage;
    return true;
}

bool FileComic::load(const QString &path, const ComicReadingState &state)
{
    return loadFileWithReadingState(path, state);
}

bool FileComic::isPageImageName(const QString &name, const QStringList &suffixes)
{
    // macOS stores side files under this folder with names such as "__MACOSX/._01.jpg", which the
    // suffix test alone would take for pages.
    if (name.contains(QLatin1String("__MACOSX")))
        return false;
    for (const QString &suffix : suffixes) {
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList FileComic::filterImageEntries(const QStringList &entryNames)
{
    const QStringList suffixes = supportedImageSuffixes();
    QStringList names;
    QSet<QString> seen;
    for (const QString &name : entryNames) {
        // process() turns names back into positions with indexOf(), which finds the first match,
        // so a repeated name would show the same entry twice.
        if (!seen.contains(name) && isPageImageName(name, suffixes)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

TessaryEpub::PageIndex FileComic::epubPageIndex(const QStringList &entryNames, CompressedArchive &archive)
{
    const TessaryEpub::EntryReader reader = [&archive](int index) { return archive.getRawDataAtIndex(index); };
    const QStringList suffixes = supportedImageSuffixes();
    const TessaryEpub::ImageTest imageTest
            = [suffixes](const QString &path) { return isPageImageName(path, suffixes); };
    QString error;
    const std::optional<TessaryEpub::Package> package = TessaryEpub::openPackage(entryNames, reader, error);
    if (!package) {
        // A package that cannot be opened gives an index without pages that carries the reason;
        // process() treats either sign as a failure.
        TessaryEpub::PageIndex index;
        index.error = error;
        return index;
    }
    return TessaryEpub::buildPageIndex(*package, reader, imageTest);
}

TessaryEpub::ScanInfo FileComic::epubScanInfo(const QStringList &entryNames, CompressedArchive &archive, int coverPage)
{
    const TessaryEpub::EntryReader reader = [&archive](int index) { return archive.getRawDataAtIndex(index); };
    const QStringList suffixes = supportedImageSuffixes();
    const TessaryEpub::ImageTest imageTest
            = [suffixes](const QString &path) { return isPageImageName(path, suffixes); };
    return TessaryEpub::buildScanInfo(entryNames, reader, coverPage, imageTest);
}

// For the page order 4, 5, 2, 3, 7 and firstPage 3, the first position is 3. The runs are {4, 5},
// {2} and {3, 7}, and the result is {3, 7}, {4, 5}, {2}.
QList<QList<quint32>> FileComic::extractionBatches(const QList<int> &pageOrder, int firstPage)
{
    QList<quint32> positions;
    QSet<int> seen;
    for (int position : pageOrder) {
        // Several pages may show one entry; it is extracted once and m_pagesOfEntry hands it to
        // each of them.
        if (!seen.contains(position)) {
            seen.insert(position);
            positions.append(quint32(position));
        }
    }
    // A firstPage out of range falls back to the entry of page 0. With no pages at all the value
    // is 0, but no run is built and the result is empty.
    const quint32 firstPosition
            = firstPage >= 0 && firstPage < pageOrder.size() ? quint32(pageOrder.at(firstPage)) : positions.value(0);

    QList<QList<quint32>> runs;
    for (quint32 position : std::as_const(positions)) {
        // A new run starts where the order descends and right at the first
        // page's entry, so that entry begins a batch of its own.
        if (runs.isEmpty() || position < runs.last().last() || position == firstPosition)
            runs.append(QList<quint32>());
        runs.last().append(position);
    }

    qsizetype start = 0;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (!runs.at(i).isEmpty() && runs.at(i).first() == firstPosition) {
            start = i;
            break;
        }
    }
    QList<QList<quint32>> batches;
    batches.reserve(runs.size());
    for (qsizetype i = start; i < runs.size(); ++i)
        batches.append(runs.at(i));
    for (qsizetype i = 0; i < start; ++i)
        batches.append(runs.at(i));
    return batches;
}

void FileComic::process()
{
    const ProcessRun running(*this);
    CompressedArchive archive(m_path);
    if (!archive.toolsLoaded()) {
        finishLoading();
        emit errorOpening(tr("7z not found"));
        return;
    }
    if (!archive.isValid()) {
        finishLoading();
        emit errorOpening(tr("Format not supported"));
        return;
    }

    const QStringList entryNames = archive.getFileNames();
    // Results of an earlier run go before any of the returns below. The page lists are appended
    // to, so old ones left in place would deliver pages twice.
    m_pageOrder.clear();
    m_pagesOfEntry.clear();
    m_stored.reset();
    m_pageFile.reset();
    // The archive's own descriptor closes on every way out.
    struct CloseStored
    {
        // Only the descriptor and its tables go; m_pageFile and m_pageRanges stay, so
        // pageFileRange() still answers after process() has ended.
        std::unique_ptr<StoredEntries> &stored;
        ~CloseStored() { stored.reset(); }
    } const closeStored { m_stored };
    if (m_notesPageFileRanges && sniffArchiveFormat(m_path) == ArchiveFormat::Zip) {
        auto stored = std::make_unique<StoredEntries>();
        stored->file = FileDescriptor(::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        // Taken from the open descriptor and not from the path, so identity, size and entry table
        // describe one file even if the path is replaced meanwhile.
        const std::optional<FileIdentity> identity = FileIdentity::ofOpenFile(stored->file.get());
        if (identity) {
            stored->entries = ZipStoredEntries::read(stored->file, identity->size);
            stored->names = entryNames;
        }
        // Without an identity or any stored entry both members stay empty, and loading goes on
        // without ranges.
        if (identity && !stored->entries.isEmpty()) {
            m_pageFile = identity;
            m_stored = std::move(stored);
        }
    }

    if (isEpubFile(m_path)) {
        const TessaryEpub::PageIndex index = epubPageIndex(entryNames, archive);
        if (!index.error.isEmpty() || index.pages.isEmpty()) {
            QLOG_INFO() << "Unable to open EPUB, it is not an image based comic" << m_path << index.error;
            finishLoading();
            emit errorOpening(tr("Format not supported"));
            return;
        }
        for (const TessaryEpub::PageEntry &entry : index.pages)
            m_pageOrder.append(entry.entryIndex);
    } else {
        QStringList pageNames = filterImageEntries(entryNames);
        sortPageNames(pageNames);
        for (const QString &name : std::as_const(pageNames))
            m_pageOrder.append(int(entryNames.indexOf(name)));
    }

    const int count = int(m_pageOrder.size());
    if (count == 0) {
        finishLoading();
        emit errorOpening();
        return;
    }

    // Each slot starts at offset -1, which means no match. When no ranges are noted the vector is
    // empty, and the size test in pageFileRange() answers for every page.
    m_pageRanges.assign(m_stored ? size_t(count) : 0, Range());
    resetPages(count);
    emit pageChanged(0);
    emit numPages(unsigned(count));
    setLoaded();

    // The order 5, 2, 5 gives entry 5 the pages 0 and 2, and entry 2 the page 1.
    for (int page = 0; page < count; ++page)
        m_pagesOfEntry[m_pageOrder.at(page)].append(page);

    const int first = decideFirstPage(count);
    emit openAt(first);

    m_extractedEntries = 0;
    const QList<QList<quint32>> batches = extractionBatches(m_pageOrder, first);
    for (const QList<quint32> &batch : batches) {
        // This loop notices an invalidated comic only between batches, and then leaves without
        // imagesLoaded().
        if (isInvalidated()) {
            finishLoading();
            return;
        }
        archive.getAllData(batch, this);
    }

    finishLoading();
    if (m_extractedEntries == 0) {
        // Not one page came out (encrypted, or every entry failed): the
        // archive is as unreadable as one that cannot be opened.
        QLOG_INFO() << "Unable to open archive, none of its pages can be extracted" << m_path;
        emit errorOpening(tr("Format not supported"));
        return;
    }
    emit imagesLoaded();
}

void FileComic::fileExtracted(int index, const QByteArray &data)
{
    InflatedBytesBudget::Share none;
    fileExtractedWithRoom(index, data, none);
}

void FileComic::fileExtractedWithRoom(int index, const QByteArray &data, InflatedBytesBudget::Share &room)
{
    // value() adds nothing to the hash: an index that belongs to no page gives an empty list, and
    // only the room is released.
    const QList<int> pages = m_pagesOfEntry.value(index);
    if (!pages.isEmpty())
        ++m_extractedEntries;
    // Must stay ahead of deliverPage(): once the page counts as loaded, another thread may read
    // its range.
    if (m_stored && !pages.isEmpty())
        noteFileRange(index, pages, data);
    for (int page : pages)
        deliverPage(page, data, &room);
    room.release();
}

void FileComic::noteFileRange(int index, const QList<int> &pages, const QByteArray &data)
{
    // Comparing lengths first spares the read when the sizes already differ; the slots then keep
    // their -1.
    const std::optional<ZipStoredEntries::Range> range = m_stored->entries.dataRange(m_stored->names.value(index));
    if (!range || range->length != data.size())
        return;
    // The bytes themselves decide: the headers agreeing is not enough for
    // a file whose data was damaged or changed since the reader had it.
    const std::optional<QByteArray> inFile = m_stored->file.read(range->offset, range->length);
    if (!inFile || *inFile != data)
        return;
    for (int page : pages) {
        if (page >= 0 && size_t(page) < m_pageRanges.size())
            m_pageRanges[size_t(page)] = { range->offset, range->length };
    }
}

std::optional<FileComic::PageFileRange> FileComic::pageFileRange(int page) const
{
    // A negative page becomes a huge size_t, so the size test refuses it as well.
    if (!isPageLoaded(page) || size_t(page) >= m_pageRanges.size() || !m_pageFile)
        return std::nullopt;
    const Range &range = m_pageRanges[size_t(page)];
    if (range.offset < 0)
        return std::nullopt;
    return PageFileRange { m_path, *m_pageFile, range.offset, range.length };
}

void FileComic::crcError(int index)
{
    const QList<int> pages = m_pagesOfEntry.value(index);
    QStringList numbers;
    for (int page : pages) {
        emit pageFailed(page);
        numbers.append(QString::number(page + 1));
    }
    // Readers count pages from 1, so pages 0 and 2 are reported as "1, 3". An entry without a page
    // is named by its own position plus one.
    const QString which = numbers.isEmpty() ? QString::number(index + 1) : numbers.join(QStringLiteral(", "));
    emit crcErrorFound(tr("CRC error on page (%1): some of the pages will not be displayed correctly").arg(which));
}

void FileComic::unknownError(int)
{
    emit errorOpening(tr("Unknown error opening the file"));
}
