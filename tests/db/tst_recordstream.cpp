#include "db/comicdb.h"
#include "db/comicinfo.h"
#include "db/recordmetatypes.h"
#include "db/recordstream.h"

#include <QBuffer>
#include <QDataStream>
#include <QTest>

#include <cstring>

namespace {

// The bytes of the record layout written out by hand, item by item, in the
// encodings of a Qt 6 QDataStream (big-endian; a QVariant is its type id, a
// null flag and the value). Independent of the operators under test.
class Bytes
{
public:
    Bytes &u64(quint64 v) { return raw(v, 8); }
    Bytes &i32(qint32 v) { return raw(static_cast<quint32>(v), 4); }
    Bytes &flag(bool v) { return raw(v ? 1 : 0, 1); }
    Bytes &str(const QString &s)
    {
        raw(static_cast<quint32>(s.size() * 2), 4);
        for (const QChar c : s)
            raw(c.unicode(), 2);
        return *this;
    }
    Bytes &nullVariant() { return raw(0, 4).raw(1, 1); }
    Bytes &typeHeader(quint32 typeId) { return raw(typeId, 4).raw(0, 1); }
    Bytes &count(quint32 n) { return raw(n, 4); }
    Bytes &i16(qint16 v) { return raw(static_cast<quint16>(v), 2); }
    Bytes &textVariant(const QString &s) { return raw(QMetaType::QString, 4).raw(0, 1).str(s); }
    Bytes &intVariant(qint32 v) { return raw(QMetaType::Int, 4).raw(0, 1).i32(v); }
    Bytes &longVariant(qint64 v) { return raw(QMetaType::LongLong, 4).raw(0, 1).u64(static_cast<quint64>(v)); }
    Bytes &boolVariant(bool v) { return raw(QMetaType::Bool, 4).raw(0, 1).flag(v); }
    Bytes &doubleVariant(double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return raw(QMetaType::Double, 4).raw(0, 1).u64(bits);
    }
    Bytes &nullVariants(int count)
    {
        for (int i = 0; i < count; ++i)
            nullVariant();
        return *this;
    }
    QByteArray data() const { return m_data; }

private:
    Bytes &raw(quint64 value, int size)
    {
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            m_data.append(static_cast<char>((value >> shift) & 0xff));
        return *this;
    }
    QByteArray m_data;
};

ComicDB goldenComic()
{
    ComicDB comic;
    comic.id = 3;
    comic.parentId = 1;
    comic.comicInfoId = 99; // not carried
    comic.name = QStringLiteral("a.cbz");
    comic.path = QStringLiteral("/S/a.cbz");
    ComicInfo &info = comic.info;
    info.id = 42;
    info.read = true;
    info.hash = QStringLiteral("h");
    info.hasBeenOpened = true;
    info.rating = 4;
    info.currentPage = 7;
    info.bookmark1 = 2;
    info.contrast = 50;
    info.title = QStringLiteral("T");
    info.coverPage = 1;
    info.numPages = 20;
    info.number = QStringLiteral("5");
    info.comicVineID = QStringLiteral("cv");
    info.lastTimeOpened = qint64(1700000000);
    info.coverSizeRatio = 0.75;
    info.originalCoverSize = QStringLiteral("480x640");
    info.added = qint64(1600000000);
    info.type = 1;
    info.editor = QStringLiteral("E");
    info.tags = QStringLiteral("t");
    info.usesExternalCover = false;
    return comic;
}

QByteArray goldenBytes()
{
    Bytes b;
    b.u64(3).str(QStringLiteral("a.cbz")).u64(1).str(QStringLiteral("/S/a.cbz")).flag(true);
    // ComicInfo: state
    b.u64(42).flag(true).flag(false).str(QStringLiteral("h")).flag(true).flag(true);
    b.i32(4).i32(7).i32(2).i32(-1).i32(-1).i32(-1).i32(50).i32(-1);
    // title, coverPage, numPages
    b.textVariant(QStringLiteral("T")).intVariant(1).intVariant(20);
    // rows 1 to 23: number ... comicVineID
    b.textVariant(QStringLiteral("5")).nullVariants(21).textVariant(QStringLiteral("cv"));
    // lastTimeOpened, coverSizeRatio, originalCoverSize, added, type, then added and type again
    b.longVariant(1700000000).doubleVariant(0.75).textVariant(QStringLiteral("480x640"));
    b.longVariant(1600000000).intVariant(1).longVariant(1600000000).intVariant(1);
    // rows 24 to 36: editor ... tags
    b.textVariant(QStringLiteral("E")).nullVariants(11).textVariant(QStringLiteral("t"));
    // imageFiltersJson, lastTimeImageFiltersSet, lastTimeCoverSet, usesExternalCover, lastTimeMetadataSet
    b.nullVariants(3).boolVariant(false).nullVariant();
    return b.data();
}

QByteArray streamed(const ComicDB &comic)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << comic;
    return bytes;
}

} // namespace

class TestRecordStream : public QObject
{
    Q_OBJECT

private slots:
    void goldenBytes();
    void roundTrip();
    void defaultRecord();
    void secondAddedAndTypeWin();
    void throughQVariant();
    void shortStreamSetsStatus();
    void otherValueTypesRefused_data();
    void otherValueTypesRefused();
    void qt4TypeIds();
};

void TestRecordStream::goldenBytes()
{
    QCOMPARE(streamed(goldenComic()).toHex(), ::goldenBytes().toHex());
}

void TestRecordStream::roundTrip()
{
    const ComicDB sent = goldenComic();
    ComicDB received;
    received.comicInfoId = 5;
    QByteArray bytes = streamed(sent);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    in >> received;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(received.id, sent.id);
    QCOMPARE(received.parentId, sent.parentId);
    QCOMPARE(received.name, sent.name);
    QCOMPARE(received.path, sent.path);
    QCOMPARE(received.comicInfoId, quint64(5)); // the receiver's own stays
    QVERIFY(received.info == sent.info);
    QCOMPARE(received.info.type.toInt(), 1);
    QVERIFY(received.info.storyArc.isNull());
    QVERIFY(received.info.imageFiltersJson.isNull());
}

void TestRecordStream::defaultRecord()
{
    const QByteArray bytes = streamed(ComicDB());
    // ids, two empty strings and the flag, then the info: 8 + 4 + 8 + 4 + 1.
    QCOMPARE(bytes.at(24), '\0'); // no info id
    QCOMPARE(bytes.at(25 + 8 + 1 + 1 + 4), '\0'); // the info's own flag
    // 51 null variants of 5 bytes close the record: added and type appear twice.
    const int stateBytes = 8 + 1 + 1 + 4 + 1 + 1 + 8 * 4;
    QCOMPARE(bytes.size(), 25 + stateBytes + 51 * 5);

    ComicDB received;
    QByteArray copy = bytes;
    QDataStream in(&copy, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    in >> received;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(received.info == ComicInfo());
    QCOMPARE(received.info.currentPage, 1);
}

void TestRecordStream::secondAddedAndTypeWin()
{
    // A peer that put different values in the two copies: the second is kept.
    QByteArray bytes = ::goldenBytes();
    Bytes first;
    first.longVariant(1600000000).intVariant(1).longVariant(1600000000).intVariant(1);
    Bytes changed;
    changed.longVariant(1600000000).intVariant(1).longVariant(1234).intVariant(3);
    const qsizetype at = bytes.indexOf(first.data());
    QVERIFY(at > 0);
    bytes.replace(at, first.data().size(), changed.data());

    ComicDB received;
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    in >> received;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(received.info.added.toLongLong(), qint64(1234));
    QCOMPARE(received.info.type.toInt(), 3);
}

void TestRecordStream::throughQVariant()
{
    registerLibraryRecordMetaTypes();
    const ComicDB sent = goldenComic();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << QVariant::fromValue(sent);
    }
    // The variant carries the type name, then the record as the operators write it.
    QVERIFY(bytes.endsWith(streamed(sent)));
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    QVariant received;
    in >> received;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(received.metaType(), QMetaType::fromType<ComicDB>());
    QVERIFY(received.value<ComicDB>().info == sent.info);
}

void TestRecordStream::shortStreamSetsStatus()
{
    QByteArray bytes = streamed(goldenComic());
    bytes.chop(3);
    ComicDB received;
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    in >> received;
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    QCOMPARE(received.name, QStringLiteral("a.cbz")); // what was read so far stays
}

void TestRecordStream::otherValueTypesRefused_data()
{
    QTest::addColumn<QByteArray>("variant");
    // Lists that claim far more items than follow: read as any QVariant,
    // they would reserve room for all of them first.
    QTest::newRow("string list") << Bytes().typeHeader(QMetaType::QStringList).count(0xFFFFFFF0u).data();
    QTest::newRow("variant list") << Bytes().typeHeader(QMetaType::QVariantList).count(0xFFFFFFF0u).data();
    QTest::newRow("image") << Bytes().typeHeader(QMetaType::QImage).data();
    QTest::newRow("type by name") << Bytes().typeHeader(QMetaType::User).str(QStringLiteral("ComicDB")).data();
}

void TestRecordStream::otherValueTypesRefused()
{
    QFETCH(QByteArray, variant);
    // The title is the first variant of the record.
    QByteArray bytes = ::goldenBytes();
    const QByteArray title = Bytes().textVariant(QStringLiteral("T")).data();
    const qsizetype at = bytes.indexOf(title);
    QVERIFY(at > 0);
    bytes.replace(at, title.size(), variant);

    ComicDB received;
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    in >> received;
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    QVERIFY(received.info.title.isNull());
    QVERIFY(received.info.tags.isNull()); // nothing after it is read either
}

void TestRecordStream::qt4TypeIds()
{
    // The local socket's Qt 4.8 streams number short, long, float... from
    // 128: a short (130 there) is a value a record may hold, a string list
    // (11 in every version) is not.
    const ComicDB sent = goldenComic();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_8);
        out << sent;
    }
    const QByteArray title = Bytes().textVariant(QStringLiteral("T")).data();
    const qsizetype at = bytes.indexOf(title);
    QVERIFY(at > 0);

    QByteArray withShort = bytes;
    withShort.replace(at, title.size(), Bytes().typeHeader(130).i16(7).data());
    ComicDB received;
    QDataStream in(&withShort, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_4_8);
    in >> received;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(received.info.title.metaType(), QMetaType::fromType<short>());
    QCOMPARE(received.info.title.toInt(), 7);
    QVERIFY(received.info.tags == sent.info.tags);

    QByteArray withList = bytes;
    withList.replace(at, title.size(), Bytes().typeHeader(QMetaType::QStringList).count(0xFFFFFFF0u).data());
    ComicDB refused;
    QDataStream listIn(&withList, QIODevice::ReadOnly);
    listIn.setVersion(QDataStream::Qt_4_8);
    listIn >> refused;
    QCOMPARE(listIn.status(), QDataStream::ReadCorruptData);
}

QTEST_GUILESS_MAIN(TestRecordStream)
#include "tst_recordstream.moc"
