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

struct LibraryWriteGate::Gate
{
    bool merging = false;
    int writes = 0; // single writes under way
    quint64 writesDone = 0;
    int users = 0; // turns held or waited for: the gate goes with the last
    QWaitCondition mergeEnded;
    QWaitCondition writeEnded;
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
    // Writes that come meanwhile wait for the next slice: a steady stream of
    // them does not hold the merge back for good.
    const int waiting = m_gate->writes;
    const quint64 doneBefore = m_gate->writesDone;
    const QDeadlineTimer deadline(DatabaseBusyTimeout::currentMs());
    while (m_gate->writes > 0 && m_gate->writesDone - doneBefore < quint64(waiting) && !deadline.hasExpired())
        m_gate->writeEnded.wait(&gatesMutex, deadline);
}

LibraryWriteGate::WriteTurn::WriteTurn(const QSqlDatabase &db)
    : m_key(keyOf(db))
{
    QMutexLocker locker(&gatesMutex);
    m_gate = enter(m_key);
    ++m_gate->writes;
}

LibraryWriteGate::WriteTurn::~WriteTurn()
{
    QMutexLocker locker(&gatesMutex);
    --m_gate->writes;
    ++m_gate->writesDone;
    m_gate->writeEnded.wakeAll();
    leave(m_key);
}
