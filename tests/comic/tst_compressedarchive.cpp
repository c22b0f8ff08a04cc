#include "comic/archiveformat.h"
#include "comic/compressedarchive.h"
#include "comic/extractdelegate.h"
#include "comicfixtures.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using Fixtures::Entry;
using Fixtures::Kind;

namespace {

struct Recorder : ExtractDelegate
{
    QList<QPair<int, QByteArray>> extracted;
    QList<int> crc;
    QList<int> unknown;

    void fileExtracted(int index, const QByteArray &data) override { extracted.append({ index, data }); }
    void crcError(int index) override { crc.append(index); }
    void unknownError(int index) override { unknown.append(index); }

    QList<int> extractedIndexes() const
    {
        QList<int> indexes;
        for (const auto &e : extracted)
            indexes.append(e.first);
        return indexes;
    }
};

QList<Entry> threePages()
{
    return { { QStringLiteral("p1.txt"), QByteArray("first page data ONE-ONE-ONE-ONE") },
             { QStringLiteral("sub/"), QByteArray(), true },
             { QStringLiteral("sub/p2.txt"), QByteArray("second page data TWO-TWO-TWO-TWO") },
             { QStringLiteral("p3.txt"), QByteArray("third page data THREE-THREE-THREE") } };
}

// Builds the three-page archive in one of the formats the reader handles.
QString makeArchive(const QTemporaryDir &dir, const QString &format, const QList<Entry> &entries)
{
    const QString path = dir.filePath(QStringLiteral("fixture.") + format);
    if (format == QLatin1String("zip"))
        return Fixtures::writeArchive(path, entries, Kind::Zip) ? path : QString();
    if (format == QLatin1String("cbz"))
        return Fixtures::writeArchive(path, entries, Kind::ZipStored) ? path : QString();
    if (format == QLatin1String("tar"))
        return Fixtures::writeArchive(path, entries, Kind::Tar) ? path : QString();
    if (format == QLatin1String("7z"))
        return Fixtures::writeArchive(path, entries, Kind::SevenZip) ? path : QString();
    if (format == QLatin1String("arj")) {
        const QString folder = dir.filePath(QStringLiteral("arj-files"));
        if (!Fixtures::writeFiles(folder, entries))
            return QString();
        QStringList arguments { QStringLiteral("a"), QStringLiteral("-m0"), QStringLiteral("-y"), path };
        for (const Entry &e : entries) {
            if (!e.directory)
                arguments.append(e.name);
        }
        return Fixtures::run(QStringLiteral("arj"), arguments, folder) ? path : QString();
    }
    return QString();
}

void addFormatRows()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("zip") << "zip";
    QTest::newRow("stored zip") << "cbz";
    QTest::newRow("tar") << "tar";
    QTest::newRow("7z") << "7z";
    QTest::newRow("arj through 7zz") << "arj";
}

void skipWithoutArj(const QString &format)
{
    if (format == QLatin1String("arj")
        && (!Fixtures::haveProgram(QStringLiteral("arj")) || !Fixtures::haveProgram(QStringLiteral("7zz"))))
        QSKIP("arj and 7zz are needed for ARJ archives");
}

} // namespace

class TestCompressedArchive : public QObject
{
    Q_OBJECT

private slots:
    void sniffing_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("format");

        const QByteArray junk(600, 'x');
        QByteArray tar = QByteArray(257, 'n') + QByteArray("ustar") + junk;
        QTest::newRow("RAR 4 named cbz") << "a.cbz" << QByteArray("Rar!\x1a\x07\x00", 7) + junk << int(ArchiveFormat::Rar);
        QTest::newRow("RAR 5") << "a.cbr" << QByteArray("Rar!\x1a\x07\x01\x00", 8) + junk << int(ArchiveFormat::Rar5);
        QTest::newRow("bare RAR signature") << "a.cbr" << QByteArray("Rar!\x1a\x07", 6) << int(ArchiveFormat::Rar);
        QTest::newRow("ZIP named cbr") << "a.cbr" << QByteArray("PK\x03\x04") + junk << int(ArchiveFormat::Zip);
        QTest::newRow("7z") << "a.cbz" << QByteArray("7z\xbc\xaf\x27\x1c\x00\x04") + junk << int(ArchiveFormat::SevenZip);
        QTest::newRow("ARJ") << "a.cbr" << QByteArray("\x60\xea") + junk << int(ArchiveFormat::Arj);
        QTest::newRow("ustar at 257") << "a.cbr" << tar << int(ArchiveFormat::Tar);
        QTest::newRow("ustar too late") << "a.cbr" << QByteArray(258, 'n') + "ustar" + junk << int(ArchiveFormat::Unknown);
        QTest::newRow("unknown x.zip tried as ZIP") << "x.zip" << junk << int(ArchiveFormat::Zip);
        QTest::newRow("unknown x.cbz tried as ZIP") << "x.cbz" << junk << int(ArchiveFormat::Zip);
        QTest::newRow("unknown x.ZIP not tried") << "x.ZIP" << junk << int(ArchiveFormat::Unknown);
        QTest::newRow("unknown x.cbr") << "x.cbr" << junk << int(ArchiveFormat::Unknown);
        QTest::newRow("half a signature") << "x.cbr" << QByteArray("P") << int(ArchiveFormat::Unknown);
        QTest::newRow("empty file") << "x.cbr" << QByteArray() << int(ArchiveFormat::Unknown);
    }

    void sniffing()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(int, format);
        QTemporaryDir dir;
        QVERIFY(Fixtures::writeFile(dir.filePath(fileName), content));
        QCOMPARE(int(sniffArchiveFormat(dir.filePath(fileName))), format);
    }

    void contentDecidesBeforeTheName()
    {
        QTemporaryDir dir;
        const QString zip = makeArchive(dir, QStringLiteral("zip"), threePages());
        QVERIFY(!zip.isEmpty());
        const QString asCbr = dir.filePath(QStringLiteral("really-a-zip.cbr"));
        QVERIFY(QFile::copy(zip, asCbr));
        CompressedArchive archive(asCbr);
        QVERIFY(archive.isValid());
        QCOMPARE(archive.getNumFiles(), 3);

        // A ZIP behind some leading bytes is only tried by its exact suffix.
        const QByteArray prefixed = QByteArray("leading bytes ") + Fixtures::readFile(zip);
        QVERIFY(Fixtures::writeFile(dir.filePath(QStringLiteral("x.zip")), prefixed));
        QVERIFY(Fixtures::writeFile(dir.filePath(QStringLiteral("x.ZIP")), prefixed));
        QVERIFY(CompressedArchive(dir.filePath(QStringLiteral("x.zip"))).isValid());
        CompressedArchive upper(dir.filePath(QStringLiteral("x.ZIP")));
        QVERIFY(upper.toolsLoaded());
        QVERIFY(!upper.isValid());
        QCOMPARE(upper.getNumEntries(), 0);
        QVERIFY(upper.getFileNames().isEmpty());
        QVERIFY(upper.getAllData({}).isEmpty());
        QVERIFY(upper.getRawDataAtIndex(0).isEmpty());
    }

    void rarSamplesOpenByTheirContent_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<int>("format");
        QTest::newRow("RAR 4") << "archives/rar4.rar" << int(ArchiveFormat::Rar);
        QTest::newRow("RAR 5") << "archives/rar5.rar" << int(ArchiveFormat::Rar5);
    }

    void rarSamplesOpenByTheirContent()
    {
        QFETCH(QString, sample);
        QFETCH(int, format);
        const QString data = TestSupport::sharedDataDir();
        if (data.isEmpty() || !QFile::exists(data + QLatin1Char('/') + sample))
            QSKIP("shared samples are not available");
        QTemporaryDir dir;
        const QString asCbz = dir.filePath(QStringLiteral("really-a-rar.cbz"));
        QVERIFY(QFile::copy(data + QLatin1Char('/') + sample, asCbz));
        QCOMPARE(int(sniffArchiveFormat(asCbz)), format);
        CompressedArchive archive(asCbz);
        QVERIFY(archive.isValid());
        QVERIFY(archive.getNumFiles() > 0);
        QVERIFY(!archive.getRawDataAtIndex(0).isEmpty());
    }

    void listsFilesInArchiveOrder_data() { addFormatRows(); }

    void listsFilesInArchiveOrder()
    {
        QFETCH(QString, format);
        skipWithoutArj(format);
        QTemporaryDir dir;
        QList<Entry> entries = threePages();
        if (format == QLatin1String("arj"))
            entries.removeAt(1); // ARJ stores no folder items
        const QString path = makeArchive(dir, format, entries);
        QVERIFY(!path.isEmpty());
        CompressedArchive archive(path);
        QVERIFY(archive.toolsLoaded());
        QVERIFY(archive.isValid());
        QCOMPARE(archive.getFileNames(), QStringList({ "p1.txt", "sub/p2.txt", "p3.txt" }));
        QCOMPARE(archive.getNumFiles(), 3);
        QCOMPARE(archive.getNumEntries(), int(entries.size()));
    }

    void arjWithoutTheProgramIsNotSupported()
    {
        skipWithoutArj(QStringLiteral("arj"));
        QTemporaryDir dir;
        const QString path = makeArchive(dir, QStringLiteral("arj"), { threePages().at(0) });
        QVERIFY(!path.isEmpty());
        QVERIFY(CompressedArchive(path).isValid());
        const QByteArray searchPath = qgetenv("PATH");
        qputenv("PATH", dir.filePath(QStringLiteral("no-programs-here")).toUtf8());
        CompressedArchive archive(path);
        qputenv("PATH", searchPath);
        QVERIFY(archive.toolsLoaded());
        QVERIFY(!archive.isValid());
    }

    void foldersOnlyArchiveIsValidAndEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("folders.cbz"));
        QVERIFY(Fixtures::writeArchive(path, { { QStringLiteral("a/"), {}, true }, { QStringLiteral("a/b/"), {}, true } }));
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        QCOMPARE(archive.getNumFiles(), 0);
        QCOMPARE(archive.getNumEntries(), 2);
        Recorder recorder;
        QVERIFY(archive.getAllData({}, &recorder).isEmpty());
        QVERIFY(recorder.extracted.isEmpty());
        QVERIFY(recorder.unknown.isEmpty());
    }

    void extractsChosenPositions_data() { addFormatRows(); }

    void extractsChosenPositions()
    {
        QFETCH(QString, format);
        skipWithoutArj(format);
        QTemporaryDir dir;
        QList<Entry> entries = threePages();
        const QString path = makeArchive(dir, format, entries);
        QVERIFY(!path.isEmpty());
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        const QByteArray one = entries.at(0).data;
        const QByteArray two = entries.at(2).data;
        const QByteArray three = entries.at(3).data;

        QCOMPARE(archive.getAllData({}), QByteArrayList({ one, two, three }));

        Recorder chosen;
        QVERIFY(archive.getAllData({ 0, 2, 3 }, &chosen).isEmpty()); // 3 == getNumFiles(): dropped
        QCOMPARE(chosen.extractedIndexes(), QList<int>({ 0, 2 }));
        QCOMPARE(chosen.extracted.at(1).second, three);
        QVERIFY(chosen.crc.isEmpty());
        QVERIFY(chosen.unknown.isEmpty());

        Recorder single;
        archive.getAllData({ 1 }, &single);
        QCOMPARE(single.extractedIndexes(), QList<int>({ 1 }));
        QCOMPARE(single.extracted.at(0).second, two);

        QCOMPARE(archive.getRawDataAtIndex(2), three);
        QCOMPARE(archive.getRawDataAtIndex(0), one);
        QVERIFY(archive.getRawDataAtIndex(-1).isEmpty());
        QVERIFY(archive.getRawDataAtIndex(archive.getNumFiles()).isEmpty());
    }

    void damagedEntryReportsCrcAndTheRestArrives_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("stored zip") << "cbz";
        QTest::newRow("7z, copy method") << "7z-copy";
        QTest::newRow("arj, stored") << "arj";
    }

    void damagedEntryReportsCrcAndTheRestArrives()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        QList<Entry> entries = threePages();
        entries.removeAt(1);
        QString path;
        if (format == QLatin1String("7z-copy")) {
            if (!Fixtures::haveProgram(QStringLiteral("7zz")))
                QSKIP("7zz is needed to build an uncompressed 7z");
            const QString folder = dir.filePath(QStringLiteral("files"));
            QVERIFY(Fixtures::writeFiles(folder, entries));
            path = dir.filePath(QStringLiteral("damaged.cb7"));
            QVERIFY(Fixtures::run(QStringLiteral("7zz"),
                                  { "a", "-mx0", "-ms=off", path, "p1.txt", "sub/p2.txt", "p3.txt" }, folder));
        } else {
            skipWithoutArj(format);
            path = makeArchive(dir, format, entries);
        }
        QVERIFY(!path.isEmpty());
        QVERIFY(Fixtures::damage(path, "TWO-TWO-TWO"));

        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        QCOMPARE(archive.getNumFiles(), 3);
        // 7-Zip orders the files its own way.
        const int damaged = int(archive.getFileNames().indexOf(QStringLiteral("sub/p2.txt")));
        const int third = int(archive.getFileNames().indexOf(QStringLiteral("p3.txt")));
        QVERIFY(damaged > 0 && third >= 0);
        Recorder recorder;
        archive.getAllData({}, &recorder);
        QCOMPARE(recorder.crc, QList<int>({ damaged }));
        QVERIFY(recorder.unknown.isEmpty());
        QCOMPARE(recorder.extracted.size(), 2);
        QVERIFY(!recorder.extractedIndexes().contains(damaged));
        for (const auto &extracted : recorder.extracted) {
            if (extracted.first == third)
                QCOMPARE(extracted.second, entries.at(2).data);
        }
        QVERIFY(archive.getRawDataAtIndex(damaged).isEmpty());
        QCOMPARE(archive.getRawDataAtIndex(third), entries.at(2).data);
    }

    void declaredSizeBeyondTheCapIsAnError()
    {
        if (!Fixtures::haveProgram(QStringLiteral("zip")))
            QSKIP("the zip program is needed");
        // The directory claims 600 MiB for a page of a few bytes. Nothing of
        // that size may be allocated on the header's word.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liar.cbz"));
        QVERIFY(Fixtures::writeZipDeclaringSize(path, QStringLiteral("huge.jpg"), QByteArray(1024, 'a'),
                                                quint32(600) * 1024 * 1024));
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        QCOMPARE(archive.getFileNames(), QStringList({ "huge.jpg" }));
        Recorder recorder;
        archive.getAllData({}, &recorder);
        QVERIFY(recorder.extracted.isEmpty());
        QCOMPARE(recorder.unknown, QList<int>({ 0 }));
        QVERIFY(archive.getRawDataAtIndex(0).isEmpty());
    }

    void encryptedEntriesDeliverNothing_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::newRow("zip") << "archives/zip-encrypted.zip";
        QTest::newRow("7z") << "archives/7zip-encrypted.7z";
    }

    void encryptedEntriesDeliverNothing()
    {
        QFETCH(QString, sample);
        const QString data = TestSupport::sharedDataDir();
        if (data.isEmpty() || !QFile::exists(data + QLatin1Char('/') + sample))
            QSKIP("shared samples are not available");
        CompressedArchive archive(data + QLatin1Char('/') + sample);
        QVERIFY(archive.isValid());
        QCOMPARE(archive.getFileNames(), QStringList({ "komga.png" }));
        QTest::ignoreMessage(QtDebugMsg, "Password is not defined");
        Recorder recorder;
        archive.getAllData({}, &recorder);
        QVERIFY(recorder.extracted.isEmpty());
        QVERIFY(recorder.crc.isEmpty());
        QVERIFY(recorder.unknown.isEmpty());
    }

    void realSamplesOpenOrFailCleanly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("delivered");
        const QString data = TestSupport::sharedDataDir();
        if (data.isEmpty())
            return;
        struct Expected
        {
            const char *path;
            bool valid;
            int files;
            int delivered;
        };
        // Unreadable by the readers at hand: encrypted RAR headers, a RAR 4
        // solid archive (libarchive reads only its first file), an
        // xz-compressed tar (no signature the table knows) and a PDF.
        const Expected expected[] = {
            { "archives/7zip-encrypted.7z", true, 1, 0 },
            { "archives/7zip.7z", true, 1, 1 },
            { "archives/epub3.epub", true, -1, -1 },
            { "archives/rar4-encrypted.rar", false, 0, 0 },
            { "archives/rar4-solid.rar", false, 0, 0 },
            { "archives/rar4.rar", true, 3, 3 },
            { "archives/rar5-encrypted.rar", false, 0, 0 },
            { "archives/rar5-solid.rar", true, 3, 3 },
            { "archives/rar5.rar", true, 1, 1 },
            { "archives/sample.pdf", false, 0, 0 },
            { "archives/zip-as-epub.epub", true, 1, 1 },
            { "archives/zip-encrypted.zip", true, 1, 0 },
            { "archives/zip.zip", true, 1, 1 },
            { "comics/Captain Science #001-cbi.cbr", true, -1, -1 },
            { "comics/Captain Science #001-cix.cbt", false, 0, 0 },
            { "comics/Captain Science #001-cix.cbz", true, -1, -1 },
            { "comics/Captain Science #001.cb7", true, -1, -1 },
            { "comics/Captain Science #001.cbz", true, -1, -1 },
            { "comics/empty.cbz", true, 0, 0 },
            { "comics/macos_resource_fork.cbz", true, -1, -1 },
        };
        for (const Expected &e : expected) {
            const QString path = data + QLatin1Char('/') + QString::fromUtf8(e.path);
            if (QFile::exists(path))
                QTest::newRow(e.path) << path << e.valid << e.files << e.delivered;
        }
    }

    void realSamplesOpenOrFailCleanly()
    {
        QFETCH(QString, path);
        QFETCH(bool, valid);
        QFETCH(int, files);
        QFETCH(int, delivered);
        CompressedArchive archive(path);
        QCOMPARE(archive.isValid(), valid);
        if (files >= 0)
            QCOMPARE(archive.getNumFiles(), files);
        Recorder recorder;
        archive.getAllData({}, &recorder);
        QVERIFY(recorder.crc.isEmpty());
        QVERIFY(recorder.unknown.isEmpty());
        // Every entry that is not encrypted arrives, in archive order.
        if (delivered >= 0)
            QCOMPARE(int(recorder.extracted.size()), delivered);
        else
            QCOMPARE(int(recorder.extracted.size()), archive.getNumFiles());
        for (int i = 1; i < recorder.extracted.size(); ++i)
            QVERIFY(recorder.extracted.at(i - 1).first < recorder.extracted.at(i).first);
    }

    void realSampleEntriesMatchSingleReads()
    {
        const QString data = TestSupport::sharedDataDir();
        if (data.isEmpty())
            QSKIP("shared samples are not available");
        // Single reads skip the entries before theirs; in a solid archive
        // (rar5-solid.rar) that means decompressing them, not jumping over.
        QStringList paths;
        for (const QString &folder : { QStringLiteral("/comics"), QStringLiteral("/archives") }) {
            QDirIterator it(data + folder, QDir::Files);
            while (it.hasNext())
                paths.append(it.next());
        }
        int checked = 0;
        for (const QString &path : std::as_const(paths)) {
            CompressedArchive archive(path);
            if (!archive.isValid() || archive.getNumFiles() < 3)
                continue;
            const QByteArrayList all = archive.getAllData({});
            QCOMPARE(all.size(), archive.getNumFiles());
            QCOMPARE(archive.getRawDataAtIndex(archive.getNumFiles() - 1), all.last());
            QCOMPARE(archive.getRawDataAtIndex(1), all.at(1));
            ++checked;
        }
        QVERIFY(checked > 0);
    }
};

QTEST_GUILESS_MAIN(TestCompressedArchive)
#include "tst_compressedarchive.moc"
