/*
 * Builds a library database file as an older program version would have left it, for tests that
 * need one to start from. The schema history is a list of statements in ascending version order.
 * The builder creates the oldest tables, replays that list up to the requested version and then
 * inserts a small fixed set of rows, using newer tables and columns only where that version has
 * them. A failure at any step ends the build and comes back as text, and an empty string means
 * success.
 */
#pragma once

#include "lifecyclefixtures.h"
#include "lifecycle/databaselifecycle.h"

namespace LifecycleFixtures {

// The schema history of library databases: what a program of each version
// added. A database "at" a version has every change up to and including it.
struct SchemaChange
{
    // Compared through DatabaseLifecycle::compareVersions, and for 8.0.0 also matched literally in
    // buildOldDatabase, so the spelling of that one entry matters.
    QString version;
    QStringList statements;
};

// Entries must stay in ascending version order, because buildOldDatabase stops at the first one
// newer than the version it was asked for. An entry placed too late in the list would be missing
// from older databases that should have it.
inline QList<SchemaChange> schemaHistory()
{
    // SQLite adds one column per ALTER TABLE, so each definition becomes its own statement. For
    // example, columns("folder", { "numChildren INTEGER" }) gives "ALTER TABLE folder ADD COLUMN
    // numChildren INTEGER".
    const auto columns = [](const QString &table, const QStringList &definitions) {
        QStringList statements;
        for (const QString &definition : definitions)
            statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition);
        return statements;
    };
    // Within an entry the order counts too: last_time_opened_index in 9.5.0 comes after the column
    // it indexes.
    return {
        { "7.0.0",
          columns("comic_info", { "hasBeenOpened BOOLEAN DEFAULT 0", "rating INTEGER DEFAULT 0",
                                  "currentPage INTEGER DEFAULT 1", "bookmark1 INTEGER DEFAULT -1",
                                  "bookmark2 INTEGER DEFAULT -1", "bookmark3 INTEGER DEFAULT -1",
                                  "brightness INTEGER DEFAULT -1", "contrast INTEGER DEFAULT -1",
                                  "gamma INTEGER DEFAULT -1" }) },
        { "7.0.3",
          columns("folder", { "finished BOOLEAN DEFAULT 0", "completed BOOLEAN DEFAULT 1" }) +
              columns("comic_info", { "comicVineID TEXT DEFAULT NULL" }) },
        // 8.0.0 tables come from createV8Tables, plus the ordering indexes of that time.
        { "8.0.0",
          { "CREATE INDEX comic_label_ordering_index ON comic_label (ordering)",
            "CREATE INDEX reading_list_ordering_index ON reading_list (ordering)",
            "CREATE INDEX comic_reading_list_ordering_index ON comic_reading_list (ordering)",
            "CREATE INDEX comic_default_reading_list_ordering_index ON comic_default_reading_list (ordering)" } },
        { "9.5.0",
          columns("folder", { "numChildren INTEGER", "firstChildHash TEXT", "customImage TEXT" }) +
              columns("comic_info", { "lastTimeOpened INTEGER", "coverSizeRatio REAL", "originalCoverSize TEXT" }) +
              QStringList { "CREATE INDEX last_time_opened_index ON comic_info (lastTimeOpened)" } },
        { "9.8.0", columns("comic_info", { "manga BOOLEAN DEFAULT 0" }) + columns("folder", { "manga BOOLEAN DEFAULT 0" }) },
        { "9.13.0",
          columns("comic_info", { "added INTEGER", "type INTEGER DEFAULT 0", "editor TEXT", "imprint TEXT",
                                  "teams TEXT", "locations TEXT", "series TEXT", "alternateSeries TEXT",
                                  "alternateNumber TEXT", "alternateCount INTEGER", "languageISO TEXT",
                                  "seriesGroup TEXT", "mainCharacterOrTeam TEXT", "review TEXT", "tags TEXT" }) +
              columns("folder", { "added INTEGER", "updated INTEGER", "type INTEGER DEFAULT 0" }) },
        { "9.16.0",
          columns("comic_info", { "imageFiltersJson TEXT", "lastTimeImageFiltersSet INTEGER DEFAULT 0",
                                  "lastTimeCoverSet INTEGER DEFAULT 0", "usesExternalCover BOOLEAN DEFAULT 0",
                                  "lastTimeMetadataSet INTEGER DEFAULT 0" }) },
    };
}

// A library database as a program of the given version (7.0.0 to 9.16.0) left
// it, with four comics, a reading list, a label and a favourite (from 8.0.0).
inline QString buildOldDatabase(const QString &file, const QString &version)
{
    // One connection serves the whole build. It stays open until the function returns, so a caller
    // can rely on it being gone before it opens the file itself.
    FixtureConnection connection(file);
    // These are the tables before any entry of the history is applied, so columns listed there
    // must not appear here, or the ALTER TABLE would fail on a duplicate. The root folder is its
    // own parent (id 1, parentId 1), which satisfies the NOT NULL foreign key without a special
    // case.
    QString failure = connection.exec({
        "CREATE TABLE comic_info (id INTEGER PRIMARY KEY, title TEXT, coverPage INTEGER DEFAULT 1, numPages "
        "INTEGER, number TEXT, isBis BOOLEAN, count INTEGER, volume TEXT, storyArc TEXT, arcNumber TEXT, arcCount "
        "INTEGER, genere TEXT, writer TEXT, penciller TEXT, inker TEXT, colorist TEXT, letterer TEXT, coverArtist "
        "TEXT, date TEXT, publisher TEXT, format TEXT, color BOOLEAN, ageRating TEXT, synopsis TEXT, characters "
        "TEXT, notes TEXT, hash TEXT UNIQUE NOT NULL, edited BOOLEAN DEFAULT 0, read BOOLEAN DEFAULT 0)",
        "CREATE TABLE folder (id INTEGER PRIMARY KEY, parentId INTEGER NOT NULL, name TEXT NOT NULL, path TEXT NOT "
        "NULL, FOREIGN KEY(parentId) REFERENCES folder(id) ON DELETE CASCADE)",
        "CREATE TABLE comic (id INTEGER PRIMARY KEY, parentId INTEGER NOT NULL, comicInfoId INTEGER NOT NULL,  "
        "fileName TEXT NOT NULL, path TEXT, FOREIGN KEY(parentId) REFERENCES folder(id) ON DELETE CASCADE, FOREIGN "
        "KEY(comicInfoId) REFERENCES comic_info(id))",
        "CREATE TABLE db_info (version TEXT NOT NULL)",
        QStringLiteral("INSERT INTO db_info (version) VALUES ('%1')").arg(version),
        "INSERT INTO folder (id, parentId, name, path) VALUES (1, 1, 'root', '/')",
        "INSERT INTO folder (id, parentId, name, path) VALUES (2, 1, 'series', '/series')",
        "INSERT INTO folder (id, parentId, name, path) VALUES (3, 2, 'sub', '/series/sub')",
    });
    if (!failure.isEmpty())
        return failure;
    // Replays the history on top of the base tables. For "9.0.0" the entries 7.0.0, 7.0.3 and
    // 8.0.0 are applied, and the loop ends at 9.5.0.
    for (const SchemaChange &change : schemaHistory()) {
        if (DatabaseLifecycle::compareVersions(change.version, version) > 0)
            break;
        // The tables must exist before the statements of this entry run, since those only create
        // indexes on them. The call reports just true or false, so its name stands in for an error
        // message.
        if (change.version == QLatin1String("8.0.0") && !DataBaseManagement::createV8Tables(connection.db()))
            return QStringLiteral("createV8Tables");
        failure = connection.exec(change.statements);
        if (!failure.isEmpty())
            return failure;
    }

    // Four comics: bis issues "5", "Annual" and "12A", and a plain "7".
    const QStringList numbers { "5", "Annual", "12A", "7" };
    QStringList rows;
    // Comic n gets id n in both tables, so comicInfoId equals the comic's own id. Comics 1 to 3
    // are bis issues in folder 2, comic 4 is a plain one in folder 3, and only comic 2 is read.
    for (int n = 1; n <= 4; ++n) {
        rows << QStringLiteral("INSERT INTO comic_info (id, title, number, isBis, hash, read) VALUES (%1, 'comic %1', "
                               "'%2', %3, '%4', %5)")
                    .arg(n)
                    .arg(numbers.at(n - 1))
                    .arg(n < 4 ? 1 : 0)
                    .arg(comicHash(n))
                    .arg(n == 2 ? 1 : 0)
             << QStringLiteral("INSERT INTO comic (id, parentId, comicInfoId, fileName, path) VALUES (%1, %2, %1, "
                               "'c%1.cbz', '/series/c%1.cbz')")
                    .arg(n)
                    .arg(n == 4 ? 3 : 2);
    }
    // The manga columns arrive with 9.8.0. On an older schema these updates would fail and take
    // the whole build with them.
    if (DatabaseLifecycle::compareVersions(version, "9.8.0") >= 0)
        rows << "UPDATE comic_info SET manga = 1 WHERE id = 1"
             << "UPDATE folder SET manga = 1 WHERE id = 3";
    // The list and label tables exist from 8.0.0 on. The orderings in the reading list are
    // deliberately uneven (5, NULL, 2), so that code which renumbers or sorts them meets a gap, a
    // missing value and an order that differs from the ids.
    if (DatabaseLifecycle::compareVersions(version, "8.0.0") >= 0)
        rows << "INSERT INTO reading_list (id, name) VALUES (1, 'arc')"
             << "INSERT INTO comic_reading_list (reading_list_id, comic_id, ordering) VALUES (1, 1, 5)"
             << "INSERT INTO comic_reading_list (reading_list_id, comic_id, ordering) VALUES (1, 2, NULL)"
             << "INSERT INTO comic_reading_list (reading_list_id, comic_id, ordering) VALUES (1, 3, 2)"
             << "INSERT INTO label (id, name, color, ordering) VALUES (1, 'red one', 'red', 0)"
             << "INSERT INTO comic_label (label_id, comic_id, ordering) VALUES (1, 4, 7)"
             << "INSERT INTO comic_default_reading_list (comic_id, default_reading_list_id, ordering) VALUES (1, 1, 0)";
    // Runs all row statements in one call and passes its result on, so a failed insert reaches the
    // caller just like a failed schema change.
    return connection.exec(rows);
}

} // namespace LifecycleFixtures
