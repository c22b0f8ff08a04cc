#pragma once

#include "util/filedescriptor.h"
#include "util/fileidentity.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <memory>
#include <optional>

// Files the server sends again and again (covers, the comics whose pages it
// sends from their archives) kept open, so that a request costs one stat of
// the path instead of an open, a stat and a close. An entry is used only
// while the path still names the very file it was opened from, unchanged;
// otherwise it is dropped and the caller opens the file again, as it would
// without the cache. The least recently used entry makes room for a new one,
// and the descriptors stay few against the process's spare ones.
//
// Any thread; one lock, held only for the table.
class OpenFileCache
{
public:
    static constexpr int capacity = 64;

    struct Entry
    {
        std::shared_ptr<const FileDescriptor> file;
        FileIdentity identity;
    };

    static OpenFileCache &instance();

    // The entry of path (encoded for the system) when the file there now is
    // the one it holds.
    std::optional<Entry> find(const QByteArray &path);
    // Keeps file, opened from path and of that identity, replacing what the
    // path held.
    void insert(const QByteArray &path, Entry entry);
    // Closes what was opened from folder or below it (a library that went).
    void dropBelow(const QByteArray &folder);
    void clear();
    int size() const;

private:
    struct Node
    {
        Entry entry;
        quint64 lastUse = 0;
    };

    mutable QMutex m_mutex;
    QHash<QByteArray, Node> m_nodes;
    quint64 m_uses = 0;
};
