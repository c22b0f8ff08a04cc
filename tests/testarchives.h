#pragma once

// Writes small archives for tests and benchmarks, through libarchive, with
// the entries in exactly the given order.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

namespace TestArchives {

struct Entry
{
    QString name;
    QByteArray data;
    bool directory = false;
};

enum class Kind { Zip, ZipStored, Tar, SevenZip };

inline bool writeArchive(const QString &path, const QList<Entry> &entries, Kind kind = Kind::Zip)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    archive *writer = archive_write_new();
    switch (kind) {
    case Kind::Zip:
        archive_write_set_format_zip(writer);
        break;
    case Kind::ZipStored:
        archive_write_set_format_zip(writer);
        archive_write_zip_set_compression_store(writer);
        break;
    case Kind::Tar:
        archive_write_set_format_ustar(writer);
        break;
    case Kind::SevenZip:
        archive_write_set_format_7zip(writer);
        break;
    }
    if (archive_write_open_filename(writer, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(writer);
        return false;
    }
    bool ok = true;
    for (const Entry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.toUtf8().constData());
        archive_entry_set_filetype(entry, e.directory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, e.directory ? 0755 : 0644);
        archive_entry_set_size(entry, e.directory ? 0 : e.data.size());
        archive_entry_set_mtime(entry, 1700000000, 0);
        ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
        if (!e.directory && !e.data.isEmpty())
            ok = ok && archive_write_data(writer, e.data.constData(), size_t(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    ok = ok && archive_write_close(writer) == ARCHIVE_OK;
    archive_write_free(writer);
    return ok;
}

} // namespace TestArchives
