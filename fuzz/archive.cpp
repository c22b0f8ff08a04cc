// The archive reader on whatever file a library folder holds: the input is
// written to a file and opened, listed and extracted as a comic would be, and
// read as an EPUB when it holds a container document.
//
// ARJ files go to the external 7-Zip program, not to code of ours; starting a
// process per input would also slow the run to a crawl, so ARJ inputs are
// left out here (the ARJ path has tests of its own).
#include "fuzzsupport.h"

#include "comic/compressedarchive.h"
#include "comic/epubpageindex.h"
#include "comic/extractdelegate.h"

#include <QDir>
#include <QFile>

namespace {

class CountingDelegate : public ExtractDelegate
{
public:
    explicit CountingDelegate(int entries) : m_entries(entries) { }
    void fileExtracted(int index, const QByteArray &data) override
    {
        TESSARY_FUZZ_CHECK(index >= 0 && index < m_entries);
        TESSARY_FUZZ_CHECK(data.size() <= CompressedArchive::maxEntrySize);
        ++delivered;
    }
    void crcError(int index) override { TESSARY_FUZZ_CHECK(index >= 0 && index < m_entries); }
    void unknownError(int index) override { TESSARY_FUZZ_CHECK(index >= 0 && index < m_entries); }

    int delivered = 0;

private:
    int m_entries;
};

QString inputPath()
{
    // One file per process: parallel fuzzers each have their own.
    static const QString path = QDir::tempPath() + QStringLiteral("/tessary-fuzz-archive-%1.cbz")
                                                        .arg(QCoreApplication::applicationPid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    TessaryFuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= 2 && data[0] == 0x60 && data[1] == 0xEA)
        return 0;
    {
        QFile file(inputPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    CompressedArchive archive(inputPath());
    if (!archive.isValid()) {
        TESSARY_FUZZ_CHECK(archive.getNumFiles() == 0);
        return 0;
    }
    const QStringList names = archive.getFileNames();
    const int files = archive.getNumFiles();
    TESSARY_FUZZ_CHECK(files == names.size() && files <= archive.getNumEntries());

    CountingDelegate delegate(files);
    archive.getAllData({}, &delegate);
    archive.getAllData({ quint32(files), 0u, quint32(files / 2), 0u });
    archive.getRawDataAtIndex(files - 1);
    archive.getRawDataAtIndex(files);

    if (names.contains(QStringLiteral("META-INF/container.xml"))) {
        const auto reader = [&archive](int index) { return archive.getRawDataAtIndex(index); };
        const TessaryEpub::ScanInfo info = TessaryEpub::buildScanInfo(names, reader, 1);
        TESSARY_FUZZ_CHECK(info.coverEntryIndex >= -1 && info.coverEntryIndex < files);
    }
    return 0;
}
