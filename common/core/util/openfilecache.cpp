/*
 * Keeps opened files in a table keyed by path and hands one out only after a new stat of that path
 * shows a regular file with the stored identity. Lookups and inserts stamp entries from one shared
 * counter, and the lowest stamp marks the entry to give up when the table is full. The mutex
 * covers the table alone: stat runs without it, and removed entries move into locals that outlive
 * the lock.
 */
#include "util/openfilecache.h"

#include <QMutexLocker>

#include <utility>

#include <sys/stat.h>

OpenFileCache &OpenFileCache::instance()
{
    static OpenFileCache cache;
    return cache;
}

std::optional<OpenFileCache::Entry> OpenFileCache::find(const QByteArray &path)
{
    std::optional<Entry> found;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_nodes.find(path);
        if (it == m_nodes.end())
            return std::nullopt;
        it->lastUse = ++m_uses;
        found = it->entry;
    }
    // The path is looked at after the table: what it names now is what a
    // fresh open would give.
    struct stat info
    { };
    if (::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && FileIdentity::of(info) == found->identity)
        return found;
    QMutexLocker locker(&m_mutex);
    const auto it = m_nodes.find(path);
    // Another thread may have replaced the entry during the unlocked stat, so only the file judged
    // stale here is erased. found still shares the descriptor, which keeps the erase from closing
    // it under the lock.
    if (it != m_nodes.end() && it->entry.file == found->file)
        m_nodes.erase(it);
    return std::nullopt;
}

void OpenFileCache::insert(const QByteArray &path, Entry entry)
{
    if (!entry.file || !entry.file->isOpen())
        return;
    // The descriptor that makes room is closed outside the lock, unless a
    // reply still sends from it.
    Entry evicted;
    QMutexLocker locker(&m_mutex);
    auto it = m_nodes.find(path);
    // Replacing a path already held needs no room and evicts nothing; a 65th path does.
    if (it == m_nodes.end() && m_nodes.size() >= capacity) {
        auto oldest = m_nodes.begin();
        for (auto node = m_nodes.begin(); node != m_nodes.end(); ++node) {
            if (node->lastUse < oldest->lastUse)
                oldest = node;
        }
        evicted = std::move(oldest->entry);
        m_nodes.erase(oldest);
    }
    Node &node = m_nodes[path];
    std::swap(node.entry, entry);
    node.lastUse = ++m_uses;
    locker.unlock();
}

void OpenFileCache::dropBelow(const QByteArray &folder)
{
    QList<Entry> dropped;
    QByteArray prefix = folder;
    // With the slash, folder "/a/b" matches "/a/b/x" but not "/a/bc".
    if (!prefix.endsWith('/'))
        prefix += '/';
    QMutexLocker locker(&m_mutex);
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        if (it.key().startsWith(prefix) || it.key() == folder) {
            dropped.append(std::move(it->entry));
            it = m_nodes.erase(it);
        } else {
            ++it;
        }
    }
    locker.unlock();
}

void OpenFileCache::clear()
{
    QHash<QByteArray, Node> dropped;
    QMutexLocker locker(&m_mutex);
    std::swap(dropped, m_nodes);
    locker.unlock();
}

int OpenFileCache::size() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_nodes.size());
}
