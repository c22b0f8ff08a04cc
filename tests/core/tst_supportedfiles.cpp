/*
 * Checks the lists of supported file types and the recursive search for comic files. The search
 * tests build a tree of empty files in a temporary folder of their own, so a match has to come
 * from the name, not the content.
 */
#include "util/supportedfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A failed QVERIFY here returns from this helper only: the failure is recorded, but the calling
// test goes on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class TestSupportedFiles : public QObject
{
    Q_OBJECT

private slots:
    void listsAreBuiltFromTheArchiveLists()
    {
        QCOMPARE(Tessary::comicArchiveSuffixes().size(), 10);
        QCOMPARE(Tessary::comicFileSuffixes(), Tessary::comicArchiveSuffixes() + QStringList { "pdf" });
        QCOMPARE(Tessary::comicFileNameFilters(), Tessary::comicArchiveNameFilters() + QStringList { "*.pdf" });
        QCOMPARE(Tessary::imageFileSuffixes().first(), QStringLiteral("jpg"));
        QCOMPARE(Tessary::imageFileNameFilters().last(), QStringLiteral("*.webp"));
    }

    void findsComicsInSubFolders()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("b.CBZ")));
        touch(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("c")));
        touch(dir.filePath(QStringLiteral("c/d.pdf")));
        // The comparison fixes the order too: the folder's own file comes before the one in its
        // sub folder. "b.CBZ" shows that letter case in the suffix doesn't matter.
        QCOMPARE(findValidComicFilesInFolder(dir.path()),
                 QStringList({ dir.filePath(QStringLiteral("b.CBZ")), dir.filePath(QStringLiteral("c/d.pdf")) }));
    }

    void fileOrMissingPathGivesNothing()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("x.cbz")));
        QVERIFY(findValidComicFilesInFolder(dir.filePath(QStringLiteral("x.cbz"))).isEmpty());
        QVERIFY(findValidComicFilesInFolder(dir.filePath(QStringLiteral("missing"))).isEmpty());
    }

    void symbolicLinkLoopsEnd()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
        touch(dir.filePath(QStringLiteral("a/b/one.cbr")));
        // a/b/up -> a: following it blindly never ends.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("a/b/up"))));
        // The comic is listed once, by its path without the link, not again as a/b/up/b/one.cbr.
        QCOMPARE(findValidComicFilesInFolder(dir.path()), QStringList({ dir.filePath(QStringLiteral("a/b/one.cbr")) }));
    }
};

QTEST_GUILESS_MAIN(TestSupportedFiles)
#include "tst_supportedfiles.moc"
