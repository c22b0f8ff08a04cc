/*
 * Owns a system file descriptor, with a negative number for none, and reads ranges of it by
 * offset.
 */
#include "util/filedescriptor.h"

#include <cerrno>
#include <utility>

#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

FileDescriptor::FileDescriptor(FileDescriptor &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    // The swap leaves the old descriptor with other, which closes it when destroyed, so it can
    // stay open past this assignment.
    std::swap(m_descriptor, other.m_descriptor);
    return *this;
}

std::optional<QByteArray> FileDescriptor::read(qint64 offset, qint64 length) const
{
    if (m_descriptor < 0 || offset < 0 || length < 0)
        return std::nullopt;
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count
                = ::pread(m_descriptor, bytes.data() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break; // shortened meanwhile
        done += count;
    }
    // The array started at the full length uninitialized, so whatever lies past the bytes read
    // must be cut off.
    bytes.truncate(done);
    return bytes;
}
