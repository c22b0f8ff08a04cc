#pragma once

#include "db/comicdb.h"
#include "db/missingcomiclinks.h"
#include "db/placeholder.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The files placeholder linking leaves for after the surrounding transaction.
using PlaceholderLinkCleanup = MissingComicLinkFiles;

// Decides whether a comic that a library update has just added is one of the
// missing comics placed in its folder and, when it is, links the two. One
// matcher serves one update run of a library creator: it remembers, per folder
// that received a new comic, the folder's placeholders and what the folder's
// file names teach about where they carry their issue numbers.
//
// Runs on the creator's thread, on the creator's connection inside its
// transaction; holds no lock.
class MissingComicMatcher
{
public:
    struct NumberPrefixStats
    {
        qint32 matches = 0;
        qint32 mismatches = 0;
    };

    struct FolderState
    {
        QList<Placeholder> placeholders;
        // Absent until a comic without a number of its own needs it.
        std::optional<QHash<QString, NumberPrefixStats>> numberPrefixes;
    };

    // The id of the placeholder linked to the comic (just inserted: its id,
    // parent id and comic-info id are set), or nothing. Appends the files to
    // delete after the transaction to cleanup. Touches the database and may
    // copy a cover file.
    std::optional<quint64> matchComic(const ComicDB &comic, const QString &libraryDataPath, QSqlDatabase &database,
                                      PlaceholderLinkCleanup &cleanup);

private:
    std::optional<Placeholder> missingComicOf(const ComicDB &comic, FolderState &state, const QSqlDatabase &database);
    void buildNumberPrefixes(const ComicDB &comic, FolderState &state, const QSqlDatabase &database);
    void rememberNumber(FolderState &state, const QString &fileName, const QString &number);

    QHash<quint64, FolderState> m_folders;
};

// The Comic Vine id of a record: its trimmed comicVineID, else the digits of
// the first "[CVDB<digits>]" in its notes, else empty.
QString comicVineIdOf(const DescriptiveComicMetadata &metadata);
// The issue number that a file name's fixed patterns give, or nothing (also
// for specials, annuals, one-shots and the like).
std::optional<QString> issueNumberFromFileName(const QString &fileName);
// The file name without its suffix, underscores and bracket groups, case
// folded and with simplified white space: what the learned positions read.
QString normalizedFileStem(const QString &fileName);

// The table of learned number positions, exposed for its tests.
namespace NumberPositions {
using Table = QHash<QString, MissingComicMatcher::NumberPrefixStats>;
void learn(Table &table, const QString &fileName, const QString &knownNumber);
bool hasReliableKey(const Table &table);
std::optional<QString> read(const Table &table, const QString &fileName);
} // namespace NumberPositions
