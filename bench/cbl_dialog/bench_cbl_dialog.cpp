// Two figures of the import dialog:
//  - a model of 5,000 entries shown in the entry list through the filter
//    model, with the dialog's count update connected: "Import as missing" on
//    all of them at once, beside one setEntries of the same entries
//    (target: at most 2x);
//  - the find-comic page's search for a common word in a generated library of
//    100,000 comics, beside the sqlite3 program running the same SELECT with
//    LIMIT 500 and its output sent to /dev/null (target: at most 1.5x).
//
//   bench_cbl_dialog [comics]     (default 100000)

#include "benchtiming.h"
#include "cbl/cblentriesview.h"
#include "cbl/cblfindcomicpage.h"
#include "cbl/cblimportfiltermodel.h"
#include "cbl/cblimportmodel.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <numeric>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Twenty words. A series takes one by row number and a title three at random, so "moon" is in
// every twentieth series and in about 14% of the titles.
const QStringList words
        = { "moon",  "star", "shadow", "iron",  "silver", "night",  "storm",   "river", "ember", "glass",
            "crown", "wolf", "raven",  "frost", "echo",   "harbor", "lantern", "comet", "thorn", "atlas" };

// Makes two kinds of entry. Where i is a multiple of three there are two candidates and no match,
// as for i = 0 with ids 1 and 100001; the others have one candidate, which is also the match. The
// whole list is built before the timing starts.
QList<CblImportEntry> entries(int count)
{
    QList<CblImportEntry> list;
    for (int i = 0; i < count; ++i) {
        CblImportEntry entry;
        entry.book.series = QStringLiteral("Series %1").arg(i % 300);
        entry.book.number = QString::number(i);
        CblLibraryComic comic;
        comic.id = quint64(i + 1);
        comic.series = entry.book.series;
        comic.number = entry.book.number;
        comic.hasFile = true;
        comic.path = QStringLiteral("/Series/%1.cbz").arg(i);
        entry.result.candidates.append(comic);
        if (i % 3 != 0) {
            entry.result.match = entry.result.candidates.first();
            entry.result.tier = 1;
        } else {
            CblLibraryComic other = comic;
            // The offset keeps the second candidate's id clear of the first candidates' ids, which
            // run from 1 to count.
            other.id += 100000;
            entry.result.candidates.append(other);
        }
        // Stays unset for the entries with two candidates, as their match was never set.
        entry.chosen = entry.result.match;
        list.append(entry);
    }
    return list;
}

// Fills the library in one transaction, which spares SQLite a sync to disk for each row. On a
// failure it returns before the commit.
bool generate(QSqlDatabase &db, int comics)
{
    // The fixed seed gives every run the same titles, so figures from different runs can be
    // compared.
    QRandomGenerator random(20261227);
    if (!db.transaction())
        return false;
    QSqlQuery info(db);
    info.prepare(
            "INSERT INTO comic_info (hash, title, series, number, volume) VALUES (:hash, :title, :series, :number, "
            ":volume)");
    QSqlQuery comic(db);
    comic.prepare("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (1, :info, :name, :path)");
    for (int n = 0; n < comics; ++n) {
        QStringList title;
        for (int w = 0; w < 3; ++w)
            title.append(words.at(int(random.bounded(quint32(words.size())))));
        info.bindValue(":hash", QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')) + QString::number(1000 + n));
        info.bindValue(":title", title.join(u' '));
        // Because 500 is a multiple of the twenty words, a number always comes with the same word
        // and there are at most 500 series: rows 20 and 520 are both "moon tales 20".
        info.bindValue(":series", words.at(n % words.size()) + QStringLiteral(" tales ") + QString::number(n % 500));
        info.bindValue(":number", QString::number(n % 100 + 1));
        info.bindValue(":volume", QString::number(1960 + n % 60));
        if (!info.exec())
            return false;
        comic.bindValue(":info", info.lastInsertId());
        comic.bindValue(":name", QStringLiteral("c%1.cbz").arg(n));
        comic.bindValue(":path", QStringLiteral("/c%1.cbz").arg(n));
        if (!comic.exec())
            return false;
    }
    return db.commit();
}

// The statement of a prepared query with its bound values written in.
QString literalStatement(const QSqlQuery &query)
{
    QString sql = query.lastQuery();
    // Finds named placeholders such as ":text". Each name is collected once, since the replacement
    // below covers all its occurrences.
    static const QRegularExpression placeholder(QStringLiteral(":[A-Za-z_][A-Za-z0-9_]*"));
    QStringList names;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(sql)) {
        if (!names.contains(match.captured()))
            names.append(match.captured());
    }
    // Longer names first, so ":p1" never replaces the start of ":p10".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : names) {
        const QVariant value = query.boundValue(name);
        // Integers are written bare and everything else as quoted text, so that sqlite3 compares
        // values of the same kind as the bound ones. A quote inside text is doubled: O'Neil
        // becomes 'O''Neil'.
        const bool number = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                || value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt;
        const QString literal = number
                ? value.toString()
                : QLatin1Char('\'') + value.toString().replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
        sql.replace(name, literal);
    }
    return sql + u';';
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object, which picks its platform plugin when it is
    // constructed. With it the benchmark needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int comics = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    // The bulk change beside a reset.
    const QList<CblImportEntry> list = entries(5000);
    // Declared before the filter and the view, so it is destroyed after them and neither outlives
    // its source.
    CblImportModel model;
    CblImportFilterModel filter;
    filter.setSourceModel(&model);
    CblEntriesView view;
    view.setModel(&filter);
    view.resize(1000, 600);
    view.show();
    int counted = 0;
    // The connection is direct, so the counting runs inside the importAsMissing call that reports
    // the change and is part of its time.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] {
        // What the dialog's count update reads after every changed row.
        counted = model.countWithStatus(0) + model.countWithStatus(1) + model.countWithStatus(2)
                + model.countWithStatus(3) + model.countWithComic();
    });
    // Row numbers 0 to 4999 of the import model itself, not of the filter over it.
    QList<int> rows(list.size());
    std::iota(rows.begin(), rows.end(), 0);
    // Taking turns: each bulk change starts from freshly set entries.
    QList<double> resets;
    QList<double> bulks;
    // There is no warm-up run here; the median of seven times, the fourth when sorted, keeps a
    // slow first run out of the figure.
    for (int run = 0; run < 7; ++run) {
        resets.append(Bench::timedMs([&] { model.setEntries(list); }));
        bulks.append(Bench::timedMs([&] { model.importAsMissing(rows); }));
    }
    const double setMs = Bench::median(resets);
    const double missingMs = Bench::median(bulks);
    out() << QStringLiteral("setEntries of 5,000 entries: %1 ms").arg(setMs, 0, 'f', 2) << Qt::endl;
    out() << QStringLiteral("Import as missing on all 5,000: %1 ms = %2x setEntries (target: at most 2x); %3 counted")
                     .arg(missingMs, 0, 'f', 2)
                     .arg(missingMs / setMs, 0, 'f', 2)
                     .arg(counted)
          << Qt::endl;

    // The search.
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("library"));
    const QString dataFolder = library + QStringLiteral("/.tessarylibrary");
    QDir().mkpath(dataFolder);
    const QString file = dataFolder + QStringLiteral("/library.tdb");
    {
        QSqlDatabase created = DataBaseManagement::createDatabase(file);
        const QString name = created.connectionName();
        // The handle has to let go of the connection before removeDatabase, or Qt warns that it is
        // still in use.
        created = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QString statement;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
        const QString name = db.connectionName();
        if (!db.isOpen() || !generate(db, comics)) {
            out() << "could not generate the library" << Qt::endl;
            return 1;
        }
        // Taken from the program's own search code with the page's own limit, so sqlite3 is given
        // the statement the program builds.
        QSqlQuery query
                = DBHelper::comicsSearchQuery(db, QStringLiteral("moon"), CblFindComicPage::searchLimit, std::nullopt);
        statement = literalStatement(query);
        // Releases the prepared statement, which would otherwise still hold the connection when it
        // is closed and removed.
        query = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    const QString script = dir.filePath(QStringLiteral("search.sql"));
    {
        // The block closes the file, so its text is on disk before sqlite3 reads it.
        QFile scriptFile(script);
        if (!scriptFile.open(QIODevice::WriteOnly))
            return 1;
        scriptFile.write(statement.toUtf8());
    }
    CblFindComicPage page(library, 1);
    page.show();
    // The page is driven from outside through its child widgets: the text field, the timer that
    // sets off a search and the label that shows when one is done.
    auto *search = page.findChild<QLineEdit *>();
    auto *timer = page.findChild<QTimer *>();
    QLabel *heading = nullptr;
    for (QLabel *label : page.findChildren<QLabel *>()) {
        if (label->accessibleName() == u"Shown comics")
            heading = label;
    }
    // With no delay on the timer, the measured time is the search and the listing rather than the
    // pause after typing.
    timer->setInterval(0);
    // Set once. Setting the same text again would not signal a change, so each measured run starts
    // the timer itself.
    search->setText(QStringLiteral("moon"));
    const auto runPageSearch = [&] {
        // The empty heading marks the search as pending. With the previous run's text left in it,
        // the loop below would end at once.
        heading->clear();
        timer->start();
        // Events have to be handled here for the timer to fire and the result to arrive; the flag
        // lets the thread sleep between them.
        while (heading->text().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    const auto [cliMs, pageMs] = Bench::alternatingMediansMs(
            7,
            [&] {
                // This time includes starting the program and opening the database, not just the
                // SELECT. The wait has no time limit.
                QProcess process;
                process.setStandardOutputFile(QProcess::nullDevice());
                process.start(QStringLiteral("sqlite3"), { file, QStringLiteral(".read ") + script });
                process.waitForFinished(-1);
            },
            runPageSearch);
    out() << QStringLiteral("library of %1 comics; sqlite3 search SELECT with LIMIT 500 to /dev/null: %2 ms")
                     .arg(comics)
                     .arg(cliMs, 0, 'f', 1)
          << Qt::endl;
    out() << QStringLiteral("find-comic page search for \"moon\" (500 rows listed): %1 ms = %2x sqlite3 (target: at "
                            "most 1.5x)")
                     .arg(pageMs, 0, 'f', 1)
                     .arg(pageMs / cliMs, 0, 'f', 2)
          << Qt::endl;
    return 0;
}
