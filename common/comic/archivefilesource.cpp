/*
 * Feeds a file to libarchive through read, seek, skip and close callbacks that share one
 * heap-allocated state: the descriptor, the file size, the buffer and the size of the next read.
 * Reads in a row double the block size, and a jump sets it back to the smallest. The state belongs
 * to the reader once the callbacks are set, and the close callback frees it.
 */
#include "comic/archivefilesource.h"

#include <archive.h>

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 firstBlock = 4 * 1024;
constexpr qint64 largestBlock = 1024 * 1024;

struct FileSource
{
    int fd = -1;
    qint64 size = 0;
    qint64 nextBlock = firstBlock;
    std::vector<char> buffer;
};

la_ssize_t readBlock(archive *reader, void *data, const void **block)
{
    auto *source = static_cast<FileSource *>(data);
    const qint64 size = source->nextBlock;
    // The buffer only grows. After a jump the small reads use the front of it, so nothing is
    // allocated again.
    if (qint64(source->buffer.size()) < size)
        source->buffer.resize(size_t(size));
    ssize_t n;
    // A signal can interrupt the read before any byte arrives; that is no error, so the read is
    // tried again.
    do {
        n = ::read(source->fd, source->buffer.data(), size_t(size));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        archive_set_error(reader, errno, "Read error");
        return ARCHIVE_FATAL;
    }
    // Without a jump the sizes run 4 KiB, 8 KiB, 16 KiB and so on; the ninth read is the first of
    // 1 MiB.
    source->nextBlock = std::min(size * 2, largestBlock);
    *block = source->buffer.data();
    // At the end of the file this is 0, which libarchive takes as the end of the data.
    return n;
}

la_int64_t seekTo(archive *, void *data, la_int64_t offset, int whence)
{
    auto *source = static_cast<FileSource *>(data);
    const off_t position = ::lseek(source->fd, off_t(offset), whence);
    if (position < 0)
        return ARCHIVE_FATAL;
    source->nextBlock = firstBlock;
    return position;
}

la_int64_t skipBy(archive *, void *data, la_int64_t request)
{
    auto *source = static_cast<FileSource *>(data);
    // Nothing skipped makes the reader read through instead, which is also
    // how it finds a file that ends before the skip does.
    const off_t position = ::lseek(source->fd, 0, SEEK_CUR);
    // A skip may reach the end of the file but not pass it: at position 4096 of 10000 bytes, 5904
    // is skipped and 6000 is not. The size of -1 set for anything but a regular file fails the
    // second test at every position.
    if (position < 0 || position >= source->size || request > source->size - position
        || ::lseek(source->fd, off_t(request), SEEK_CUR) < 0)
        return 0;
    source->nextBlock = firstBlock;
    return request;
}

int closeSource(archive *, void *data)
{
    auto *source = static_cast<FileSource *>(data);
    if (source->fd >= 0)
        ::close(source->fd);
    delete source;
    return ARCHIVE_OK;
}

} // namespace

int openArchiveFile(archive *reader, const QByteArray &encodedPath)
{
    const int fd = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        archive_set_error(reader, errno, "Failed to open '%s'", encodedPath.constData());
        return ARCHIVE_FATAL;
    }
    struct stat status
    { };
    auto *source = new FileSource;
    source->fd = fd;
    // Anything but a regular file is read through, never skipped.
    source->size = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? qint64(status.st_size) : -1;
    archive_read_set_read_callback(reader, readBlock);
    archive_read_set_seek_callback(reader, seekTo);
    archive_read_set_skip_callback(reader, skipBy);
    archive_read_set_close_callback(reader, closeSource);
    archive_read_set_callback_data(reader, source);
    // From here the reader calls closeSource exactly once, whatever happens.
    return archive_read_open1(reader);
}
