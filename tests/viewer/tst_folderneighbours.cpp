// The previous and next comic of plain mode: the comic files of the folder
// in natural order, and the page of an image among its folder's images.

#include "opening/folderneighbours.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes a file holding the single byte "x", so the expected results can rest on file names alone.
// A failed QVERIFY returns only from this helper: the failure is recorded, but the calling test
// carries on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class TestFolderNeighbours : public QObject
{
    Q_OBJECT

private slots:
    void neighbours_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        // Listed out of order on purpose: natural order puts 2 before 10, while a plain string
        // sort would put "issue 10.cbz" first.
        const QStringList issues { "issue 10.cbz", "notes.txt", "issue 2.cbz" };
        QTest::newRow("first in natural order") << issues << "issue 2.cbz" << "" << "issue 10.cbz";
        QTest::newRow("last in natural order") << issues << "issue 10.cbz" << "issue 2.cbz" << "";
        QTest::newRow("only comic") << QStringList { "a.cbz", "b.txt" } << "a.cbz" << "" << "";
        // An opened name that is not among the comics gets the first comic as its next one and no
        // previous, even though "notes.txt" would sort after both issues.
        QTest::newRow("not matched by the patterns") << issues << "notes.txt" << "" << "issue 2.cbz";
        QTest::newRow("an image folder") << QStringList { "b.cbr", "a.pdf" } << "images" << "" << "a.pdf";
        QTest::newRow("mixed kinds") << QStringList { "c.cb7", "b.pdf", "a.cbr", "d.epub", "e.zip" } << "b.pdf"
                                     << "a.cbr" << "c.cb7";
        // Names are matched with their case: "a.cbz" is not found, so the next comic is the first
        // one, "A.cbz" itself. A match that ignored case would give "b.cbz" here.
        QTest::newRow("case of the name") << QStringList { "A.cbz", "b.cbz" } << "a.cbz" << "" << "A.cbz";
        QTest::newRow("upper-case suffix") << QStringList { "a.CBZ", "b.cbz" } << "b.cbz" << "a.CBZ" << "";
        QTest::newRow("empty folder") << QStringList {} << "x.cbz" << "" << "";
    }
    void neighbours()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, opened);
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QTemporaryDir dir;
        for (const QString &name : files)
            touch(dir.filePath(name));
        // Present in every row, so each one also checks that a subfolder is not offered as a
        // neighbour; the "an image folder" row opens it by name.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("images")));
        const Tessary::FolderNeighbours found = Tessary::findSiblingComicsInFolder(dir.path(), opened);
        // An empty column stands for no neighbour; otherwise the full path is expected, not the
        // bare name.
        QCOMPARE(found.previous, previous.isEmpty() ? QString() : dir.path() + "/" + previous);
        QCOMPARE(found.next, next.isEmpty() ? QString() : dir.path() + "/" + next);
    }

    void imagePage_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("page");
        QTest::newRow("first") << "p1.png" << 0;
        // Pages count from 0 in the order p1, p2, p07, p10, p11, so p07 is 2 despite its leading
        // zero and p11.jpg is 4 despite its other suffix.
        QTest::newRow("natural order") << "p07.png" << 2;
        QTest::newRow("after ten") << "p11.jpg" << 4;
        // An image that is not found gives 0, the same result as the first page.
        QTest::newRow("absent") << "p99.png" << 0;
    }
    void imagePage()
    {
        QFETCH(QString, image);
        QFETCH(int, page);
        QTemporaryDir dir;
        // "notes.txt" sorts before the images, so counting it would push every page up by one.
        for (const char *name : { "p10.png", "p2.png", "p1.png", "p07.png", "p11.jpg", "notes.txt" })
            touch(dir.filePath(QString::fromLatin1(name)));
        QCOMPARE(Tessary::imagePageInFolder(dir.path(), image), page);
    }

    void imageFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        QTest::newRow("png") << "p07.png" << true;
        QTest::newRow("upper-case png") << "P07.PNG" << true;
        QTest::newRow("mixed-case jpeg") << "a.JpG" << true;
        QTest::newRow("comic") << "a.cbz" << false;
        QTest::newRow("no suffix") << "png" << false;
    }
    void imageFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, image);
        QCOMPARE(Tessary::isImageFileName(name), image);
    }
};

QTEST_GUILESS_MAIN(TestFolderNeighbours)
#include "tst_folderneighbours.moc"
