// The properties dialog's tracking mode: the feedback and the Track button as
// the issue list, the series, the volume and the title change; the edit that
// refuses lists too long to track; the fields that belong to a single issue;
// what "Track" writes into a real library (folder and reading list), what a
// failing database leaves behind, and the editing layout coming back.

#include "propertiesfixture.h"
#include "support/modalanswer.h"

#include "db/trackedissues.h"
#include "gui/widgets/tessaryfieldedit.h"
#include "gui/widgets/tessaryfieldplaintextedit.h"
#include "properties_dialog/propertiesdialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using PropertiesFixture::child;
using PropertiesFixture::Library;
using PropertiesFixture::prepare;

namespace {

// The folder the helpers use unless told otherwise. The query in trackInAFolder spells the same id
// out as 1, so the two must change together.
constexpr quint64 rootFolder = 1;

QString placeholdersFolder(const Library &library)
{
    return QDir(library.data()).filePath(QStringLiteral("covers/placeholders"));
}

// Returns bare file names without their folder. QDir lists nothing for a folder that does not
// exist, so "no covers" holds whether the folder is empty or was not created.
QStringList coverFiles(const Library &library)
{
    return QDir(placeholdersFolder(library)).entryList(QDir::Files);
}

// Returns the path on success and an empty string when the image cannot be saved, so a caller can
// check the result. QImage picks the file format from the suffix of the path.
QString writeImage(const QString &path)
{
    QImage image(120, 180, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return image.save(path) ? path : QString();
}

} // namespace

// Drives the tracking mode through the dialog's own widgets, found by object name, and then reads
// the library with SQL to see what was really written. The preview tests work without a library;
// the others create one, point the dialog at it with prepare, enter tracking mode, type, and click
// Track. The static helpers only shorten these steps and keep no state, so each test stands alone.
// Tests that count signals must attach their spies before the click.
class TestPropertiesDialogTracking : public QObject
{
    Q_OBJECT

private:
    static QLineEdit *issues(PropertiesDialog &dialog) { return child<QLineEdit>(dialog, "issueListEdit"); }
    static QString feedback(PropertiesDialog &dialog)
    {
        return child<QLabel>(dialog, "issueListFeedbackLabel")->text();
    }
    // Tracking uses the same button that saves in the editing mode; just its text differs. That is
    // why doneRestoresTheEditingLayout can use this helper for both.
    static QPushButton *track(PropertiesDialog &dialog) { return child<QPushButton>(dialog, "saveButton"); }
    // The folder as the comic coordinator hands it over.
    static void trackFolder(PropertiesDialog &dialog, const Library &library, quint64 folderId = rootFolder)
    {
        // Reads the folder's issue numbers and its series defaults in one visit to the database.
        // When no numbers come back, value_or turns that into an empty list, as for a folder
        // without issues.
        const auto [numbers, run] = library.withDb([folderId](QSqlDatabase &db) {
            return std::pair { DBHelper::folderIssueNumbers(folderId, db).value_or(QList<QString>()),
                               DBHelper::folderSeriesDefaults(folderId, db) };
        });
        // The name is fixed and is not looked up by id; it is what the window title shows. The
        // numbers are a snapshot: what reaches the folder after this call is not in them.
        dialog.setTrackMissingIssues(FolderId(folderId), QStringLiteral("Saga"), run, numbers);
    }
    static bool addFolderPlaceholder(const Library &library, const QString &number, quint64 folderId = rootFolder)
    {
        // Only the number is filled in, so a row made here can be told from one made by the dialog
        // by its empty series.
        Placeholder placeholder;
        placeholder.number = number;
        return library.withDb([&placeholder, folderId](QSqlDatabase &db) {
            return DBHelper::insertPlaceholderInFolder({ placeholder }, folderId, db);
        });
    }
    // Returns the id of the new list; the test that uses it takes zero as a failure.
    static quint64 addReadingList(const Library &library, const QString &name)
    {
        return library.withDb(
                [&name](QSqlDatabase &db) { return DBHelper::insertReadingList(name, std::nullopt, 0, db); });
    }
    static void setNumber(const Library &library, const QString &fileName, const QString &number)
    {
        // Both values are put between quotes as they are, so neither may contain a single quote.
        // The two-argument form of arg replaces both markers in one pass, so text from the number
        // is not searched for the second marker.
        library.sql(QStringLiteral("UPDATE comic_info SET number = '%1' WHERE id = (SELECT comicInfoId FROM comic "
                                   "WHERE fileName = '%2')")
                            .arg(number, fileName));
    }

private slots:
    // Qt Test calls this after each test function and each data row, failed ones included, so an
    // answer prepared for a message box does not reach the next test.
    void cleanup() { ModalAnswer::clear(); }

    // Each row describes one dialog: what the folder holds, what is typed, the series and title,
    // then the list, the feedback and the state of the button that must result. The bracketed
    // words are markers understood by preview.
    void preview_data()
    {
        QTest::addColumn<QStringList>("folderNumbers"); // a reading list when it holds "<list>"
        QTest::addColumn<QString>("typed"); // "<initial>" keeps what the dialog proposed
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expectedList");
        QTest::addColumn<QString>("expectedFeedback");
        QTest::addColumn<bool>("trackEnabled");

        const QString initial = QStringLiteral("<initial>");
        const QStringList list { QStringLiteral("<list>") };
        const QString check
                = QStringLiteral("Check the issues: a range must go up, and a part between commas cannot be empty.");
        // With 2, 3 and 6 in the folder, the gaps below the highest number are 1, 4 and 5. "Annual
        // 1" is a label and does not fill the gap at 1. Neighbours are joined, with a hyphen in
        // the edit and an en dash in the feedback.
        QTest::newRow("gaps of the folder")
                << QStringList { "2", "3", "6", "Annual 1" } << initial << QString() << QString()
                << QStringLiteral("1, 4-5") << QStringLiteral("3 issue(s) will be tracked: 1, 4–5.") << true;
        // "1-5, 3" stands for six entries. Issue 2 is in the folder and the second 3 is a repeat,
        // which leaves 1, 3, 4 and 5: four issues in two runs. The edit keeps the text as typed.
        QTest::newRow("present and repeated")
                << QStringList { "2" } << QStringLiteral("1-5, 3") << QString() << QString() << QStringLiteral("1-5, 3")
                << QStringLiteral("4 issue(s) will be tracked: 1, 3–5. 1 issue(s) already in the folder. 1 "
                                  "repeated issue(s).")
                << true;
        // Leading zeros do not make a different issue, so 007 is found in the folder as 7. With
        // nothing new left, the button is disabled although the list is well formed.
        QTest::newRow("007 is 7") << QStringList { "7" } << QStringLiteral("007") << QString() << QString()
                                  << QStringLiteral("007")
                                  << QStringLiteral("No new issues to track. 1 issue(s) already in the folder.")
                                  << false;
        // Labels are compared without regard to case, so "annual 1" matches "Annual 1" and just
        // issue 2 is new.
        QTest::newRow("case of a label") << QStringList { "Annual 1" } << QStringLiteral("annual 1, 2") << QString()
                                         << QString() << QStringLiteral("annual 1, 2")
                                         << QStringLiteral(
                                                    "1 issue(s) will be tracked: 2. 1 issue(s) already in the folder.")
                                         << true;
        QTest::newRow("descending range") << QStringList() << QStringLiteral("5-3") << QString() << QString()
                                          << QStringLiteral("5-3") << check << false;
        QTest::newRow("empty part") << QStringList() << QStringLiteral("1,,2") << QString() << QString()
                                    << QStringLiteral("1,,2") << check << false;
        // A comma at the end opens another part, which is empty, so this fails like "1,,2".
        // Completely empty text, in the next row, is no error: it just has nothing to track.
        QTest::newRow("trailing comma") << QStringList() << QStringLiteral("1,") << QString() << QString()
                                        << QStringLiteral("1,") << check << false;
        QTest::newRow("empty") << QStringList() << QString() << QString() << QString() << QString()
                               << QStringLiteral("No new issues to track.") << false;
        // The feedback names eight runs at most and puts an ellipsis for the rest. The count in
        // front still covers all nine issues.
        QTest::newRow("nine runs") << QStringList() << QStringLiteral("1, 3, 5, 7, 9, 11, 13, 15, 17") << QString()
                                   << QString() << QStringLiteral("1, 3, 5, 7, 9, 11, 13, 15, 17")
                                   << QStringLiteral("9 issue(s) will be tracked: 1, 3, 5, 7, 9, 11, 13, 15, ….")
                                   << true;
        QTest::newRow("1000 new") << QStringList() << QStringLiteral("1-1000") << QString() << QString()
                                  << QStringLiteral("1-1000")
                                  << QStringLiteral("1000 issue(s) will be tracked: 1–1000.") << true;
        // The warning starts above 1000 issues: the row before this one, with exactly 1000, has
        // none. It is advice only, and the button stays enabled.
        QTest::newRow("1001 new") << QStringList() << QStringLiteral("1-1001") << QString() << QString()
                                  << QStringLiteral("1-1001")
                                  << QStringLiteral("1001 issue(s) will be tracked: 1–1001. That is a lot of issues; "
                                                    "check the numbers.")
                                  << true;
        // A reading list supplies no series, so the user must. With two issues the title does not
        // help, since it belongs to a single issue, and the feedback does not offer it.
        QTest::newRow("list, two issues, no series")
                << list << QStringLiteral("1-2") << QString() << QStringLiteral("Title") << QStringLiteral("1-2")
                << QStringLiteral("2 issue(s) will be tracked: 1–2. Set a series or a volume.") << false;
        // For a single issue a title would be enough, so the request names it as a third choice.
        // The next row sets one, and the request goes away.
        QTest::newRow("list, one issue, nothing")
                << list << QStringLiteral("1") << QString() << QString() << QStringLiteral("1")
                << QStringLiteral("1 issue(s) will be tracked: 1. Set a series, a volume, or a title.") << false;
        QTest::newRow("list, one issue, a title")
                << list << QStringLiteral("1") << QString() << QStringLiteral("Title") << QStringLiteral("1")
                << QStringLiteral("1 issue(s) will be tracked: 1.") << true;
        // A series made of spaces counts as not set.
        QTest::newRow("list, blank series")
                << list << QStringLiteral("1-2") << QStringLiteral("   ") << QString() << QStringLiteral("1-2")
                << QStringLiteral("2 issue(s) will be tracked: 1–2. Set a series or a "
                                  "volume.")
                << false;
        QTest::newRow("list, two issues, a series")
                << list << QStringLiteral("1-2") << QStringLiteral("Saga") << QString() << QStringLiteral("1-2")
                << QStringLiteral("2 issue(s) will be tracked: 1–2.") << true;
    }

    void preview()
    {
        QFETCH(QStringList, folderNumbers);
        QFETCH(QString, typed);
        QFETCH(QString, series);
        QFETCH(QString, title);
        QFETCH(QString, expectedList);
        QFETCH(QString, expectedFeedback);
        QFETCH(bool, trackEnabled);

        // No library is set and the dialog is not shown: the preview has to work from the numbers
        // handed over and the text in the fields alone.
        PropertiesDialog dialog;
        if (folderNumbers == QStringList { QStringLiteral("<list>") })
            dialog.setTrackMissingIssues(ReadingListId(4), QStringLiteral("To read"));
        else
            dialog.setTrackMissingIssues(FolderId(rootFolder), QStringLiteral("Saga"), DescriptiveComicMetadata(),
                                         folderNumbers);
        child<TessaryFieldEdit>(dialog, "seriesEdit")->setText(series);
        child<TessaryFieldEdit>(dialog, "titleEdit")->setText(title);
        // An empty string is a real input, as in the "empty" row, so a marker is needed to say
        // that the proposed list should stay as it is.
        if (typed != QStringLiteral("<initial>"))
            issues(dialog)->setText(typed);
        QCOMPARE(issues(dialog)->text(), expectedList);
        QCOMPARE(feedback(dialog), expectedFeedback);
        QCOMPARE(track(dialog)->isEnabled(), trackEnabled);
        QCOMPARE(track(dialog)->text(), QStringLiteral("Track"));
    }

    void startValuesComeFromTheFolder()
    {
        Library library;
        QVERIFY(library.create(4));
        library.sql(QStringLiteral("UPDATE comic_info SET series = 'Saga', volume = '2012', publisher = 'Image'"));
        // One comic out of four disagrees about the series. The folder's defaults must still say
        // "Saga", which the other three share.
        library.sql(QStringLiteral("UPDATE comic_info SET series = 'Other' WHERE id = (SELECT comicInfoId FROM "
                                   "comic WHERE fileName = 'c4.cbz')"));
        setNumber(library, QStringLiteral("c1.cbz"), QStringLiteral("2"));
        setNumber(library, QStringLiteral("c2.cbz"), QStringLiteral("3"));
        setNumber(library, QStringLiteral("c3.cbz"), QStringLiteral("6"));
        setNumber(library, QStringLiteral("c4.cbz"), QStringLiteral("Annual 1"));
        // A placeholder counts as an issue the folder has. With 2, 3, 6 and 8 present, the gaps
        // are 1, 4, 5 and 7; without it the proposal would stop at 5.
        QVERIFY(addFolderPlaceholder(library, QStringLiteral("8")));

        PropertiesDialog dialog;
        prepare(dialog, library);
        trackFolder(dialog, library);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Track missing issues in \"Saga\""));
        QCOMPARE(issues(dialog)->text(), QStringLiteral("1, 4-5, 7"));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "seriesEdit")->text(), QStringLiteral("Saga"));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "volumeEdit")->text(), QStringLiteral("2012"));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "publisherEdit")->text(), QStringLiteral("Image"));
        QCOMPARE(feedback(dialog), QStringLiteral("4 issue(s) will be tracked: 1, 4–5, 7."));

        // The tracking layout.
        QCOMPARE(child<QLabel>(dialog, "issueListFeedbackLabel")->isHidden(), false);
        // The dialog is not shown in this test, so isVisible would be false for every child.
        // isVisibleTo asks whether the child would appear if the dialog were shown.
        QVERIFY(issues(dialog)->isVisibleTo(&dialog));
        QVERIFY(!child<TessaryFieldEdit>(dialog, "numberEdit")->isVisibleTo(&dialog));
        QVERIFY(!child<QWidget>(dialog, "comicVineLinkLabel")->isVisibleTo(&dialog));
        QVERIFY(!child<QWidget>(dialog, "typeCombo")->isEnabled());
        // In the editing mode the fields carry a hint about overwriting. While tracking there is
        // no value to overwrite, so the hint must be gone.
        QVERIFY(child<TessaryFieldEdit>(dialog, "genreEdit")->placeholderText().isEmpty());
        QVERIFY(child<TessaryFieldPlainTextEdit>(dialog, "writerEdit")->toPlainText().isEmpty());
        QCOMPARE(child<QLabel>(dialog, "sizeLabel")->text(), QStringLiteral("-"));
    }

    void theEditRefusesTooLongLists()
    {
        PropertiesDialog dialog;
        dialog.setTrackMissingIssues(FolderId(rootFolder), QStringLiteral("Saga"), DescriptiveComicMetadata(), {});
        QLineEdit *edit = issues(dialog);
        edit->setFocus();
        // Sent key by key, because the refusal concerns single keystrokes. On the way the text
        // passes through "1-", which is ill formed and still has to be accepted.
        QTest::keyClicks(edit, QStringLiteral("1-2999"));
        QCOMPARE(edit->text(), QStringLiteral("1-2999"));
        // 1 to 29999 would be far too many: the keystroke is refused.
        QTest::keyClick(edit, Qt::Key_9);
        QCOMPARE(edit->text(), QStringLiteral("1-2999"));
        QCOMPARE(feedback(dialog),
                 QStringLiteral("2999 issue(s) will be tracked: 1–2999. That is a lot of issues; "
                                "check the numbers."));
        // Exactly the limit is accepted, one more issue is not.
        edit->clear();
        // The prefixes stand for 3, 30 and 300 issues, so the last zero is what reaches the limit
        // of 3000.
        QTest::keyClicks(edit, QStringLiteral("1-3000"));
        QCOMPARE(edit->text(), QStringLiteral("1-3000"));
        // The comma and the space add no issue and are taken; the 9 would be entry 3001 and is
        // refused. Issue 9 already lies inside 1-3000, so the limit counts entries, repeats
        // included.
        QTest::keyClicks(edit, QStringLiteral(", 9"));
        QCOMPARE(edit->text(), QStringLiteral("1-3000, "));
        // The same limit for a list of single issues, one per part.
        QStringList single;
        // Even numbers from 2 to 6000 have no direct neighbours, so these are 3000 separate
        // issues. The odd 7 typed afterwards would be one more.
        for (int n = 1; n <= 3000; ++n)
            single.append(QString::number(n * 2));
        edit->setText(single.join(QStringLiteral(", ")));
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral(", 7"));
        QCOMPARE(edit->text(), single.join(QStringLiteral(", ")) + QStringLiteral(", "));
        // Ill-formed text is typed freely; the feedback names the problem.
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("5-3,,"));
        QCOMPARE(edit->text(), QStringLiteral("5-3,,"));
        QVERIFY(!track(dialog)->isEnabled());
    }

    void perIssueFieldsFollowTheCount()
    {
        Library library;
        QVERIFY(library.create(1));
        // The folder and the picture in it are removed when this object goes out of scope, so it
        // has to live as long as the test loads the cover.
        QTemporaryDir images;
        const QString image = writeImage(images.filePath(QStringLiteral("cover.png")));
        QVERIFY(!image.isEmpty());

        PropertiesDialog dialog;
        prepare(dialog, library);
        trackFolder(dialog, library);
        // The checks below use isVisible on the cover box, which can be true only while the dialog
        // itself is on show.
        dialog.show();
        auto *title = child<TessaryFieldEdit>(dialog, "titleEdit");
        auto *tabs = child<QTabWidget>(dialog, "tabWidget");
        auto *coverBox = child<QWidget>(dialog, "coverBox");
        auto *customCover = child<QToolButton>(dialog, "customCoverButton");
        // Captures by reference and looks at the widgets anew on each call, so the same check
        // serves after every change of the list.
        const auto perIssueShown = [&] {
            return title->isEnabled() && child<TessaryFieldEdit>(dialog, "yearEdit")->isEnabled()
                    && child<TessaryFieldEdit>(dialog, "arcNumberEdit")->isEnabled() && tabs->isTabEnabled(1)
                    && tabs->isTabEnabled(4) && coverBox->isVisible() && customCover->isEnabled();
        };
        // This is not simply the opposite of perIssueShown: it wants every sampled field off at
        // once, where a negated check would pass with a single one off. It also samples other
        // fields, the day and the alternate number.
        const auto perIssueHidden = [&] {
            return !title->isEnabled() && !child<TessaryFieldEdit>(dialog, "dayEdit")->isEnabled()
                    && !child<TessaryFieldEdit>(dialog, "alternateNumberEdit")->isEnabled() && !tabs->isTabEnabled(1)
                    && !tabs->isTabEnabled(4) && !coverBox->isVisible();
        };

        issues(dialog)->setText(QStringLiteral("1-2"));
        QVERIFY(perIssueHidden());
        // A cover dropped now belongs to no single issue: ignored.
        dialog.loadCustomCoverImageFromPath(image);
        QVERIFY(dialog.customCover().isNull());

        issues(dialog)->setText(QStringLiteral("1"));
        QVERIFY(dialog.perIssueFieldsEnabled());
        QVERIFY(perIssueShown());
        // With no custom cover loaded yet there is nothing to reset.
        QVERIFY(!child<QToolButton>(dialog, "resetCoverButton")->isEnabled());
        QVERIFY(!child<QToolButton>(dialog, "nextCoverPageButton")->isVisible());
        // The same call that was ignored for two issues takes effect now that the list names one.
        dialog.loadCustomCoverImageFromPath(image);
        QVERIFY(!dialog.customCover().isNull());
        title->setText(QStringLiteral("The first"));
        child<TessaryFieldPlainTextEdit>(dialog, "synopsisEdit")->setPlainText(QStringLiteral("It begins."));
        child<TessaryFieldEdit>(dialog, "yearEdit")->setText(QStringLiteral("2012"));
        // The flag is set by hand after the text, as if the user had typed the year. Series and
        // writer go in without it and still have to reach the rows, so tracking does not depend on
        // the flag for them.
        child<TessaryFieldEdit>(dialog, "yearEdit")->setModified(true);
        child<TessaryFieldEdit>(dialog, "seriesEdit")->setText(QStringLiteral("Saga"));
        // The blanks around the name must not be stored: the rows below expect it trimmed.
        child<TessaryFieldPlainTextEdit>(dialog, "writerEdit")->setPlainText(QStringLiteral("  B. K. Vaughan "));

        // A second issue: the per-issue fields go, and what they hold is not written.
        issues(dialog)->setText(QStringLiteral("1, 2"));
        QVERIFY(!dialog.perIssueFieldsEnabled());
        QVERIFY(perIssueHidden());
        track(dialog)->click();
        QVERIFY(!dialog.isVisible());
        // Each row is joined into one string. COALESCE matters because joining a NULL in SQL makes
        // the whole result NULL. The four bars at the end stand for an empty title, synopsis, date
        // and cover key, although the first three were given values and a cover was loaded.
        QCOMPARE(library.sql(QStringLiteral("SELECT number || '|' || COALESCE(series, '') || '|' || "
                                            "COALESCE(writer, '') || '|' || COALESCE(title, '') || '|' || "
                                            "COALESCE(synopsis, '') || '|' || COALESCE(date, '') || '|' || "
                                            "COALESCE(coverKey, '') FROM placeholder ORDER BY id")),
                 (QStringList { QStringLiteral("1|Saga|B. K. Vaughan||||"),
                                QStringLiteral("2|Saga|B. K. Vaughan||||") }));
        // The cover loaded while one issue was listed must not leave a file behind either.
        QVERIFY(coverFiles(library).isEmpty());
    }

    void oneIssueTakesItsOwnFields()
    {
        Library library;
        QVERIFY(library.create(1));
        QTemporaryDir images;
        const QString image = writeImage(images.filePath(QStringLiteral("cover.png")));
        PropertiesDialog dialog;
        prepare(dialog, library);
        trackFolder(dialog, library);
        dialog.show();
        issues(dialog)->setText(QStringLiteral("12"));
        child<TessaryFieldEdit>(dialog, "titleEdit")->setText(QStringLiteral("The twelfth"));
        child<TessaryFieldPlainTextEdit>(dialog, "notesEdit")->setPlainText(QStringLiteral("Signed"));
        // Day, month and year all get 3, so the stored date reads 3/3/3. This shows that the three
        // parts are joined, but not in which order.
        for (const char *name : { "dayEdit", "monthEdit", "yearEdit" }) {
            child<TessaryFieldEdit>(dialog, name)->setText(QStringLiteral("3"));
            child<TessaryFieldEdit>(dialog, name)->setModified(true);
        }
        dialog.loadCustomCoverImageFromPath(image);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        track(dialog)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(accepted.count(), 1);
        // There is no COALESCE here on purpose of the check: if any of the four columns were NULL,
        // the joined text would be NULL and the comparison would fail.
        QCOMPARE(library.sql(QStringLiteral("SELECT number || '|' || title || '|' || notes || '|' || date FROM "
                                            "placeholder")),
                 QStringList { QStringLiteral("12|The twelfth|Signed|3/3/3") });
        const QString key = library.sql(QStringLiteral("SELECT coverKey FROM placeholder")).value(0);
        QVERIFY(!key.isEmpty());
        // The file is named after the key in the row and ends in .jpg, although the source was a
        // PNG. Exactly one file may exist.
        QCOMPARE(coverFiles(library), QStringList { key + QStringLiteral(".jpg") });
        // Loading the file shows that it holds a readable image and that placeholderCoverPath
        // leads to the same place.
        QVERIFY(!QImage(placeholderCoverPath(library.data(), key)).isNull());
    }

    void trackInAFolder()
    {
        Library library;
        QVERIFY(library.create(2));
        setNumber(library, QStringLiteral("c1.cbz"), QStringLiteral("2"));
        setNumber(library, QStringLiteral("c2.cbz"), QStringLiteral("3"));
        PropertiesDialog dialog;
        prepare(dialog, library);
        trackFolder(dialog, library);
        dialog.show();
        child<TessaryFieldEdit>(dialog, "seriesEdit")->setText(QStringLiteral("Saga"));
        // Six entries: 001, 4, 5, 0.5, "Annual 1" and 2. Issue 2 is in the folder, which leaves
        // five. The decimal and the label are issues in their own right, and 001 is shown as
        // typed.
        issues(dialog)->setText(QStringLiteral("001, 4-5, 0.5, Annual 1, 2"));
        QCOMPARE(feedback(dialog),
                 QStringLiteral("5 issue(s) will be tracked: 001, 4–5, 0.5, Annual 1. 1 issue(s) "
                                "already in the folder."));
        // Issue 4 reaches the folder while the dialog is open: skipped.
        QVERIFY(addFolderPlaceholder(library, QStringLiteral("4")));
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        track(dialog)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(accepted.count(), 1);
        // A successful track emits both signals, accepted and also rejected. A caller has to go by
        // accepted to learn that something was tracked; rejected comes as well when nothing was.
        QCOMPARE(rejected.count(), 1);
        // Issue 4 comes first because it was inserted before the click, and its empty series shows
        // that the dialog left it alone. The other four follow in the order typed, with 001 still
        // spelled that way.
        QCOMPARE(library.sql(QStringLiteral("SELECT p.number || '|' || COALESCE(p.series, '') FROM placeholder p "
                                            "JOIN folder_placeholder fp ON fp.placeholder_id = p.id WHERE "
                                            "fp.folder_id = 1 ORDER BY p.id")),
                 (QStringList { QStringLiteral("4|"), QStringLiteral("001|Saga"), QStringLiteral("5|Saga"),
                                QStringLiteral("0.5|Saga"), QStringLiteral("Annual 1|Saga") }));
        // The query above sees only placeholders joined to the folder. The plain count also rules
        // out rows that belong to no folder.
        QCOMPARE(library.sql(QStringLiteral("SELECT COUNT(*) FROM placeholder")), QStringList { QStringLiteral("5") });
    }

    void nothingNewLeftClosesWithoutChanges()
    {
        Library library;
        QVERIFY(library.create(1));
        PropertiesDialog dialog;
        prepare(dialog, library);
        trackFolder(dialog, library);
        dialog.show();
        issues(dialog)->setText(QStringLiteral("3"));
        // Added after the folder was read, so the button is still enabled for issue 3. The folder
        // has to be checked again on the click, and 03 has to count as the same issue.
        QVERIFY(addFolderPlaceholder(library, QStringLiteral("03")));
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        track(dialog)->click();
        QVERIFY(!dialog.isVisible());
        // With nothing left to insert the dialog closes without accepted, so a listener is not
        // told of a change that did not happen.
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(library.sql(QStringLiteral("SELECT number FROM placeholder")), QStringList { QStringLiteral("03") });
    }

    void trackInAReadingList()
    {
        Library library;
        QVERIFY(library.create(1));
        const quint64 list = addReadingList(library, QStringLiteral("To read"));
        QVERIFY(list != 0);
        Placeholder first;
        first.number = QStringLiteral("9");
        QVERIFY(library.withDb([&first, list](QSqlDatabase &db) {
            return DBHelper::insertPlaceholderInReadingList({ first }, list, db);
        }));

        PropertiesDialog dialog;
        prepare(dialog, library);
        dialog.setTrackMissingIssues(ReadingListId(list), QStringLiteral("To read"));
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Track missing issues in \"To read\""));
        // A reading list has no gaps to work out, so no issues are proposed.
        QVERIFY(issues(dialog)->text().isEmpty());
        // A list holds any issue, even one it holds already.
        issues(dialog)->setText(QStringLiteral("3-1"));
        QVERIFY(!track(dialog)->isEnabled());
        // The list is well formed now, yet the button stays disabled because neither a series nor
        // a volume is set.
        issues(dialog)->setText(QStringLiteral("1-2, 9"));
        QVERIFY(!track(dialog)->isEnabled());
        // A volume alone is enough. Issue 9 is counted among the three although the list holds a
        // 9, because a reading list is not checked for issues already in it.
        child<TessaryFieldEdit>(dialog, "volumeEdit")->setText(QStringLiteral("2"));
        QCOMPARE(feedback(dialog), QStringLiteral("3 issue(s) will be tracked: 1–2, 9."));
        QVERIFY(track(dialog)->isEnabled());
        track(dialog)->click();
        QVERIFY(!dialog.isVisible());
        // Sorted by position in the list: the entry that was there keeps its place and the new
        // ones follow in the order typed. The second 9 is a row of its own, told apart by its
        // volume.
        QCOMPARE(library.sql(QStringLiteral("SELECT p.number || '|' || COALESCE(p.volume, '') FROM "
                                            "reading_list_entry e JOIN placeholder p ON p.id = e.placeholder_id "
                                            "WHERE e.reading_list_id = %1 ORDER BY e.ordering")
                                     .arg(list)),
                 (QStringList { QStringLiteral("9|"), QStringLiteral("1|2"), QStringLiteral("2|2"),
                                QStringLiteral("9|2") }));
    }

    void databaseFailureKeepsTheDialog()
    {
        Library library;
        QVERIFY(library.create(1));
        // Makes SQLite refuse each insert into the placeholder table while reading still works, so
        // the dialog opens as usual and the failure comes on the click.
        library.sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON placeholder BEGIN SELECT RAISE(ABORT, "
                                   "'refused'); END"));
        QTemporaryDir images;
        const QString image = writeImage(images.filePath(QStringLiteral("cover.png")));
        PropertiesDialog dialog;
        prepare(dialog, library);
        trackFolder(dialog, library);
        dialog.show();
        issues(dialog)->setText(QStringLiteral("1"));
        child<TessaryFieldEdit>(dialog, "titleEdit")->setText(QStringLiteral("Kept"));
        dialog.loadCustomCoverImageFromPath(image);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        // Has to be prepared before the click: the message box is modal, so click does not return
        // until something has closed it.
        const auto box = ModalAnswer::answerMessage(QStringLiteral("OK"));
        track(dialog)->click();
        QVERIFY(box->seen);
        QCOMPARE(box->title, QStringLiteral("Issues not tracked"));
        QCOMPARE(box->text, QStringLiteral("The missing issues could not be tracked."));
        // After the failure the dialog stays open in tracking mode with its text intact, so the
        // user can try again without typing it all anew.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.isTracking());
        QCOMPARE(issues(dialog)->text(), QStringLiteral("1"));
        QCOMPARE(child<TessaryFieldEdit>(dialog, "titleEdit")->text(), QStringLiteral("Kept"));
        QCOMPARE(library.sql(QStringLiteral("SELECT COUNT(*) FROM placeholder")), QStringList { QStringLiteral("0") });
        // Neither the link to the folder nor the cover may outlast the failed insert; either one
        // would refer to a placeholder that does not exist.
        QCOMPARE(library.sql(QStringLiteral("SELECT COUNT(*) FROM folder_placeholder")),
                 QStringList { QStringLiteral("0") });
        QVERIFY(coverFiles(library).isEmpty());
        dialog.close();
        // Checked after the close as well, so neither the failed attempt nor closing the dialog
        // afterwards may report success.
        QCOMPARE(accepted.count(), 0);
    }

    void doneRestoresTheEditingLayout()
    {
        Library library;
        QVERIFY(library.create(1));
        PropertiesDialog dialog;
        prepare(dialog, library);
        // Read before the tracking mode replaces it with "Track", so the check below does not
        // depend on the wording of the editing mode.
        const QString saveText = track(dialog)->text();
        trackFolder(dialog, library);
        dialog.show();
        issues(dialog)->setText(QStringLiteral("1-2"));
        child<QPushButton>(dialog, "closeButton")->click();
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.isTracking());
        QCOMPARE(child<QLabel>(dialog, "issueNumberLabel")->text(), QStringLiteral("Issue number:"));
        // The dialog is closed by now, so isVisible would be false for every child. isHidden tells
        // whether the widget itself was hidden, which is what the layout decides.
        QVERIFY(!child<QWidget>(dialog, "numberEdit")->isHidden());
        QVERIFY(issues(dialog)->isHidden());
        QVERIFY(issues(dialog)->text().isEmpty());
        QVERIFY(child<QLabel>(dialog, "issueListFeedbackLabel")->isHidden());
        QVERIFY(child<QLabel>(dialog, "issueListFeedbackLabel")->text().isEmpty());
        QCOMPARE(track(dialog)->text(), saveText);
        // The list "1-2" had switched off the title, one of the tabs and the cover box. Closing
        // must undo that too, or the next editing session would begin with them disabled.
        QVERIFY(track(dialog)->isEnabled());
        QVERIFY(child<QWidget>(dialog, "titleEdit")->isEnabled());
        QVERIFY(child<QTabWidget>(dialog, "tabWidget")->isTabEnabled(1));
        QVERIFY(!child<QWidget>(dialog, "coverBox")->isHidden());
        QCOMPARE(child<TessaryFieldEdit>(dialog, "seriesEdit")->placeholderText(),
                 QStringLiteral("Click to overwrite"));
        QCOMPARE(library.sql(QStringLiteral("SELECT COUNT(*) FROM placeholder")), QStringList { QStringLiteral("0") });

        // The next use edits comics again, and Save saves.
        dialog.setComics({ library.record(QStringLiteral("c1.cbz")) });
        dialog.show();
        child<TessaryFieldEdit>(dialog, "genreEdit")->setText(QStringLiteral("Noir"));
        child<TessaryFieldEdit>(dialog, "genreEdit")->setModified(true);
        // The helper finds the button by its object name, so this click now saves the comic.
        track(dialog)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(library.column(QStringLiteral("genere"), QStringLiteral("c1.cbz")), QStringLiteral("Noir"));
        // Still no placeholder: the click went to saving, and nothing of the abandoned list was
        // tracked.
        QCOMPARE(library.sql(QStringLiteral("SELECT COUNT(*) FROM placeholder")), QStringList { QStringLiteral("0") });
    }
};

QTEST_MAIN(TestPropertiesDialogTracking)
#include "tst_propertiesdialogtracking.moc"
