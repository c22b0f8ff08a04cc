/*
 * Checks comicHash() against the shell's own calculation: the SHA-1 of the first 524288 bytes in
 * hex, followed by the file size in decimal. The rows lie on both sides of that limit, and each
 * writes a file of random bytes. A path that cannot be read as a file must give an empty string.
 */
#include "library/comichash.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestComicHash : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheShell_data();
    void matchesTheShell();
    void unreadableFileHasNoIdentity();

private:
    QTemporaryDir m_dir;
};

void TestComicHash::matchesTheShell_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("short") << qint64(1000);
    QTest::newRow("exactly the prefix") << qint64(524288);
    // The last byte lies outside the hashed prefix and shows only in the size at the end.
    QTest::newRow("one byte more") << qint64(524289);
    QTest::newRow("two mebibytes") << qint64(2 * 1024 * 1024);
}

void TestComicHash::matchesTheShell()
{
    QFETCH(qint64, size);
    const QString path = m_dir.filePath(QStringLiteral("file-%1.cbz").arg(size));
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(QRandomGenerator::global()->bounded(256));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), size);
    file.close();

    QProcess shell;
    // The word after the script becomes $0, so the path arrives as $1 and needs no escaping.
    shell.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("head -c 524288 \"$1\" | sha1sum"),
                                        QStringLiteral("sh"), path });
    QVERIFY(shell.waitForFinished());
    // sha1sum prints 40 hex digits and then a name, which left(40) cuts off.
    const QString expected = QString::fromLatin1(shell.readAllStandardOutput().left(40)) + QString::number(size);

    const QString hash = comicHash(QFileInfo(path));
    QCOMPARE(hash, expected);
    // The SHA-1 of no data, with the size "0" appended as the 41st character.
    if (size == 0)
        QCOMPARE(hash, QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd807090"));
}

void TestComicHash::unreadableFileHasNoIdentity()
{
    // Two files that cannot be read must never share the empty file's identity.
    QCOMPARE(comicHash(QFileInfo(m_dir.filePath(QStringLiteral("missing.cbz")))), QString());
    // A folder exists but cannot be read as a file.
    QCOMPARE(comicHash(QFileInfo(m_dir.path())), QString());
}

QTEST_GUILESS_MAIN(TestComicHash)
#include "tst_comichash.moc"
