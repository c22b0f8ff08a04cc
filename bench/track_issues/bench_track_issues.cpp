// Tracking missing issues in a folder of 2,000 comics (numbered 1 to 2000):
// - one keystroke's work on a list of 3,000 issues (the edit's validator and
//   the preview the new text starts), against TrackedIssues::validate of the
//   same text alone; target: at most 3 times the reference;
// - "Track" of 3,000 new issues, against 3,000 INSERTs into placeholder and
//   folder_placeholder through QSqlQuery in one transaction; target: at most
//   twice the reference.
// Run offscreen; the figures are printed.

#include "benchlibrary.h"
#include "benchtiming.h"

#include "db/columnlists.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "db/dbrowreaders.h"
#include "db/trackedissues.h"
#include "gui/widgets/tessaryfieldedit.h"
#include "properties_dialog/propertiesdialog.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QValidator>

using namespace Bench;

namespace {

// The issue texts below rest on this count: with issues 1 to 2000 in the folder, 2001 to 5000 are
// all new, while a range starting at 1 overlaps it.
constexpr int comicCount = 2000;
// The keystroke part asks for three times as many runs (21). The "Track" part makes one turn more
// (8) and drops the first, which leaves an odd 7 with a true middle value.
constexpr int runs = 7;

// Called after each half of a "Track" turn, so that both the reference and the dialog start from
// empty tables. The linking rows go first, so that none is left pointing at a deleted placeholder.
void removePlaceholders(const QString &dataFolder)
{
    withLibraryDb(dataFolder, [](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("DELETE FROM folder_placeholder"));
        query.exec(QStringLiteral("DELETE FROM placeholder"));
        return true;
    });
}

// Counts the links to folders, not the placeholders themselves; -1 means that the query gave no
// row.
int placeholderCount(const QString &dataFolder)
{
    return withLibraryDb(dataFolder, [](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("SELECT COUNT(*) FROM folder_placeholder"));
        return query.next() ? query.value(0).toInt() : -1;
    });
}

// Issues 2001 to 5000 as a person might paste them: one by one.
QString separateIssues(int first, int last)
{
    QStringList parts;
    for (int n = first; n <= last; ++n)
        parts.append(QString::number(n));
    // Both ends are included: 2001 and 5000 give "2001, 2002, ..., 5000", which is 3,000 numbers.
    return parts.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString libraryPath = dir.filePath(QStringLiteral("library"));
    const QString dataFolder = libraryDataFolderPath(libraryPath);
    // The file name carries n and the issue number n + 1, so comic4.cbz is issue 5.
    const quint64 folderId = createBigFolderLibrary(libraryPath, comicCount, [](int n) {
        GeneratedComic comic;
        comic.fileName = QStringLiteral("comic%1.cbz").arg(n);
        comic.number = n + 1;
        return comic;
    });
    if (folderId == 0) {
        out() << "could not generate the library" << Qt::endl;
        return 1;
    }
    // Read once and handed to the dialog again on every turn. If the numbers can't be read the
    // list is empty, which the count printed next reveals.
    const auto [numbers, run] = withLibraryDb(dataFolder, [folderId](QSqlDatabase &db) {
        return std::pair { DBHelper::folderIssueNumbers(folderId, db).value_or(QList<QString>()),
                           DBHelper::folderSeriesDefaults(folderId, db) };
    });
    out() << numbers.size() << " comics in the folder" << Qt::endl;

    PropertiesDialog dialog;
    dialog.setLibraryPath(libraryPath);
    dialog.setDatabasePath(dataFolder);
    dialog.setTrackMissingIssues(FolderId(folderId), QStringLiteral("Big"), run, numbers);
    // Both widgets are found by object name, so these names must match those that the dialog gives
    // them.
    auto *issueList = dialog.findChild<QLineEdit *>(QStringLiteral("issueListEdit"));
    auto *trackButton = dialog.findChild<QPushButton *>(QStringLiteral("saveButton"));

    // Two texts of 3,000 issues each, typed in turns so that every keystroke
    // changes the text; 2,000 of the range form are in the folder already.
    struct Typing
    {
        QString label;
        QStringList texts;
    };
    // The second text of each pair is the first moved up by one. "2-3001" thus has 1,999 issues
    // that are in the folder and 1,001 that are new, against 2,000 and 1,000 for "1-3000".
    const QList<Typing> typings {
        { QStringLiteral("\"1-3000\" (ranges)"), { QStringLiteral("1-3000"), QStringLiteral("2-3001") } },
        { QStringLiteral("3,000 separate numbers"), { separateIssues(2001, 5000), separateIssues(2002, 5001) } },
    };
    for (const Typing &typing : typings) {
        // Each side counts its own turns. With one shared counter, strictly alternating calls
        // would hand each side the same text every time, and QLineEdit does not signal a change
        // when its text stays the same.
        int referenceTurn = 0;
        int ourTurn = 0;
        const auto [referenceMs, oursMs] = alternatingMediansMs(
                runs * 3,
                [&] {
                    const TrackedIssues issues = TrackedIssues::validate(typing.texts.at(referenceTurn++ % 2));
                    Q_UNUSED(issues);
                },
                [&] {
                    // A copy, because validate takes the text and the cursor position by reference
                    // and may change them. The position is the end of the text, where the cursor
                    // stands after typing.
                    QString text = typing.texts.at(ourTurn++ % 2);
                    int position = int(text.size());
                    // Follows a key press: QLineEdit asks the validator first and takes over the
                    // text only if it isn't Invalid, so both costs belong to the keystroke.
                    if (issueList->validator()->validate(text, position) != QValidator::Invalid)
                        issueList->setText(text);
                });
        out() << "keystroke on " << typing.label << ": preview " << oursMs << " ms, TrackedIssues::validate alone "
              << referenceMs << " ms (" << oursMs / referenceMs << "x the reference, target <= 3x); feedback: "
              << dialog.findChild<QLabel *>(QStringLiteral("issueListFeedbackLabel"))->text().left(60) << Qt::endl;
    }

    // "Track" of 3,000 new issues, and the reference with the rows the
    // dialog writes (every placeholder column bound).
    const QString trackedText = QStringLiteral("2001-5000");
    QList<double> referenceTimes;
    QList<double> trackTimes;
    int tracked = 0;
    for (int turn = 0; turn <= runs; ++turn) {
        // Opening the library through withLibraryDb and the final commit are both inside the
        // measured time.
        referenceTimes.append(timedMs([&] {
            withLibraryDb(dataFolder, [&](QSqlDatabase &db) {
                // Without the transaction each INSERT would be committed on its own, and the
                // reference would mostly measure commits.
                db.transaction();
                QSqlQuery insert(db);
                // Column names and bind names come from the same list, so they stay in step when a
                // column is added.
                insert.prepare(QStringLiteral("INSERT INTO placeholder (")
                               + DBHelper::placeholderColumns().join(QStringLiteral(", "))
                               + QStringLiteral(") VALUES (") + bindNameList(DBHelper::placeholderColumns())
                               + QLatin1Char(')'));
                QSqlQuery place(db);
                place.prepare(QStringLiteral("INSERT INTO folder_placeholder (folder_id, placeholder_id) VALUES "
                                             "(:folder_id, :placeholder_id)"));
                // A bound value survives exec, so the folder is bound once and only the
                // placeholder id changes in the loop.
                place.bindValue(QStringLiteral(":folder_id"), static_cast<qint64>(folderId));
                for (int n = 2001; n <= 5000; ++n) {
                    Placeholder placeholder;
                    placeholder.series = QStringLiteral("Saga");
                    placeholder.number = QString::number(n);
                    DBHelper::bindPlaceholder(placeholder, insert);
                    exec(insert);
                    // Has to be read before the next placeholder is inserted, as it ties the link
                    // to the row just written.
                    place.bindValue(QStringLiteral(":placeholder_id"), insert.lastInsertId());
                    exec(place);
                }
                return db.commit();
            });
        }));
        // Otherwise the dialog would meet the reference's 3,000 issues as already tracked.
        removePlaceholders(dataFolder);

        // The dialog is filled and shown anew on each turn, outside the measured time.
        dialog.setTrackMissingIssues(FolderId(folderId), QStringLiteral("Big"), run, numbers);
        issueList->setText(trackedText);
        dialog.show();
        // click() runs directly connected slots before it returns, so their work is what gets
        // timed.
        trackTimes.append(timedMs([&] { trackButton->click(); }));
        // Counted before the clean-up and outside the timing; 3,000 shows that the click really
        // stored the whole range.
        tracked = placeholderCount(dataFolder);
        removePlaceholders(dataFolder);
    }
    // The first turn warms the caches.
    referenceTimes.removeFirst();
    trackTimes.removeFirst();
    const double reference = median(referenceTimes);
    const double track = median(trackTimes);
    out() << "reference, 3,000 INSERTs into placeholder and folder_placeholder in one transaction: " << reference
          << " ms" << Qt::endl;
    out() << "\"Track\" of 3,000 new issues: " << track << " ms (" << track / reference
          << "x the reference, target <= 2x); placeholders in the last run: " << tracked << Qt::endl;
    return 0;
}
