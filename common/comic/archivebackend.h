#pragma once

#include "comic/compressedarchive.h"
#include "util/sharebudget.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// What one archive item is, as a reader lists it.
struct ArchiveItem
{
    QString path;
    bool isDirectory = false;
};

// The outcome of reading one item.
enum class ItemResult {
    Ok,
    CrcError,
    UnsupportedMethod,
    DataError,
    TooLarge,
    Encrypted,
};

// Behind CompressedArchive: one archive file read by one library or program.
// Implementations live in the archive reader's own files; nothing else uses
// this interface. Used by one thread only.
class ArchiveBackend
{
public:
    using ItemSink = std::function<void(quint32 item, ItemResult result, const QByteArray &data)>;

    virtual ~ArchiveBackend() = default;

    // Lists every item in archive order; false when the archive cannot be
    // read as a whole (its message goes to the debug log).
    virtual bool list(QList<ArchiveItem> *items) = 0;

    // Reads the given items, which ascend, in one pass and hands each to the
    // sink, in archive order. Directories are never asked for. Answers false
    // when the pass had to give up early; the items it could not reach have
    // been handed to the sink as DataError.
    virtual bool extract(const QList<quint32> &items, const ItemSink &sink) = 0;

    // The most bytes one item may inflate to; a larger one is TooLarge. The
    // archive sets it for what it reads.
    qint64 entryLimit() const { return m_entryLimit; }
    void setEntryLimit(qint64 bytes) { m_entryLimit = bytes; }

    // Room in the process's inflate budget for the item being read, for at
    // least bytes (within the limit), taken before they are allocated; the
    // room grows when an item inflates to more than it declared. The item
    // keeps it until the archive ends the item, or hands it to a caller
    // that keeps the bytes.
    void reserveEntryBytes(qint64 bytes);
    qint64 reservedEntryBytes() const { return m_entryShare.amount(); }
    InflatedBytesBudget::Share takeEntryShare() { return std::move(m_entryShare); }
    void endEntry() { m_entryShare.release(); }

private:
    qint64 m_entryLimit = CompressedArchive::maxEntrySize;
    InflatedBytesBudget::Share m_entryShare;
};
