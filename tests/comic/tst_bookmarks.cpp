/*
 * Checks the bookmarks of one comic in memory and the file in which the bookmarks of many comics
 * are kept. A comic is identified by a key made from its file name and size, so the tests write
 * dummy files of chosen names and sizes and open them. Most storage tests save through one object
 * and load through a fresh one, so that what they compare has passed through the file. All of them
 * share that one file path, which is why it is deleted before each test.
 */
#include "comic/bookmarks.h"
#include "comic/bookmarkstore.h"
#include "comicfixtures.h"

#include <QDataStream>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Small images that differ in colour alone, so comparing one pixel tells which of them was kept.
QImage colour(Qt::GlobalColor c)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// The content is filler; the name and the size are what the key is made of. Missing parent folders
// are created, so the same name can exist in several folders.
QString writeComicFile(const QTemporaryDir &dir, const QString &name, int size)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    Fixtures::writeFile(path, QByteArray(size, 'c'));
    return path;
}

} // namespace

class TestBookmarks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. Test mode moves the standard
    // paths away from the user's own, and it has to be on before filePath() is asked for, or the
    // remove would hit the real file.
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(BookmarkStore::filePath());
    }

    void fourthBookmarkPushesOutTheEarliest()
    {
        Bookmarks bookmarks;
        // Three bookmarks fit. Adding 20 as the fourth drops 5, the first one added, and leaves 9,
        // 12 and 20.
        for (int page : { 5, 9, 12, 20 })
            bookmarks.addBookmark(page, colour(Qt::red));
        QCOMPARE(bookmarks.bookmarkPages(), QList<int>({ 9, 12, 20 }));
    }

    void addingAgainOnlyReplacesTheImage()
    {
        Bookmarks bookmarks;
        bookmarks.addBookmark(5, colour(Qt::red));
        bookmarks.addBookmark(9, colour(Qt::red));
        bookmarks.addBookmark(12, colour(Qt::red));
        bookmarks.addBookmark(5, colour(Qt::blue)); // does not make 5 the newest
        QCOMPARE(bookmarks.bookmarkImage(5).pixel(0, 0), colour(Qt::blue).pixel(0, 0));
        // Page 5 is still the earliest, so it is the one to go. Had the second add renewed it, 9
        // would have gone and 5, 12, 20 would be left.
        bookmarks.addBookmark(20, colour(Qt::red));
        QCOMPARE(bookmarks.bookmarkPages(), QList<int>({ 9, 12, 20 }));
    }

    void removedBookmarkLeavesTheRecentPages()
    {
        Bookmarks bookmarks;
        for (int page : { 5, 9, 12 })
            bookmarks.addBookmark(page, colour(Qt::red));
        // The page must also leave the order of arrival. If 9 still counted there, adding 20 would
        // push out a further page, although there is room for it.
        bookmarks.removeBookmark(9);
        QVERIFY(!bookmarks.isBookmarked(9));
        bookmarks.addBookmark(20, colour(Qt::red));
        QCOMPARE(bookmarks.bookmarkPages(), QList<int>({ 5, 12, 20 }));
    }

    void restoreFromLibraryValues()
    {
        Bookmarks bookmarks;
        // In the three bookmark values -1 stands for an unused slot, so one bookmark is left here.
        // The second argument is the last page read.
        QVERIFY(bookmarks.restore({ -1, 7, -1 }, 11));
        QCOMPARE(bookmarks.bookmarkPages(), QList<int>({ 7 }));
        QCOMPARE(bookmarks.lastPage(), 11);
        QVERIFY(bookmarks.bookmarkImage(7).isNull());
        // Values from the library carry no file, hence no key; nullKeyIsNotStored() shows what
        // follows for saving.
        QVERIFY(bookmarks.key().isNull());
    }

    void keyIsTheLowerCaseNameAndTheSize()
    {
        QTemporaryDir dir;
        const QString path = writeComicFile(dir, QStringLiteral("Issue 01.CBZ"), 52430);
        // Name in lower case followed directly by the size in bytes, with no separator and without
        // the folder.
        QCOMPARE(Bookmarks::keyForFile(path), QStringLiteral("issue 01.cbz52430"));
    }

    void roundTripThroughTheFile()
    {
        QTemporaryDir dir;
        const QString path = writeComicFile(dir, QStringLiteral("a/Book.cbz"), 100);
        {
            // The scope ends this object before another one reads, so the values below can come
            // from the file alone.
            Bookmarks bookmarks;
            bookmarks.openFile(path);
            bookmarks.addBookmark(12, colour(Qt::red));
            // Added after 12 but expected before it below: the pages come back in page order, not
            // in order of adding.
            bookmarks.addBookmark(3, colour(Qt::red));
            bookmarks.setLastPage(7, colour(Qt::green));
            QVERIFY(bookmarks.save());
        }

        // Another copy of the same file (same name and size) elsewhere.
        const QString copy = writeComicFile(dir, QStringLiteral("b/book.cbz"), 100);
        Bookmarks reread;
        reread.openFile(copy);
        QCOMPARE(reread.lastPage(), 7);
        QCOMPARE(reread.bookmarkPages(), QList<int>({ 3, 12 }));
        // Images are not written to the file, so a reread comic has page numbers and no previews.
        QVERIFY(reread.lastPageImage().isNull());

        Bookmarks otherSize;
        // One byte more gives the key "book.cbz101", which has no entry, so the defaults apply:
        // page 0 and no bookmarks.
        otherSize.openFile(writeComicFile(dir, QStringLiteral("c/book.cbz"), 101));
        QCOMPARE(otherSize.lastPage(), 0);
        QVERIFY(otherSize.bookmarkPages().isEmpty());

        // The layout of the file itself.
        QFile file(BookmarkStore::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDataStream in(&file);
        // The byte layout of Qt's types depends on the stream version, so the reader has to use
        // the version this layout belongs to.
        in.setVersion(QDataStream::Qt_6_4);
        quint32 count = 0;
        QString key;
        qint32 lastPage = 0;
        quint32 pages = 0;
        qint32 first = 0;
        qint32 second = 0;
        // A QDateTime is streamed as three values: the day, the milliseconds within it and the
        // time specification, where 0 is local time.
        qint64 julianDay = 0;
        quint32 msecs = 0;
        qint8 spec = -1;
        in >> count >> key >> lastPage >> pages >> first >> second >> julianDay >> msecs >> spec;
        QCOMPARE(in.status(), QDataStream::Ok);
        // Nothing may follow the single entry, which also shows that no image data was written.
        QVERIFY(in.atEnd());
        QCOMPARE(count, 1u);
        QCOMPARE(key, QStringLiteral("book.cbz100"));
        QCOMPARE(lastPage, 7);
        QCOMPARE(pages, 2u);
        QCOMPARE(first, 3);
        QCOMPARE(second, 12);
        QCOMPARE(julianDay, QDate::currentDate().toJulianDay());
        QCOMPARE(spec, qint8(0));
    }

    void nullKeyIsNotStored()
    {
        Bookmarks bookmarks;
        // Pages are set but there is no key to file them under, so save() reports failure and
        // creates no file.
        bookmarks.restore({ 4, -1, -1 }, 2);
        QVERIFY(!bookmarks.save());
        QVERIFY(!QFile::exists(BookmarkStore::filePath()));
    }

    void storeKeepsAtMost400_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("afterSave");
        QTest::newRow("400 and a new one") << 400 << 400;
        // Above the limit, every save drops one entry only.
        QTest::newRow("already above the limit") << 402 << 401;
    }

    void storeKeepsAtMost400()
    {
        QFETCH(int, stored);
        QFETCH(int, afterSave);
        // The entries are one second apart and a month old: comic000 is the oldest with a valid
        // time, and the comic saved later is newer than all of them.
        const QDateTime base = QDateTime::currentDateTime().addDays(-30);
        BookmarkStore store;
        for (int i = 0; i < stored; ++i)
            store.put(QStringLiteral("comic%1").arg(i, 3, 10, QLatin1Char('0')), { i, { i }, base.addSecs(i) });
        // The oldest entry has no valid time at all.
        store.put(QStringLiteral("comic100"), { 1, {}, QDateTime() });
        // With 402 entries this save drops comic100, whose time is invalid, and leaves 401. Saving
        // new.cbz makes 402 again and drops comic000, which ends at 401. With 400 entries nothing
        // is dropped here; new.cbz makes 401 and comic100 goes.
        QVERIFY(store.save());

        QTemporaryDir dir;
        Bookmarks bookmarks;
        bookmarks.openFile(writeComicFile(dir, QStringLiteral("new.cbz"), 10));
        QVERIFY(bookmarks.save());

        BookmarkStore reread;
        reread.load();
        QCOMPARE(reread.size(), afterSave);
        QVERIFY(reread.keys().contains(QStringLiteral("new.cbz10")));
        QVERIFY(!reread.keys().contains(QStringLiteral("comic100")));
        if (stored > BookmarkStore::maxEntries)
            QVERIFY(!reread.keys().contains(QStringLiteral("comic000")));
        QCOMPARE(reread.entry(QStringLiteral("comic399")).lastPage, 399);
        QCOMPARE(reread.entry(QStringLiteral("comic399")).bookmarkPages, QList<int>({ 399 }));
    }

    void damagedFileGivesAnEmptyStore_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<QByteArray>("foreign");
        // The entry ends in a time of 13 bytes (8 + 4 + 1), so losing 7 cuts through its first
        // field.
        QTest::newRow("cut short") << 7 << QByteArray();
        // Loses just the final byte, so everything but the time specification is still there. The
        // entry must be rejected even so.
        QTest::newRow("cut in the last field") << 1 << QByteArray();
        QTest::newRow("foreign bytes") << 0 << QByteArray("\xff\xff\xff\xff garbage that is no bookmark file");
        // The count claims over two thousand million entries in a file of 8 bytes. The length is
        // passed because the literal contains zero bytes, at which it would otherwise end.
        QTest::newRow("huge count") << 0 << QByteArray("\x7f\xff\xff\xff\x00\x00\x00\x00", 8);
    }

    void damagedFileGivesAnEmptyStore()
    {
        QFETCH(int, cut);
        QFETCH(QByteArray, foreign);
        QTemporaryDir dir;
        Bookmarks first;
        first.openFile(writeComicFile(dir, QStringLiteral("one.cbz"), 10));
        first.setLastPage(4, QImage());
        QVERIFY(first.save());
        QByteArray bytes = Fixtures::readFile(BookmarkStore::filePath());
        // A row with foreign bytes replaces the whole file; the others shorten the valid one by
        // the given number of bytes.
        bytes = foreign.isEmpty() ? bytes.left(bytes.size() - cut) : foreign;
        QVERIFY(Fixtures::writeFile(BookmarkStore::filePath(), bytes));

        BookmarkStore store;
        store.load();
        QCOMPARE(store.size(), 0);

        // The next save replaces the damaged file.
        Bookmarks second;
        second.openFile(writeComicFile(dir, QStringLiteral("two.cbz"), 10));
        QCOMPARE(second.lastPage(), 0);
        QVERIFY(second.save());
        store.load();
        // One key exactly: nothing of one.cbz is carried over from the damaged file, and load()
        // replaces what the store held before.
        QCOMPARE(store.keys(), QList<QString>({ QStringLiteral("two.cbz10") }));
    }

    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        Bookmarks bookmarks;
        bookmarks.openFile(writeComicFile(dir, QStringLiteral("one.cbz"), 10));
        QVERIFY(bookmarks.save());
        const QByteArray before = Fixtures::readFile(BookmarkStore::filePath());
        // A folder where the temporary file would go makes writing fail.
        const QString folder = QFileInfo(BookmarkStore::filePath()).absolutePath();
        // The intact file moves away with its folder, and a plain file takes the folder's name, so
        // no path below it can be created.
        QVERIFY(QFile::rename(folder, folder + QStringLiteral(".moved")));
        QVERIFY(Fixtures::writeFile(folder, "a file where the folder was"));
        // Changes the last page from the saved state, so a save that did get through would alter
        // the bytes compared at the end.
        bookmarks.setLastPage(9, QImage());
        QVERIFY(!bookmarks.save());
        QVERIFY(QFile::remove(folder));
        QVERIFY(QFile::rename(folder + QStringLiteral(".moved"), folder));
        QCOMPARE(Fixtures::readFile(BookmarkStore::filePath()), before);
    }
};

QTEST_GUILESS_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
