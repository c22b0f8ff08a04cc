/*
 * Checks the swap of a cover file in steps that can be undone. A new cover is first staged beside
 * the target, then committed, which moves an existing cover to a ".old" backup, and a rollback
 * brings the former state back. A cleanup settles whatever an interrupted swap left in the folder,
 * and placeholder covers are saved under a generated key. Each test works in its own temporary
 * folder and judges by the files found there.
 */
#include "library/coverreplacement.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 48 x 72 has the 2:3 shape of the 480 x 720 cover expected below, so scaling does not distort it.
QImage picture(QColor color)
{
    QImage image(QSize(48, 72), QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// An unreadable file also gives empty bytes, so the callers compare with text that is not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if every byte was accepted; the file is closed, and so flushed, when the function
// returns.
bool write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestCoverReplacement : public QObject
{
    Q_OBJECT

private slots:
    void renameReplaces();
    void newCoverThenRollback();
    void replaceThenKeepOrRollBack();
    void commitWithoutStagedFile();
    void cleanUpInterruptedSwaps();
    void placeholderCover();
};

void TestCoverReplacement::renameReplaces()
{
    QTemporaryDir dir;
    QVERIFY(write(dir.filePath(QStringLiteral("a")), "new"));
    QVERIFY(write(dir.filePath(QStringLiteral("b")), "old"));
    QVERIFY(renameFile(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))));
    QCOMPARE(contents(dir.filePath(QStringLiteral("b"))), QByteArray("new"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a"))));
    // The source is gone after the first rename, so a second one has to report failure.
    QVERIFY(!renameFile(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))));
}

void TestCoverReplacement::newCoverThenRollback()
{
    QTemporaryDir dir;
    // The "covers" folder does not exist yet; staging has to create it.
    const QString cover = dir.filePath(QStringLiteral("covers/x.jpg"));
    QVERIFY(stageCover(cover, picture(Qt::red)));
    QVERIFY(hasStagedCover(cover));
    CoverReplacement replacement { cover, {}, false };
    QVERIFY(commitStagedCover(replacement));
    QVERIFY(replacement.committed);
    QVERIFY(replacement.backupPath.isEmpty());
    QCOMPARE(QImage(cover).size(), QSize(480, 720));
    // There was no cover before and hence no backup, so undoing the commit means deleting the new
    // file.
    replacement.rollback();
    QVERIFY(!QFileInfo::exists(cover));
    QVERIFY(!hasStagedCover(cover));
}

void TestCoverReplacement::replaceThenKeepOrRollBack()
{
    QTemporaryDir dir;
    const QString cover = dir.filePath(QStringLiteral("y.jpg"));
    QVERIFY(write(cover, "previous"));
    QVERIFY(stageCover(cover, picture(Qt::blue)));
    CoverReplacement replacement { cover, {}, false };
    QVERIFY(commitStagedCover(replacement));
    QCOMPARE(replacement.backupPath, cover + QStringLiteral(".old"));
    QCOMPARE(contents(replacement.backupPath), QByteArray("previous"));
    QVERIFY(contents(cover) != QByteArray("previous"));
    // With a backup, undoing moves the old file back over the new one, which also removes the
    // ".old" file.
    replacement.rollback();
    QCOMPARE(contents(cover), QByteArray("previous"));
    QVERIFY(!QFileInfo::exists(cover + QStringLiteral(".old")));
    QVERIFY(!replacement.committed);
}

void TestCoverReplacement::commitWithoutStagedFile()
{
    QTemporaryDir dir;
    const QString cover = dir.filePath(QStringLiteral("z.jpg"));
    QVERIFY(write(cover, "kept"));
    CoverReplacement replacement { cover, {}, false };
    // With nothing staged, the commit has to fail before it touches the existing cover.
    QVERIFY(!commitStagedCover(replacement));
    QCOMPARE(contents(cover), QByteArray("kept"));
    QVERIFY(!stageCover(cover, QImage()));
    QVERIFY(!hasStagedCover(cover));
}

void TestCoverReplacement::cleanUpInterruptedSwaps()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // A backup without its cover is a swap stopped between its two moves, so the backup is renamed
    // back. Where both exist, as for both.jpg, the current cover wins and the backup goes. A file
    // that was only staged is deleted, and other.jpg is left alone.
    QVERIFY(write(folder + QStringLiteral("/lone.jpg.old"), "backup"));
    QVERIFY(write(folder + QStringLiteral("/both.jpg"), "current"));
    QVERIFY(write(folder + QStringLiteral("/both.jpg.old"), "backup"));
    QVERIFY(write(folder + QStringLiteral("/staged.jpg.new.jpg"), "staged"));
    QVERIFY(write(folder + QStringLiteral("/other.jpg"), "other"));
    cleanUpStagedCovers(folder);
    QStringList left = QDir(folder).entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, (QStringList { QStringLiteral("both.jpg"), QStringLiteral("lone.jpg"), QStringLiteral("other.jpg") }));
    QCOMPARE(contents(folder + QStringLiteral("/lone.jpg")), QByteArray("backup"));
    QCOMPARE(contents(folder + QStringLiteral("/both.jpg")), QByteArray("current"));
}

void TestCoverReplacement::placeholderCover()
{
    QTemporaryDir dir;
    const std::optional<QString> key = savePlaceholderCover(dir.path(), picture(Qt::green));
    QVERIFY(key);
    // The key is the file's name without its extension, as the path below shows.
    QCOMPARE(key->size(), 36);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("covers/placeholders/") + *key + QStringLiteral(".jpg"))));
    QVERIFY(!savePlaceholderCover(dir.path(), QImage()));
}

QTEST_GUILESS_MAIN(TestCoverReplacement)
#include "tst_coverreplacement.moc"
