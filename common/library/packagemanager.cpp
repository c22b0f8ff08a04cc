/*
 * Packs a library's data folder into a tar file and unpacks such a file into a destination folder,
 * one job per worker thread. The two public requests wrap their arguments in a closure for
 * startJob, which runs it with a cancel flag the worker polls. Errors travel as translated text,
 * and an empty string means success. The text is queued back to the manager's thread, where
 * finishJob turns it into a signal if the job is still the current one. Both directions write to a
 * temporary place first and rename at the end.
 */
#include "library/packagemanager.h"

#include "comic/tararchive.h"
#include "library/coverreplacement.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

const char *const context = "PackageManager";

// Free functions have no class to take a translation context from, so the class name is passed by
// hand and these texts are looked up under "PackageManager".
QString tr(const char *text)
{
    return QCoreApplication::translate(context, text);
}

// Upper limit of one read, and so also how much of a large file is copied between two looks at the
// cancel flag.
constexpr qint64 chunkSize = 256 * 1024;

// The setter assigns through the returned reference and unpackInto reads the same object. An empty
// function means no call. No lock guards it.
std::function<void()> &entryUnpackedHook()
{
    static std::function<void()> hook;
    return hook;
}

QString orUnknown(const QString &error)
{
    return error.isEmpty() ? tr("unknown archive error") : error;
}

// Compares the name inside the package, top folder included, so only lock files directly in the
// data folder match; one of the same name in a subfolder is packed.
bool isLockFile(const QString &relativePath)
{
    static const QString maintenance = libraryDataFolderName() + QStringLiteral("/maintenance.lock");
    static const QString repair = libraryDataFolderName() + QStringLiteral("/repair.lock");
    return relativePath == maintenance || relativePath == repair;
}

// What one lstat(2) tells of an entry of the data folder: a package is
// mostly thousands of small covers, so each costs as few calls as tar's own.
struct EntryStat
{
    // Stays Other when the stat call fails, and pack skips that kind: an entry that vanished after
    // the listing is left out instead of failing the job.
    enum Kind { Folder, File, Other } kind = Other;
    qint64 size = 0;
    qint64 modified = 0;
};

// The data folder itself may be reached through a link (followLink); what
// is below it is not.
EntryStat statEntry(const QString &path, bool followLink = false)
{
    EntryStat result;
    struct stat buffer;
    const QByteArray encoded = QFile::encodeName(path);
    if ((followLink ? ::stat(encoded.constData(), &buffer) : ::lstat(encoded.constData(), &buffer)) != 0)
        return result;
    // A link is neither: the data folder holds none, and one found there is
    // not followed, so nothing from outside the folder enters the package.
    if (S_ISDIR(buffer.st_mode))
        result.kind = EntryStat::Folder;
    else if (S_ISREG(buffer.st_mode))
        result.kind = EntryStat::File;
    result.size = buffer.st_size;
    result.modified = buffer.st_mtime;
    return result;
}

// For a file this writes only the header, which announces entry.size bytes. The caller must supply
// exactly that many next, through writeFileData.
bool writeEntryHeader(TarWriter &writer, const QString &name, const EntryStat &entry, QString *error)
{
    const bool written = entry.kind == EntryStat::Folder ? writer.addDirectory(name, entry.modified)
                                                         : writer.beginFile(name, entry.size, entry.modified);
    if (!written) {
        *error = tr("Unable to write %1 into the package: %2").arg(name, orUnknown(writer.errorString()));
        return false;
    }
    return true;
}

// Copies exactly size bytes, the amount the header announced, and returns the error text. With the
// 262144-byte buffer, a size of 600000 takes full reads of 262144, 262144 and then 75712. A file
// that grew since it was listed is cut at the old size, because the last read asks only for what
// is left. The buffer belongs to the caller and is reused from file to file.
QString writeFileData(TarWriter &writer, const QString &name, const QString &path, qint64 size, QByteArray &buffer,
                      const std::atomic_bool &canceled)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return tr("Unable to read %1: %2").arg(path, qt_error_string(errno));
    QString error;
    qint64 written = 0;
    while (written < size && error.isEmpty()) {
        if (canceled) {
            error = tr("Canceled");
            break;
        }
        const ssize_t got = ::read(fd, buffer.data(), size_t(std::min<qint64>(buffer.size(), size - written)));
        // A signal interrupted the read before it delivered data. The retry passes the cancel test
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        // A file that shrank since it was listed cannot fill its entry.
        if (got <= 0)
            error = tr("Unable to read %1: %2")
                            .arg(path,
                                 got < 0 ? qt_error_string(errno)
                                         : tr("the file is shorter "
                                              "than when it was listed"));
        else if (!writer.writeData(buffer.constData(), got))
            error = tr("Unable to write %1 into the package: %2").arg(name, orUnknown(writer.errorString()));
        else
            written += got;
    }
    ::close(fd);
    return error;
}

// Judges the text alone, without touching the disk. Only whole ".." components are refused, so
// "a..b" passes, while "a/../b" is refused although it would end up inside. Backslashes count as
// separators, and a colon in second place is taken for a drive letter.
bool isContainedPath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))
        || (path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return false;
    const QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

// A symbolic link is allowed when its target, resolved from the link's own
// folder, stays inside the destination.
bool isContainedLink(const QString &entryPath, const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1Char('\\'))
        || (target.size() > 1 && target.at(1) == QLatin1Char(':')))
        return false;
    const QString root = QStringLiteral("/root");
    const QString resolved = QDir::cleanPath(root + QLatin1Char('/') + QFileInfo(entryPath).path() + QLatin1Char('/')
                                             + QString(target).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return resolved == root || resolved.startsWith(root + QLatin1Char('/'));
}

} // namespace

namespace CoverPackage {

QString pack(const QString &sourceFolder, const QString &packageFile, const std::atomic_bool &canceled)
{
    const QFileInfo sourceInfo(sourceFolder);
    if (!sourceInfo.isDir())
        return tr("The library data folder does not exist: %1").arg(sourceFolder);
    // The clean absolute form matters below, where source.size() + 1 characters are cut from each
    // listed path: with "/a/lib", the path "/a/lib/covers/1.jpg" loses 7 characters and becomes
    // "covers/1.jpg".
    const QString source = QDir::cleanPath(sourceInfo.absoluteFilePath());
    const QString topName = sourceInfo.fileName();

    const QFileInfo packageInfo(packageFile);
    if (!QDir().mkpath(packageInfo.absolutePath()))
        return tr("Unable to create the folder %1").arg(packageInfo.absolutePath());

    // Written beside the package and renamed into place when complete, so no
    // half-written package is ever left under the package's name.
    QTemporaryFile partial(packageInfo.absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    if (!partial.open())
        return tr("Unable to write the package %1: %2").arg(packageFile, partial.errorString());
    const QString partialPath = QFileInfo(partial.fileName()).absoluteFilePath();

    // The writer works on the temporary file's descriptor, so partial must be declared first and
    // outlive it.
    TarWriter writer(partial.handle());
    if (!writer.isOpen())
        return tr("Unable to write the package %1: %2").arg(packageFile, orUnknown(writer.errorString()));

    QString error;
    EntryStat top = statEntry(source, true);
    // isDir() has already confirmed the folder, so the top entry is written as one even if the
    // stat call failed.
    top.kind = EntryStat::Folder;
    if (!writeEntryHeader(writer, topName, top, &error))
        return error;
    // Without the flag to follow links, linked folders are listed but not entered. Hidden brings
    // in dot files; System also brings in broken links and special files, which statEntry then
    // marks as Other.
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths.append(it.next());
    // The iterator promises no order. Sorting makes it repeatable and puts a folder before its
    // content, since "a" sorts before "a/b".
    std::sort(paths.begin(), paths.end());
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    for (const QString &path : std::as_const(paths)) {
        if (canceled) {
            error = tr("Canceled");
            break;
        }
        // The iterator names every entry below source as source + "/" + ...
        const QString name = topName + QLatin1Char('/') + path.mid(source.size() + 1);
        const EntryStat entry = statEntry(path);
        // A package written into the folder it packs does not pack itself.
        if (entry.kind == EntryStat::Other || isLockFile(name) || path == partialPath)
            continue;
        if (!writeEntryHeader(writer, name, entry, &error))
            break;
        if (entry.kind == EntryStat::File) {
            error = writeFileData(writer, name, path, entry.size, buffer, canceled);
            if (!error.isEmpty())
                break;
        }
    }
    // Closing can fail as well, and such a package must not reach the rename. After an earlier
    // error the archive is not closed here, as it is thrown away.
    if (error.isEmpty() && !writer.close())
        error = tr("Unable to write the package %1: %2").arg(packageFile, orUnknown(writer.errorString()));
    if (!error.isEmpty())
        return error;

    if (!partial.flush())
        return tr("Unable to write the package %1: %2").arg(packageFile, partial.errorString());
    partial.close();
    if (!renameFile(partial.fileName(), packageInfo.absoluteFilePath()))
        return tr("Unable to write the package %1").arg(packageFile);
    // Until here, every return lets the temporary file delete itself. After the rename its content
    // lives under the package's name, so the removal is switched off.
    partial.setAutoRemove(false);
    return {};
}

namespace {

QString unpackInto(const QString &packageFile, const QString &destination, const std::atomic_bool &canceled);

} // namespace

QString unpack(const QString &packageFile, const QString &destinationFolder, const std::atomic_bool &canceled)
{
    if (!QFileInfo(packageFile).isFile())
        return tr("The package does not exist: %1").arg(packageFile);
    const QString destination = QDir::cleanPath(QFileInfo(destinationFolder).absoluteFilePath());
    // Tested before anything is written, to spare a useless unpack; unpackInto tests again just
    // before the rename, as the folder may have appeared meanwhile.
    if (QFileInfo::exists(libraryDataFolderPath(destination)))
        return tr("The folder %1 already holds a library. Choose another folder or name.").arg(destination);
    // The folders this import makes, innermost first: a failed import takes
    // them away again while they are empty, as it found the disk.
    QStringList made;
    // If only "/m" exists and the destination is "/m/a/b", the list becomes "/m/a/b", "/m/a". The
    // inner test ends the loop at a root, whose parent is itself.
    for (QString at = destination; !at.isEmpty() && !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        made.append(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    if (!QDir().mkpath(destination))
        return tr("Unable to create the folder %1").arg(destination);
    // The staging folder lies in the destination and is deleted when unpackInto returns. That has
    // to come before the rmdir calls below, which remove only empty folders; after the first
    // refusal the parents cannot be empty either.
    const QString error = unpackInto(packageFile, destination, canceled);
    if (!error.isEmpty()) {
        for (const QString &folder : std::as_const(made)) {
            if (!QDir().rmdir(folder))
                break;
        }
    }
    return error;
}

namespace {

QString unpackInto(const QString &packageFile, const QString &destination, const std::atomic_bool &canceled)
{
    const QString dataFolder = libraryDataFolderPath(destination);

    // Unpacked into a private folder first, so a package that turns out to be
    // unusable leaves nothing behind, and moved into place in one rename.
    QTemporaryDir staging(destination + QStringLiteral("/.clc-unpack-XXXXXX"));
    if (!staging.isValid())
        return tr("Unable to unpack into %1: %2").arg(destination, staging.errorString());

    const QString stagingRoot = QFileInfo(staging.path()).canonicalFilePath();
    // The staging folder is new and private to this unpack.
    TarReader reader(packageFile, TarReader::Root::NewFolder);
    QString error;
    if (!reader.isOpen())
        error = tr("Unable to read the package %1: %2").arg(packageFile, orUnknown(reader.readError()));

    TarReader::Entry entry;
    while (error.isEmpty()) {
        if (canceled) {
            error = tr("Canceled");
            break;
        }
        const TarReader::Next next = reader.next(&entry);
        if (next == TarReader::Next::End)
            break;
        if (next == TarReader::Next::Error) {
            error = tr("Unable to read the package %1: %2").arg(packageFile, orUnknown(reader.readError()));
            break;
        }
        const QString &name = entry.name;
        // Both tests run before the entry is extracted. A hard link's target is judged as a path
        // from the package's root, a symbolic link's target from the folder that holds the link.
        if (!isContainedPath(name) || (!entry.hardlink.isEmpty() && !isContainedPath(entry.hardlink))
            || (entry.type == TarReader::EntryType::SymbolicLink && !isContainedLink(name, entry.symlinkTarget))) {
            error = tr("The package holds an entry that would leave the destination: %1").arg(name);
            break;
        }
        // Unlike pack, which passes over such entries, unpacking gives up the whole package.
        if (entry.type == TarReader::EntryType::Other) {
            error = tr("The package holds an entry of an unsupported kind: %1").arg(name);
            break;
        }
        // A break in here leaves only the switch. After a failure the loop ends because its
        // condition finds error filled.
        switch (reader.extractCurrentTo(stagingRoot, canceled)) {
        case TarReader::Extracted::Done:
            if (entryUnpackedHook())
                entryUnpackedHook()();
            break;
        case TarReader::Extracted::Canceled:
            error = tr("Canceled");
            break;
        case TarReader::Extracted::ReadError:
            error = tr("Unable to read the package %1: %2").arg(packageFile, orUnknown(reader.readError()));
            break;
        case TarReader::Extracted::WriteError:
            error = tr("Unable to unpack %1: %2").arg(name, orUnknown(reader.writeError()));
            break;
        }
    }
    // finish() stands first so that it is called after a failure too, but its own error is
    // reported only if no earlier one exists.
    if (!reader.finish() && error.isEmpty())
        error = tr("Unable to unpack into %1: %2").arg(destination, orUnknown(reader.writeError()));
    if (!error.isEmpty())
        return error;

    // An archive without entries also ends up here. isDir() follows links, so a link to a folder
    // needs the second test.
    const QString unpackedData = libraryDataFolderPath(staging.path());
    if (!QFileInfo(unpackedData).isDir() || QFileInfo(unpackedData).isSymLink())
        return tr("The package holds no library data folder: %1").arg(packageFile);
    if (QFileInfo::exists(dataFolder))
        return tr("The folder %1 already holds a library. Choose another folder or name.").arg(destination);
    // A cancel that came while the last entries were written still keeps the
    // library out of the destination: the staging folder goes with it.
    if (canceled)
        return tr("Canceled");
    // Only the data folder is moved out. Whatever else the package held is deleted with the
    // staging folder.
    if (!QDir().rename(unpackedData, dataFolder))
        return tr("Unable to unpack into %1").arg(destination);
    return {};
}

} // namespace

void setEntryUnpackedHookForTesting(std::function<void()> hook)
{
    entryUnpackedHook() = std::move(hook);
}

} // namespace CoverPackage

PackageManager::PackageManager(QObject *parent)
    : QObject(parent)
{
}

// Waits for superseded jobs too, as they may still be winding down. Finished threads whose
// deleteLater has run show up as null. The others are deleted directly, because that deleteLater
// needs an event loop that may not run again.
PackageManager::~PackageManager()
{
    cancel();
    for (const QPointer<QThread> &thread : std::as_const(m_threads)) {
        if (thread) {
            thread->wait();
            delete thread.data();
        }
    }
}

void PackageManager::createPackage(const QString &sourceFolder, const QString &targetPath)
{
    // The suffix is added unconditionally: "x.clc" gives "x.clc.clc".
    const QString packageFile = targetPath + QStringLiteral(".clc");
    startJob(true, [sourceFolder, packageFile](const std::atomic_bool &canceled) {
        return CoverPackage::pack(sourceFolder, packageFile, canceled);
    });
}

void PackageManager::extractPackage(const QString &packageFile, const QString &destinationFolder)
{
    startJob(false, [packageFile, destinationFolder](const std::atomic_bool &canceled) {
        return CoverPackage::unpack(packageFile, destinationFolder, canceled);
    });
}

// Only raises the flag and returns; the worker stops at its next look at it. The pointer is null
// until the first job starts.
void PackageManager::cancel()
{
    if (m_canceled)
        *m_canceled = true;
}

// Must run on the manager's thread, since the members it changes have no lock. The previous job is
// told to stop but not waited for, so its thread may overlap with the new one.
void PackageManager::startJob(bool exporting, Job job)
{
    cancel();
    m_exporting = exporting;
    const quint64 jobId = ++m_jobId;
    // Each job gets a flag of its own. Resetting a shared one would revive a cancelled job that
    // had not yet looked at it. The closure holds a reference, so the flag outlives its
    // replacement in m_canceled.
    auto canceled = std::make_shared<std::atomic_bool>(false);
    m_canceled = canceled;

    QPointer<PackageManager> self(this);
    QThread *thread = QThread::create([self, job = std::move(job), canceled, jobId] {
        const QString error = job(*canceled);
        // Comes before the logging, so a cancelled job's "Canceled" text is not recorded as a
        // failure.
        if (*canceled)
            return;
        if (!error.isEmpty()) {
            QLOG_ERROR() << "Cover package job failed:" << error;
        }
        // Queued to the manager's thread; the manager waits for this thread
        // before it goes away, so the pointer is still good here.
        if (self)
            QMetaObject::invokeMethod(
                    self.data(),
                    [self, jobId, error] {
                        if (self)
                            self->finishJob(jobId, error);
                    },
                    Qt::QueuedConnection);
    });
    // Drops the pointers that became null when their threads were deleted, so the list does not
    // grow with each job.
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    // Connected before start(), so that even a job that ends at once cannot finish unnoticed.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// Both tests are needed. If job 2 starts while the result of job 1 is queued, 1 no longer equals
// m_jobId; after a plain cancel the id still matches and only the flag tells. Since only the
// latest job passes, m_exporting describes the right one.
void PackageManager::finishJob(quint64 jobId, const QString &error)
{
    // A later job or a cancel made this result stale: nothing is reported.
    if (jobId != m_jobId || (m_canceled && *m_canceled))
        return;
    if (!error.isEmpty())
        emit failed(error);
    else if (m_exporting)
        emit exported();
    else
        emit imported();
}
