// Reads one entry of an archive on several threads at once, under an
// address-space limit set once the threads are ready, as a server reads
// a large page for several clients. Exits 0 when every reader got the whole
// entry; an allocation beyond the limit ends the process as a failure.
//
// Usage: inflatedbytesreader ARCHIVE READERS HEADROOM_MIB [BUDGET_MIB]

#include "comic/compressedarchive.h"
#include "util/sharebudget.h"

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

qint64 addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return 2;
    const QString path = QFile::decodeName(argv[1]);
    const int readers = std::atoi(argv[2]);
    const qint64 headroom = qint64(std::atoll(argv[3])) * 1024 * 1024;
    if (argc > 4)
        InflatedBytesBudget::process().setCapacity(qint64(std::atoll(argv[4])) * 1024 * 1024);

    std::mutex mutex;
    std::condition_variable changed;
    int ready = 0;
    bool go = false;
    std::atomic<int> whole { 0 };
    std::atomic<qint64> size { -1 };
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&] {
            // Everything a reader sets up before its entry is inflated
            // (its stack, its heap arena, the archive's listing) exists
            // before the limit.
            CompressedArchive archive(path);
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++ready;
                changed.notify_all();
                changed.wait(lock, [&] { return go; });
            }
            CompressedArchive::EntryRead read;
            const QByteArray data = archive.readEntry(0, read);
            if (read.extracted && data.size() > 0 && data.count('\0') == data.size()) {
                size.store(data.size());
                ++whole;
            }
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return ready == readers; });
        const qint64 used = addressSpaceInUse();
        const rlimit limit { rlim_t(used + headroom), rlim_t(used + headroom) };
        if (used < 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            return 3;
        go = true;
        changed.notify_all();
    }
    for (std::thread &thread : threads)
        thread.join();
    std::printf("%d %lld %lld\n", whole.load(), static_cast<long long>(size.load()),
                static_cast<long long>(InflatedBytesBudget::process().peakInUse()));
    return whole.load() == readers ? 0 : 1;
}
