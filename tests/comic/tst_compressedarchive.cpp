/*
 * Opens comic archives through `CompressedArchive` and checks what it lists, what it delivers and
 * how it reports entries it can't deliver. A typical test builds its fixture in a temporary
 * directory, or takes a shared sample, then opens it and compares names and bytes with the `Entry`
 * list it was built from. Extraction is checked in two ways: with a `Recorder` that collects the
 * callbacks of `getAllData`, and by single reads through `getRawDataAtIndex`. Positions passed to
 * the reader count files alone, so a folder in the `Entry` list shifts the two numberings against
 * each other. Further tests measure bytes read from disk and room taken in the process-wide
 * inflate budget, which has to be back at zero after a read.
 */
#include "comic/archiveformat.h"
#include "comic/compressedarchive.h"
#include "comic/extractdelegate.h"
#include "comicfixtures.h"
#include "processio.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using Fixtures::Entry;
using Fixtures::Kind;

namespace {

// Keeps the callbacks of one `getAllData` call, one list per kind of outcome. Order is kept within
// a list but not between lists, so a test can tell which positions failed, not whether a failure
// came before or after a delivery. Nothing clears the lists; a second extraction needs a new
// recorder.
struct Recorder : ExtractDelegate
{
    QList<QPair<int, QByteArray>> extracted;
    QList<int> crc;
    QList<int> unknown;

    void fileExtracted(int index, const QByteArray &data) override { extracted.append({ index, data }); }
    void crcError(int index) override { crc.append(index); }
    void unknownError(int index) override { unknown.append(index); }

    // Drops the data and keeps the positions in delivery order, duplicates included. Comparing the
    // result with an exact list therefore also catches an entry delivered twice or out of order.
    QList<int> extractedIndexes() const
    {
        QList<int> indexes;
        for (const auto &e : extracted)
            indexes.append(e.first);
        return indexes;
    }
};

// Three files and one folder. The folder sits at entry 1, so file positions 0, 1 and 2 stand for
// entries 0, 2 and 3; tests that need both numberings to agree remove entry 1 first. The repeated
// word in each page gives the damage tests a byte pattern found in that page alone.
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
    // The format serves both as the key for the writer and as the file suffix. Two calls with the
    // same format and directory produce the same path.
    const QString path = dir.filePath(QStringLiteral("fixture.") + format);
    if (format == QLatin1String("zip"))
        return Fixtures::writeArchive(path, entries, Kind::Zip) ? path : QString();
    if (format == QLatin1String("cbz"))
        return Fixtures::writeArchive(path, entries, Kind::ZipStored) ? path : QString();
    if (format == QLatin1String("tar"))
        return Fixtures::writeArchive(path, entries, Kind::Tar) ? path : QString();
    if (format == QLatin1String("7z"))
        return Fixtures::writeArchive(path, entries, Kind::SevenZip) ? path : QString();
    // ARJ archives are written by the external program, so the entries first have to exist as real
    // files on disk.
    if (format == QLatin1String("arj")) {
        const QString folder = dir.filePath(QStringLiteral("arj-files"));
        if (!Fixtures::writeFiles(folder, entries))
            return QString();
        QStringList arguments { QStringLiteral("a"), QStringLiteral("-m0"), QStringLiteral("-y"), path };
        // Names stay relative to `folder`, so they are stored as `sub/p2.txt` rather than with the
        // temporary directory in front. Folder entries are left out, which gives an ARJ fixture
        // three items where the other formats have four.
        for (const Entry &e : entries) {
            if (!e.directory)
                arguments.append(e.name);
        }
        return Fixtures::run(QStringLiteral("arj"), arguments, folder) ? path : QString();
    }
    // An unknown format ends like a failed write, with an empty path, which callers check before
    // they open anything.
    return QString();
}

// Rows shared by the tests that should behave alike in every format listed here. The value is a
// key understood by `makeArchive`, so a new row needs a matching branch there.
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

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus `_data`. Tests build their fixtures in their own `QTemporaryDir`, which is removed when the
// slot returns, so they can run alone or in any order.
class TestCompressedArchive : public QObject
{
    Q_OBJECT

private slots:
    // Listing jumps from header to header: it must not read a large block of
    // data at each one, while an item's data still arrives whole.
    void listingReadsTheHeadersNotTheData_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("zip") << "zip";
        QTest::newRow("stored zip") << "cbz";
        QTest::newRow("tar") << "tar";
    }

    void listingReadsTheHeadersNotTheData()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        QList<Entry> entries;
        // A fixed seed gives the same bytes on every run. Random data hardly compresses, so even
        // the deflated ZIP stays close to its full 40 × 256 KiB = 10 MiB, and reading the data by
        // mistake can't hide behind a small file.
        QRandomGenerator random(7);
        for (int i = 0; i < 40; ++i) {
            QByteArray data(256 * 1024, Qt::Uninitialized);
            // The buffer starts uninitialised and is filled in 32-bit words: 262144 / 4 = 65536 of
            // them. The size must stay a multiple of four, or the last bytes would be left unset.
            random.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
            entries.append({ QStringLiteral("page%1.jpg").arg(i, 2, 10, QLatin1Char('0')), data });
        }
        const QString path = makeArchive(dir, format, entries);
        QVERIFY(!path.isEmpty());

        // The counter is sampled before the constructor runs, so reads made while opening count as
        // part of the listing.
        const qint64 before = bytesReadSoFar();
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        QCOMPARE(archive.getFileNames().size(), 40);
        const qint64 listed = bytesReadSoFar() - before;
        // The limit is a tenth of the data. Spread over 40 entries it leaves about 26 KiB each, so
        // a reader that fetched a 32 KiB block at every header would use 1.25 MiB and fail.
        QVERIFY2(listed < 1024 * 1024, qPrintable(QString::number(listed)));

        // The last entry is the costliest to reach, as 39 others lie before it. Its own 256 KiB
        // must be read; the 2 MiB limit leaves room for headers and buffering but not for the
        // nearly 10 MiB of data in front.
        const qint64 beforeLast = bytesReadSoFar();
        QCOMPARE(archive.getRawDataAtIndex(39), entries.at(39).data);
        const qint64 extracted = bytesReadSoFar() - beforeLast;
        QVERIFY2(extracted < 2 * 1024 * 1024, qPrintable(QString::number(extracted)));
    }

    void sniffing_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("format");

        const QByteArray junk(600, 'x');
        // The tar marker sits at offset 257, behind the name and other header fields, so the
        // sniffer has to look well past the first bytes. The row with 258 leading bytes moves it
        // by one and must not match.
        QByteArray tar = QByteArray(257, 'n') + QByteArray("ustar") + junk;
        // The length is given because the signature ends in a zero byte, where a `QByteArray`
        // built from a plain literal would stop. The seventh byte separates the two formats: 0
        // here, 1 in the RAR 5 row.
        QTest::newRow("RAR 4 named cbz") << "a.cbz" << QByteArray("Rar!\x1a\x07\x00", 7) + junk
                                         << int(ArchiveFormat::Rar);
        QTest::newRow("RAR 5") << "a.cbr" << QByteArray("Rar!\x1a\x07\x01\x00", 8) + junk << int(ArchiveFormat::Rar5);
        // Six bytes and nothing after them: the version byte is absent, and the answer falls back
        // to the older format.
        QTest::newRow("bare RAR signature") << "a.cbr" << QByteArray("Rar!\x1a\x07", 6) << int(ArchiveFormat::Rar);
        QTest::newRow("ZIP named cbr") << "a.cbr" << QByteArray("PK\x03\x04") + junk << int(ArchiveFormat::Zip);
        // Built without a length, the array ends before `\x00`, so the six signature bytes are
        // followed directly by the filler. Those six are enough for a match.
        QTest::newRow("7z") << "a.cbz" << QByteArray("7z\xbc\xaf\x27\x1c\x00\x04") + junk
                            << int(ArchiveFormat::SevenZip);
        QTest::newRow("ARJ") << "a.cbr" << QByteArray("\x60\xea") + junk << int(ArchiveFormat::Arj);
        QTest::newRow("ustar at 257") << "a.cbr" << tar << int(ArchiveFormat::Tar);
        QTest::newRow("ustar too late") << "a.cbr" << QByteArray(258, 'n') + "ustar" + junk
                                        << int(ArchiveFormat::Unknown);
        // With no known signature the name decides, and only for the exact lower-case suffixes:
        // the same filler is tried as ZIP under `x.zip` but stays unknown under `x.ZIP`.
        QTest::newRow("unknown x.zip tried as ZIP") << "x.zip" << junk << int(ArchiveFormat::Zip);
        QTest::newRow("unknown x.cbz tried as ZIP") << "x.cbz" << junk << int(ArchiveFormat::Zip);
        QTest::newRow("unknown x.ZIP not tried") << "x.ZIP" << junk << int(ArchiveFormat::Unknown);
        QTest::newRow("unknown x.cbr") << "x.cbr" << junk << int(ArchiveFormat::Unknown);
        // One byte is shorter than every signature, so a comparison must not run past the end of
        // the content.
        QTest::newRow("half a signature") << "x.cbr" << QByteArray("P") << int(ArchiveFormat::Unknown);
        // Compressed streams are reported as `Tar` from their own signature, without looking at
        // what they contain. The third byte is the gzip compression method: 8 matches here, while
        // the later row with 7 is unknown.
        QTest::newRow("gzip stream named cbt")
                << "a.cbt" << QByteArray("\x1f\x8b\x08\x00") + junk << int(ArchiveFormat::Tar);
        QTest::newRow("bzip2 stream") << "a.cbt" << QByteArray("BZh9") + junk << int(ArchiveFormat::Tar);
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // `7` would become part of `\xfd`. The length of 6 keeps the closing zero byte.
        QTest::newRow("xz stream") << "a.cbt"
                                   << QByteArray("\xfd"
                                                 "7zXZ\x00",
                                                 6)
                        + junk << int(ArchiveFormat::Tar);
        QTest::newRow("zstd stream") << "a.cbt" << QByteArray("\x28\xb5\x2f\xfd") + junk << int(ArchiveFormat::Tar);
        // `BZh` alone is not enough: the fourth byte has to be a block size digit, as in `BZh9`
        // above. This keeps plain text that happens to start with those letters from matching.
        QTest::newRow("BZh without a block size")
                << "a.cbt" << QByteArray("BZhx") + junk << int(ArchiveFormat::Unknown);
        QTest::newRow("gzip signature, another method")
                << "a.cbt" << QByteArray("\x1f\x8b\x07") + junk << int(ArchiveFormat::Unknown);
        QTest::newRow("empty file") << "x.cbr" << QByteArray() << int(ArchiveFormat::Unknown);
    }

    void sniffing()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(int, format);
        QTemporaryDir dir;
        // The content is written under the name from the row, since the result may depend on both.
        QVERIFY(Fixtures::writeFile(dir.filePath(fileName), content));
        QCOMPARE(int(sniffArchiveFormat(dir.filePath(fileName))), format);
    }

    void contentDecidesBeforeTheName()
    {
        QTemporaryDir dir;
        const QString zip = makeArchive(dir, QStringLiteral("zip"), threePages());
        QVERIFY(!zip.isEmpty());
        // The bytes stay the same and only the suffix changes, so a reader that trusted the name
        // would try RAR and fail.
        const QString asCbr = dir.filePath(QStringLiteral("really-a-zip.cbr"));
        QVERIFY(QFile::copy(zip, asCbr));
        CompressedArchive archive(asCbr);
        QVERIFY(archive.isValid());
        QCOMPARE(archive.getNumFiles(), 3);

        // A ZIP behind some leading bytes is only tried by its exact suffix.
        const QByteArray prefixed = QByteArray("leading bytes ") + Fixtures::readFile(zip);
        // Both files get identical bytes. The only difference left between a valid and an invalid
        // archive is the case of the suffix.
        QVERIFY(Fixtures::writeFile(dir.filePath(QStringLiteral("x.zip")), prefixed));
        QVERIFY(Fixtures::writeFile(dir.filePath(QStringLiteral("x.ZIP")), prefixed));
        QVERIFY(CompressedArchive(dir.filePath(QStringLiteral("x.zip"))).isValid());
        CompressedArchive upper(dir.filePath(QStringLiteral("x.ZIP")));
        // An archive that can't be opened is told apart from missing tools: `toolsLoaded` stays
        // true while `isValid` is false. The calls below show that such an object can still be
        // queried and gives zero or empty results.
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
        // The samples are optional. A missing directory and a single missing sample are both
        // treated as a skip, not as a failure.
        const QString data = TestSupport::sharedDataDir();
        if (data.isEmpty() || !QFile::exists(data + QLatin1Char('/') + sample))
            QSKIP("shared samples are not available");
        QTemporaryDir dir;
        const QString asCbz = dir.filePath(QStringLiteral("really-a-rar.cbz"));
        // The copy carries a ZIP-style suffix, so opening it works only if the RAR signature wins
        // over the name.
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
        // Folders count here but not in `getNumFiles`. From the same pages the result is 4 for
        // ZIP, tar and 7z, and 3 for ARJ, whose list lost its folder above.
        QCOMPARE(archive.getNumEntries(), int(entries.size()));
    }

    void compressedTarKeepsTheTarOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("gzip") << int(Kind::TarGzip);
        QTest::newRow("bzip2") << int(Kind::TarBzip2);
        QTest::newRow("xz") << int(Kind::TarXz);
        QTest::newRow("zstd") << int(Kind::TarZstd);
    }

    void compressedTarKeepsTheTarOrder()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        // Stored against name order, so an order taken from anywhere but the
        // tar itself shows.
        const QList<Entry> entries = { { QStringLiteral("p3.jpg"), Fixtures::pngBytes(3) },
                                       { QStringLiteral("p1.jpg"), Fixtures::pngBytes(1) },
                                       { QStringLiteral("sub/"), QByteArray(), true },
                                       { QStringLiteral("sub/p2.jpg"), Fixtures::pngBytes(2) } };
        const QString path = dir.filePath(QStringLiteral("compressed.cbt"));
        QVERIFY(Fixtures::writeArchive(path, entries, Kind(kind)));
        // The outer compression does not show in the sniffed format; each of the four kinds is
        // reported as a plain tar.
        QCOMPARE(int(sniffArchiveFormat(path)), int(ArchiveFormat::Tar));
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        QCOMPARE(archive.getFileNames(), QStringList({ "p3.jpg", "p1.jpg", "sub/p2.jpg" }));
        QCOMPARE(archive.getNumEntries(), 4);
        // An empty position list asks for all files. The folder at entry 2 yields no data, so the
        // result joins entries 0, 1 and 3, and file position 2 below means entry 3.
        QCOMPARE(archive.getAllData({}),
                 QByteArrayList({ entries.at(0).data, entries.at(1).data, entries.at(3).data }));
        QCOMPARE(archive.getRawDataAtIndex(2), entries.at(3).data);
    }

    void rar4ThroughUnarr_data()
    {
        QTest::addColumn<bool>("solid");
        QTest::newRow("solid") << true;
        QTest::newRow("not solid") << false;
    }

    void rar4ThroughUnarr()
    {
        QFETCH(bool, solid);
        QTemporaryDir dir;
        const QList<Entry> entries = threePages();
        const QString path = dir.filePath(QStringLiteral("pages.cbr"));
        QVERIFY(Fixtures::writeRar4(path, entries, solid));
        QCOMPARE(int(sniffArchiveFormat(path)), int(ArchiveFormat::Rar));
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        // The reader skips folder items itself.
        QCOMPARE(archive.getFileNames(), QStringList({ "p1.txt", "sub/p2.txt", "p3.txt" }));
        // Unlike the other formats, the total here leaves the folder out: 3 items from a list of 4
        // entries.
        QCOMPARE(archive.getNumEntries(), 3);
        const QByteArray one = entries.at(0).data;
        const QByteArray two = entries.at(2).data;
        const QByteArray three = entries.at(3).data;
        QCOMPARE(archive.getAllData({}), QByteArrayList({ one, two, three }));

        Recorder chosen;
        // Position 3 equals the number of files. It is dropped without a callback, so the recorder
        // sees 0 and 2 and no error.
        archive.getAllData({ 0, 2, 3 }, &chosen);
        QCOMPARE(chosen.extractedIndexes(), QList<int>({ 0, 2 }));
        QCOMPARE(chosen.extracted.at(1).second, three);
        QVERIFY(chosen.unknown.isEmpty());
        // A later entry alone: in a solid archive the ones before it are
        // decompressed on the way.
        QCOMPARE(archive.getRawDataAtIndex(2), three);
        // This position lies before the one just read, so a read on the same object must not
        // depend on where the previous one stopped.
        QCOMPARE(archive.getRawDataAtIndex(1), two);
        QVERIFY(archive.getRawDataAtIndex(3).isEmpty());
    }

    void damagedRar4EntryFailsAndTheRestArrives()
    {
        QTemporaryDir dir;
        QList<Entry> entries = threePages();
        // Without the folder, file positions and entry positions are the same, so `entries.at(2)`
        // is the page at position 2.
        entries.removeAt(1);
        const QString path = dir.filePath(QStringLiteral("damaged.cbr"));
        QVERIFY(Fixtures::writeRar4(path, entries, false));
        // The pattern occurs in the second page alone. It has to be present in the file as plain
        // bytes, which means this fixture must hold its pages uncompressed.
        QVERIFY(Fixtures::damage(path, "TWO-TWO-TWO"));
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        Recorder recorder;
        archive.getAllData({}, &recorder);
        // libunarr does not say why an entry failed: not a checksum error.
        QCOMPARE(recorder.unknown, QList<int>({ 1 }));
        QCOMPARE(recorder.extractedIndexes(), QList<int>({ 0, 2 }));
        QCOMPARE(recorder.extracted.at(1).second, entries.at(2).data);
        // The flag starts with the opposite of the expected value, so the check passes only if the
        // call writes it. The next read then has to turn it back to true, which also shows that
        // one failed entry does not spoil later reads.
        bool extracted = true;
        QVERIFY(archive.getRawDataAtIndex(1, &extracted).isEmpty());
        QVERIFY(!extracted);
        QCOMPARE(archive.getRawDataAtIndex(2, &extracted), entries.at(2).data);
        QVERIFY(extracted);
    }

    void deflate64ZipThroughUnarr()
    {
        if (!Fixtures::haveProgram(QStringLiteral("7zz")))
            QSKIP("7zz is needed to write Deflate64");
        QTemporaryDir dir;
        // Repeating turns the 31 bytes of the first page into 6200. The folder entry has no data
        // and stays empty.
        QList<Entry> entries = threePages();
        // Long enough that the entries are really compressed.
        for (Entry &e : entries)
            e.data = e.data.repeated(200);
        const QString folder = dir.filePath(QStringLiteral("files"));
        QVERIFY(Fixtures::writeFiles(folder, entries));
        const QString path = dir.filePath(QStringLiteral("deflate64.cbz"));
        QVERIFY(Fixtures::run(QStringLiteral("7zz"), { "a", "-tzip", "-mm=Deflate64", path, "p1.txt", "sub", "p3.txt" },
                              folder));
        // Checks the fixture itself: if the program had chosen another method, the test would pass
        // without touching the Deflate64 path.
        QVERIFY(zipUsesDeflate64(path));
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        // 7-Zip orders the files its own way.
        QStringList names = archive.getFileNames();
        QCOMPARE(names.size(), 3);
        Recorder recorder;
        archive.getAllData({}, &recorder);
        QVERIFY(recorder.unknown.isEmpty());
        // Positions are still 0, 1, 2 whatever order the archive has; only the names behind them
        // may differ, hence the lookup by name below.
        QCOMPARE(recorder.extractedIndexes(), QList<int>({ 0, 1, 2 }));
        for (const auto &extracted : recorder.extracted) {
            const QString name = names.at(extracted.first);
            // Maps a name back to its entry, past the folder at 1. Any unexpected name lands on
            // entry 3, so the name comparison that follows is what catches it.
            const Entry &expected = entries.at(name == "p1.txt" ? 0 : name == "sub/p2.txt" ? 2 : 3);
            QCOMPARE(expected.name, name);
            QCOMPARE(extracted.second, expected.data);
        }
        const int last = int(names.indexOf(QStringLiteral("p3.txt")));
        QCOMPARE(archive.getRawDataAtIndex(last), entries.at(3).data);
    }

    void deflate64Detection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("deflate64");
        QTest::newRow("deflated zip") << "deflate" << false;
        QTest::newRow("stored zip") << "store" << false;
        QTest::newRow("Deflate64 zip") << "deflate64" << true;
        QTest::newRow("Deflate64 zip behind leading bytes") << "prefixed" << true;
        QTest::newRow("Deflate64 zip, directory cut off") << "truncated" << false;
        QTest::newRow("not a zip") << "text" << false;
        QTest::newRow("missing file") << "missing" << false;
    }

    void deflate64Detection()
    {
        QFETCH(QString, kind);
        QFETCH(bool, deflate64);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("probe.zip"));
        // Each kind leaves something different at the same path. `missing` matches none of the
        // branches, so no file is written and the check at the end runs on a path that does not
        // exist.
        if (kind == QLatin1String("deflate")) {
            QVERIFY(Fixtures::writeArchive(path, threePages(), Kind::Zip));
        } else if (kind == QLatin1String("store")) {
            QVERIFY(Fixtures::writeArchive(path, threePages(), Kind::ZipStored));
        } else if (kind == QLatin1String("text")) {
            // Starts with the two letters of a ZIP signature but not the bytes that follow them,
            // and has no directory at its end.
            QVERIFY(Fixtures::writeFile(path, QByteArray("PK but no more than that").repeated(10)));
        } else if (kind != QLatin1String("missing")) {
            if (!Fixtures::haveProgram(QStringLiteral("7zz")))
                QSKIP("7zz is needed to write Deflate64");
            QList<Entry> entries = threePages();
            // Long enough to be compressed rather than stored.
            for (Entry &e : entries)
                e.data = e.data.repeated(200);
            const QString folder = dir.filePath(QStringLiteral("files"));
            QVERIFY(Fixtures::writeFiles(folder, entries));
            QVERIFY(Fixtures::run(QStringLiteral("7zz"), { "a", "-tzip", "-mm=Deflate64", path, "p1.txt", "p3.txt" },
                                  folder));
            QByteArray bytes = Fixtures::readFile(path);
            // The added 1000 bytes shift everything, so offsets recorded inside the ZIP no longer
            // match positions in the file. Detection has to allow for that and still find the
            // method.
            if (kind == QLatin1String("prefixed"))
                bytes.prepend(QByteArray(1000, 'x'));
            // Cuts at the first central directory header, which removes the directory and the end
            // record. The compressed entries are still there, yet the expected answer is false:
            // the directory is what counts, not the local headers.
            if (kind == QLatin1String("truncated"))
                bytes.truncate(bytes.indexOf(QByteArray("PK\x01\x02", 4)));
            QVERIFY(Fixtures::writeFile(path, bytes));
        }
        QCOMPARE(zipUsesDeflate64(path), deflate64);
    }

    void arjWithoutTheProgramIsNotSupported()
    {
        skipWithoutArj(QStringLiteral("arj"));
        QTemporaryDir dir;
        const QString path = makeArchive(dir, QStringLiteral("arj"), { threePages().at(0) });
        QVERIFY(!path.isEmpty());
        // Opened once with the normal search path, to show that the archive itself is good. The
        // failure further down can then only come from the missing program.
        QVERIFY(CompressedArchive(path).isValid());
        const QByteArray searchPath = qgetenv("PATH");
        // The directory does not exist, so no program can be found through it. The variable
        // belongs to the whole process and has to be put back.
        qputenv("PATH", dir.filePath(QStringLiteral("no-programs-here")).toUtf8());
        CompressedArchive archive(path);
        // Restored before the first check, because a failing `QVERIFY` leaves the function at once
        // and later tests would run without their programs. The archive object is already built at
        // this point.
        qputenv("PATH", searchPath);
        // A missing external program does not count as tools not loaded; it shows only as an
        // archive that is not valid.
        QVERIFY(archive.toolsLoaded());
        QVERIFY(!archive.isValid());
    }

    void foldersOnlyArchiveIsValidAndEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("folders.cbz"));
        QVERIFY(Fixtures::writeArchive(path,
                                       { { QStringLiteral("a/"), {}, true }, { QStringLiteral("a/b/"), {}, true } }));
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        // No files is not an error. The two folders still count as entries, and asking for
        // everything delivers nothing and reports nothing.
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
        // The same list works for ARJ too, since `makeArchive` leaves the folder out there and the
        // file positions come out the same.
        const QString path = makeArchive(dir, format, entries);
        QVERIFY(!path.isEmpty());
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        const QByteArray one = entries.at(0).data;
        const QByteArray two = entries.at(2).data;
        const QByteArray three = entries.at(3).data;

        QCOMPARE(archive.getAllData({}), QByteArrayList({ one, two, three }));

        Recorder chosen;
        // With a delegate the data goes to the callbacks and the returned list stays empty.
        QVERIFY(archive.getAllData({ 0, 2, 3 }, &chosen).isEmpty()); // 3 == getNumFiles(): dropped
        QCOMPARE(chosen.extractedIndexes(), QList<int>({ 0, 2 }));
        // `at(1)` is the second delivery, not position 1: after 0 comes position 2, the third
        // page.
        QCOMPARE(chosen.extracted.at(1).second, three);
        QVERIFY(chosen.crc.isEmpty());
        QVERIFY(chosen.unknown.isEmpty());

        Recorder single;
        archive.getAllData({ 1 }, &single);
        QCOMPARE(single.extractedIndexes(), QList<int>({ 1 }));
        QCOMPARE(single.extracted.at(0).second, two);

        // Reads the last page and then the first, so single reads have to work in any order. One
        // position below the range and one just past it both give empty data.
        QCOMPARE(archive.getRawDataAtIndex(2), three);
        QCOMPARE(archive.getRawDataAtIndex(0), one);
        QVERIFY(archive.getRawDataAtIndex(-1).isEmpty());
        QVERIFY(archive.getRawDataAtIndex(archive.getNumFiles()).isEmpty());
    }

    void damagedEntryReportsCrcAndTheRestArrives_data()
    {
        // In these formats the pages lie uncompressed in the file, so the pattern of the second
        // page can be found and changed without breaking the structure around it.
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
            // `-mx0` stores the data without compression and `-ms=off` keeps each file in its own
            // block. In a solid block, damage to one page could affect the checksums or data of
            // the others.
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
        // The damage is reported as a checksum error and not as an unknown one, unlike the RAR 4
        // case above. It is reported once, and the other two pages still arrive.
        QCOMPARE(recorder.crc, QList<int>({ damaged }));
        QVERIFY(recorder.unknown.isEmpty());
        QCOMPARE(recorder.extracted.size(), 2);
        QVERIFY(!recorder.extractedIndexes().contains(damaged));
        // The order of delivery is open, so the third page is picked out by its position and not
        // by its place in the list.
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
        // that size may be allocated on the header's word: the entry is
        // refused on the declared size, before its data is read (the reader
        // would find the sizes disagree afterwards too, too late).
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liar.cbz"));
        // 600 × 1024 × 1024 = 629145600, which fits in the 32-bit size field of a plain ZIP. The
        // page really holds 1024 bytes.
        const quint32 declared = quint32(600) * 1024 * 1024;
        QVERIFY(Fixtures::writeZipDeclaringSize(path, QStringLiteral("huge.jpg"), QByteArray(1024, 'a'), declared));
        CompressedArchive archive(path);
        // The archive opens and lists normally; the refusal concerns the entry alone and comes
        // when it is read.
        QVERIFY(archive.isValid());
        QCOMPARE(archive.getFileNames(), QStringList({ "huge.jpg" }));
        const QByteArray refused = "entry too large: " + QByteArray::number(declared) + " bytes";
        // Must stand before the call that logs. One `ignoreMessage` covers one message, and a
        // message that never comes fails the test, so this also proves the refusal happened on the
        // declared size. The single read below logs again and needs its own.
        QTest::ignoreMessage(QtDebugMsg, refused.constData());
        Recorder recorder;
        archive.getAllData({}, &recorder);
        QVERIFY(recorder.extracted.isEmpty());
        QCOMPARE(recorder.unknown, QList<int>({ 0 }));
        QTest::ignoreMessage(QtDebugMsg, refused.constData());
        QVERIFY(archive.getRawDataAtIndex(0).isEmpty());
    }

    void everyReadGivesItsRoomBack_data() { addFormatRows(); }

    // Room in the process's inflate budget left taken would make every
    // later read of the process wait for ever.
    void everyReadGivesItsRoomBack()
    {
        QFETCH(QString, format);
        skipWithoutArj(format);
        QTemporaryDir dir;
        QList<Entry> entries = threePages();
        const QString path = makeArchive(dir, format, entries);
        QVERIFY(!path.isEmpty());
        CompressedArchive archive(path);
        QVERIFY(archive.isValid());
        // One budget serves the whole process, so `inUse` also shows room left taken by something
        // other than this archive. The value is checked after each way of reading, to point at the
        // one that kept it.
        const InflatedBytesBudget &budget = InflatedBytesBudget::process();

        QCOMPARE(archive.getAllData({}).size(), 3);
        QCOMPARE(budget.inUse(), 0);
        Recorder recorder;
        archive.getAllData({ 0, 2 }, &recorder);
        QCOMPARE(recorder.extracted.size(), 2);
        QCOMPARE(budget.inUse(), 0);
        QCOMPARE(archive.getRawDataAtIndex(2), entries.at(3).data);
        QCOMPARE(budget.inUse(), 0);
        // Probing whether entries can be extracted is followed by the same check as the reads
        // above.
        QVERIFY(archive.canExtractAnyOf({ 0, 1 }));
        QCOMPARE(budget.inUse(), 0);

        // Kept by a caller that keeps the bytes, for as long as it keeps it.
        CompressedArchive::EntryRead read;
        // `readEntry` leaves the room it took in `read.share`, so the caller decides when to give
        // it back. Until then the bytes stay counted.
        const QByteArray page = archive.readEntry(0, read);
        QVERIFY(read.extracted);
        QCOMPARE(page, entries.at(0).data);
        // The share may be larger than the page but not smaller. The next check shows that nothing
        // else holds room, since the total equals this one share.
        QVERIFY(budget.inUse() >= page.size());
        QCOMPARE(budget.inUse(), read.share.amount());
        read.share.release();
        QCOMPARE(budget.inUse(), 0);

        // An entry over the caller's limit is refused and takes nothing.
        CompressedArchive::EntryRead limited;
        // One byte below the page size: the first page has 31 bytes, so the limit is 30. This is
        // the closest refusal possible, and `tooLarge` sets it apart from an entry that failed for
        // another reason.
        limited.limit = entries.at(0).data.size() - 1;
        QVERIFY(archive.readEntry(0, limited).isEmpty());
        QVERIFY(!limited.extracted);
        QVERIFY(limited.tooLarge);
        QCOMPARE(budget.inUse(), 0);
    }

    // Several readers of an entry that inflates to 300 MiB from a file of a
    // few hundred kilobytes, at once, in a process whose address space has
    // room for two such entries but not for four: the process's inflate
    // budget lets them inflate one after the other.
    void concurrentLargeEntriesStayWithinTheInflateBudget()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bomb.cbz"));
        const qint64 entry = qint64(300) * 1024 * 1024;
        // Zeros deflate to roughly a thousandth of their size, so 300 MiB becomes a few hundred
        // kilobytes. The size check confirms that the fixture is compressed and small on disk.
        QVERIFY(TestArchives::writeArchive(path, { { QStringLiteral("page.png"), QByteArray(entry, '\0') } }));
        QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);

        // Runs in a separate process, so a limit on its address space and a crash from running out
        // of memory can't touch the test program.
        QProcess reader;
        // Errors go straight to the test's own error stream, which leaves standard output for the
        // figures alone.
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(QStringLiteral(TESSARY_INFLATED_BYTES_READER),
                     { path, QStringLiteral("4"), QStringLiteral("700") });
        QVERIFY(reader.waitForFinished(-1));
        // Three numbers separated by spaces are expected. The exit status is checked before them,
        // so a crashed reader is reported as such and not as a wrong number of figures.
        const QList<QByteArray> figures = reader.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(figures.size(), 3);
        QCOMPARE(figures.at(0), QByteArray("4"));
        // 300 × 1024 × 1024 = 314572800 bytes, the full size of the entry.
        QCOMPARE(figures.at(1).toLongLong(), entry);
        // One entry's room at a time: two would pass the budget.
        QCOMPARE(figures.at(2).toLongLong(), entry);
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
        // Registered before the extraction that logs it. If the reader stopped giving this
        // message, the test would fail.
        QTest::ignoreMessage(QtDebugMsg, "Password is not defined");
        Recorder recorder;
        archive.getAllData({}, &recorder);
        // An encrypted entry is neither delivered nor reported as an error, although its name
        // could be listed. A caller learns of it only by noticing that no callback came for that
        // position.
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
        // What a sample should give. In `files`, -1 means the count is not checked; in
        // `delivered`, -1 means as many as the archive says it has. The encrypted samples that
        // still open expect 1 file and 0 deliveries.
        struct Expected
        {
            const char *path;
            bool valid;
            int files;
            int delivered;
        };
        // Unreadable by the readers at hand: encrypted RAR headers and a PDF.
        const Expected expected[] = {
            { "archives/7zip-encrypted.7z", true, 1, 0 },
            { "archives/7zip.7z", true, 1, 1 },
            { "archives/epub3.epub", true, -1, -1 },
            { "archives/rar4-encrypted.rar", false, 0, 0 },
            { "archives/rar4-solid.rar", true, 3, 3 },
            { "archives/rar4.rar", true, 3, 3 },
            { "archives/rar5-encrypted.rar", false, 0, 0 },
            { "archives/rar5-solid.rar", true, 3, 3 },
            { "archives/rar5.rar", true, 1, 1 },
            { "archives/sample.pdf", false, 0, 0 },
            { "archives/zip-as-epub.epub", true, 1, 1 },
            { "archives/zip-encrypted.zip", true, 1, 0 },
            { "archives/zip.zip", true, 1, 1 },
            { "comics/Captain Science #001-cbi.cbr", true, -1, -1 },
            { "comics/Captain Science #001-cix.cbt", true, -1, -1 },
            { "comics/Captain Science #001-cix.cbz", true, -1, -1 },
            { "comics/Captain Science #001.cb7", true, -1, -1 },
            { "comics/Captain Science #001.cbz", true, -1, -1 },
            { "comics/empty.cbz", true, 0, 0 },
            { "comics/macos_resource_fork.cbz", true, -1, -1 },
        };
        // Samples that are not there get no row, so a partial set still runs.
        for (const Expected &e : expected) {
            const QString path = data + QLatin1Char('/') + QString::fromUtf8(e.path);
            if (QFile::exists(path))
                QTest::newRow(e.path) << path << e.valid << e.files << e.delivered;
        }
    }

    void realSamplesOpenOrFailCleanly()
    {
        // When the data slot added no rows, Qt Test still calls the function once, without a tag.
        // This has to come before `QFETCH`, which can't work without a row.
        if (!QTest::currentDataTag())
            QSKIP("shared samples are not available");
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
        // Holds for the archives that fail to open as well: they deliver nothing, and that is not
        // reported through the callbacks.
        QVERIFY(recorder.crc.isEmpty());
        QVERIFY(recorder.unknown.isEmpty());
        // Every entry that is not encrypted arrives, in archive order.
        if (delivered >= 0)
            QCOMPARE(int(recorder.extracted.size()), delivered);
        else
            QCOMPARE(int(recorder.extracted.size()), archive.getNumFiles());
        // Each position must be greater than the one before, which rules out duplicates as well as
        // a wrong order. With fewer than two deliveries the loop does nothing.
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
            // Lists the files directly in each folder, without going into subfolders. The order is
            // not defined, and the checks don't depend on it.
            QDirIterator it(data + folder, QDir::Files);
            while (it.hasNext())
                paths.append(it.next());
        }
        int checked = 0;
        for (const QString &path : std::as_const(paths)) {
            CompressedArchive archive(path);
            // Skips files the reader can't open and archives too small for the comparison. With
            // three or more files, position 1 and the last one are different, and neither is the
            // first.
            if (!archive.isValid() || archive.getNumFiles() < 3)
                continue;
            const QByteArrayList all = archive.getAllData({});
            QCOMPARE(all.size(), archive.getNumFiles());
            // The last position is read before position 1, so the second read has to go back. Both
            // are compared with the result of reading everything in one pass.
            QCOMPARE(archive.getRawDataAtIndex(archive.getNumFiles() - 1), all.last());
            QCOMPARE(archive.getRawDataAtIndex(1), all.at(1));
            ++checked;
        }
        // Without this the test would pass even if every sample had been skipped.
        QVERIFY(checked > 0);
    }
};

// Runs the tests with a `QCoreApplication`, so no display is needed. The `.moc` include belongs
// here because the class with `Q_OBJECT` is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCompressedArchive)
#include "tst_compressedarchive.moc"
