#include "comic/archivebackend.h"

#include <algorithm>

void ArchiveBackend::reserveEntryBytes(qint64 bytes)
{
    if (bytes <= 0 || (m_entryShare.isHeld() && bytes <= m_entryShare.amount()))
        return;
    // A thread never waits for a second share while it holds one (it could
    // wait for itself), so what the item holds goes back before it asks for
    // more; the bytes already out are outside the budget only while it
    // waits. Doubling keeps an item whose header understated its size from
    // asking often.
    constexpr qint64 smallestStep = qint64(1) << 20;
    const bool growing = m_entryShare.isHeld();
    const qint64 wanted
            = std::min(m_entryLimit, growing ? std::max({ bytes, m_entryShare.amount() * 2, smallestStep }) : bytes);
    m_entryShare.release();
    m_entryShare = InflatedBytesBudget::process().take(wanted);
}
