#pragma once

#include "db/descriptivecomicmetadata.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <map>

// Writes the set fields of descriptive-metadata edits to comic_info or
// placeholder rows on one connection. One edit saved over a thousand selected
// comics asks for the same statement a thousand times; each distinct
// statement is prepared once and reused for as long as the writer lives,
// which must be no longer than the connection.
class MetadataUpdateWriter
{
public:
    explicit MetadataUpdateWriter(const QSqlDatabase &db);

    // Only the set fields; also marks the comic edited. True without a
    // statement when nothing is set.
    bool updateComic(quint64 comicInfoId, const DescriptiveComicMetadataUpdate &update);
    bool updatePlaceholder(quint64 placeholderId, const DescriptiveComicMetadataUpdate &update);

private:
    bool run(const QString &head, const QString &tail, quint64 id, const DescriptiveComicMetadataUpdate &update,
             const char *failureText);

    QSqlDatabase m_db;
    std::map<QString, QSqlQuery> m_statements;
};
