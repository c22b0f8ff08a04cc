// The classic comics view over a generated folder of 10,000 comics: the
// median time of ClassicComicsView::setModel (cover paths, read marks and
// grey flags into the flow, the header layout, the state column) against
// what it is built from, measured in the same run: ComicModel::getCoverPaths
// + ComicModel::getReadList + a plain QTableView::setModel of the same model.
// Target: at most 1.5x. Both widgets are shown; the view already shows
// another folder of that size with its flow drawn, as when the user chooses
// the next folder. Needs a display (xvfb-run -a).

#include "benchlibrary.h"
#include "benchtiming.h"
#include "support/windowwait.h"

#include "comics_views/classiccomicsview.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <numeric>

using Bench::median;
using Bench::out;
using Bench::timedMs;

namespace {

constexpr int folderComics = 10000;
constexpr int runs = 15;

// Folder "Big": numbered comics, every fifth one read, every seventh opened.
quint64 generateFolder(QSqlDatabase &db)
{
    db.transaction();
    const quint64 folderId = Bench::generateBigFolder(db, folderComics, [](int n) {
        Bench::GeneratedComic comic;
        comic.currentPage = n % 24 + 1;
        comic.opened = n % 7 == 0;
        comic.read = n % 5 == 0;
        comic.number = QString::number(n);
        comic.fileName = QStringLiteral("comic %1.cbz").arg(n);
        return comic;
    });
    if (folderId != 0)
        db.commit();
    return folderId;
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
    QList<ClassicComicsView::SetModelTimes> parts;
    for (int run = 0; run < runs; ++run) {
        {
            QTableView table;
            table.resize(1000, 400);
            table.show();
            if (!QTest::qWaitForWindowExposed(&table, TestSupport::windowWaitMs))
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
            if (!QTest::qWaitForWindowExposed(&classic, TestSupport::windowWaitMs))
                out() << "the view was not shown" << Qt::endl;
            QTest::qWait(300);
            view.append(timedMs([&] { classic.setModel(&model); }));
            parts.append(classic.lastSetModelTimes());
        }
    }
    const double ratio = median(view) / median(reference);
    // The parts of the run of median length, on the clock of that run.
    QList<int> order(view.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return view[a] < view[b]; });
    const ClassicComicsView::SetModelTimes &typical = parts[order[order.size() / 2]];
    out() << QStringLiteral("  setModel: %1 ms; cover paths + read list + plain table: %2 ms; ratio %3 (%4)")
                     .arg(median(view), 0, 'f', 2)
                     .arg(median(reference), 0, 'f', 2)
                     .arg(ratio, 0, 'f', 2)
                     .arg(ratio <= 1.5 ? QStringLiteral("within 1.5x") : QStringLiteral("OVER the 1.5x target"))
          << Qt::endl;
    out() << QStringLiteral("    of which table %1 ms, flow %2 ms, header %3 ms, state column %4 ms")
                     .arg(typical.tableMs, 0, 'f', 2)
                     .arg(typical.flowMs, 0, 'f', 2)
                     .arg(typical.headerMs, 0, 'f', 2)
                     .arg(typical.stateColumnMs, 0, 'f', 2)
          << Qt::endl;
    return 0;
}
