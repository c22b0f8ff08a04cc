#include "libarchivebackend.h"

#include "comic/archivefilesource.h"
#include "comic/compressedarchive.h"

#include <QDebug>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace {

struct ReaderDeleter
{
    void operator()(archive *reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

Reader openReader(const QByteArray &encodedPath, ArchiveFormat format)
{
    Reader reader(archive_read_new());
    if (!reader)
        return {};
    archive *a = reader.get();
    switch (format) {
    case ArchiveFormat::Rar5:
        archive_read_support_format_rar5(a);
        break;
    case ArchiveFormat::Zip:
        // Both ZIP readers: the seekable one (central directory) wins its bid
        // on a complete file, the streaming one still reads a ZIP whose
        // directory is lost.
        archive_read_support_format_zip(a);
        break;
    case ArchiveFormat::SevenZip:
        archive_read_support_format_7zip(a);
        break;
    case ArchiveFormat::Tar:
        archive_read_support_format_tar(a);
        // Only the compressions the sniffer lets through: the catch-all
        // would also hand nested streams to external decompressor programs.
        archive_read_support_filter_gzip(a);
        archive_read_support_filter_bzip2(a);
        archive_read_support_filter_xz(a);
        archive_read_support_filter_zstd(a);
        break;
    case ArchiveFormat::Rar:
    case ArchiveFormat::Arj:
    case ArchiveFormat::Unknown:
        return {};
    }
    if (openArchiveFile(a, encodedPath) != ARCHIVE_OK) {
        qDebug() << "Can not open archive";
        qDebug() << "libarchive:" << archive_error_string(a);
        return {};
    }
    return reader;
}

QString entryPath(archive_entry *entry)
{
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const wchar_t *wide = archive_entry_pathname_w(entry))
        return QString::fromWCharArray(wide);
    if (const char *local = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(local);
    return QString();
}

bool isDirectory(archive_entry *entry)
{
    return archive_entry_filetype(entry) == AE_IFDIR;
}

ItemResult classifyError(archive *a)
{
    const QString message = QString::fromUtf8(archive_error_string(a) ? archive_error_string(a) : "");
    qDebug() << "libarchive:" << message;
    if (message.contains(QLatin1String("crc"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("checksum"), Qt::CaseInsensitive))
        return ItemResult::CrcError;
    if (message.contains(QLatin1String("unsupported"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("not supported"), Qt::CaseInsensitive))
        return ItemResult::UnsupportedMethod;
    return ItemResult::DataError;
}

struct ReadOutcome
{
    ItemResult result = ItemResult::Ok;
    bool readerBroken = false; // libarchive answered ARCHIVE_FATAL: the reader is unusable
};

// Reads the current entry's data. The declared size only sizes the first
// buffer, never beyond the cap; the data decides how much is kept. Every
// byte kept has its room in the inflate budget before it is allocated.
ReadOutcome readEntryData(ArchiveBackend &backend, archive *a, archive_entry *entry, QByteArray *data)
{
    ReadOutcome outcome;
    const qint64 cap = backend.entryLimit();
    const bool sizeKnown = archive_entry_size_is_set(entry);
    const qint64 declared = sizeKnown ? archive_entry_size(entry) : -1;
    if (declared > cap) {
        qDebug() << "entry too large:" << declared << "bytes";
        outcome.result = ItemResult::TooLarge;
        return outcome;
    }

    data->clear();
    qint64 filled = 0;
    if (declared > 0) {
        backend.reserveEntryBytes(declared);
        // Exactly: a plain resize rounds the block up to a power of two.
        data->reserve(declared);
        data->resize(declared);
    }

    char scratch[16 * 1024];
    for (;;) {
        char *target;
        qint64 room;
        const bool intoData = filled < data->size();
        if (intoData) {
            target = data->data() + filled;
            room = data->size() - filled;
        } else {
            // The buffer is full (or none was sized): read on into the scratch
            // buffer, which also lets the reader reach the end of the entry
            // and check its checksum.
            target = scratch;
            room = sizeof scratch;
        }
        const la_ssize_t n = archive_read_data(a, target, size_t(room));
        if (n == 0)
            break;
        if (n < 0) {
            outcome.readerBroken = n == ARCHIVE_FATAL;
            outcome.result = classifyError(a);
            data->clear();
            return outcome;
        }
        if (!intoData) {
            if (filled + n > cap) {
                qDebug() << "entry too large: more than" << cap << "bytes";
                outcome.result = ItemResult::TooLarge;
                data->clear();
                return outcome;
            }
            backend.reserveEntryBytes(filled + n);
            data->resize(filled);
            data->reserve(std::max<qint64>(backend.reservedEntryBytes(), filled + n));
            data->append(scratch, n);
        }
        filled += n;
    }
    data->resize(filled);
    return outcome;
}

} // namespace

QString LibArchiveBackend::versionText()
{
    return QString::fromLatin1(archive_version_string());
}

LibArchiveBackend::LibArchiveBackend(const QString &filePath, ArchiveFormat format)
    : m_encodedPath(QFile::encodeName(filePath))
    , m_format(format)
{
}

bool LibArchiveBackend::list(QList<ArchiveItem> *items)
{
    items->clear();
    Reader reader = openReader(m_encodedPath, m_format);
    if (!reader)
        return false;
    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return true;
        if (status == ARCHIVE_FATAL || status == ARCHIVE_FAILED) {
            // Headers we cannot read (encrypted headers, a damaged file)
            // make the archive unreadable as a
            // whole: a comic that silently lost its later pages would be
            // worse than one that says it cannot be opened.
            qDebug() << "Can not open archive";
            qDebug() << "libarchive:" << archive_error_string(reader.get());
            items->clear();
            return false;
        }
        items->append({ entryPath(entry), isDirectory(entry) });
    }
}

bool LibArchiveBackend::extract(const QList<quint32> &items, const ItemSink &sink)
{
    qsizetype next = 0; // the first wanted item not handled yet
    bool complete = true;
    while (next < items.size()) {
        Reader reader = openReader(m_encodedPath, m_format);
        if (!reader)
            break;
        archive_entry *entry = nullptr;
        quint32 item = 0;
        bool reopen = false;
        while (next < items.size() && !reopen) {
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF || status == ARCHIVE_FATAL || status == ARCHIVE_FAILED) {
                if (status != ARCHIVE_EOF)
                    qDebug() << "libarchive:" << archive_error_string(reader.get());
                // The rest of the archive cannot be reached.
                complete = false;
                while (next < items.size())
                    sink(items.at(next++), ItemResult::DataError, QByteArray());
                return complete;
            }
            const quint32 current = item++;
            if (current != items.at(next))
                continue;
            ++next;
            if (archive_entry_is_data_encrypted(entry) || archive_entry_is_metadata_encrypted(entry)) {
                qDebug() << "Password is not defined";
                sink(current, ItemResult::Encrypted, QByteArray());
                continue;
            }
            QByteArray data;
            const ReadOutcome outcome = readEntryData(*this, reader.get(), entry, &data);
            sink(current, outcome.result, data);
            if (outcome.readerBroken) {
                // A fatal error leaves the reader unusable; a new reader picks
                // up at the next wanted item.
                reopen = true;
            }
        }
        if (!reopen)
            return complete;
    }
    if (next < items.size()) {
        complete = false;
        while (next < items.size())
            sink(items.at(next++), ItemResult::DataError, QByteArray());
    }
    return complete;
}
