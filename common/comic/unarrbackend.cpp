#include "unarrbackend.h"

#include "comic/compressedarchive.h"

#include <QDebug>
#include <QFile>

#include <unarr.h>

#include <algorithm>
#include <memory>

namespace {

struct StreamDeleter
{
    void operator()(ar_stream *stream) const { ar_close(stream); }
};
struct ArchiveDeleter
{
    void operator()(ar_archive *archive) const { ar_close_archive(archive); }
};

// The archive is closed before the stream it reads.
struct Opened
{
    std::unique_ptr<ar_stream, StreamDeleter> stream;
    std::unique_ptr<ar_archive, ArchiveDeleter> archive;
};

Opened openArchive(const QByteArray &encodedPath, UnarrBackend::Container container)
{
    Opened opened;
    opened.stream.reset(ar_open_file(encodedPath.constData()));
    if (!opened.stream) {
        qDebug() << "Can not open archive";
        return {};
    }
    opened.archive.reset(container == UnarrBackend::Container::Rar ? ar_open_rar_archive(opened.stream.get())
                                                                   : ar_open_zip_archive(opened.stream.get(), false));
    if (!opened.archive) {
        qDebug() << "Can not open archive";
        return {};
    }
    return opened;
}

// Decompresses the current entry in pieces, so memory grows with the data
// that really comes out rather than with the size the header declares.
ItemResult readEntry(ArchiveBackend &backend, ar_archive *archive, QByteArray *data)
{
    data->clear();
    const size_t declared = ar_entry_get_size(archive);
    if (declared > size_t(backend.entryLimit())) {
        qDebug() << "entry too large:" << declared << "bytes";
        return ItemResult::TooLarge;
    }
    backend.reserveEntryBytes(qint64(declared));
    // Exactly: growing piece by piece would round the block up to a power
    // of two.
    data->reserve(qsizetype(declared));
    constexpr size_t pieceSize = 256 * 1024;
    size_t done = 0;
    while (done < declared) {
        const size_t piece = std::min(pieceSize, declared - done);
        data->resize(qsizetype(done + piece));
        if (!ar_entry_uncompress(archive, data->data() + done, piece)) {
            data->clear();
            return ItemResult::DataError;
        }
        done += piece;
    }
    return ItemResult::Ok;
}

} // namespace

QString UnarrBackend::versionText()
{
    return QStringLiteral("libunarr (API %1)").arg(UNARR_API_VERSION);
}

UnarrBackend::UnarrBackend(const QString &filePath, Container container)
    : m_encodedPath(QFile::encodeName(filePath))
    , m_container(container)
{
}

bool UnarrBackend::list(QList<ArchiveItem> *items)
{
    items->clear();
    const Opened opened = openArchive(m_encodedPath, m_container);
    if (!opened.archive)
        return false;
    ar_archive *archive = opened.archive.get();
    while (ar_parse_entry(archive)) {
        const char *name = ar_entry_get_name(archive);
        items->append({ name ? QString::fromUtf8(name) : QString(), false });
    }
    if (!ar_at_eof(archive)) {
        // As with libarchive: headers that cannot be read (encrypted headers,
        // a damaged file) make the whole archive unreadable rather than a
        // comic that silently lost its later pages.
        qDebug() << "Can not open archive";
        items->clear();
        return false;
    }
    return true;
}

bool UnarrBackend::extract(const QList<quint32> &items, const ItemSink &sink)
{
    qsizetype next = 0;
    const Opened opened = openArchive(m_encodedPath, m_container);
    if (opened.archive) {
        ar_archive *archive = opened.archive.get();
        quint32 item = 0;
        while (next < items.size() && ar_parse_entry(archive)) {
            const quint32 current = item++;
            if (current != items.at(next)) {
                // In a solid RAR an item skipped between two wanted ones
                // makes the library decompress from the first item again at
                // the next one; reading through it costs less.
                if (m_container == Container::Rar && next > 0) {
                    QByteArray skipped;
                    readEntry(*this, archive, &skipped);
                }
                continue;
            }
            ++next;
            QByteArray data;
            const ItemResult result = readEntry(*this, archive, &data);
            sink(current, result, data);
        }
    }
    if (next == items.size())
        return true;
    // The rest of the archive cannot be reached.
    while (next < items.size())
        sink(items.at(next++), ItemResult::DataError, QByteArray());
    return false;
}
