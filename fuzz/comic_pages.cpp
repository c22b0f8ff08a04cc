// A comic from the bytes of an archive, the way the programs take one in: the
// scan's cover and metadata extraction (the cover decoded scaled and written),
// then the comic object loading every page as a reading app's request does,
// with the bookmark previews a viewer makes. A forged image header that
// claims gigapixels must be refused, not decoded: the run's memory limit
// (-rss_limit_mb=2048) turns any such decode into a finding.
#include "fuzzsupport.h"

#include "comic/bookmarks.h"
#include "comic/comicfactory.h"
#include "comic/filecomic.h"
#include "comic/pageimage.h"
#include "library/initialcomicinfoextractor.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <memory>

namespace {

QString inputPath(const char *suffix)
{
    // One file per process: parallel fuzzers each have their own.
    return QDir::tempPath()
            + QStringLiteral("/tessary-fuzz-comic-%1.%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(suffix));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    TessaryFuzz::ensureCoreApplication();
    // As the programs do: real pages can be large.
    QImageReader::setAllocationLimit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // ARJ goes to an external program (see the archive target).
    if (size >= 2 && data[0] == 0x60 && data[1] == 0xEA)
        return 0;
    const QString comicPath = inputPath("cbz");
    const QString coverPath = inputPath("jpg");
    {
        QFile file(comicPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QFile::remove(coverPath);

    Tessary::InitialComicInfoExtractor extractor(comicPath, coverPath, 1, true);
    extractor.extract();
    TESSARY_FUZZ_CHECK(extractor.getNumPages() >= 0);
    if (extractor.hasValidCover()) {
        const QImage cover = extractor.getCover();
        TESSARY_FUZZ_CHECK(!cover.isNull());
        TESSARY_FUZZ_CHECK(qint64(cover.width()) * cover.height() <= maxPagePixels);
    }

    std::unique_ptr<Comic> comic(createComic(comicPath));
    TESSARY_FUZZ_CHECK(comic != nullptr);
    if (!comic->load(comicPath, 0))
        return 0;
    // Every page the comic reads also refreshes the preview of a bookmark on
    // it, as the viewer's comics do.
    comic->bookmarks()->addBookmark(0, QImage());
    comic->bookmarks()->addBookmark(1, QImage());
    comic->process();
    const int pages = comic->pageCount();
    qint64 held = 0;
    for (int i = 0; i < pages; ++i) {
        if (comic->isPageLoaded(i))
            held += comic->page(i).size();
    }
    TESSARY_FUZZ_CHECK(held == comic->heldBytes());
    for (const int page : { 0, 1 }) {
        const QImage preview = comic->bookmarks()->bookmarkImage(page);
        TESSARY_FUZZ_CHECK(preview.isNull()
                           || (preview.width() <= Comic::bookmarkImageBound().width()
                               && preview.height() <= Comic::bookmarkImageBound().height()));
    }
    return 0;
}
