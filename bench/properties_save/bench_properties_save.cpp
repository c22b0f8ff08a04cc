// A multi-edit save of series, publisher and genre over 1,000 comics (target:
// at most twice the reference), the reference being 1,000 UPDATEs of the same
// columns in one transaction through QSqlQuery; then the time of setComics
// over the same records. Run offscreen; the figures are printed.

#include "benchlibrary.h"
#include "benchtiming.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "gui/widgets/tessaryfieldedit.h"
#include "properties_dialog/propertiesdialog.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Bench;

namespace {

constexpr int comicCount = 1000;
constexpr int runs = 9;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString libraryPath = dir.filePath(QStringLiteral("library"));
    const QString dataFolder = libraryDataFolderPath(libraryPath);
    const quint64 folderId = createBigFolderLibrary(libraryPath, comicCount, [](int n) {
        GeneratedComic comic;
        comic.fileName = QStringLiteral("comic%1.cbz").arg(n);
        return comic;
    });
    if (folderId == 0) {
        out() << "could not generate the library" << Qt::endl;
        return 1;
    }
    // The comics' files exist, as in a library in use: loading a record whose
    // file is gone stops at the "Not found" box.
    QDir().mkpath(libraryPath + QStringLiteral("/Big"));
    for (int n = 0; n < comicCount; ++n) {
        QFile file(libraryPath + QStringLiteral("/Big/comic%1.cbz").arg(n));
        if (!file.open(QIODevice::WriteOnly)) {
            out() << "could not write " << file.fileName() << Qt::endl;
            return 1;
        }
    }

    QList<ComicRecord> records;
    QList<quint64> infoIds;
    withLibraryDb(dataFolder, [&](QSqlDatabase &db) {
        for (const ComicItem &item : DBHelper::getFolderItems(folderId, db)) {
            if (const ComicDB *comic = item.comicRecord()) {
                records.append(ComicRecordCase::Comic { *comic });
                infoIds.append(comic->info.id);
            }
        }
    });
    out() << records.size() << " comics" << Qt::endl;

    int round = 0;
    const auto reference = [&] {
        withLibraryDb(dataFolder, [&](QSqlDatabase &db) {
            db.transaction();
            QSqlQuery query(db);
            query.prepare(QStringLiteral("UPDATE comic_info SET series = :series, publisher = :publisher, genere = "
                                         ":genere, edited = 1 WHERE id = :id"));
            for (quint64 id : std::as_const(infoIds)) {
                query.bindValue(QStringLiteral(":series"), QStringLiteral("Series %1").arg(round));
                query.bindValue(QStringLiteral(":publisher"), QStringLiteral("Publisher %1").arg(round));
                query.bindValue(QStringLiteral(":genere"), QStringLiteral("Genre %1").arg(round));
                query.bindValue(QStringLiteral(":id"), static_cast<qint64>(id));
                query.exec();
            }
            db.commit();
        });
    };

    PropertiesDialog dialog;
    dialog.setLibraryPath(libraryPath);
    dialog.setDatabasePath(dataFolder);
    QList<double> references;
    QList<double> loads;
    QList<double> saves;
    // The reference and the save run in turns, so that both see the busy
    // machine as it is at that moment.
    for (int run = 0; run <= runs; ++run) {
        ++round;
        references.append(timedMs(reference));
        loads.append(timedMs([&] { dialog.setComics(records); }));
        for (const char *field : { "seriesEdit", "publisherEdit", "genreEdit" }) {
            auto *edit = dialog.findChild<TessaryFieldEdit *>(QLatin1String(field));
            edit->setText(QStringLiteral("%1 %2").arg(QLatin1String(field)).arg(round));
            edit->setModified(true);
        }
        dialog.show();
        saves.append(timedMs([&] { dialog.findChild<QPushButton *>(QStringLiteral("saveButton"))->click(); }));
    }
    // The first run warms the caches.
    references.removeFirst();
    loads.removeFirst();
    saves.removeFirst();
    const double referenceMs = median(references);
    const double save = median(saves);
    const QString check = [&] {
        QString value;
        withLibraryDb(dataFolder, [&](QSqlDatabase &db) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT count(*) FROM comic_info WHERE genere = 'genreEdit %1'").arg(round));
            if (query.next())
                value = query.value(0).toString();
        });
        return value;
    }();

    out() << "reference, 1,000 UPDATEs in one transaction: " << referenceMs << " ms" << Qt::endl;
    out() << "multi-edit save of three fields over 1,000 comics: " << save << " ms (" << save / referenceMs
          << "x the reference, target <= 2x); rows written in the last run: " << check << Qt::endl;
    out() << "setComics over 1,000 records (compare pass): " << median(loads) << " ms" << Qt::endl;
    return 0;
}
