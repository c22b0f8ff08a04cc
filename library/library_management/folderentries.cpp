#include "folderentries.h"

#ifdef __linux__

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entry's type from the folder listing, or from the entry itself where
// the file system does not give it there.
unsigned char entryType(int folder, const dirent64 &entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type;
    struct stat status;
    if (::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    return static_cast<unsigned char>(IFTODT(status.st_mode));
}

} // namespace

int countFolderEntries(const QString &folder, int limit)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    // The listing is read into a small buffer of our own: the kernel fills
    // whatever buffer it is given, and the C library's (32 KiB) would take
    // the first thousand names of a library folder of a hundred thousand
    // files just to look at two of them.
    alignas(dirent64) char buffer[1024];
    int counted = 0;
    while (counted < limit) {
        const ssize_t filled = ::getdents64(descriptor, buffer, sizeof buffer);
        if (filled <= 0)
            break;
        for (ssize_t offset = 0; offset < filled && counted < limit;) {
            // The kernel aligns every record of the listing for its type.
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            if (isDotOrDotDot(entry->d_name))
                continue;
            const unsigned char type = entryType(descriptor, *entry);
            if (type == DT_REG || type == DT_DIR)
                ++counted;
        }
    }
    ::close(descriptor);
    return counted;
}

#else

#include <QDirIterator>

int countFolderEntries(const QString &folder, int limit)
{
    // Without QDir::System the special files are left out; links are
    // skipped by hand.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    int counted = 0;
    while (counted < limit && entries.hasNext()) {
        entries.next();
        if (!entries.fileInfo().isSymLink())
            ++counted;
    }
    return counted;
}

#endif
