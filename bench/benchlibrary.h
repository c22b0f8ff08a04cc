#pragma once

// A large generated library for the benchmarks of the comic models and
// views: the folder "Big" filled with comics made up row by row, written
// with prepared statements in the caller's transaction.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTextStream>
#include <QVariant>

#include <functional>

namespace Bench {

inline QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Runs the prepared statement; a failure is printed.
inline bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    out() << "statement failed: " << query.lastError().text() << Qt::endl;
    return false;
}

// The hash of generated comic n: 40 hexadecimal digits of n, then a size.
inline QString comicHash(int n)
{
    return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')) + QString::number(20000000 + n);
}

// What varies between the generated comics. Every one has 24 pages, the
// series "Saga", the title "Title of comic <n>", the hash comicHash(n) and
// an added date going back one day per comic over 400 days.
struct GeneratedComic
{
    int currentPage = 1;
    bool opened = false;
    bool read = false;
    QVariant number; // null for none
    // "<fileName>" in "/Big"; empty for a comic_info row without a comic,
    // as a comic whose file left the library leaves behind.
    QString fileName;
};

// Inserts the folder "Big" (path "/Big") below the root and the comics that
// `comicAt` describes for n = 0 .. count - 1, in that order. The folder's id,
// 0 when a statement failed.
inline quint64 generateBigFolder(QSqlDatabase &db, int count, const std::function<GeneratedComic(int)> &comicAt)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QSqlQuery folder(db);
    folder.prepare(QStringLiteral("INSERT INTO folder (parentId, name, path, added) VALUES (1, 'Big', '/Big', :added)"));
    folder.bindValue(QStringLiteral(":added"), now);
    if (!exec(folder))
        return 0;
    const quint64 folderId = folder.lastInsertId().toULongLong();
    QSqlQuery info(db);
    info.prepare(QStringLiteral("INSERT INTO comic_info (hash, numPages, currentPage, hasBeenOpened, read, added, "
                                "number, series, title) VALUES (:hash, 24, :page, :opened, :read, :added, :number, "
                                "'Saga', :title)"));
    QSqlQuery comic(db);
    comic.prepare(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (:parentId, "
                                 ":comicInfoId, :fileName, :path)"));
    for (int n = 0; n < count; ++n) {
        const GeneratedComic generated = comicAt(n);
        info.bindValue(QStringLiteral(":hash"), comicHash(n));
        info.bindValue(QStringLiteral(":page"), generated.currentPage);
        info.bindValue(QStringLiteral(":opened"), generated.opened);
        info.bindValue(QStringLiteral(":read"), generated.read);
        info.bindValue(QStringLiteral(":added"), now - (n % 400) * 86400);
        info.bindValue(QStringLiteral(":number"), generated.number);
        info.bindValue(QStringLiteral(":title"), QStringLiteral("Title of comic %1").arg(n));
        if (!exec(info))
            return 0;
        if (generated.fileName.isEmpty())
            continue;
        comic.bindValue(QStringLiteral(":parentId"), folderId);
        comic.bindValue(QStringLiteral(":comicInfoId"), info.lastInsertId());
        comic.bindValue(QStringLiteral(":fileName"), generated.fileName);
        comic.bindValue(QStringLiteral(":path"), QStringLiteral("/Big/") + generated.fileName);
        if (!exec(comic))
            return 0;
    }
    return folderId;
}

} // namespace Bench
