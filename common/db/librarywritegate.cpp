/*
 * Makes the threads of this process take turns at writing to one library, through one gate per
 * database path in a map guarded by a single mutex. Constructing a turn finds or creates the gate
 * and waits on its conditions; destroying it wakes waiters and drops the gate with its last user.
 * Merges exclude each other and single writes queue by ticket, but a merge gives way to writes
 * only inside yieldToWrites.
 */
#include "db/librarywritegate.h"

#include "db/databasebusytimeout.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QWaitCondition>

#include <map>
#include <memory>
#include <set>

struct LibraryWriteGate::Gate
{
    bool merging = false;
    QWaitCondition mergeEnded;
    // The single writes that wait or write, by the order they came in.
    std::set<quint64> writes;
    // Tickets only grow, so the smallest one in writes is the oldest.
    quint64 lastTicket = 0;
    bool writing = false;
    QWaitCondition writeEnded;
    int users = 0; // turns held or waited for: the gate goes with the last
};

namespace {

// Guards every gate and the map.
QMutex gatesMutex;

std::map<QString, std::unique_ptr<LibraryWriteGate::Gate>> &gates()
{
    static std::map<QString, std::unique_ptr<LibraryWriteGate::Gate>> all;
    return all;
}

QString keyOf(const QSqlDatabase &db)
{
    return QDir::cleanPath(QFileInfo(db.databaseName()).absoluteFilePath());
}

// Both under the mutex.
LibraryWriteGate::Gate *enter(const QString &key)
{
    std::unique_ptr<LibraryWriteGate::Gate> &gate = gates()[key];
    if (!gate)
        gate = std::make_unique<LibraryWriteGate::Gate>();
    // Counted before the caller waits: waiting releases the mutex, and a gate without this count
    // could be erased under the sleeper.
    ++gate->users;
    return gate.get();
}

void leave(const QString &key)
{
    const auto gate = gates().find(key);
    if (gate != gates().end() && --gate->second->users == 0)
        gates().erase(gate);
}

} // namespace

LibraryWriteGate::MergeTurn::MergeTurn(const QSqlDatabase &db)
    : m_key(keyOf(db))
{
    QMutexLocker locker(&gatesMutex);
    m_gate = enter(m_key);
    while (m_gate->merging)
        m_gate->mergeEnded.wait(&gatesMutex);
    m_gate->merging = true;
}

LibraryWriteGate::MergeTurn::~MergeTurn()
{
    QMutexLocker locker(&gatesMutex);
    m_gate->merging = false;
    m_gate->mergeEnded.wakeOne();
    leave(m_key);
}

void LibraryWriteGate::MergeTurn::yieldToWrites()
{
    QMutexLocker locker(&gatesMutex);
    const quint64 waitingNow = m_gate->lastTicket;
    const QDeadlineTimer deadline(DatabaseBusyTimeout::currentMs());
    // With tickets 4 and 5 queued, waitingNow is 5; the loop ends once the smallest is 6 or the
    // set is empty.
    while (!m_gate->writes.empty() && *m_gate->writes.cbegin() <= waitingNow && !deadline.hasExpired())
        m_gate->writeEnded.wait(&gatesMutex, deadline);
}

LibraryWriteGate::WriteTurn::WriteTurn(const QSqlDatabase &db)
    : m_key(keyOf(db))
{
    QMutexLocker locker(&gatesMutex);
    m_gate = enter(m_key);
    m_ticket = ++m_gate->lastTicket;
    m_gate->writes.insert(m_ticket);
    const QDeadlineTimer deadline(DatabaseBusyTimeout::currentMs());
    while ((m_gate->writing || *m_gate->writes.cbegin() != m_ticket) && !deadline.hasExpired())
        m_gate->writeEnded.wait(&gatesMutex, deadline);
    // Stays false if another write still runs after the time-out, so this turn's destructor cannot
    // clear that write's flag.
    m_writing = !m_gate->writing;
    if (m_writing)
        m_gate->writing = true;
}

LibraryWriteGate::WriteTurn::~WriteTurn()
{
    QMutexLocker locker(&gatesMutex);
    if (m_writing)
        m_gate->writing = false;
    m_gate->writes.erase(m_ticket);
    // Merges and writes share this condition, each with its own test, so waking just one could
    // wake the wrong waiter.
    m_gate->writeEnded.wakeAll();
    leave(m_key);
}
