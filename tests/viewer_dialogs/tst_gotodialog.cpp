// The go-to dialog: which numbers it accepts, what it sends, and that every
// opening starts from an empty field.

#include "dialogs/gotodialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestGoToDialog : public QObject
{
    Q_OBJECT

private slots:
    void acceptsOnlyPagesOfTheComic_data()
    {
        // Typed numbers count from 1 and emitted pages from 0, so "20" of 20 gives 19. The value
        // -1 cannot be a page, which leaves it free to mean "nothing" in both int columns.
        QTest::addColumn<int>("numPages"); // -1: never told
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("emitted"); // -1: nothing, dialog stays open

        QTest::newRow("empty") << 20 << QString() << -1;
        QTest::newRow("zero") << 20 << QStringLiteral("0") << -1;
        QTest::newRow("beyond the last") << 20 << QStringLiteral("21") << -1;
        QTest::newRow("far beyond") << 20 << QStringLiteral("99999") << -1;
        QTest::newRow("text") << 20 << QStringLiteral("abc") << -1;
        // The minus key is dropped while typing, so the field holds "3" and page 2 is sent.
        QTest::newRow("minus sign is not taken") << 20 << QStringLiteral("-3") << 2;
        QTest::newRow("first") << 20 << QStringLiteral("1") << 0;
        QTest::newRow("last") << 20 << QStringLiteral("20") << 19;
        // Without a page count there is no upper limit, and 500 goes out as 499. Zero is refused
        // even then, because no page has that number.
        QTest::newRow("unknown count, large") << -1 << QStringLiteral("500") << 499;
        QTest::newRow("unknown count, zero") << -1 << QStringLiteral("0") << -1;
    }

    void acceptsOnlyPagesOfTheComic()
    {
        QFETCH(int, numPages);
        QFETCH(QString, typed);
        QFETCH(int, emitted);

        GoToDialog dialog;
        // Leaving the call out is the point of the -1 rows: the dialog stays as it was built,
        // which is not the same as being told 0 pages.
        if (numPages >= 0)
            dialog.setNumPages(uint(numPages));
        dialog.open();
        QVERIFY(dialog.isVisible());
        // Typed as the reader would, so the validator filters it too.
        QTest::keyClicks(dialog.pageField(), typed);
        QSignalSpy spy(&dialog, &GoToDialog::goToPage);
        QTest::mouseClick(dialog.goToButton(), Qt::LeftButton);

        // A refused number must do two things: send nothing and keep the dialog open for another
        // try. An accepted one is sent once and closes it.
        if (emitted < 0) {
            QCOMPARE(spy.count(), 0);
            QVERIFY(dialog.isVisible());
        } else {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toUInt(), uint(emitted));
            QVERIFY(!dialog.isVisible());
        }
    }

    // A number that names no page says so and the range, and keeps what was
    // typed; a page of the comic goes there.
    void saysTheRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("emitted"); // -1: nothing, dialog stays open
        QTest::addColumn<QString>("said");

        // The complaint repeats the refused number and the valid range. The rows 0 and 12 lie just
        // outside 1 to 11 on either side, and 11 is the last number that passes.
        QTest::newRow("0") << QStringLiteral("0") << -1
                           << QStringLiteral("There is no page 0: enter a page from 1 to 11.");
        QTest::newRow("12 of 11") << QStringLiteral("12") << -1
                                  << QStringLiteral("There is no page 12: enter a page from 1 to 11.");
        QTest::newRow("11 of 11") << QStringLiteral("11") << 10 << QStringLiteral("Pages 1 to 11");
    }

    void saysTheRange()
    {
        QFETCH(QString, typed);
        QFETCH(int, emitted);
        QFETCH(QString, said);

        GoToDialog dialog;
        dialog.setNumPages(11);
        dialog.open();
        QCOMPARE(dialog.rangeText(), QStringLiteral("Pages 1 to 11"));
        QTest::keyClicks(dialog.pageField(), typed);
        QSignalSpy spy(&dialog, &GoToDialog::goToPage);
        QTest::mouseClick(dialog.goToButton(), Qt::LeftButton);
        // Checked before the branch, so it also covers the accepted page: there the neutral range
        // text must still stand, although the dialog has closed.
        QCOMPARE(dialog.rangeText(), said);
        if (emitted < 0) {
            QCOMPARE(spy.count(), 0);
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.pageField()->text(), typed);
            // Mending the number takes the complaint away.
            QTest::keyClick(dialog.pageField(), Qt::Key_Backspace);
            // Backspace turns "12" into "1" and "0" into an empty field. The edit alone brings the
            // neutral text back, even when what is left is no valid page.
            QCOMPARE(dialog.rangeText(), QStringLiteral("Pages 1 to 11"));
        } else {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toUInt(), uint(emitted));
            QVERIFY(!dialog.isVisible());
        }
    }

    void noRangeBeforeThePageCount()
    {
        GoToDialog dialog;
        dialog.open();
        // Without a count there is no range to name, so the hint stays empty, even after the
        // refused 0 below. The dialog still stays open.
        QVERIFY(dialog.rangeText().isEmpty());
        QTest::keyClicks(dialog.pageField(), QStringLiteral("0"));
        QTest::mouseClick(dialog.goToButton(), Qt::LeftButton);
        QVERIFY(dialog.rangeText().isEmpty());
        QVERIFY(dialog.isVisible());
    }

    void pageCountLabelAndTitle()
    {
        GoToDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Go to..."));
        // Until a count is set the label ends after the colon and the space, with no 0 or other
        // number in its place.
        QCOMPARE(dialog.totalPagesText(), QStringLiteral("Total pages: "));
        dialog.setNumPages(120);
        QCOMPARE(dialog.totalPagesText(), QStringLiteral("Total pages: 120"));
        QCOMPARE(dialog.goToButton()->text(), QStringLiteral("Go To"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
    }

    void reopeningShowsAnEmptyField()
    {
        GoToDialog dialog;
        dialog.setNumPages(20);
        dialog.open();
        QTest::keyClicks(dialog.pageField(), QStringLiteral("7"));
        // The field has to be emptied whichever way the dialog was closed. The first round leaves
        // through Cancel with "7" typed, the second through an accepted "5".
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        dialog.open();
        QVERIFY(dialog.pageField()->text().isEmpty());
        QTest::keyClicks(dialog.pageField(), QStringLiteral("5"));
        QTest::mouseClick(dialog.goToButton(), Qt::LeftButton);
        dialog.open();
        QVERIFY(dialog.pageField()->text().isEmpty());
    }

    // The hint under the field is shown whole: the dialog grows to hold it.
    void goToHintIsNotCut_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<uint>("numPages");
        QTest::newRow("no page 0") << QStringLiteral("0") << 20u;
        QTest::newRow("past the last") << QStringLiteral("21") << 20u;
        // The six-digit count makes the longest hint of the three rows, the one most likely to
        // need another line.
        QTest::newRow("of a long comic") << QStringLiteral("0") << 123456u;
    }

    void goToHintIsNotCut()
    {
        QFETCH(QString, typed);
        QFETCH(uint, numPages);
        GoToDialog dialog;
        dialog.setNumPages(numPages);
        dialog.open();
        // Heights and widths are measured below, so the window has to be on screen with its layout
        // done first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.pageField(), typed);
        // click() presses the button wherever the layout has put it, with no mouse position
        // involved.
        dialog.goToButton()->click();
        // The label is found by its object name, so the dialog must keep calling it "pageRange".
        auto *hint = dialog.findChild<QLabel *>(QStringLiteral("pageRange"));
        QVERIFY(hint);
        QVERIFY(hint->text().startsWith(QStringLiteral("There is no page ") + typed));
        QVERIFY(hint->isVisible());
        // heightForWidth() is the height the wrapped text needs at the label's present width;
        // anything less cuts off a line. The check is repeated for a while because the dialog may
        // only grow once later events have run.
        QTRY_VERIFY2(hint->height() >= hint->heightForWidth(hint->width()),
                     qPrintable(QStringLiteral("%1 px high, the text needs %2 at %3 px wide")
                                        .arg(hint->height())
                                        .arg(hint->heightForWidth(hint->width()))
                                        .arg(hint->width())));
        // A label that is tall enough can still stick out of the window. Its rectangle is moved
        // into the dialog's coordinates and must lie inside completely.
        QVERIFY(dialog.rect().contains(QRect(hint->mapTo(&dialog, QPoint(0, 0)), hint->size())));
    }

    // Growing for the hint keeps a size the reader gave the dialog.
    void goToHintKeepsALargerSize()
    {
        GoToDialog dialog;
        dialog.setNumPages(20);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QSize large = dialog.size() + QSize(300, 200);
        dialog.resize(large);
        // The window system may apply a resize late, so the test waits for the new size before it
        // brings up the hint.
        QTRY_COMPARE(dialog.size(), large);
        QTest::keyClicks(dialog.pageField(), QStringLiteral("0"));
        dialog.goToButton()->click();
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("pageRange"))->isVisible());
        // The size must be exactly the reader's: the hint fits already, so the dialog may neither
        // grow further nor shrink back to what the text needs.
        QCOMPARE(dialog.size(), large);
    }
};

QTEST_MAIN(TestGoToDialog)
#include "tst_gotodialog.moc"
