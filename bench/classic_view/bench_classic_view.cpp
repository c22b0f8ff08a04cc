// The classic comics view over a generated folder of 10,000 comics: the
// median time of ClassicComicsView::setModel (cover paths, read marks and
// grey flags into the flow, the header layout, the state column) against
// what it is built from, measured in the same run: ComicModel::getCoverPaths
// + ComicModel::getReadList + a plain QTableView::setModel of the same model.
// Target: at most 1.5x. Both widgets are shown; the view already shows
// another folder of that size with its flow drawn, as when the user chooses
// the next folder. Needs a display (xvfb-run -a).

#include "comics_views/classiccomicsview.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

constexpr int folderComics = 10000;
constexpr int runs = 15;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    out() << "statement failed: " << query.lastError().text() << Qt::endl;
    return false;
}

QString hashOf(int n)
{
    return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')) + QString::number(20000000 + n);
}

// Folder "Big": numbered comics, every fifth one read, every seventh opened.
quint64 generateFolder(QSqlDatabase &db)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    db.transaction();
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
    for (int i = 0; i < folderComics; ++i) {
        info.bindValue(QStringLiteral(":hash"), hashOf(i));
        info.bindValue(QStringLiteral(":page"), i % 24 + 1);
        info.bindValue(QStringLiteral(":opened"), i % 7 == 0);
        info.bindValue(QStringLiteral(":read"), i % 5 == 0);
        info.bindValue(QStringLiteral(":added"), now - (i % 400) * 86400);
        info.bindValue(QStringLiteral(":number"), QString::number(i));
        info.bindValue(QStringLiteral(":title"), QStringLiteral("Title of comic %1").arg(i));
        if (!exec(info))
            return 0;
        comic.bindValue(QStringLiteral(":parentId"), folderId);
        comic.bindValue(QStringLiteral(":comicInfoId"), info.lastInsertId());
        comic.bindValue(QStringLiteral(":fileName"), QStringLiteral("comic %1.cbz").arg(i));
        comic.bindValue(QStringLiteral(":path"), QStringLiteral("/Big/comic %1.cbz").arg(i));
        if (!exec(comic))
            return 0;
    }
    db.commit();
    return folderId;
}

double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

double timedMs(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibraryBench"));
    QTemporaryDir dir;
    const QString libraryPath = dir.filePath(QStringLiteral("library"));
    const QString dataFolder = libraryDataFolderPath(libraryPath);
    QDir().mkpath(dataFolder);

    quint64 folderId = 0;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(libraryPath));
        const QString name = db.connectionName();
        if (db.isOpen())
            folderId = generateFolder(db);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    if (folderId == 0) {
        out() << "could not generate the library" << Qt::endl;
        return 1;
    }

    ComicModel model;
    model.setupFolderModelData(folderId, dataFolder);
    ComicModel previous;
    previous.setupFolderModelData(folderId, dataFolder);
    out() << "folder of " << model.rowCount() << " comics on " << QGuiApplication::platformName() << Qt::endl;

    QList<double> reference;
    QList<double> view;
    for (int run = 0; run < runs; ++run) {
        {
            QTableView table;
            table.resize(1000, 400);
            table.show();
            if (!QTest::qWaitForWindowExposed(&table))
                out() << "the table was not shown" << Qt::endl;
            reference.append(timedMs([&] {
                const QStringList paths = model.getCoverPaths(libraryPath);
                const QList<Tessary::TessaryComicReadStatus> marks = model.getReadList();
                table.setModel(&model);
                Q_UNUSED(paths);
                Q_UNUSED(marks);
            }));
        }
        {
            // A view already showing another folder, its flow drawn: the
            // case of choosing the next folder.
            ClassicComicsView classic;
            classic.resize(1000, 700);
            classic.setModel(&previous);
            classic.show();
            if (!QTest::qWaitForWindowExposed(&classic))
                out() << "the view was not shown" << Qt::endl;
            QTest::qWait(300);
            view.append(timedMs([&] { classic.setModel(&model); }));
        }
    }
    const double ratio = median(view) / median(reference);
    out() << QStringLiteral("  setModel: %1 ms; cover paths + read list + plain table: %2 ms; ratio %3 (%4)")
                     .arg(median(view), 0, 'f', 2)
                     .arg(median(reference), 0, 'f', 2)
                     .arg(ratio, 0, 'f', 2)
                     .arg(ratio <= 1.5 ? QStringLiteral("within 1.5x") : QStringLiteral("OVER the 1.5x target"))
          << Qt::endl;
    return 0;
}
