#include "api/coverfileserving.h"

#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "util/filedescriptor.h"
#include "util/librarypaths.h"
#include "util/openfilecache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <charconv>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool isInside(const QString &path, const QString &root)
{
    return path.startsWith(root + QLatin1Char('/'));
}

// Never waits on a named pipe or takes a terminal; a regular file reads as
// usual.
constexpr int readFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

enum class Opened { Yes, Absent, Undecided };

// openat2 with the given limits on how path is resolved; Undecided where
// the kernel refuses for a reason other than a missing file.
Opened openResolved(int folder, const QString &path, quint64 resolve, FileDescriptor *file)
{
    open_how how {};
    how.flags = readFlags;
    how.resolve = resolve;
    const QByteArray name = QFile::encodeName(path);
    int descriptor = -1;
    do {
        descriptor = int(::syscall(SYS_openat2, folder, name.constData(), &how, sizeof how));
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0) {
        *file = FileDescriptor(descriptor);
        return Opened::Yes;
    }
    return errno == ENOENT || errno == ENOTDIR ? Opened::Absent : Opened::Undecided;
}

// Opens relative below root in one step: the kernel refuses any way out of
// the folder, ".." and symbolic links alike, while it resolves the path, so
// nothing can change between a check and the open. Undecided where it
// cannot tell (no openat2 here, or an absolute link, which may still lead
// inside): the caller checks the paths itself then.
Opened openBeneath(const QString &root, const QString &relative, FileDescriptor *file)
{
    const FileDescriptor folder(::open(QFile::encodeName(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return errno == ENOENT || errno == ENOTDIR ? Opened::Absent : Opened::Undecided;
    return openResolved(folder.get(), relative, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS, file);
}

// The common case in one path walk: a cleaned path without "..", resolved
// with no symbolic link anywhere on it, cannot leave the folder it names.
// Undecided on a link (in the folder or above it) or where openat2 is
// missing: openBeneath decides then.
Opened openWithoutLinks(const QString &candidate, FileDescriptor *file)
{
    return openResolved(AT_FDCWD, candidate, RESOLVE_NO_SYMLINKS, file);
}

// The checks by path, for what openBeneath leaves undecided.
bool openChecked(const QString &root, const QString &candidate, FileDescriptor *file)
{
    const QFileInfo info(candidate);
    if (!info.isFile())
        return false;
    // A link inside the covers folder must not lead out of it either.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalFile = info.canonicalFilePath();
    if (canonicalRoot.isEmpty() || !isInside(canonicalFile, canonicalRoot))
        return false;
    *file = FileDescriptor(::open(QFile::encodeName(canonicalFile).constData(), readFlags));
    return file->isOpen();
}

// The cleaned covers folder of a library; a thread serves mostly one
// library, so the last one is kept rather than built again per cover.
QString coversRootOf(const QString &libraryPath)
{
    thread_local QString lastLibrary;
    thread_local QString lastRoot;
    if (libraryPath != lastLibrary) {
        lastRoot = QDir::cleanPath(libraryCoversFolderPath(libraryPath));
        lastLibrary = libraryPath;
    }
    return lastRoot;
}

// The cover's file, from the cache while the path still names it; opened
// (refusing any way out of the covers folder) and kept otherwise.
std::optional<OpenFileCache::Entry> openCover(const QString &root, const QString &candidate)
{
    const QByteArray encoded = QFile::encodeName(candidate);
    if (std::optional<OpenFileCache::Entry> cached = OpenFileCache::instance().find(encoded))
        return cached;
    FileDescriptor file;
    Opened opened = openWithoutLinks(candidate, &file);
    if (opened == Opened::Undecided)
        opened = openBeneath(root, candidate.mid(root.size() + 1), &file);
    switch (opened) {
    case Opened::Yes:
        break;
    case Opened::Absent:
        return std::nullopt;
    case Opened::Undecided:
        if (!openChecked(root, candidate, &file))
            return std::nullopt;
        break;
    }
    const std::optional<FileIdentity> identity = FileIdentity::ofOpenFile(file.get());
    if (!identity)
        return std::nullopt;
    OpenFileCache::Entry entry { std::make_shared<const FileDescriptor>(std::move(file)), *identity };
    OpenFileCache::instance().insert(encoded, entry);
    return entry;
}

} // namespace

QByteArray coverEntityTag(qint64 modifiedMs, qint64 size)
{
    // Made for every cover served: written in place, one allocation.
    char text[40];
    char *const last = text + sizeof text;
    char *end = text;
    *end++ = '"';
    end = std::to_chars(end, last, modifiedMs, 16).ptr;
    *end++ = '-';
    end = std::to_chars(end, last, size, 16).ptr;
    *end++ = '"';
    return QByteArray(text, end - text);
}

bool serveCoverFile(const HttpRequest &request, HttpResponse &response, const QString &libraryPath,
                    const QString &relativePath)
{
    if (libraryPath.isEmpty())
        return false;
    const QString root = coversRootOf(libraryPath);
    const QString candidate = QDir::cleanPath(root + QLatin1Char('/') + relativePath);
    if (!isInside(candidate, root))
        return false;
    const std::optional<OpenFileCache::Entry> cover = openCover(root, candidate);
    if (!cover)
        return false;

    // Whole seconds round down also before 1970, as the tag always had it.
    const qint64 ns = cover->identity.modifiedNs;
    const qint64 seconds = ns / 1000000000 - (ns % 1000000000 < 0 ? 1 : 0);
    const qint64 modifiedMs = seconds * 1000 + (ns - seconds * 1000000000) / 1000000;
    const QByteArray tag = coverEntityTag(modifiedMs, cover->identity.size);
    if (request.getHeader("If-None-Match").contains(tag)) {
        response.setStatus(304, "Not Modified");
        response.setHeader("ETag", tag);
        response.setHeader("Cache-Control", "no-cache");
        response.setHeader("Connection", "close");
        response.write(QByteArray());
        response.write(QByteArray(), true);
        return true;
    }

    response.setHeader("Content-Type", "image/jpeg");
    response.setHeader("ETag", tag);
    response.setHeader("Cache-Control", "no-cache");
    // Sent from the file where the connection can, read here otherwise; a
    // file that cannot be read here has sent nothing and is not found.
    return response.writeFile(cover->file, 0, cover->identity.size, true) || response.hasSentHeaders();
}
