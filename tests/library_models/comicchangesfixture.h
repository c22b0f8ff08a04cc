#pragma once

// The library the comic model's change and drop tests work on, made here.
//
// Folder "F" (folder order): c1.cbz (#1, opened, page 2), c3.cbz (#3, opened,
// page 4, rating 3), one.cbz (#4, one page, read), the placeholder "Five"
// (#5, cover key k5) and "Bare" (#6, no cover). Favorites: c3, c1. Reading:
// c3, c1. Label "L": c3, c1. Reading list "R": c1, the deleted comic d.cbz,
// "Five", c1 again, "Nine" (cover key k9, in no folder); its child list "R2":
// c3. Reading list "P": c1, c3, one. The cover files of k5 and k9 exist.

#include "comicmodellibrary.h"

#include "db/tst_dbhelper_fixture.h"
#include "models/comicmodel.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ComicChangesTest {

using ComicModelTest::rowsOf;
using DBHelperTest::Library;

struct Fixture
{
    quint64 folder = 0;
    quint64 label = 0;
    quint64 readingList = 0;
    quint64 childList = 0;
    quint64 plainList = 0;
    quint64 c1 = 0;
    quint64 c3 = 0;
    quint64 one = 0;
    quint64 five = 0;
    quint64 nine = 0;
    quint64 dInfo = 0;
};

inline Fixture buildFixture(Library &library)
{
    Fixture f;
    QSqlDatabase &db = library.db();
    f.folder = library.addFolder(1, QStringLiteral("F"));
    f.c1 = library.addComic(f.folder, "c1.cbz", 1, QStringLiteral("1"), QStringLiteral("Saga"));
    f.c3 = library.addComic(f.folder, "c3.cbz", 3, QStringLiteral("3"), QStringLiteral("Saga"));
    f.one = library.addComic(f.folder, "one.cbz", 4, QStringLiteral("4"), {}, 1);
    const quint64 d = library.addComic(f.folder, "d.cbz", 7);
    f.dInfo = library.comicInfoIdOf(d);
    f.five = library.addPlaceholder(QStringLiteral("Five"), QStringLiteral("k5"), QStringLiteral("5"));
    library.placeInFolder(f.five, f.folder);
    library.placeInFolder(library.addPlaceholder(QStringLiteral("Bare"), {}, QStringLiteral("6")), f.folder);
    f.nine = library.addPlaceholder(QStringLiteral("Nine"), QStringLiteral("k9"), QStringLiteral("9"));

    const auto setInfo = [&](quint64 comicId, const QString &assignments) {
        library.exec(QStringLiteral("UPDATE comic_info SET %1 WHERE id = %2").arg(assignments).arg(library.comicInfoIdOf(comicId)));
    };
    setInfo(f.c1, QStringLiteral("hasBeenOpened = 1, lastTimeOpened = 200, currentPage = 2"));
    setInfo(f.c3, QStringLiteral("hasBeenOpened = 1, lastTimeOpened = 300, currentPage = 4, rating = 3"));
    setInfo(f.one, QStringLiteral("hasBeenOpened = 1, lastTimeOpened = 100, currentPage = 1, read = 1"));

    bool found = false;
    DBHelper::insertComicsInFavorites({DBHelper::loadComic(f.c3, db, found), DBHelper::loadComic(f.c1, db, found)}, db);
    f.label = DBHelper::insertLabel(QStringLiteral("L"), Tessary::red, db);
    DBHelper::addEntries(labelEntryTable, f.label, {ComicId(f.c3), ComicId(f.c1)}, db);
    f.readingList = library.addReadingList(QStringLiteral("R"));
    f.childList = library.addReadingList(QStringLiteral("R2"), f.readingList);
    f.plainList = library.addReadingList(QStringLiteral("P"));
    DBHelper::addEntries(readingListEntryTable, f.readingList,
                         {ComicId(f.c1), ComicId(d), PlaceholderId(f.five), ComicId(f.c1), PlaceholderId(f.nine)}, db);
    DBHelper::addEntries(readingListEntryTable, f.childList, {ComicId(f.c3)}, db);
    DBHelper::addEntries(readingListEntryTable, f.plainList, {ComicId(f.c1), ComicId(f.c3), ComicId(f.one)}, db);
    library.exec(QStringLiteral("UPDATE reading_list_entry SET last_known_name = 'd.cbz', last_known_path = '/F/d.cbz' "
                                "WHERE comic_info_id = %1")
                         .arg(f.dInfo));
    library.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(d));

    for (const QString &key : {QStringLiteral("k5"), QStringLiteral("k9")}) {
        const QString file = placeholderCoverPath(library.dataFolder(), key);
        QDir().mkpath(QFileInfo(file).path());
        QFile cover(file);
        if (cover.open(QIODevice::WriteOnly))
            cover.write("jpg");
    }
    return f;
}

// Every row of the tables the model writes, for before-and-after comparisons.
inline QStringList dumpTables(const QSqlDatabase &db)
{
    QStringList dump;
    for (const char *table : {"comic", "comic_info", "comic_default_reading_list", "reading_list_entry", "label_entry",
                              "placeholder", "folder_placeholder"}) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(table))))
            dump << QStringLiteral("%1 unreadable: %2").arg(QLatin1String(table), query.lastError().text());
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            dump << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return dump;
}

// Another program holding a write transaction on the library: every write of
// the model waits out the busy time-out and fails, while reads go on. As a
// reader it lets writes in but keeps their commit out.
class WriteBlocker
{
public:
    enum Hold { Writing, Reading };
    explicit WriteBlocker(const QString &dbFile, Hold hold = Writing)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.setDatabaseName(dbFile);
        if (!db.open())
            return;
        QSqlQuery query(db);
        if (hold == Writing) {
            m_holding = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        } else {
            m_holding = query.exec(QStringLiteral("BEGIN")) && query.exec(QStringLiteral("SELECT count(*) FROM comic"))
                    && query.next();
            query.finish();
        }
    }
    bool isHolding() const { return m_holding; }
    ~WriteBlocker()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name());
            db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(name());
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name()); }

private:
    static QString name() { return QStringLiteral("writeBlocker"); }
    bool m_holding = false;
};

} // namespace ComicChangesTest
