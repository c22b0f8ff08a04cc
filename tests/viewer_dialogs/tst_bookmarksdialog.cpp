// The bookmarks dialog: what each of its four thumbnails shows for a comic's
// reading state, what a click on each sends, its size and its keys.

#include "dialogs/bookmarksdialog.h"

#include "comic/bookmarks.h"
#include "support/windowwait.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// A page-sized image in one solid colour, so that a single pixel read from the scaled thumbnail
// still tells which page it came from.
QImage pageImage(QColor colour)
{
    QImage image(300, 450, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Both halves matter: a slot that still waits for its thumbnail shows the text "Loading..." and
// must not count as showing an image.
bool showsImage(const QLabel *label)
{
    return !label->pixmap().isNull() && label->text().isEmpty();
}

} // namespace

class TestBookmarksDialog : public QObject
{
    Q_OBJECT

private slots:
    void noBookmarksShowsNoCoverEverywhere()
    {
        BookmarksDialog dialog;
        Bookmarks bookmarks;
        dialog.setBookmarks(bookmarks);
        QCOMPARE(dialog.textLabel(0)->text(), QStringLiteral("Latest Page"));
        // With nothing bookmarked the slots still hold a picture, centred in the label; page
        // thumbnails sit at the bottom edge instead, as the next test checks.
        for (int slot = 0; slot < 4; ++slot) {
            QVERIFY2(showsImage(dialog.imageLabel(slot)), qPrintable(QString::number(slot)));
            QCOMPARE(dialog.imageLabel(slot)->alignment(), Qt::AlignCenter);
        }
        for (int slot = 1; slot < 4; ++slot)
            QCOMPARE(dialog.textLabel(slot)->text(), QStringLiteral("-"));

        dialog.show();
        QSignalSpy spy(&dialog, &BookmarksDialog::goToPage);
        // Slot 2 has no bookmark behind it, so a click there sends nothing and leaves the dialog
        // open. Slot 0 always has a page: for untouched bookmarks that is page 0, the first one.
        QTest::mouseClick(dialog.imageLabel(2), Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
        QVERIFY(dialog.isVisible());
        QTest::mouseClick(dialog.imageLabel(0), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toUInt(), 0u);
        QVERIFY(!dialog.isVisible());
    }

    void latestPageAndBookmarksAsThumbnails()
    {
        Bookmarks bookmarks;
        // Pages count from 0 here. The bookmarks are added as 8, 2, 15 so that the ascending order
        // checked below cannot come from the order of adding.
        bookmarks.setLastPage(11, pageImage(Qt::red));
        bookmarks.addBookmark(8, pageImage(Qt::blue));
        bookmarks.addBookmark(2, pageImage(Qt::green));
        bookmarks.addBookmark(15, QImage()); // thumbnail not ready yet

        BookmarksDialog dialog;
        dialog.setBookmarks(bookmarks);
        QVERIFY(showsImage(dialog.imageLabel(0)));
        QCOMPARE(dialog.imageLabel(0)->alignment(), Qt::AlignHCenter | Qt::AlignBottom);
        QCOMPARE(dialog.imageLabel(0)->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
        // Ascending page order, shown from 1.
        QCOMPARE(dialog.textLabel(1)->text(), QStringLiteral("3"));
        QCOMPARE(dialog.textLabel(2)->text(), QStringLiteral("9"));
        QCOMPARE(dialog.textLabel(3)->text(), QStringLiteral("16"));
        QCOMPARE(dialog.imageLabel(1)->pixmap().toImage().pixelColor(10, 10), QColor(Qt::green));
        QCOMPARE(dialog.imageLabel(3)->text(), QStringLiteral("Loading..."));
        QVERIFY(dialog.imageLabel(1)->pixmap().size().height() <= dialog.thumbnailSize().height());

        struct Click
        {
            int slot;
            uint page;
        };
        // What is sent is the page from 0, not the number on the label: slot 1 reads "3" and sends
        // 2. Each click closes the dialog, so every round shows it again, and a new spy keeps the
        // count at one.
        for (const Click &click : { Click { 0, 11 }, Click { 1, 2 }, Click { 2, 8 }, Click { 3, 15 } }) {
            dialog.show();
            QSignalSpy spy(&dialog, &BookmarksDialog::goToPage);
            QTest::mouseClick(dialog.imageLabel(click.slot), Qt::LeftButton);
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toUInt(), click.page);
            QVERIFY(!dialog.isVisible());
        }

        // Fewer bookmarks later: the freed slots go back to "-".
        bookmarks.removeBookmark(8);
        bookmarks.removeBookmark(15);
        dialog.setBookmarks(bookmarks);
        QCOMPARE(dialog.textLabel(2)->text(), QStringLiteral("-"));
        QCOMPARE(dialog.textLabel(3)->text(), QStringLiteral("-"));
        // Slot 3 read "Loading..." before. An image here proves that the old text was taken away
        // and not only the page number.
        QVERIFY(showsImage(dialog.imageLabel(3)));
    }

    void thumbnailSize_data()
    {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<QSize>("size");
        // Each height is half the screen height and each width 0.65 of that, both rounded down:
        // 1111 gives 555, and 555 * 0.65 = 360.75 gives 360.
        QTest::newRow("1080") << 1080 << QSize(351, 540);
        QTest::newRow("no screen") << 600 << QSize(195, 300);
        QTest::newRow("odd") << 1111 << QSize(360, 555);
    }

    void thumbnailSize()
    {
        QFETCH(int, screenHeight);
        QFETCH(QSize, size);
        QCOMPARE(BookmarksDialog::thumbnailSizeFor(screenHeight), size);
    }

    void thumbnailsFollowTheScreen()
    {
        BookmarksDialog dialog;
        // The same formula is fed with the real primary screen, so the test holds on any display.
        // No bookmarks are set: the labels must have their size from the start.
        const QSize expected = BookmarksDialog::thumbnailSizeFor(QGuiApplication::primaryScreen()->size().height());
        QCOMPARE(dialog.thumbnailSize(), expected);
        QCOMPARE(dialog.imageLabel(1)->size(), expected);
    }

    void keys()
    {
        BookmarksDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::windowWaitMs));
        // A plain QDialog closes on Escape. This one must stay open and close on M instead.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_M);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestBookmarksDialog)
#include "tst_bookmarksdialog.moc"
