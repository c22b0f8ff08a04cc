#include "cbl/cblimportfile.h"

#include "cbl/cbllibraryloader.h"
#include "cbl/cblreader.h"
#include "db/databasemanagement.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QSqlError>
#include <QSqlQuery>

std::optional<QStringList> readTopLevelListNames(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT name FROM reading_list WHERE parentId IS NULL"))) {
        QLOG_ERROR() << "Unable to load the reading list names:" << query.lastError().text();
        return std::nullopt;
    }
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

CblImportFile loadListImportFile(const QList<CblListEntry> &entries, const QString &libraryPath)
{
    CblImportFile file;
    QString connectionName;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(libraryDataFolderPath(libraryPath));
        connectionName = db.connectionName();
        std::optional<QList<CblLibraryComic>> comics;
        std::optional<QList<CblFolderRow>> folders;
        if (db.isOpen()) {
            comics = loadCblLibraryComics(db);
            folders = loadCblFolders(db);
        }
        if (comics && folders) {
            file.folders = std::move(*folders);
            QList<CblLibraryComic> withFiles;
            for (CblLibraryComic &comic : *comics) {
                if (comic.hasFile)
                    withFiles.append(std::move(comic));
            }
            auto matcher = std::make_shared<const CblMatcher>(std::move(withFiles), QList<CblLibraryPlaceholder>());
            file.entries.reserve(entries.size());
            for (const CblListEntry &record : entries) {
                CblImportEntry entry;
                entry.book = record.book;
                entry.existingLink = record.link;
                const auto *linked = std::get_if<CblLibraryComic>(&record.link);
                if (linked && linked->hasFile) {
                    entry.result.match = record.link;
                    entry.result.candidates = { record.link };
                } else {
                    entry.result = matcher->match(record.book);
                }
                entry.chosen = entry.result.match;
                file.entries.append(std::move(entry));
            }
            file.matcher = std::move(matcher);
        } else {
            file.libraryUnreadable = true;
        }
        db.close();
    }
    if (!connectionName.isEmpty())
        QSqlDatabase::removeDatabase(connectionName);
    return file;
}

CblImportFile loadCblImportFile(const QString &filePath, const QString &libraryPath)
{
    CblImportFile file;
    file.path = filePath;
    CblReadResult read = readCblFile(filePath);
    if (const auto *error = std::get_if<CblReadError>(&read)) {
        QLOG_WARN() << "Unable to read the reading list" << filePath << error->message;
        file.error = *error;
        return file;
    }
    file.readingList = std::move(std::get<CblReadingList>(read));

    QString connectionName;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(libraryDataFolderPath(libraryPath));
        connectionName = db.connectionName();
        std::optional<QList<CblLibraryComic>> comics;
        std::optional<QList<CblLibraryPlaceholder>> placeholders;
        std::optional<QStringList> names;
        std::optional<QList<CblFolderRow>> folders;
        if (db.isOpen()) {
            comics = loadCblLibraryComics(db);
            placeholders = loadCblLibraryPlaceholders(db);
            names = readTopLevelListNames(db);
            folders = loadCblFolders(db);
        }
        if (comics && placeholders && names && folders) {
            file.listNames = std::move(*names);
            file.folders = std::move(*folders);
            auto matcher = std::make_shared<const CblMatcher>(std::move(*comics), std::move(*placeholders));
            file.entries.reserve(file.readingList.books.size());
            for (const CblBook &book : file.readingList.books) {
                CblImportEntry entry;
                entry.book = book;
                entry.result = matcher->match(book);
                entry.chosen = entry.result.match;
                file.entries.append(std::move(entry));
            }
            file.matcher = std::move(matcher);
        } else {
            file.libraryUnreadable = true;
        }
        db.close();
    }
    if (!connectionName.isEmpty())
        QSqlDatabase::removeDatabase(connectionName);
    return file;
}
