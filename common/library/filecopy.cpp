#include "library/filecopy.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Copies what is left of in to out; false when a read or a write failed.
bool copyBytes(QFile &in, QFile &out)
{
#ifdef Q_OS_LINUX
    // A file of no size may still have bytes (a pipe): those go through the buffer.
    const qint64 size = in.size();
    qint64 done = 0;
    while (done < size) {
        const ssize_t copied = ::copy_file_range(in.handle(), nullptr, out.handle(), nullptr, size_t(size - done), 0);
        if (copied > 0) {
            done += copied;
            continue;
        }
        // The file ended before its size said.
        if (copied == 0)
            return true;
        // Another file system, or a kernel or file kind without it: the
        // copy goes on through the buffer from where it is.
        if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
            return false;
        break;
    }
    if (size > 0 && done == size)
        return true;
    // The descriptors moved on; the files follow them.
    if (done > 0 && (!in.seek(done) || !out.seek(done)))
        return false;
#endif
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        if (out.write(buffer.constData(), read) != read)
            return false;
    }
}

} // namespace

bool copyToNewFile(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(error, in.errorString());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return fail(error, out.errorString());
    if (copyBytes(in, out) && out.flush()) {
        out.setPermissions(in.permissions());
        return true;
    }
    const QString why = out.error() != QFileDevice::NoError ? out.errorString() : in.errorString();
    out.close();
    out.remove();
    return fail(error, why);
}
