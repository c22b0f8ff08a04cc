// The folder listings (v2 folder content, v3 folder content and subtree
// info) against the reply the whole comic records and the JSON objects every
// other route uses would make: the same bytes, in the same framing, over rows
// whose values are awkward to write (escapes, non-ASCII text, issue numbers
// that tie or are not numbers, NULL and mistyped columns, placeholders).

#include "api/apifixture.h"

#include "api/comicsummaryjson.h"
#include "api/foldercontentcontrollerv2.h"
#include "api/itemjson.h"
#include "db/dbhelper.h"
#include "db/sqlid.h"
#include "util/jsonstring.h"
#include "util/naturalsort.h"
#include "web/foldercontrollersv3.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <variant>

using namespace ApiTest;

namespace {

QString awkwardText(int seed)
{
    QString text = QStringLiteral("T\"itle\\ %1 /\b\f\n\r\t").arg(seed);
    text += QChar(0x01);
    text += QChar(0x1f);
    text += QChar(0x7f);
    text += QStringLiteral(" caf\u00e9 \u65e5\u672c ");
    text += QChar(0xd83d); // an emoji, as a surrogate pair
    text += QChar(0xde00);
    text += QChar(0x2028);
    return text;
}

// The v2 content as the whole records give it: folders and comics in one
// natural order of their names, stable.
QByteArray v2ContentFromRecords(int libraryId, const QUuid &uuid, quint64 folderId)
{
    using Item = std::variant<Folder, ComicDB>;
    // Folders go in before comics, and the stable sort below relies on that: where a folder and a
    // comic have names that compare equal, the folder stays first.
    QList<Item> items;
    for (const Folder &folder : DBHelper::getFolderSubfoldersFromLibrary(libraryId, folderId))
        items.append(folder);
    for (const ComicDB &comic : DBHelper::getFolderComicsFromLibrary(libraryId, folderId))
        items.append(comic);
    const auto nameOf = [](const Item &item) {
        return std::holds_alternative<Folder>(item) ? std::get<Folder>(item).name : std::get<ComicDB>(item).name;
    };
    // Names that tie, such as "b folder" and "B folder", must keep the order the database gave
    // them. A plain sort could swap them and change the expected bytes.
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item &a, const Item &b) { return naturalCompare(nameOf(a), nameOf(b)) < 0; });
    QJsonArray array;
    for (const Item &item : std::as_const(items)) {
        if (const Folder *folder = std::get_if<Folder>(&item))
            array.append(folderToJson(libraryId, uuid, *folder));
        else
            array.append(comicToJson(libraryId, uuid, std::get<ComicDB>(item)));
    }
    // Compact output has no whitespace, and QJsonObject writes its keys in sorted order, so a
    // reply has to match both to be equal byte for byte.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Unlike the v2 content, nothing is merged here: the subfolders come first as the sorted query
// returns them, then the folder's items, comics and placeholders alike, in the order of
// getFolderItems.
QByteArray v3ContentFromRecords(int libraryId, const QUuid &uuid, quint64 folderId, const QSqlDatabase &db)
{
    QJsonArray array;
    for (const Folder &folder : DBHelper::getFoldersFromParentSorted(folderId, db).value_or(QList<Folder>()))
        array.append(folderToJson(libraryId, uuid, folder));
    for (const ComicItem &item : DBHelper::getFolderItems(folderId, db))
        array.append(comicItemToJson(libraryId, uuid, item));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Walks depth first and appends a folder before its children, so a child's whole subtree precedes
// its next sibling: "volume 2" is followed at once by "deeper". The order list and the seen set
// are shared by the entire recursion.
void collectSubtree(quint64 folderId, const QSqlDatabase &db, QList<quint64> &order, QSet<quint64> &seen)
{
    // A folder reached a second time is dropped, which also ends the recursion if parent links
    // form a loop.
    if (seen.contains(folderId))
        return;
    seen.insert(folderId);
    order.append(folderId);
    for (const Folder &child : DBHelper::getFoldersFromParentSorted(folderId, db).value_or(QList<Folder>()))
        collectSubtree(child.id, db, order, seen);
}

// Lists items only, with no object for the folders themselves. The folder order is settled first,
// then each folder adds its items as one run, and a folder without items adds nothing.
QByteArray v3InfoFromRecords(int libraryId, const QUuid &uuid, quint64 folderId, const QSqlDatabase &db)
{
    QList<quint64> folders;
    QSet<quint64> seen;
    collectSubtree(folderId, db, folders, seen);
    QJsonArray array;
    for (quint64 id : std::as_const(folders)) {
        for (const ComicItem &item : DBHelper::getFolderItems(id, db))
            array.append(comicItemToJson(libraryId, uuid, item));
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

// One library, built in initTestCase and only read afterwards, serves the rows of listings. The
// chunking test needs many more rows and builds its own, so the shared listings stay short enough
// to go out unchunked in v3.
class TestFolderListingBytes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the test functions and skips them if it fails. The order
    // matters: folders first, since comics need their ids, then comics, then the updates that bend
    // single columns, then placeholders.
    void initTestCase()
    {
        m_library = std::make_unique<Library>(QStringLiteral("Listing"));
        QVERIFY(m_library->ok());
        Library &library = *m_library;
        m_top = library.addFolder(1, QStringLiteral("Top"));
        // Names that tie in natural order, and a folder between comics.
        library.addFolder(m_top, QStringLiteral("b folder"));
        library.addFolder(m_top, QStringLiteral("B folder"));
        library.addFolder(m_top, QStringLiteral("Volume 10"));
        // Natural order puts "volume 2" before "Volume 10", while a plain text comparison would
        // put it after.
        const quint64 deep = library.addFolder(m_top, QStringLiteral("volume 2"));
        const quint64 deeper = library.addFolder(deep, QStringLiteral("deeper"));
        m_deep = deep;

        // The two equal "1" entries tie, "2a" and "abc" are not plain numbers, the null string
        // means no number at all, and the last value does not fit in 32 bits.
        const QStringList numbers
                = { QStringLiteral("1"),   QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("2a"),
                    QStringLiteral("abc"), QString(),           QStringLiteral("-3"), QStringLiteral("99999999999") };
        // With three folders and eight numbers, 24 rows pair every folder with every entry exactly
        // once. Top gets i = 0, 3, 6 and so on to 21, which pick entries 0, 3, 6, 1, 4, 7, 2 and
        // 5, so the tie on "1" occurs inside each folder.
        for (int i = 0; i < 24; ++i) {
            const quint64 folder = i % 3 == 0 ? m_top : (i % 3 == 1 ? deep : deeper);
            // The remainder makes names repeat within a folder: i = 1 and i = 22 both go to
            // "volume 2" as "Comic 1.cbz", a tie the v2 order has to keep stable.
            QString name = QStringLiteral("Comic %1.cbz").arg(i % 7);
            // This case is tested first, so i = 10, which meets both conditions, gets the accented
            // name. i = 3 becomes "Volume 3.cbz" in Top and falls between the folders "volume 2"
            // and "Volume 10".
            if (i % 5 == 0)
                name = QStringLiteral("\u00c9t\u00e9 \"%1\" \\ \U0001F600.cbz").arg(i);
            else if (i % 7 == 3)
                name = QStringLiteral("Volume %1.cbz").arg(i);
            library.addComicRow(folder, name, [&](ComicInfo &info) {
                // The fields are set on different remainders of i, so rows differ in which values
                // are present as well as in the values themselves.
                if (i % 2 == 0)
                    info.title = awkwardText(i);
                const QString number = numbers.at(i % numbers.size());
                // Skipping the assignment leaves the number unset, which is not the same as
                // storing an empty string.
                if (!number.isNull())
                    info.number = number;
                if (i % 4 == 1)
                    info.series = QStringLiteral("Series \u00e9 %1").arg(i % 3);
                if (i % 4 == 2)
                    info.volume = QStringLiteral("Vol\t%1").arg(i);
                info.currentPage = i % 9;
                info.read = i % 3 == 0;
                info.hasBeenOpened = i % 2 == 1;
                if (i % 3 != 2)
                    info.coverPage = i % 4 + 1;
                // Most of these ratios have no exact binary form, for instance 0.527027... for i =
                // 1, so the digits written depend on how the float is turned into text.
                if (i % 6 != 5)
                    info.coverSizeRatio = float(0.5 + i / 37.0);
                if (i % 4 != 3)
                    info.lastTimeOpened = qint64(1700000000) + i;
                info.added = qint64(1600000000) + i * 11;
                if (i % 5 != 4)
                    info.originalCoverSize = QStringLiteral("%1x%2").arg(100 + i).arg(150 + i);
                info.type = i % 5;
            });
        }
        // Columns as SQLite's loose typing may hold them.
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET number = 7 WHERE id = 3")));
        // An UPDATE that matches no row still succeeds in SQL, so the ids used in this group must
        // remain those of comics added above.
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET number = 1.5 WHERE id = 4")));
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET numPages = NULL, type = NULL WHERE id = 5")));
        // Quoted values hand text to columns meant for numbers. SQLite converts '12' and '0.25'
        // where the column has numeric affinity, but 'true' has no numeric form and stays text.
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET coverSizeRatio = '0.25', currentPage = '12', "
                                            "read = 'true' WHERE id = 6")));
        // The next updates vary the hash: this one is shorter than 40 characters, the following
        // one ends in a stray '-', and the last keeps 40 characters and adds a tail that reads as
        // a negative number.
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET hash = 'short' WHERE id = 7")));
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET hash = hash || '-' WHERE id = 9")));
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET hash = substr(hash, 1, 40) || '-12', "
                                            "lastTimeOpened = -7, currentPage = -1 WHERE id = 10")));
        // The empty title is a stored value and differs from the NULL in added, so both kinds of
        // nothing occur.
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET added = NULL, title = '' WHERE id = 8")));

        // Placeholders stand among the comics of a folder, in issue order.
        library.withDb([&](QSqlDatabase &db) {
            for (int i = 0; i < 3; ++i) {
                Placeholder placeholder;
                placeholder.title = QStringLiteral("Missing \u00e9 %1").arg(i);
                // Gives the numbers "1", "2" and none. The first placeholder goes to "volume 2",
                // where it ties with comics that also have number 1.
                placeholder.number = i == 2 ? QVariant() : QVariant(QString::number(i + 1));
                if (i == 1)
                    placeholder.coverKey = QStringLiteral("key%1").arg(i);
                const std::optional<quint64> id = DBHelper::insertPlaceholder(placeholder, db);
                // A failed check returns from the lambda only, so the id is not dereferenced
                // below, and the failure is still recorded for initTestCase.
                QVERIFY(id);
                QVERIFY(DBHelper::placePlaceholderInFolder(*id, i == 0 ? deep : m_top, db));
            }
        });
    }

    void cleanupTestCase() { m_library.reset(); }

    // The route text selects the branch in listings, where anything but the two content routes is
    // taken as info. The flag chooses between Top and "volume 2".
    void listings_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("top");
        QTest::newRow("v2 content") << "v2 content" << true;
        QTest::newRow("v2 content of a subfolder") << "v2 content" << false;
        QTest::newRow("v3 content") << "v3 content" << true;
        QTest::newRow("v3 content of a subfolder") << "v3 content" << false;
        QTest::newRow("v3 info") << "v3 info" << true;
        QTest::newRow("v3 info of a subfolder") << "v3 info" << false;
    }

    void listings()
    {
        QFETCH(QString, route);
        QFETCH(bool, top);
        Library &library = *m_library;
        const quint64 folder = top ? m_top : m_deep;
        const QByteArray id = QByteArray::number(folder);

        Reply reply;
        QByteArray expected;
        if (route == QLatin1String("v2 content")) {
            reply = callNew<FolderContentControllerV2>("GET", library.prefix() + "/folder/" + id + "/content");
            expected = v2ContentFromRecords(library.id(), library.uuid(), folder);
            // Framing is part of the contract: v2 content is sent chunked, yet as one single
            // chunk, whereas the short v3 replies below are not chunked.
            QVERIFY(reply.chunked);
            QCOMPARE(reply.chunkCount, 1);
        } else if (route == QLatin1String("v3 content")) {
            // The v3 handlers receive the library and folder ids through the constructor, while
            // the v2 handler above is given them only in the request path.
            FolderContentControllerV3 handler(library.id(), folder);
            reply = call(handler, "GET", "/v3/library/folder/" + id + "/content");
            expected = library.withDb(
                    [&](QSqlDatabase &db) { return v3ContentFromRecords(library.id(), library.uuid(), folder, db); });
            QVERIFY(!reply.chunked);
        } else {
            FolderInfoControllerV3 handler(library.id(), folder);
            reply = call(handler, "GET", "/v3/library/folder/" + id + "/info");
            expected = library.withDb(
                    [&](QSqlDatabase &db) { return v3InfoFromRecords(library.id(), library.uuid(), folder, db); });
            QVERIFY(!reply.chunked);
        }
        QVERIFY(reply.wellFormed);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        QVERIFY(QJsonDocument::fromJson(reply.body).isArray());
        // An empty array is the two bytes "[]", so this proves that at least one item is compared.
        QVERIFY(expected.size() > 2);
        if (reply.body != expected) {
            // Where they part, for the failure message.
            qsizetype at = 0;
            // Stops at the first differing byte, or at the end of the shorter text when one is a
            // prefix of the other.
            while (at < reply.body.size() && at < expected.size() && reply.body.at(at) == expected.at(at))
                ++at;
            // Shows 160 bytes from 60 before the difference, so a mismatch at 200 prints bytes 140
            // to 299. Both excerpts go into one arg call, so a percent sign in the first cannot be
            // taken as a place for the second.
            QFAIL(qPrintable(QStringLiteral("bytes differ at %1:\n ours     %2\n expected %3")
                                     .arg(at)
                                     .arg(QString::fromUtf8(reply.body.mid(std::max<qsizetype>(0, at - 60), 160)),
                                          QString::fromUtf8(expected.mid(std::max<qsizetype>(0, at - 60), 160)))));
        }
    }

    void stringsAsQtWritesThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("escapes") << awkwardText(3);
        // None of these surrogates forms a pair: a high one is followed by a letter, then a low
        // one comes before a high one, which is the wrong order.
        QString lone;
        lone += QChar(0xd800);
        lone += QLatin1Char('x');
        lone += QChar(0xdc00);
        lone += QChar(0xdbff);
        QTest::newRow("lone surrogates") << lone;
        // Covers every code unit that UTF-8 writes in one or two bytes, U+0000 and the other
        // control characters included.
        QString every;
        for (char16_t u = 0; u < 0x800; ++u)
            every += QChar(u);
        every += QChar(0xffff);
        every += QChar(0xfffd);
        QTest::newRow("the first 2048 and the last") << every;
        // A writer looking for the second half of the pair must notice that the text ends here.
        QString ending;
        ending += QLatin1Char('a');
        ending += QChar(0xd83d);
        QTest::newRow("high surrogate at the end") << ending;
    }

    void stringsAsQtWritesThem()
    {
        QFETCH(QString, text);
        QByteArray ours;
        appendJsonString(ours, text);
        // QJsonDocument takes only an array or object at the top, so the text is wrapped in an
        // array and the brackets are cut off again: [""] becomes "".
        const QByteArray qt = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        QCOMPARE(ours, qt.mid(1, qt.size() - 2));
    }

    // A long subtree listing goes out chunked, and its bytes are still those
    // of the whole array.
    void longInfoIsChunkedAndTheSame()
    {
        Library library(QStringLiteral("Long"));
        QVERIFY(library.ok());
        const quint64 top = library.addFolder(1, QStringLiteral("Top"));
        const quint64 below = library.addFolder(top, QStringLiteral("Below"));
        library.withDb([&](QSqlDatabase &db) {
            // One transaction spans all the inserts; otherwise SQLite would commit each of the 400
            // rows separately.
            QVERIFY(db.transaction());
            for (int i = 0; i < 400; ++i) {
                ComicDB comic;
                comic.name = QStringLiteral("c%1.cbz").arg(i);
                comic.path = QStringLiteral("/Top/") + comic.name;
                // Odd rows go to Top and even ones to Below, 200 each, so the chunked listing has
                // to run on across a folder boundary.
                comic.parentId = i % 2 ? top : below;
                // The counter in hexadecimal, padded with zeros to 40 digits, keeps the hashes
                // distinct: i = 255 gives 38 zeros, then ff, then 777.
                comic.info.hash = QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')) + QStringLiteral("777");
                comic.info.title = awkwardText(i);
                comic.info.number = QString::number(i % 13);
                comic.info.numPages = 10;
                QVERIFY(DBHelper::insert(comic, db, true) != 0);
            }
            QVERIFY(db.commit());
        });
        FolderInfoControllerV3 handler(library.id(), top);
        const Reply reply = call(handler, "GET", "/v3/library/folder/" + QByteArray::number(top) + "/info");
        QVERIFY(reply.wellFormed);
        QVERIFY(reply.chunked);
        QVERIFY(reply.chunkCount > 2);
        const QByteArray expected = library.withDb(
                [&](QSqlDatabase &db) { return v3InfoFromRecords(library.id(), library.uuid(), top, db); });
        // Comparing sizes first reports a truncated or overlong body by its length, before the
        // check of the bytes, which prints no content.
        QCOMPARE(reply.body.size(), expected.size());
        QVERIFY(reply.body == expected);
    }

private:
    // Held by pointer so that it is created in initTestCase, where its state can be verified, and
    // released in cleanupTestCase.
    std::unique_ptr<Library> m_library;
    quint64 m_top = 0;
    quint64 m_deep = 0;
};

QTEST_GUILESS_MAIN(TestFolderListingBytes)
#include "tst_folderlistingbytes.moc"
