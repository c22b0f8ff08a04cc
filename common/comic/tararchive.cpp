/*
 * Writes and unpacks tar archives through libarchive. TarWriter takes a header, then that file's
 * data, and close() completes the archive. TarReader joins a reader to a disk writer: next() moves
 * to an entry and describes it, extractCurrentTo() may then unpack it, and finish() ends the disk
 * side. Constructors cannot report failure, so they leave the outcome of opening in m_open.
 */
#include "comic/tararchive.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

namespace {

// Restores times, refuses paths with ".." and does not replace existing files. The flag against
// absolute paths cannot be added: extractCurrentTo() puts root before each name, so an absolute
// root would make every entry fail.
constexpr int diskOptions = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE;

QString errorText(::archive *a)
{
    const char *text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

TarWriter::TarWriter(int fileDescriptor)
    : m_writer(archive_write_new())
    , m_entry(archive_entry_new())
{
    // Uses pax extensions only for entries the plain ustar header cannot hold.
    archive_write_set_format_pax_restricted(m_writer);
    m_open = archive_write_open_fd(m_writer, fileDescriptor) == ARCHIVE_OK;
}

TarWriter::~TarWriter()
{
    archive_entry_free(m_entry);
    // Freeing also closes an archive still open, but the result is lost here; only close() tells
    // whether the end was written.
    archive_write_free(m_writer);
}

bool TarWriter::writeHeader(const QString &name, unsigned int fileType, int permissions, qint64 size, qint64 modified)
{
    // One entry serves every header: a package holds thousands of covers.
    archive_entry_clear(m_entry);
    archive_entry_set_pathname_utf8(m_entry, name.toUtf8().constData());
    archive_entry_set_mtime(m_entry, modified, 0);
    archive_entry_set_filetype(m_entry, fileType);
    archive_entry_set_perm(m_entry, mode_t(permissions));
    archive_entry_set_size(m_entry, size);
    // Warnings count as success, since the header was still written.
    return archive_write_header(m_writer, m_entry) >= ARCHIVE_WARN;
}

bool TarWriter::addDirectory(const QString &name, qint64 modified)
{
    return writeHeader(name, AE_IFDIR, 0755, 0, modified);
}

bool TarWriter::beginFile(const QString &name, qint64 size, qint64 modified)
{
    // The size goes out ahead of the data, so it must be known before the first writeData().
    return writeHeader(name, AE_IFREG, 0644, size, modified);
}

bool TarWriter::writeData(const char *data, qint64 size)
{
    // Bytes beyond the size announced in beginFile() are not written, so the count comes back
    // smaller and this returns false.
    return archive_write_data(m_writer, data, size_t(size)) == size;
}

bool TarWriter::close()
{
    return archive_write_close(m_writer) == ARCHIVE_OK;
}

QString TarWriter::errorString() const
{
    return errorText(m_writer);
}

TarReader::TarReader(const QString &archiveFile, Root root)
    : m_reader(archive_read_new())
    , m_disk(archive_write_disk_new())
    , m_checksLinks(root == Root::MayHoldLinks)
{
    archive_read_support_format_tar(m_reader);
    archive_read_support_filter_all(m_reader);
    // The link check opens and stats every component of every path, seven
    // calls an entry on a covers package: it is on only where a link can be.
    archive_write_disk_set_options(m_disk, diskOptions | (m_checksLinks ? ARCHIVE_EXTRACT_SECURE_SYMLINKS : 0));
    m_open = archive_read_open_filename(m_reader, QFile::encodeName(archiveFile).constData(), 10240) == ARCHIVE_OK;
}

TarReader::~TarReader()
{
    archive_read_free(m_reader);
    // Closing applies what the disk writer put off, such as directory times. After finish() that
    // is already done.
    if (!m_finished)
        archive_write_close(m_disk);
    archive_write_free(m_disk);
}

TarReader::Next TarReader::next(Entry *entry)
{
    // Skips data of the former entry that was not read, so a caller may pass over entries. m_entry
    // belongs to the reader and lasts until the next call.
    const int result = archive_read_next_header(m_reader, &m_entry);
    if (result == ARCHIVE_EOF)
        return Next::End;
    if (result < ARCHIVE_WARN)
        return Next::Error;
    const char *name = archive_entry_pathname_utf8(m_entry);
    if (!name)
        name = archive_entry_pathname(m_entry);
    entry->name = name ? QString::fromUtf8(name) : QString();
    switch (archive_entry_filetype(m_entry)) {
    case AE_IFREG:
        entry->type = EntryType::File;
        break;
    case AE_IFDIR:
        entry->type = EntryType::Directory;
        break;
    case AE_IFLNK:
        entry->type = EntryType::SymbolicLink;
        break;
    default:
        entry->type = EntryType::Other;
        break;
    }
    const char *hardlink = archive_entry_hardlink(m_entry);
    // Kept apart from the type, so a caller that filters entries has to look at both.
    entry->hardlink = hardlink ? QString::fromUtf8(hardlink) : QString();
    const char *symlink = archive_entry_symlink(m_entry);
    entry->symlinkTarget = symlink ? QString::fromUtf8(symlink) : QString();
    return Next::Entry;
}

TarReader::Extracted TarReader::extractCurrentTo(const QString &root, const std::atomic_bool &canceled)
{
    const char *name = archive_entry_pathname_utf8(m_entry);
    if (!name)
        name = archive_entry_pathname(m_entry);
    // Changes the entry itself, so call this once per entry: with root "out", a second call would
    // turn "out/a.jpg" into "out/out/a.jpg".
    archive_entry_set_pathname_utf8(
            m_entry, (root + QLatin1Char('/') + QString::fromUtf8(name ? name : "")).toUtf8().constData());
    // A hard link names another entry of the archive, so it needs root as well. A symbolic link's
    // target stays as stored.
    if (const char *hardlink = archive_entry_hardlink(m_entry))
        archive_entry_set_hardlink_utf8(m_entry,
                                        (root + QLatin1Char('/') + QString::fromUtf8(hardlink)).toUtf8().constData());
    if (archive_write_header(m_disk, m_entry) < ARCHIVE_WARN)
        return Extracted::WriteError;
    // From the first symbolic link on, a later path may pass through it (or
    // through a hard link made to it).
    if (!m_checksLinks && archive_entry_filetype(m_entry) == AE_IFLNK) {
        m_checksLinks = true;
        archive_write_disk_set_options(m_disk, diskOptions | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    }
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while (true) {
        // Checked before each block; a canceled file stays on disk as far as it was written.
        if (canceled)
            return Extracted::Canceled;
        const int read = archive_read_data_block(m_reader, &block, &size, &offset);
        if (read == ARCHIVE_EOF)
            break;
        if (read < ARCHIVE_WARN)
            return Extracted::ReadError;
        // Writing at the block's own offset keeps the gaps of sparse files.
        if (archive_write_data_block(m_disk, block, size, offset) < ARCHIVE_WARN)
            return Extracted::WriteError;
    }
    // Finishing here ties a late write error to this entry rather than to the next one.
    if (archive_write_finish_entry(m_disk) < ARCHIVE_WARN)
        return Extracted::WriteError;
    return Extracted::Done;
}

bool TarReader::finish()
{
    // Set before closing, so the destructor does not close again even if this fails. Unlike the
    // steps above, a warning counts as failure here.
    m_finished = true;
    return archive_write_close(m_disk) == ARCHIVE_OK;
}

QString TarReader::readError() const
{
    return errorText(m_reader);
}

QString TarReader::writeError() const
{
    return errorText(m_disk);
}
