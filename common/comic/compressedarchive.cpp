/*
 * Turns one archive file into a list of file entries and hands out their bytes through a backend
 * chosen from the sniffed format. The constructor does the opening and listing; the reading
 * methods test m_valid first and then use m_backend without a null check. Callers count file
 * entries only, while the backend counts directories too, so positions are translated through
 * m_entryItemIndexes before they reach extract(). The backend passes its results to a callback,
 * and getAllData(), readEntry() and canExtractAnyOf() differ mainly in what that callback does
 * with the bytes and their share of the inflate budget.
 */
#include "compressedarchive.h"

#include "comic/archivebackend.h"
#include "comic/extractdelegate.h"
#include "comic/libarchivebackend.h"
#include "comic/sevenzipprogrambackend.h"
#include "comic/unarrbackend.h"

#include <QDebug>
#include <QFile>
#include <QHash>

#include <algorithm>

namespace {

// Callers pass failures only, not Ok or Encrypted. TooLarge has no case of its own and is logged
// as an unknown error.
void logItemFailure(ItemResult result)
{
    qDebug() << "     ";
    switch (result) {
    case ItemResult::UnsupportedMethod:
        qDebug() << "Unsupported Method";
        break;
    case ItemResult::DataError:
        qDebug() << "Data Error";
        break;
    case ItemResult::CrcError:
        qDebug() << "CRC Failed";
        break;
    default:
        qDebug() << "Unknown Error";
        break;
    }
}

} // namespace

QString CompressedArchive::backendVersion()
{
    return LibArchiveBackend::versionText() + QStringLiteral(", ") + UnarrBackend::versionText();
}

// Failure is not reported from here: every early return leaves m_valid false, the name list empty
// and the item count 0, so callers must ask isValid().
CompressedArchive::CompressedArchive(const QString &filePath)
{
    // libarchive is linked into the program, so the readers are always there.
    m_toolsLoaded = true;

    {
        // Only tests that the file can be read. The inner scope closes this handle before the
        // format is sniffed and a backend gets the path.
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return;
    }
    const ArchiveFormat format = sniffArchiveFormat(filePath);
    if (format == ArchiveFormat::Unknown)
        return;

    // The Deflate64 test must come before the last branch, which takes every remaining format,
    // ordinary ZIP files included.
    if (format == ArchiveFormat::Arj)
        m_backend = std::make_unique<SevenZipProgramBackend>(filePath);
    else if (format == ArchiveFormat::Rar)
        m_backend = std::make_unique<UnarrBackend>(filePath, UnarrBackend::Container::Rar);
    else if (format == ArchiveFormat::Zip && zipUsesDeflate64(filePath))
        m_backend = std::make_unique<UnarrBackend>(filePath, UnarrBackend::Container::Zip);
    else
        m_backend = std::make_unique<LibArchiveBackend>(filePath, format);

    QList<ArchiveItem> items;
    if (!m_backend->list(&items)) {
        m_backend.reset();
        return;
    }
    m_valid = true;
    qDebug().noquote() << QStringLiteral("Opened archive file : ") + filePath;

    m_numItems = int(items.size());
    // Keeps the two lists parallel. With the items "art/", "art/1.jpg", "art/2.jpg" the item
    // indexes become 1 and 2, so entry position 0 means item 1, while m_numItems is 3.
    for (int i = 0; i < m_numItems; ++i) {
        if (items.at(i).isDirectory)
            continue;
        m_entryNames.append(items.at(i).path);
        m_entryItemIndexes.append(quint32(i));
    }
}

CompressedArchive::~CompressedArchive() = default;

QByteArrayList CompressedArchive::getAllData(const QList<quint32> &indexes, ExtractDelegate *delegate)
{
    QByteArrayList results;
    if (!m_valid)
        return results;

    // Entry positions to archive items. libarchive reads forward only, so the
    // items are taken in archive order, each once.
    QList<quint32> items;
    QHash<quint32, int> entryOfItem;
    if (indexes.isEmpty()) {
        items = m_entryItemIndexes;
    } else {
        for (quint32 position : indexes) {
            if (position < quint32(m_entryItemIndexes.size()))
                items.append(m_entryItemIndexes.at(position));
        }
        // Example: if positions 0, 1, 2 stand for items 1, 2, 4, a request for 2, 0, 2 gives 4, 1,
        // 4 and ends as 1, 4.
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
    }
    // The callback is told item numbers but a delegate expects entry positions, so this is the
    // reverse of m_entryItemIndexes.
    for (int position = 0; position < m_entryItemIndexes.size(); ++position)
        entryOfItem.insert(m_entryItemIndexes.at(position), position);

    m_backend->setEntryLimit(maxEntrySize);
    const bool complete = m_backend->extract(items, [&](quint32 item, ItemResult result, const QByteArray &data) {
        // From here the bytes are the receiver's, counted where it keeps
        // them. A receiver may wait for threads that wait for room, so the
        // room goes back now, but for a delegate, which gives it back once
        // it keeps the bytes (and holds it while it waits to keep them).
        InflatedBytesBudget::Share room = m_backend->takeEntryShare();
        if (result != ItemResult::Ok || !delegate)
            room.release();
        const int position = entryOfItem.value(item, 0);
        switch (result) {
        case ItemResult::Ok:
            if (delegate)
                delegate->fileExtractedWithRoom(position, data, room);
            else
                results.append(data);
            break;
        case ItemResult::Encrypted:
            break;
        case ItemResult::CrcError:
            logItemFailure(result);
            if (delegate)
                delegate->crcError(position);
            break;
        case ItemResult::UnsupportedMethod:
        case ItemResult::DataError:
        case ItemResult::TooLarge:
            logItemFailure(result);
            if (delegate)
                delegate->unknownError(position);
            break;
        }
    });
    m_backend->endEntry();
    // An incomplete pass is only logged; whatever was extracted before it ended is still returned
    // or already delivered.
    if (!complete)
        qDebug() << "Extract Error";
    return results;
}

QByteArrayList CompressedArchive::getAllData(const QList<quint32> &indexes)
{
    return getAllData(indexes, nullptr);
}

QByteArray CompressedArchive::getRawDataAtIndex(int index)
{
    return getRawDataAtIndex(index, nullptr);
}

QByteArray CompressedArchive::getRawDataAtIndex(int index, bool *extracted)
{
    EntryRead read;
    QByteArray bytes = readEntry(index, read);
    if (extracted)
        *extracted = read.extracted;
    return bytes;
}

QByteArray CompressedArchive::readEntry(int index, EntryRead &read)
{
    // The caller may reuse one EntryRead, so the last outcome is cleared and its budget share
    // given back before anything else, even when the index turns out to be invalid.
    read.extracted = false;
    read.tooLarge = false;
    read.share.release();
    if (!m_valid || index < 0 || index >= m_entryItemIndexes.size())
        return QByteArray();
    QByteArray bytes;
    // A caller can lower the limit but not raise it: a limit of 1 GiB still gives 512 MiB.
    m_backend->setEntryLimit(std::min(read.limit, maxEntrySize));
    const bool complete = m_backend->extract({ m_entryItemIndexes.at(index) },
                                             [&](quint32, ItemResult result, const QByteArray &data) {
                                                 if (result == ItemResult::Ok) {
                                                     bytes = data;
                                                     read.extracted = true;
                                                     read.share = m_backend->takeEntryShare();
                                                 } else if (result != ItemResult::Encrypted) {
                                                     // Tells a refused size apart from damaged data. An
                                                     // encrypted entry sets neither flag and logs nothing
                                                     // here.
                                                     read.tooLarge = result == ItemResult::TooLarge;
                                                     logItemFailure(result);
                                                 }
                                                 m_backend->endEntry();
                                             });
    m_backend->endEntry();
    // The backend outlives this call, so a limit lowered for one entry must not stay behind in it.
    m_backend->setEntryLimit(maxEntrySize);
    if (!complete)
        qDebug() << "Extract Error";
    return bytes;
}

bool CompressedArchive::canExtractAnyOf(const QList<quint32> &indexes)
{
    if (!m_valid)
        return false;
    QList<quint32> items;
    for (quint32 position : indexes) {
        if (position < quint32(m_entryItemIndexes.size()))
            items.append(m_entryItemIndexes.at(position));
    }
    // An empty list means there is nothing to test, unlike in getAllData(), where it selects every
    // file entry.
    if (items.isEmpty())
        return false;
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    bool any = false;
    m_backend->setEntryLimit(maxEntrySize);
    // The callback returns nothing, so a first success does not end the pass from here; later
    // failures cannot set the flag back to false.
    m_backend->extract(items, [this, &any](quint32, ItemResult result, const QByteArray &) {
        m_backend->endEntry();
        if (result == ItemResult::Ok)
            any = true;
    });
    m_backend->endEntry();
    return any;
}
