// The EPUB container and package reader and the page documents it inspects,
// on a made-up archive: the input is a list of entries, each introduced by a
// line "--- <entry name>" and holding the bytes up to the next such line.
#include "fuzzsupport.h"

#include "comic/epubpageindex.h"

#include <QStringList>

namespace {

// The two lists run in parallel: position i in both is one entry, and i is the entry index that
// the reader below and the package code exchange.
struct Entries
{
    QStringList names;
    QList<QByteArray> contents;
};

// For example, "--- a\nxy\n--- b\n" gives the names "a" and "b" with the contents "xy" and an
// empty array. Bytes ahead of the first marker are dropped, and input without a marker gives no
// entries.
Entries splitEntries(const QByteArray &input)
{
    Entries entries;
    static const QByteArray marker = QByteArrayLiteral("--- ");
    qsizetype start = input.startsWith(marker) ? 0 : input.indexOf("\n" + marker);
    if (start < 0)
        return entries;
    // The search found the newline before the marker, so step over it: start has to sit on the
    // marker itself for the name offset to be right.
    if (start > 0)
        ++start;
    while (start >= 0 && start < input.size()) {
        const qsizetype nameEnd = input.indexOf('\n', start);
        const qsizetype nameStop = nameEnd < 0 ? input.size() : nameEnd;
        const QByteArray name = input.mid(start + marker.size(), nameStop - start - marker.size());
        // Searching from the newline that ends the name lets that same newline introduce the next
        // marker, as in "--- a\n--- b".
        qsizetype next = nameEnd < 0 ? -1 : input.indexOf("\n" + marker, nameEnd);
        const qsizetype contentStart = nameEnd < 0 ? input.size() : nameEnd + 1;
        const qsizetype contentEnd = next < 0 ? input.size() : next;
        entries.names.append(QString::fromUtf8(name));
        // For an entry directly followed by a marker the end lies one before the start ("---
        // a\n--- b": 5 - 6 = -1). Without the clamp, mid() would take -1 as "up to the end" and
        // swallow the following entries.
        entries.contents.append(input.mid(contentStart, qMax<qsizetype>(0, contentEnd - contentStart)));
        start = next < 0 ? -1 : next + 1;
    }
    return entries;
}

// Only a whole leading ".." segment counts as leaving the archive; a name such as "..a" passes.
bool insideArchive(const QString &path)
{
    return !path.startsWith(QLatin1Char('/')) && path != QLatin1String("..")
        && !path.startsWith(QLatin1String("../"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Entries entries = splitEntries(TessaryFuzz::bytes(data, size));
    // An index out of range reads as an empty entry instead of failing.
    const auto reader = [&entries](int index) {
        return index >= 0 && index < entries.contents.size() ? entries.contents.at(index) : QByteArray();
    };
    const auto imageTest = [](const QString &path) {
        return path.endsWith(QLatin1String(".png")) || path.endsWith(QLatin1String(".jpg"));
    };

    for (const QString &name : entries.names) {
        const QString normalized = TessaryEpub::normalizeEntryPath(name);
        // Normalizing has to be idempotent: a second pass changes nothing.
        TESSARY_FUZZ_CHECK(TessaryEpub::normalizeEntryPath(normalized) == normalized);
        if (const auto resolved = TessaryEpub::resolveHref(QStringLiteral("OEBPS/content.opf"), name))
            TESSARY_FUZZ_CHECK(insideArchive(*resolved));
    }

    QString error;
    const std::optional<TessaryEpub::Package> package = TessaryEpub::openPackage(entries.names, reader, error);
    if (package) {
        const TessaryEpub::PageIndex index = TessaryEpub::buildPageIndex(*package, reader, imageTest);
        for (const TessaryEpub::PageEntry &page : index.pages)
            TESSARY_FUZZ_CHECK(page.entryIndex >= 0 && page.entryIndex < entries.names.size());
        if (const auto cover = TessaryEpub::coverImagePath(*package))
            TESSARY_FUZZ_CHECK(insideArchive(*cover));
        // Every entry is inspected, whether or not it is a page of the package; the results are
        // dropped.
        for (int i = 0; i < entries.names.size(); ++i)
            TessaryEpub::inspectPageDocument(entries.contents.at(i), entries.names.at(i), *package);
    } else {
        TESSARY_FUZZ_CHECK(!error.isEmpty());
    }

    // This runs even when the package was refused, so the scan also meets broken archives.
    for (int coverPage : { 0, 1, 3 }) {
        const TessaryEpub::ScanInfo info = TessaryEpub::buildScanInfo(entries.names, reader, coverPage, imageTest);
        TESSARY_FUZZ_CHECK(info.coverEntryIndex >= -1 && info.coverEntryIndex < entries.names.size());
        // The cover index may be -1 only when no pages were counted.
        TESSARY_FUZZ_CHECK(info.pageCount == 0 || info.coverEntryIndex >= 0);
    }
    return 0;
}
