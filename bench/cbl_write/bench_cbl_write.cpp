// Writes a list of 10,000 books, every other one with the Book element or
// issue object it had in its file, as CBL XML and as JSON, and reads each
// written file back with readCblFile in the same run. Target: writing takes
// at most 2x the read of the same file (the stored-source check, one small
// parse per stored Book, must not make the export a second full read).
// Then, on a generated library of 4,000 comics, applies a re-match of 2,000
// entries, each given another comic, in one transaction, beside
// importCblReadingList of a 2,000-entry list (target: at most 4x).
//
//   bench_cbl_write [books]     (default 10000)

#include "benchtiming.h"
#include "cbl/cblimport.h"
#include "cbl/cbllistentries.h"
#include "cbl/cblreader.h"
#include "cbl/cblwriters.h"
#include "db/databasemanagement.h"

#include <QSqlQuery>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Compares writing a list with reading it back, then a bulk re-match with an import. For the first
// part main builds one item list per form from bookAt and writes each to disk once; report then
// alternates between reading that file and writing the list in memory. For the second part it
// creates a library in the same temporary folder, fills it, and alternates importCblReadingList
// with applyListEntryMatches on one connection. The files must exist before report is called, and
// the library rows before the second timing. Alternating exposes both sides of a ratio to the same
// machine load.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Derives each field from n, so both forms describe the same books. For n = 61 the volume is 1961,
// the year 1962, the cover date 1962-02-01 and the cv issue 100061. Series, number and years
// repeat as n grows; the issue ids do not.
CblBook bookAt(int n)
{
    CblBook book;
    book.series = QStringLiteral("The Amazing Spider-Man & Friends %1").arg(n % 300);
    book.number = QString::number(n % 700);
    book.volume = QString::number(1960 + n % 60);
    book.year = QString::number(1961 + n % 60);
    book.coverDate = QStringLiteral("%1-02-01").arg(1961 + n % 60);
    book.databaseIds = { { "cv", QString::number(4000 + n % 300), QString::number(100000 + n) },
                         { "metron", "47", QString::number(n) } };
    return book;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The path must already hold what the writer produces, because the bytes made here stay in memory
// and are not saved. The write figure therefore covers building the document, while the read
// figure includes opening the file.
void report(const QString &form, const QList<CblExportItem> &items, const QString &path,
            const std::function<QByteArray()> &writer)
{
    QByteArray bytes;
    qsizetype books = 0;
    const auto [readMs, writeMs] = Bench::alternatingMediansMs(
            7,
            [&] {
                const CblReadResult result = readCblFile(path);
                // A failed read gives -1, which cannot equal the item count, so the printed line
                // then ends with the READ BACK note.
                books = std::holds_alternative<CblReadingList>(result) ? std::get<CblReadingList>(result).books.size()
                                                                       : -1;
            },
            [&] { bytes = writer(); });
    out() << QStringLiteral("%1, %2 books (%3 MB): write %4 ms, read back %5 ms = %6x the read (target: at most 2x)%7")
                     .arg(form)
                     .arg(items.size())
                     .arg(bytes.size() / 1e6, 0, 'f', 1)
                     .arg(writeMs, 0, 'f', 1)
                     .arg(readMs, 0, 'f', 1)
                     .arg(writeMs / readMs, 0, 'f', 2)
                     .arg(books == items.size() ? QString() : QStringLiteral(", READ BACK %1 BOOKS").arg(books))
          << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    QList<CblExportItem> xmlItems;
    QList<CblExportItem> jsonItems;
    for (int n = 0; n < count; ++n) {
        const CblBook book = bookAt(n);
        CblExportItem xmlItem { book, QString(), QString() };
        CblExportItem jsonItem { book, QString(), QString() };
        // Even items get a source text and its format, odd ones keep both empty; with the default
        // count that is 5,000 of each. The replacement takes two spaces off nested lines indented
        // by four or more, so the stored XML is not indented exactly as cblBookXml returns it.
        if (n % 2 == 0) {
            // As an import stores them: the file's own text.
            xmlItem.source = cblBookXml(book).trimmed().replace(QStringLiteral("\n    "), QStringLiteral("\n  "));
            xmlItem.sourceFormat = QStringLiteral("xml");
            jsonItem.source = QString::fromUtf8(QJsonDocument(cblBookJson(book)).toJson(QJsonDocument::Compact));
            jsonItem.sourceFormat = QStringLiteral("json");
        }
        xmlItems.append(xmlItem);
        jsonItems.append(jsonItem);
    }
    const QString xmlPath = dir.filePath(QStringLiteral("list.cbl"));
    const QString jsonPath = dir.filePath(QStringLiteral("list.json"));
    // These files come from the same writers and items that are timed below, so the read side
    // parses just what the write side generates.
    if (!write(xmlPath, writeCblXml(QStringLiteral("Bench"), xmlItems))
        || !write(jsonPath, writeCblJson(QStringLiteral("Bench"), jsonItems, QStringLiteral("uuid")))) {
        out() << "could not write the lists" << Qt::endl;
        return 1;
    }
    report(QStringLiteral("XML"), xmlItems, xmlPath, [&] { return writeCblXml(QStringLiteral("Bench"), xmlItems); });
    report(QStringLiteral("JSON"), jsonItems, jsonPath,
           [&] { return writeCblJson(QStringLiteral("Bench"), jsonItems, QStringLiteral("uuid")); });

    // The re-match beside the import.
    const QString dataFolder = dir.filePath(QStringLiteral("library/.tessarylibrary"));
    // SQLite creates a database file but not the folders above it, so the folder has to be there
    // before createDatabase is called.
    QDir().mkpath(dataFolder);
    {
        QSqlDatabase created = DataBaseManagement::createDatabase(dataFolder + QStringLiteral("/library.tdb"));
        const QString name = created.connectionName();
        // The handle is cleared before removeDatabase, because Qt warns that a connection is still
        // in use while a QSqlDatabase refers to it. The name is taken first for that reason.
        created = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
    QList<quint64> comicIds;
    QList<EntryMatch> forward;
    QList<EntryMatch> back;
    QList<std::optional<CblCandidate>> choices;
    CblReadingList importList;
    {
        // One transaction holds all the inserts; without it SQLite would commit each of them
        // separately, which is far slower. The enclosing block also ends the queries' lives before
        // the timing starts.
        db.transaction();
        QSqlQuery info(db);
        info.prepare("INSERT INTO comic_info (hash, series, number) VALUES (:hash, 'Saga', :number)");
        QSqlQuery comic(db);
        comic.prepare("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (1, :info, :name, :path)");
        for (int n = 0; n < 4000; ++n) {
            // The hash is n in hexadecimal, padded to 40 digits, followed by 1000 + n: for n = 255
            // it is 38 zeros, ff and 1255. Each comic thus gets its own value.
            info.bindValue(":hash", QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')) + QString::number(1000 + n));
            info.bindValue(":number", QString::number(n));
            info.exec();
            // Position n in comicIds belongs to the comic numbered n, which the lookups below rely
            // on.
            comicIds.append(info.lastInsertId().toULongLong());
            comic.bindValue(":info", info.lastInsertId());
            comic.bindValue(":name", QStringLiteral("c%1.cbz").arg(n));
            comic.bindValue(":path", QStringLiteral("/c%1.cbz").arg(n));
            comic.exec();
        }
        QSqlQuery list(db);
        list.exec("INSERT INTO reading_list (name) VALUES ('Matched again')");
        const quint64 listId = list.lastInsertId().toULongLong();
        QSqlQuery entry(db);
        entry.prepare(
                "INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) VALUES (:list, :ordering, "
                ":comic)");
        for (int n = 0; n < 2000; ++n) {
            entry.bindValue(":list", listId);
            entry.bindValue(":ordering", n);
            entry.bindValue(":comic", comicIds.at(n));
            entry.exec();
            const ListItemId item { ListItemId::readingListEntry, entry.lastInsertId().toULongLong() };
            // Entry n starts on comic n. The forward list moves it to comic 2000 + n and the back
            // list returns it, so entry 5 goes to 2005 and then to 5 again. The highest index used
            // is 3999, the last of the 4,000 comics.
            forward.append({ item, comicIds.at(2000 + n) });
            back.append({ item, comicIds.at(n) });
            CblLibraryComic chosen;
            chosen.id = comicIds.at(n);
            chosen.hasFile = true;
            // Choices and books are filled in step, so the candidate at index n belongs to the
            // book at index n.
            choices.append(CblCandidate(chosen));
            CblBook book;
            book.series = QStringLiteral("Saga");
            book.number = QString::number(n);
            importList.books.append(book);
        }
        db.commit();
    }
    bool forwardNext = true;
    bool applied = true;
    const auto [importMs, applyMs] = Bench::alternatingMediansMs(
            7,
            [&] {
                // The call stands before the && so that it still runs, and is timed, after an
                // earlier failure.
                applied = importCblReadingList(QStringLiteral("Imported"), importList, choices, db).has_value()
                        && applied;
            },
            [&] {
                MissingComicLinkFiles files;
                db.transaction();
                // The direction flips after each run, because applying the same list twice would
                // give the entries the comics they already have. The first run must go forward, as
                // the entries start out on the back list's comics.
                const bool done = applyListEntryMatches(forwardNext ? forward : back, dataFolder, db, files);
                // The commit happens only if the matches were applied, and its time counts towards
                // the re-match. The old flag comes last, so an earlier failure does not skip the
                // commit.
                applied = done && db.commit() && applied;
                forwardNext = !forwardNext;
            });
    out() << QStringLiteral(
                     "import of a 2,000-entry list: %1 ms; re-match of 2,000 entries, each given a comic: %2 ms = "
                     "%3x the import (target: at most 4x)%4")
                     .arg(importMs, 0, 'f', 1)
                     .arg(applyMs, 0, 'f', 1)
                     .arg(applyMs / importMs, 0, 'f', 2)
                     .arg(applied ? QString() : QStringLiteral(", FAILED"))
          << Qt::endl;
    // The name is read while the handle is still valid; the connection is then closed, released
    // and removed, in that order. This also closes the database before the temporary folder is
    // deleted at the end of main.
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return 0;
}
