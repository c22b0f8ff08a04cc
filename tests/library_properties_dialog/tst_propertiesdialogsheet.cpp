// The properties dialog on a real display with one comic and with several,
// every tab shown in turn and kept as a screenshot for a person to judge;
// the test checks that no text of any tab is cut off.

#include "propertiesfixture.h"

#include "properties_dialog/propertiesdialog.h"
#include "support/displaytest.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

// Puts the properties dialog on a real display in its editing and its tracking mode and looks for
// cut-off text. Each test first asks DisplayTest whether a display is available and skips if not,
// then builds a library of its own and gives the dialog its paths, its mode and its content before
// showing it. Once the dialog is up, the clipped texts are collected and have to be none, and a
// screenshot is saved under a name built from the data row.
class TestPropertiesDialogSheet : public QObject
{
    Q_OBJECT

private slots:
    void sheet_data()
    {
        QTest::addColumn<int>("comics");
        QTest::newRow("one comic") << 1;
        QTest::newRow("several comics") << 3;
    }

    void sheet()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(int, comics);
        PropertiesFixture::Library library;
        // The rows ask for up to three records, named c1.cbz to c3.cbz, so the library must hold
        // at least that many comics.
        QVERIFY(library.create(3, 4));
        // There is no WHERE clause: every comic gets the same values, so with several comics these
        // fields agree.
        library.sql(QStringLiteral("UPDATE comic_info SET series = 'Saga', volume = '1', date = '5/3/2001', "
                                   "comicVineID = '1234', writer = 'B. K. Vaughan', coverPage = 1, numPages = 4"));
        // One comic alone gets a publisher, which gives the row with several comics a field whose
        // values differ.
        library.sql(QStringLiteral("UPDATE comic_info SET publisher = 'Image' WHERE id = (SELECT comicInfoId FROM "
                                   "comic WHERE fileName = 'c1.cbz')"));
        QList<ComicRecord> records;
        for (int i = 1; i <= comics; ++i)
            records.append(library.record(QStringLiteral("c%1.cbz").arg(i)));

        PropertiesDialog dialog;
        dialog.setLibraryPath(library.path());
        dialog.setDatabasePath(library.data());
        // One comic goes through sequential editing, starting at index 0, and several go through
        // setComics, so both ways into the editing mode are covered.
        if (comics == 1)
            QVERIFY(dialog.setComicsForSequentialEditing(0, records));
        else
            dialog.setComics(records);
        QVERIFY(DisplayTest::showAndWait(&dialog));
        auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QVERIFY(tabs);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            // A QTabWidget keeps the pages other than the current one hidden, so each page has to
            // be brought to the front before it can be looked at.
            tabs->setCurrentIndex(tab);
            // Runs the event loop for a moment so that the new page is laid out and painted before
            // it is measured.
            QTest::qWait(100);
            const QStringList clipped = DisplayTest::clippedTexts(&dialog);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
            // Placeholder hints are collected by a call of their own, so a hint that is cut off
            // fails here, after the ordinary texts have passed.
            const QStringList hints = DisplayTest::clippedPlaceholders(&dialog);
            QVERIFY2(hints.isEmpty(), qPrintable(hints.join(QLatin1Char('\n'))));
            // The tab index keeps the pictures of one row apart: the first tab with three comics
            // becomes properties_several_0.
            const QString name = QStringLiteral("properties_%1_%2").arg(comics == 1 ? "one" : "several").arg(tab);
            QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
        }
        dialog.close();
    }

    // Tracking missing issues: the issue list and its feedback in place of
    // the number, with one issue (its own fields and cover) and with several.
    void trackingSheet_data()
    {
        QTest::addColumn<QString>("issues");
        QTest::addColumn<bool>("readingList");
        QTest::newRow("one issue") << QStringLiteral("7") << false;
        // Issue 3 is among the numbers given for the folder, so the feedback also has to find room
        // for its sentence on issues already there.
        QTest::newRow("several issues") << QStringLiteral("1, 4-5, 3, Annual 1") << false;
        // The list gets neither a series nor a volume, so twelve issues also bring up the request
        // to set one.
        QTest::newRow("reading list") << QStringLiteral("1-12") << true;
    }

    void trackingSheet()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, issues);
        QFETCH(bool, readingList);
        PropertiesFixture::Library library;
        QVERIFY(library.create(1));
        PropertiesDialog dialog;
        dialog.setLibraryPath(library.path());
        dialog.setDatabasePath(library.data());
        if (readingList) {
            dialog.setTrackMissingIssues(ReadingListId(1), QStringLiteral("Summer reading"));
        } else {
            DescriptiveComicMetadata run;
            run.series = QStringLiteral("Saga");
            run.volume = QStringLiteral("2012");
            run.publisher = QStringLiteral("Image");
            dialog.setTrackMissingIssues(FolderId(1), QStringLiteral("Saga"), run,
                                         { QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6") });
        }
        // The text goes in before the dialog is shown, so the first layout already includes the
        // feedback it causes.
        dialog.findChild<QLineEdit *>(QStringLiteral("issueListEdit"))->setText(issues);
        QVERIFY(DisplayTest::showAndWait(&dialog));
        QTest::qWait(100);
        const QStringList clipped = DisplayTest::clippedTexts(&dialog);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        // Spaces in the row name become underscores: "several issues" is saved as
        // tracking_several_issues.
        const QString name = QStringLiteral("tracking_%1")
                                     .arg(QString::fromLatin1(QTest::currentDataTag())
                                                  .replace(QLatin1Char(' '), QLatin1Char('_')));
        QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
        dialog.close();
    }
};

QTEST_MAIN(TestPropertiesDialogSheet)
#include "tst_propertiesdialogsheet.moc"
