#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// An open file of the system's, closed when the holder goes. Moves, never
// copies: share it (std::shared_ptr) where several owners need it.
class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor = -1)
        : m_descriptor(descriptor)
    {
    }
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    FileDescriptor(FileDescriptor &&other) noexcept;
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;

    int get() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }

    // length bytes from offset on, fewer where the file ends before; nothing
    // when it cannot be read. Leaves the file's own position alone, so that
    // others may read the same descriptor meanwhile.
    std::optional<QByteArray> read(qint64 offset, qint64 length) const;

private:
    int m_descriptor;
};
