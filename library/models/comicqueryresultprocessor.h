#pragma once

#include "db/comicitem.h"
#include "models/backgroundjobqueue.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace Tessary {

// Runs the comic search of a library on a worker thread and hands the rows
// to the GUI thread. A new search drops the ones still waiting; one that has
// started completes and is delivered, so the last delivery is the last search.
class ComicQueryResultProcessor : public QObject
{
    Q_OBJECT
public:
    static constexpr int resultLimit = 500;

    ComicQueryResultProcessor();
    // Waits for a running search; waiting ones are dropped unrun.
    ~ComicQueryResultProcessor() override;

    // One search, on the calling thread with a connection of its own (removed
    // before returning): a new list (empty when the library cannot be
    // opened), or null when the text is rejected.
    static QList<ComicItem> *search(const QString &filter, const QString &databasePath);

    // Runs on the worker before each search. Tests and benchmarks hold a
    // search on it; set it before the first search.
    void setSearchGate(std::function<void()> gate) { searchGate = std::move(gate); }

public slots:
    // `generation` comes back with the result, so that a receiver can tell
    // the results of an older search (or of one withdrawn since) apart.
    void createModelData(const QString &filter, const QString &databasePath, quint64 generation = 0);

signals:
    // Emitted on the worker thread; the receiver owns and frees data.
    void newData(QList<ComicItem> *data, const QString &databasePath, quint64 generation);

private:
    void runSearch(const QString &filter, const QString &databasePath, quint64 generation);

    std::function<void()> searchGate;

    BackgroundJobQueue queue;
};

} // namespace Tessary
