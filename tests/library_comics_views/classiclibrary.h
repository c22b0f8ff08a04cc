#pragma once

// The library the classic view's tests show, made here: folder "Saga" with
// `count` comics numbered 1 to count (titles "Saga #n"), each with a cover
// file drawn in its own colour; every third one read, every fourth one
// rated, all of them favourites. Reading list "Mixed": Saga #1, a deleted
// comic and the placeholder "Missing #9". Reading list "Plain": Saga #1 and
// #2. Folder "Empty" has nothing. The test's own connection is released, so
// the models open the library as the program does.

#include "db/tst_dbhelper_fixture.h"
#include "util/librarypaths.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace ClassicViewTest {

struct Fixture
{
    quint64 saga = 0;
    quint64 empty = 0;
    quint64 mixed = 0;
    quint64 plain = 0;
    QList<quint64> comics; // in folder order
};

inline void drawCover(const QString &path, int n)
{
    QImage cover(300, 450, QImage::Format_RGB32);
    cover.fill(QColor::fromHsv((n * 37) % 360, 150, 200));
    QPainter painter(&cover);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(90);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(cover.rect(), Qt::AlignCenter, QString::number(n));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.drawText(cover.rect().adjusted(0, 20, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("SAGA"));
    painter.end();
    QDir().mkpath(QFileInfo(path).path());
    cover.save(path, "JPG");
}

inline Fixture buildLibrary(DBHelperTest::Library &library, int count = 12)
{
    Fixture f;
    QSqlDatabase &db = library.db();
    f.saga = library.addFolder(1, QStringLiteral("Saga"));
    f.empty = library.addFolder(1, QStringLiteral("Empty"));
    QList<ComicDB> favourites;
    for (int n = 1; n <= count; ++n) {
        const quint64 id = library.addComic(f.saga, QStringLiteral("Saga %1.cbz").arg(n, 3, 10, QLatin1Char('0')), n,
                                            QString::number(n), QStringLiteral("Saga"), 20 + n);
        f.comics << id;
        const quint64 info = library.comicInfoIdOf(id);
        library.exec(QStringLiteral("UPDATE comic_info SET title = 'Chapter %1', date = '%2/3/2012', "
                                    "read = %3, rating = %4, currentPage = %5, hasBeenOpened = %6 WHERE id = %7")
                             .arg(n)
                             .arg(n % 28 + 1)
                             .arg(n % 3 == 0 ? 1 : 0)
                             .arg(n % 4 == 0 ? n % 5 + 1 : 0)
                             .arg(n % 3 == 0 ? 20 + n : (n % 2 == 0 ? 5 : 1))
                             .arg(n % 2 == 0 || n % 3 == 0 ? 1 : 0)
                             .arg(info));
        drawCover(coverPathForComicHash(library.dataFolder(), DBHelperTest::hashFor(n)), n);
        bool found = false;
        favourites << DBHelper::loadComic(id, db, found);
    }
    DBHelper::insertComicsInFavorites(favourites, db);

    const quint64 gone = library.addComic(f.saga, QStringLiteral("Gone.cbz"), 900);
    const quint64 goneInfo = library.comicInfoIdOf(gone);
    const quint64 missing = library.addPlaceholder(QStringLiteral("Missing"), {}, QStringLiteral("9"));
    f.mixed = library.addReadingList(QStringLiteral("Mixed"));
    f.plain = library.addReadingList(QStringLiteral("Plain"));
    DBHelper::addEntries(readingListEntryTable, f.mixed,
                         { ComicId(f.comics.first()), ComicId(gone), PlaceholderId(missing) }, db);
    DBHelper::addEntries(readingListEntryTable, f.plain, { ComicId(f.comics.at(0)), ComicId(f.comics.at(1)) }, db);
    library.exec(QStringLiteral("UPDATE reading_list_entry SET last_known_name = 'Gone.cbz' WHERE comic_info_id = %1")
                         .arg(goneInfo));
    library.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(gone));
    library.release();
    return f;
}

} // namespace ClassicViewTest
