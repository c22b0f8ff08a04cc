#include "models/comicqueryresultprocessor.h"

#include "db/dbhelper.h"
#include "db/ownedconnection.h"

#include <QDebug>
#include <QMetaType>
#include <QSqlQuery>

#include <exception>
#include <optional>

namespace Tessary {

ComicQueryResultProcessor::ComicQueryResultProcessor()
{
    DBHelper::registerMetaTypes();
    qRegisterMetaType<QList<ComicItem> *>("QList<ComicItem>*");
}

// The queue is the last member, so it stops and joins (a running search
// completes and may still emit) before the QObject goes.
ComicQueryResultProcessor::~ComicQueryResultProcessor() = default;

void ComicQueryResultProcessor::createModelData(const QString &filter, const QString &databasePath, quint64 generation)
{
    queue.cancelPending();
    queue.enqueue([this, filter, databasePath, generation] { runSearch(filter, databasePath, generation); });
}

QList<ComicItem> *ComicQueryResultProcessor::search(const QString &filter, const QString &databasePath)
{
    // The connection name carries the thread, so no other thread's
    // connection to the library is touched.
    OwnedConnection connection(databasePath);
    try {
        QList<ComicItem> items;
        if (connection.isOpen()) {
            QSqlQuery query = DBHelper::comicsSearchQuery(connection.db(), filter, resultLimit, std::nullopt);
            items = sortComicItems(DBHelper::readComicItems(query));
        }
        return new QList<ComicItem>(std::move(items));
    } catch (const std::exception &error) {
        qDebug() << "Search not run:" << error.what();
        return nullptr;
    }
}

void ComicQueryResultProcessor::runSearch(const QString &filter, const QString &databasePath, quint64 generation)
{
    if (searchGate)
        searchGate();
    // A rejected text delivers nothing: the previous result stays on screen.
    if (QList<ComicItem> *items = search(filter, databasePath))
        emit newData(items, databasePath, generation);
}

} // namespace Tessary
