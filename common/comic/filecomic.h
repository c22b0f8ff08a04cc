#pragma once

#include "comic/comic.h"
#include "comic/epubpageindex.h"
#include "comic/extractdelegate.h"
#include "util/fileidentity.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

class CompressedArchive;

// True when the file's suffix is "epub", without regard to case.
bool isEpubFile(const QString &path);

// A comic in an archive (CBZ, CBR, CB7, CBT, ARJ and the rest), or an
// image-based EPUB book, read through CompressedArchive. Pages are extracted
// in ascending batches starting at the first page's entry, each batch one
// pass over the archive, so the first page never waits for the others to be
// decompressed beyond what the archive itself forces.
class FileComic
    : public Comic
    , public ExtractDelegate
{
    Q_OBJECT

public:
    FileComic();
    ~FileComic() override;

    using Comic::load;
    bool load(const QString &path, int atPage) override;
    bool load(const QString &path, const ComicReadingState &state) override;

    // The names that hold no "__MACOSX" and end with a supported image
    // suffix (without regard to case), in their order, each once.
    static QStringList filterImageEntries(const QStringList &entryNames);
    static bool isPageImageName(const QString &name, const QStringList &suffixes);
    // The pages of an image-based EPUB, or why it is not one. Reads the
    // archive.
    static TessaryEpub::PageIndex epubPageIndex(const QStringList &entryNames, CompressedArchive &archive);
    // Page count and cover entry of an EPUB for the library scanner (cover
    // page from 1). Reads the archive.
    static TessaryEpub::ScanInfo epubScanInfo(const QStringList &entryNames, CompressedArchive &archive, int coverPage);

    // The batches of entry positions to extract, each ascending, the one that
    // begins with the first page's entry first, then the ones after it, then
    // the ones before it.
    static QList<QList<quint32>> extractionBatches(const QList<int> &pageOrder, int firstPage);

    // Where a page's bytes lie, unchanged, in the comic's own file (a page
    // stored uncompressed in a ZIP), checked against the bytes extracted, so
    // an owner may send them from the file while it is still that file.
    struct PageFileRange
    {
        QString path;
        FileIdentity identity;
        qint64 offset = 0;
        qint64 length = 0;
    };
    // Whether loading notes those ranges (off by default: checking them reads
    // each page once more; the server turns it on before process() runs).
    void setNotesPageFileRanges(bool notes) { m_notesPageFileRanges = notes; }
    // Any thread, as page(); none for a page not loaded or not in the file
    // as it was extracted from.
    std::optional<PageFileRange> pageFileRange(int page) const;

    // ExtractDelegate, called on the comic's thread during extraction.
    void fileExtracted(int index, const QByteArray &data) override;
    void fileExtractedWithRoom(int index, const QByteArray &data, InflatedBytesBudget::Share &room) override;
    void crcError(int index) override;
    void unknownError(int index) override;

public slots:
    void process() override;

private:
    struct StoredEntries;
    // Notes where the pages of entry index lie in the file when they are
    // exactly bytes there.
    void noteFileRange(int index, const QList<int> &pages, const QByteArray &data);

    QList<int> m_pageOrder; // for each page, the entry position holding it
    QHash<int, QList<int>> m_pagesOfEntry;
    int m_extractedEntries = 0; // page entries extracted by the current process()
    std::unique_ptr<StoredEntries> m_stored; // while process() runs, when ranges are noted
    bool m_notesPageFileRanges = false;
    // Sized before the page count is published and each filled before its
    // page's loaded flag is set, so readers see them as they see pages.
    struct Range
    {
        qint64 offset = -1;
        qint64 length = 0;
    };
    std::vector<Range> m_pageRanges;
    std::optional<FileIdentity> m_pageFile;
};
