/*
 * Packs library data folders into tar packages and unpacks them again through PackageManager, in a
 * temporary folder that is new for each test. The work reports back by signals, so a test sets up
 * its QSignalSpy objects first, starts the job and then waits in the event loop. Good packages
 * come from makeLibraryData() and createPackage(); harmful or odd ones are built entry by entry
 * with writeTar(). Most checks then compare what is on disk with what should be there, including
 * that a failed or cancelled job leaves nothing behind.
 */
#include "library/packagemanager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <archive.h>
#include <archive_entry.h>

namespace {

// Creates missing parent folders and replaces an existing file. True only when the whole content
// was accepted.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry below the folder with its content ("name/" for folders).
QMap<QString, QByteArray> tree(const QString &folder)
{
    // A QMap is sorted by key and the names are relative to the given folder, so two trees in
    // different places compare equal whatever order the iterator visits them in.
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir())
            entries.insert(name + QLatin1Char('/'), QByteArray());
        else
            entries.insert(name, readFile(path));
    }
    return entries;
}

// Enables the tar format but no decompression filter, so a compressed package would yield no
// names. Reading ends at the end of the archive or at the first header that does not come back as
// ARCHIVE_OK.
QStringList tarEntryNames(const QString &package)
{
    QStringList names;
    archive *reader = archive_read_new();
    archive_read_support_format_tar(reader);
    if (archive_read_open_filename(reader, QFile::encodeName(package).constData(), 10240) == ARCHIVE_OK) {
        archive_entry *entry = nullptr;
        // The entry belongs to the reader and is reused by the next call, so its name is copied
        // into a QString at once.
        while (archive_read_next_header(reader, &entry) == ARCHIVE_OK)
            names << QString::fromUtf8(archive_entry_pathname(entry));
    }
    archive_read_free(reader);
    return names;
}

// One raw tar entry, with a name that may point anywhere. data counts only for regular files and
// linkTarget only for symbolic links.
struct TarEntry
{
    QString name;
    QByteArray data;
    int type = AE_IFREG;
    QString linkTarget;
};

// Writes the entries in the given order and does not check their names, which is how the tests get
// packages that leave the destination.
bool writeTar(const QString &path, const QList<TarEntry> &entries)
{
    archive *writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    if (archive_write_open_filename(writer, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(writer);
        return false;
    }
    // After the first error the && chain skips further writes, while the loop still runs on so
    // that each entry is created and freed in pairs.
    bool ok = true;
    for (const TarEntry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.toUtf8().constData());
        archive_entry_set_filetype(entry, unsigned(e.type));
        archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
        if (e.type == AE_IFLNK)
            archive_entry_set_symlink(entry, e.linkTarget.toUtf8().constData());
        // The size is part of the header, so it has to be set before the header is written.
        // Folders and links carry no data and get 0.
        archive_entry_set_size(entry, e.type == AE_IFREG ? e.data.size() : 0);
        ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
        if (e.type == AE_IFREG && !e.data.isEmpty())
            ok = ok && archive_write_data(writer, e.data.constData(), size_t(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive and can fail on its own, so its result counts too. A
    // failure earlier skips it, and the free below still releases the writer.
    ok = ok && archive_write_close(writer) == ARCHIVE_OK;
    archive_write_free(writer);
    return ok;
}

} // namespace

// Needed for the QList<TarEntry> column: Qt registers a QList by itself once its element type is
// declared.
Q_DECLARE_METATYPE(TarEntry)

class TestPackageManager : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void roundTripGivesEqualTree();
    void unpackNeverOverwritesExistingDataFolder();
    void unpackRefusesEntriesLeavingDestination_data();
    void unpackRefusesEntriesLeavingDestination();
    void unpackAcceptsLinkInsideDestination();
    void failedUnpackKeepsAFolderThatWasThere();
    void failedPackingReportsOnce_data();
    void failedPackingReportsOnce();
    void cancelSendsNothingAndLeavesNoPackage();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QString makeLibraryData();
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPackageManager::init()
{
    // The new folder is made first; the assignment then destroys the previous test's object, which
    // deletes that folder with its content.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestPackageManager::makeLibraryData()
{
    const QString data = path("Comics/.tessarylibrary");
    // 70003 bytes make 136 full tar blocks of 512 and a rest of 371, and the "end" sits in that
    // rest, so a lost or padded tail changes the comparison.
    writeFile(data + "/library.tdb", QByteArray(70000, 'd') + "end");
    writeFile(data + "/id", "{1234}");
    writeFile(data + "/covers/abc.jpg", QByteArray(3000, 'c'));
    writeFile(data + "/covers/placeholders/key.jpg", "p");
    writeFile(data + "/backups/library-20260101-000000-db-10.5.0-manual.tdb", "b");
    // No file name would bring this folder back, so it survives the round trip only if the package
    // has an entry for the folder itself.
    QDir().mkpath(data + "/empty");
    // Lies beside the data folder, and must not get into the package.
    writeFile(path("Comics/comic.cbz"), "not packed");
    return data;
}

void TestPackageManager::roundTripGivesEqualTree()
{
    const QString data = makeLibraryData();
    PackageManager manager;
    QSignalSpy exported(&manager, &PackageManager::exported);
    QSignalSpy failed(&manager, &PackageManager::failed);
    // The target is given without a suffix; the package appears as "Comics.clc".
    manager.createPackage(data, path("out/Comics"));
    QVERIFY(exported.wait(20000));
    QCOMPARE(failed.size(), 0);

    const QString package = path("out/Comics.clc");
    const QStringList names = tarEntryNames(package);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QVERIFY2(name == ".tessarylibrary" || name.startsWith(".tessarylibrary/"), qPrintable(name));
    QVERIFY(!names.contains(".tessarylibrary/../comic.cbz"));
    // Nothing but the package is left in the target folder.
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList { "Comics.clc" });

    QSignalSpy imported(&manager, &PackageManager::imported);
    manager.extractPackage(package, path("unpacked/New"));
    QVERIFY(imported.wait(20000));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(tree(path("unpacked/New/.tessarylibrary")), tree(data));
    // The destination holds the data folder and nothing else, hidden files included.
    QCOMPARE(QDir(path("unpacked/New")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList { ".tessarylibrary" });

    // A second opinion that does not depend on tree(). It is skipped where no diff program is
    // installed; exit code 0 means no difference.
    const QString diff = QStandardPaths::findExecutable("diff");
    if (!diff.isEmpty())
        QCOMPARE(QProcess::execute(diff, { "-r", data, path("unpacked/New/.tessarylibrary") }), 0);
}

void TestPackageManager::unpackNeverOverwritesExistingDataFolder()
{
    const QString data = makeLibraryData();
    PackageManager manager;
    QSignalSpy exported(&manager, &PackageManager::exported);
    manager.createPackage(data, path("out/Comics"));
    QVERIFY(exported.wait(20000));

    // The package holds a library.tdb as well, so unpacking over this folder would replace
    // "precious" or mix the two trees.
    QVERIFY(writeFile(path("existing/.tessarylibrary/library.tdb"), "precious"));
    const auto before = tree(path("existing"));
    QSignalSpy imported(&manager, &PackageManager::imported);
    QSignalSpy failed(&manager, &PackageManager::failed);
    manager.extractPackage(path("out/Comics.clc"), path("existing"));
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(imported.size(), 0);
    QCOMPARE(tree(path("existing")), before);
}

void TestPackageManager::unpackRefusesEntriesLeavingDestination_data()
{
    QTest::addColumn<QList<TarEntry>>("entries");
    const TarEntry top { ".tessarylibrary", {}, AE_IFDIR, {} };
    const TarEntry db { ".tessarylibrary/library.tdb", "db", AE_IFREG, {} };
    // Each row puts two ordinary entries ahead of the bad one, so a refusal may come after
    // something was already written. From a/b/New this name leads to a/b/escaped.txt.
    QTest::newRow("dot dot") << QList<TarEntry> { top, db, { ".tessarylibrary/../../escaped.txt", "x", AE_IFREG, {} } };
    QTest::newRow("absolute") << QList<TarEntry> { top, db, { "/tmp/escaped-absolute.txt", "x", AE_IFREG, {} } };
    QTest::newRow("link out") << QList<TarEntry> { top, db, { ".tessarylibrary/out", {}, AE_IFLNK, "../../.." } };
    QTest::newRow("absolute link") << QList<TarEntry> { top, db, { ".tessarylibrary/abs", {}, AE_IFLNK, "/tmp" } };
    // The link points to a/b, and the file after it has no ".." in its name. Looking at that name
    // alone would not show that it lands in a/b/escaped.txt.
    QTest::newRow("through link") << QList<TarEntry> {
        top, db, { ".tessarylibrary/l", {}, AE_IFLNK, "../.." }, { ".tessarylibrary/l/escaped.txt", "x", AE_IFREG, {} }
    };
    // A link that stays inside is let through; a file written through it is
    // not (with links, "inside" cannot be told from the names alone).
    QTest::newRow("through link inside") << QList<TarEntry> { top,
                                                              db,
                                                              { ".tessarylibrary/covers", {}, AE_IFDIR, {} },
                                                              { ".tessarylibrary/alias", {}, AE_IFLNK, "covers" },
                                                              { ".tessarylibrary/alias/a.jpg", "x", AE_IFREG, {} } };
}

void TestPackageManager::unpackRefusesEntriesLeavingDestination()
{
    QFETCH(QList<TarEntry>, entries);
    QVERIFY(writeTar(path("bad.clc"), entries));
    // None of these three levels exists yet, so the import has to make them and, after refusing
    // the package, take them away again.
    const QString destination = path("a/b/New");

    PackageManager manager;
    QSignalSpy imported(&manager, &PackageManager::imported);
    QSignalSpy failed(&manager, &PackageManager::failed);
    manager.extractPackage(path("bad.clc"), destination);
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(imported.size(), 0);
    QVERIFY(!QFileInfo::exists(path("a/escaped.txt")));
    QVERIFY(!QFileInfo::exists(path("escaped.txt")));
    QVERIFY(!QFileInfo::exists("/tmp/escaped-absolute.txt"));
    // Nothing of the refused package is left behind, not even the folders
    // the import made for it.
    QVERIFY(!QFileInfo::exists(destination));
    // This also covers an escape to a/b/escaped.txt, which would keep the folder "a" in place.
    QVERIFY(!QFileInfo::exists(path("a")));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList { "bad.clc" });
}

// A folder the user chose, there before the import, stays when it fails.
void TestPackageManager::failedUnpackKeepsAFolderThatWasThere()
{
    QVERIFY(writeTar(path("bad.clc"), { { ".tessarylibrary/../../escaped.txt", "x", AE_IFREG, {} } }));
    QVERIFY(QDir().mkpath(path("mine")));
    PackageManager manager;
    QSignalSpy failed(&manager, &PackageManager::failed);
    // Here "mine" was there before and "New" was not, so only "New" may disappear.
    manager.extractPackage(path("bad.clc"), path("mine/New"));
    QVERIFY(failed.wait(20000));
    QVERIFY(!QFileInfo::exists(path("mine/New")));
    QVERIFY(QFileInfo(path("mine")).isDir());

    QVERIFY(QDir().mkpath(path("chosen")));
    // Now the destination itself was there before, and it has to stay.
    manager.extractPackage(path("bad.clc"), path("chosen"));
    // The same spy serves both imports: wait() returns for the next signal, not for the one
    // already recorded.
    QVERIFY(failed.wait(20000));
    QVERIFY(QFileInfo(path("chosen")).isDir());
}

void TestPackageManager::unpackAcceptsLinkInsideDestination()
{
    // The target is relative to the folder the link lies in, so "library.tdb" means the file next
    // to it.
    QVERIFY(writeTar(path("ok.clc"),
                     { { ".tessarylibrary", {}, AE_IFDIR, {} },
                       { ".tessarylibrary/library.tdb", "db", AE_IFREG, {} },
                       { ".tessarylibrary/alias.tdb", {}, AE_IFLNK, "library.tdb" } }));
    PackageManager manager;
    QSignalSpy imported(&manager, &PackageManager::imported);
    manager.extractPackage(path("ok.clc"), path("New"));
    QVERIFY(imported.wait(20000));
    QCOMPARE(readFile(path("New/.tessarylibrary/alias.tdb")), QByteArray("db"));
}

void TestPackageManager::failedPackingReportsOnce_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // The library data is made in this row too; only the named source is absent.
    QTest::newRow("source missing") << "nowhere/.tessarylibrary"
                                    << "out/Comics";
    // A regular file stands where the package's folder would be.
    QTest::newRow("target folder unusable") << "Comics/.tessarylibrary"
                                            << "blocker/out/Comics";
}

void TestPackageManager::failedPackingReportsOnce()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    makeLibraryData();
    // With a file named "blocker", the path blocker/out cannot be created as a folder.
    QVERIFY(writeFile(path("blocker"), "a file"));

    PackageManager manager;
    QSignalSpy exported(&manager, &PackageManager::exported);
    QSignalSpy failed(&manager, &PackageManager::failed);
    manager.createPackage(path(source), path(target));
    QVERIFY(failed.wait(20000));
    // Leaves time for a second failed() or a late exported(), which the counts below would
    // otherwise miss.
    QTest::qWait(200);
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed.first().at(0).toString().isEmpty());
    QCOMPARE(exported.size(), 0);
    QVERIFY(!QFileInfo::exists(path(target) + ".clc"));
}

void TestPackageManager::cancelSendsNothingAndLeavesNoPackage()
{
    const QString data = makeLibraryData();
    // Enough data that the job is still running when it is cancelled.
    QByteArray big(1024 * 1024, 'z');
    // Eight files of 1 MiB each, on top of the usual data.
    for (int i = 0; i < 8; ++i)
        QVERIFY(writeFile(data + QStringLiteral("/covers/big%1.jpg").arg(i), big));

    PackageManager manager;
    QSignalSpy exported(&manager, &PackageManager::exported);
    QSignalSpy imported(&manager, &PackageManager::imported);
    QSignalSpy failed(&manager, &PackageManager::failed);
    manager.createPackage(data, path("out/Comics"));
    // Called without going back to the event loop, so even a result that is already queued must
    // not be delivered later.
    manager.cancel();
    QTest::qWait(1500);
    QCOMPARE(exported.size() + imported.size() + failed.size(), 0);
    // The job may take a moment to stop and remove its files, so the folder is polled for up to 20
    // seconds. A missing "out" folder also lists as empty and passes.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList(), 20000);
}

QTEST_GUILESS_MAIN(TestPackageManager)
#include "tst_packagemanager.moc"
