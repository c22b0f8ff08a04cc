/*
 * Pins two drag formats to their exact bytes and checks how an image path is taken from dropped
 * URLs. hex() turns spaced digits into bytes and withData() wraps them in a QMimeData for the
 * decoders; the row encoder's output is compared with digits of the same kind. Both formats open
 * with a four-byte count, high byte first. An id then takes eight bytes, while a row takes a
 * four-byte kind and an eight-byte value. The image path tests work on real files and folders in a
 * temporary directory.
 */
#include "gui/widgets/comicmimedata.h"
#include "gui/widgets/coverimagefiles.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The drag formats other programs on the desktop may offer too: exact bytes,
// the round trip, and data that must decode to nothing rather than crash.
class TestComicMimeData : public QObject
{
    Q_OBJECT

private slots:
    void idListBytes();
    void placeholderRowBytes();
    void rowsRoundTrip();
    void unknownRowKindIsSkipped();
    void malformedData_data();
    void malformedData();
    void missingFormat();
    void writingReplacesEarlierRows();
    void imagePath_data();
    void imagePath();
    void imagePathWithoutLocalFile();
};

namespace {

// The spaces only mark the fields for the reader and are taken out before decoding.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The caller owns the result; the tests hold it in a QScopedPointer so that it is freed even when
// a check returns early.
QMimeData *withData(const QString &type, const QByteArray &bytes)
{
    auto *data = new QMimeData;
    data->setData(type, bytes);
    return data;
}

} // namespace

void TestComicMimeData::idListBytes()
{
    const QByteArray bytes = hex("00000002 0000000000000001 0000000000000002");
    // 4 bytes of count and two ids of 8 bytes: 4 + 8 + 8 = 20.
    QCOMPARE(bytes.size(), 20);
    QScopedPointer<QMimeData> data(withData(comicIdsMimeType, bytes));
    QCOMPARE(mimeDataToComicIds(data.get()), (QList<quint64>{1, 2}));
}

void TestComicMimeData::placeholderRowBytes()
{
    QMimeData data;
    comicRowsToMimeData(&data, {PlaceholderId(9)});
    // Count 1, kind 3, value 9, which makes 4 + 4 + 8 = 16 bytes.
    QCOMPARE(data.data(comicRowsMimeType), hex("00000001 00000003 0000000000000009"));
    QCOMPARE(data.data(comicRowsMimeType).size(), 16);
}

void TestComicMimeData::rowsRoundTrip()
{
    // One row of each kind, in the order of their numbers 0 to 3 in the stream.
    const QList<ComicRowId> rows{ComicId(5), ListItemId{ListItemId::readingListEntry, 7},
                                 ListItemId{ListItemId::labelEntry, 8}, PlaceholderId(9)};
    QMimeData data;
    comicRowsToMimeData(&data, rows);
    // The round trip alone would still pass if encoder and decoder changed together. The fixed
    // bytes catch a renumbered kind, which would break drags between programs built at different
    // times.
    QCOMPARE(data.data(comicRowsMimeType), hex("00000004"
                                               "00000000 0000000000000005"
                                               "00000001 0000000000000007"
                                               "00000002 0000000000000008"
                                               "00000003 0000000000000009"));
    QCOMPARE(mimeDataToComicRows(&data), rows);
}

void TestComicMimeData::unknownRowKindIsSkipped()
{
    // Kind 4 is unknown. Its eight value bytes must still be consumed, or the third row would be
    // read from the wrong offset and 9 would not come out.
    QScopedPointer<QMimeData> data(withData(comicRowsMimeType, hex("00000003"
                                                                   "00000000 0000000000000005"
                                                                   "00000004 0000000000000006"
                                                                   "00000003 0000000000000009")));
    QCOMPARE(mimeDataToComicRows(data.get()), (QList<ComicRowId>{ComicId(5), PlaceholderId(9)}));
}

void TestComicMimeData::malformedData_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ids empty") << comicIdsMimeType << QByteArray();
    QTest::newRow("ids count cut") << comicIdsMimeType << hex("0000");
    // The count says two, but the second id has only four of its eight bytes. The complete first
    // id must be dropped as well: the result is empty, not partial.
    QTest::newRow("ids truncated") << comicIdsMimeType << hex("00000002 0000000000000001 00000000");
    // As a signed 32-bit number this count is -1.
    QTest::newRow("ids negative count") << comicIdsMimeType << hex("ffffffff 00000001");
    // Claims 2147483647 ids with one present. Reserving space from the count alone would ask for
    // about 16 GiB.
    QTest::newRow("ids huge count") << comicIdsMimeType << hex("7fffffff 0000000000000001");
    // In newer QDataStream formats this count means that a 64-bit size follows. The next eight
    // bytes would then read as a size of 1, with no id behind them.
    QTest::newRow("ids extended-size marker") << comicIdsMimeType << hex("fffffffe 0000000000000001");
    QTest::newRow("rows empty") << comicRowsMimeType << QByteArray();
    QTest::newRow("rows truncated") << comicRowsMimeType << hex("00000002 00000000 0000000000000005 00000000");
    QTest::newRow("rows value cut") << comicRowsMimeType << hex("00000001 00000000 00000000");
    QTest::newRow("rows negative count") << comicRowsMimeType << hex("ffffffff 00000001");
    // Claims 268435456 rows and holds one complete row, which must not be returned either.
    QTest::newRow("rows huge count") << comicRowsMimeType << hex("10000000 00000000 0000000000000005");
}

void TestComicMimeData::malformedData()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);
    QScopedPointer<QMimeData> data(withData(type, bytes));
    if (type == comicIdsMimeType)
        QVERIFY(mimeDataToComicIds(data.get()).isEmpty());
    else
        QVERIFY(mimeDataToComicRows(data.get()).isEmpty());
}

void TestComicMimeData::missingFormat()
{
    QMimeData data;
    // Text that looks like a list of ids must not be parsed as one.
    data.setText(QStringLiteral("1 2 3"));
    QVERIFY(mimeDataToComicIds(&data).isEmpty());
    QVERIFY(mimeDataToComicRows(&data).isEmpty());
    QVERIFY(mimeDataToComicIds(nullptr).isEmpty());
    // Each format under its own type only.
    QScopedPointer<QMimeData> ids(withData(comicIdsMimeType, hex("00000001 0000000000000001")));
    QVERIFY(mimeDataToComicRows(ids.get()).isEmpty());
}

void TestComicMimeData::writingReplacesEarlierRows()
{
    QMimeData data;
    comicRowsToMimeData(&data, {ComicId(1), ComicId(2)});
    comicRowsToMimeData(&data, {PlaceholderId(3)});
    QCOMPARE(mimeDataToComicRows(&data), (QList<ComicRowId>{PlaceholderId(3)}));
    // An empty list still replaces the old data: the format stays present, with a count of zero
    // and no rows.
    comicRowsToMimeData(&data, {});
    QCOMPARE(data.data(comicRowsMimeType), hex("00000000"));
}

void TestComicMimeData::imagePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("upper-case suffix") << "Cover.PNG" << false << true;
    QTest::newRow("jpeg") << "cover.jpg" << false << true;
    QTest::newRow("text file") << "notes.txt" << false << false;
    QTest::newRow("no suffix") << "cover" << false << false;
    QTest::newRow("folder") << "covers" << true << false;
}

void TestComicMimeData::imagePath()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(bool, accepted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else {
        // Only the suffix counts: the bytes are not an image.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not really an image");
    }
    QMimeData data;
    // In the rejected rows the second URL, though named like an image, must not be taken in place
    // of the first. That file is never created.
    data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(dir.filePath(QStringLiteral("other.png")))});
    QCOMPARE(imagePathFromMimeData(&data), accepted ? path : QString());
}

void TestComicMimeData::imagePathWithoutLocalFile()
{
    QMimeData remote;
    // The suffix fits, but the URL names no local file.
    remote.setUrls({QUrl(QStringLiteral("https://example.org/cover.png"))});
    QCOMPARE(imagePathFromMimeData(&remote), QString());
    QMimeData text;
    // A path offered as plain text is not a URL and is ignored.
    text.setText(QStringLiteral("/tmp/cover.png"));
    QCOMPARE(imagePathFromMimeData(&text), QString());
    QCOMPARE(imagePathFromMimeData(nullptr), QString());
}

QTEST_GUILESS_MAIN(TestComicMimeData)
#include "tst_comicmimedata.moc"
