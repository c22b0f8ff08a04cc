// The JSON objects reading apps parse: exact key sets, ids as strings, keys
// of unset fields absent (never null), and the derived values.

#include "api/itemjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

namespace {

using Keys = QSet<QString>;

// As sets, the keys compare without regard to order, and both a missing and an extra key make a
// comparison fail.
Keys keysOf(const QJsonObject &object)
{
    const QStringList keys = object.keys();
    return Keys(keys.begin(), keys.end());
}

// Empty parts are skipped, so a doubled or trailing space in a key list, easily left where two
// literals join, adds no empty key.
Keys split(const char *keys)
{
    const QStringList list = QString::fromLatin1(keys).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return Keys(list.begin(), list.end());
}

// Given in capitals on purpose: QUuid writes its text in lower case, and that form is what the
// objects are expected to carry.
const QUuid libraryUuid = QUuid::fromString(QStringLiteral("{A1B2C3D4-0000-4000-8000-00000000ABCD}"));

// Sets little beyond ids, name, path and hash, so the tests can see which keys appear without any
// optional field. The hash is 40 characters followed by "12345", and that tail is what file_size
// is expected to show.
ComicDB bareComic()
{
    ComicDB comic;
    comic.id = 7;
    comic.parentId = 3;
    comic.name = QStringLiteral("c.cbz");
    comic.path = QStringLiteral("/F/c.cbz");
    comic.info.id = 70;
    comic.info.hash = QStringLiteral("a").repeated(40) + QStringLiteral("12345");
    return comic;
}

// The keys of a bare comic when a library uuid is passed. Tests that pass a null QUuid take
// library_uuid out of this set, because the key is then absent.
const char *comicBaseKeys = "type id comic_info_id parent_id library_id library_uuid file_name file_size hash path "
                            "current_page num_pages read manga file_type cover_size_ratio number has_been_opened";

// Looks at the top level only; values inside nested objects or arrays aren't visited. An empty
// object passes.
bool hasNoNull(const QJsonObject &object)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isNull() || it.value().isUndefined())
            return false;
    }
    return true;
}

} // namespace

class TestItemJson : public QObject
{
    Q_OBJECT

private slots:
    // Converts one comic three times: bare, with optional fields filled, and with another number
    // and type. Fields set in one stage stay set in the next.
    void comicObjectKeys()
    {
        ComicDB comic = bareComic();
        QJsonObject object = comicToJson(5, libraryUuid, comic);
        QCOMPARE(keysOf(object), split(comicBaseKeys));
        QVERIFY(hasNoNull(object));
        QCOMPARE(object.value(QStringLiteral("type")).toString(), QStringLiteral("comic"));
        QCOMPARE(object.value(QStringLiteral("id")).toString(), QStringLiteral("7"));
        QCOMPARE(object.value(QStringLiteral("comic_info_id")).toString(), QStringLiteral("70"));
        QCOMPARE(object.value(QStringLiteral("parent_id")).toString(), QStringLiteral("3"));
        QCOMPARE(object.value(QStringLiteral("library_id")).toString(), QStringLiteral("5"));
        QCOMPARE(object.value(QStringLiteral("library_uuid")).toString(),
                 QStringLiteral("{a1b2c3d4-0000-4000-8000-00000000abcd}"));
        // The part of the hash after its first 40 characters, passed on as text.
        QCOMPARE(object.value(QStringLiteral("file_size")).toString(), QStringLiteral("12345"));
        // The fallback of -1 keeps a missing or non-numeric value from looking like a real 0.
        QCOMPARE(object.value(QStringLiteral("num_pages")).toInt(-1), 0);
        QCOMPARE(object.value(QStringLiteral("current_page")).toInt(), 1);
        // Checks the type, since toBool would also give false for a missing key or a number.
        QVERIFY(object.value(QStringLiteral("read")).isBool());

        comic.info.coverPage = 1;
        comic.info.title = QStringLiteral("T");
        // Not a whole number, so the integer key "number" falls back to 0 while "universal_number"
        // carries the text "1.5" unchanged.
        comic.info.number = QStringLiteral("1.5");
        comic.info.lastTimeOpened = 1700000000;
        comic.info.added = 1600000000;
        comic.info.originalCoverSize = QStringLiteral("640x960");
        comic.info.coverSizeRatio = 0.6666667f;
        comic.info.numPages = 20;
        comic.info.type = int(Tessary::FileType::WesternManga);
        object = comicToJson(5, QUuid(), comic);
        // Filling the fields adds these six keys, and the null uuid removes one. The page count,
        // type and cover ratio add none, because their keys are already in the base set and only
        // their values change.
        QCOMPARE(keysOf(object), split(comicBaseKeys)
                         .unite(split("cover_page title universal_number last_time_opened added original_cover_size"))
                         .subtract(split("library_uuid")));
        QCOMPARE(object.value(QStringLiteral("number")).toInt(-1), 0);
        QCOMPARE(object.value(QStringLiteral("universal_number")).toString(), QStringLiteral("1.5"));
        // WesternManga has its own file_type, 2, yet doesn't count as manga. The flag turns true
        // below, once the type is Manga.
        QCOMPARE(object.value(QStringLiteral("manga")).toBool(), false);
        QCOMPARE(object.value(QStringLiteral("file_type")).toInt(), 2);
        QCOMPARE(object.value(QStringLiteral("num_pages")).toInt(), 20);
        QCOMPARE(object.value(QStringLiteral("last_time_opened")).toDouble(), 1700000000.0);
        // The float is widened the same way on both sides. The double literal 0.6666667 is a
        // slightly different number, and QCOMPARE on doubles is strict enough to notice.
        QCOMPARE(object.value(QStringLiteral("cover_size_ratio")).toDouble(), double(0.6666667f));

        // A whole number, so the integer key now gives 12 instead of the fallback.
        comic.info.number = QStringLiteral("12");
        comic.info.type = int(Tessary::FileType::Manga);
        object = comicToJson(5, QUuid(), comic);
        QCOMPARE(object.value(QStringLiteral("number")).toInt(), 12);
        QCOMPARE(object.value(QStringLiteral("manga")).toBool(), true);
    }

    // The size is read from what follows the first 40 characters of the hash. Where nothing
    // follows, or the hash is shorter than that, the expected text is "0" and not a missing key.
    void fileSize_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("size");
        QTest::newRow("empty") << QString() << "0";
        QTest::newRow("40 digits") << QStringLiteral("b").repeated(40) << "0";
        QTest::newRow("short") << QStringLiteral("abc") << "0";
        // The tail "x1" doesn't parse as a number, and the digit in it isn't picked out: the
        // result is "0".
        QTest::newRow("not a number") << QStringLiteral("b").repeated(40) + QStringLiteral("x1") << "0";
        // 987654321012 is far above the 32-bit limit of 4294967295, so this row fails if the size
        // passes through a 32-bit integer on its way.
        QTest::newRow("size") << QStringLiteral("b").repeated(40) + QStringLiteral("987654321012") << "987654321012";
    }

    void fileSize()
    {
        QFETCH(QString, hash);
        QFETCH(QString, size);
        ComicDB comic = bareComic();
        comic.info.hash = hash;
        QCOMPARE(comicToJson(1, QUuid(), comic).value(QStringLiteral("file_size")).toString(), size);
    }

    // Checks first which keys the full form adds to a bare comic, then the values of optional
    // fields once they are set.
    void fullComicObject()
    {
        ComicDB comic = bareComic();
        QJsonObject object = fullComicToJson(5, libraryUuid, comic);
        // These keys are there even though bareComic sets none of their fields, unlike the
        // optional ones tested below.
        QCOMPARE(keysOf(object), split(comicBaseKeys).unite(split("rating edited bookmark1 bookmark2 bookmark3 "
                                                                   "brightness contrast gamma")));
        QVERIFY(hasNoNull(object));

        comic.info.count = 12;
        comic.info.volume = QStringLiteral("2");
        comic.info.color = true;
        comic.info.arcNumber = 3;
        comic.info.isBis = true;
        comic.info.comicVineID = QStringLiteral("4000-1");
        // Set to false, which isn't the same as unset: the bare object above has no such key,
        // while this one must carry it as a boolean.
        comic.info.usesExternalCover = false;
        comic.info.lastTimeImageFiltersSet = 99;
        object = fullComicToJson(5, libraryUuid, comic);
        QCOMPARE(object.value(QStringLiteral("count")).toInt(), 12);
        // One field feeds two keys, so the count of 12 has to show up under both names.
        QCOMPARE(object.value(QStringLiteral("total_volume_count")).toInt(), 12);
        QCOMPARE(object.value(QStringLiteral("volume")).toString(), QStringLiteral("2"));
        QCOMPARE(object.value(QStringLiteral("color")).toBool(), true);
        // The arc number is set as the integer 3 but leaves as text.
        QCOMPARE(object.value(QStringLiteral("arc_number")).toString(), QStringLiteral("3"));
        QCOMPARE(object.value(QStringLiteral("comic_vine_id")).toString(), QStringLiteral("4000-1"));
        QVERIFY(object.value(QStringLiteral("uses_external_cover")).isBool());
        QCOMPARE(object.value(QStringLiteral("last_time_image_filters_set")).toInt(), 99);
        // isBis was set to true above, so this shows that the field is left out even when it has a
        // value, under either spelling.
        QVERIFY(!object.contains(QStringLiteral("is_bis")));
        QVERIFY(!object.contains(QStringLiteral("isBis")));
    }

    void comicWithSeries()
    {
        ComicDB comic = bareComic();
        // With neither series nor volume set, the object has the same keys as the plain one. Each
        // of the two is then checked by value once it is filled.
        QCOMPARE(keysOf(comicWithSeriesToJson(1, QUuid(), comic)), split(comicBaseKeys).subtract(split("library_uuid")));
        comic.info.series = QStringLiteral("S");
        comic.info.volume = QStringLiteral("V");
        const QJsonObject object = comicWithSeriesToJson(1, QUuid(), comic);
        QCOMPARE(object.value(QStringLiteral("series")).toString(), QStringLiteral("S"));
        QCOMPARE(object.value(QStringLiteral("volume")).toString(), QStringLiteral("V"));
    }

    void folderObject()
    {
        Folder folder;
        folder.id = 4;
        folder.parentId = 1;
        folder.name = QStringLiteral("F");
        folder.path = QStringLiteral("/F");
        folder.type = Tessary::FileType::WebComic;
        folder.added = 5000000000LL;
        const QJsonObject object = folderToJson(2, libraryUuid, folder);
        // The bare folder still has keys such as updated, custom_image and first_comic_hash, so a
        // field left at its default isn't dropped here.
        QCOMPARE(keysOf(object), split("type id library_id library_uuid folder_name num_children first_comic_hash "
                                       "finished completed custom_image file_type added updated parent_id path"));
        QCOMPARE(object.value(QStringLiteral("id")).toString(), QStringLiteral("4"));
        QCOMPARE(object.value(QStringLiteral("parent_id")).toString(), QStringLiteral("1"));
        QCOMPARE(object.value(QStringLiteral("file_type")).toInt(), 3);
        // toString gives an empty string for a missing key too. Only together with the key set
        // above does this show that the hash is present and empty.
        QCOMPARE(object.value(QStringLiteral("first_comic_hash")).toString(), QString());
        QCOMPARE(object.value(QStringLiteral("added")).toDouble(), 5000000000.0);
        QVERIFY(!folderToJson(2, QUuid(), folder).contains(QStringLiteral("library_uuid")));
    }

    void listObjects()
    {
        ReadingList list;
        list.id = 9;
        list.name = QStringLiteral("R");
        QCOMPARE(keysOf(readingListToJson(1, libraryUuid, list)),
                 split("type id library_id library_uuid reading_list_name"));
        // An empty hash and an unset folderId each leave their key out. Both are given below, and
        // both keys then appear.
        QCOMPARE(keysOf(readingListSectionToJson(1, QUuid(), list, QString())),
                 split("type id library_id reading_list_name"));
        list.folderId = 3;
        const QJsonObject section = readingListSectionToJson(1, QUuid(), list, QStringLiteral("h"));
        QCOMPARE(section.value(QStringLiteral("folder_id")).toString(), QStringLiteral("3"));
        QCOMPARE(section.value(QStringLiteral("first_comic_hash")).toString(), QStringLiteral("h"));

        Label label;
        label.id = 2;
        label.name = QStringLiteral("L");
        // The label's ordering is what the reading app receives as color_id.
        label.ordering = 7;
        const QJsonObject labelObject = labelToJson(1, libraryUuid, label);
        QCOMPARE(keysOf(labelObject), split("type id library_id library_uuid label_name color_id"));
        QCOMPARE(labelObject.value(QStringLiteral("color_id")).toInt(), 7);

        ListFolder folder;
        folder.id = ListFolderId { ListFolderKind::SmartList, 5 };
        folder.name = QStringLiteral("LF");
        QJsonObject folderObject = listFolderToJson(1, QUuid(), folder);
        QCOMPARE(keysOf(folderObject), split("type id library_id folder_name"));
        QCOMPARE(folderObject.value(QStringLiteral("type")).toString(), QStringLiteral("smart_list_folder"));
        // Only the kind and the parent change, and the type text follows the kind:
        // "smart_list_folder" before, "reading_list_folder" now. While parentId was unset,
        // parent_id was absent.
        folder.id.kind = ListFolderKind::ReadingList;
        folder.parentId = 8;
        folderObject = listFolderToJson(1, QUuid(), folder);
        QCOMPARE(folderObject.value(QStringLiteral("type")).toString(), QStringLiteral("reading_list_folder"));
        QCOMPARE(folderObject.value(QStringLiteral("parent_id")).toString(), QStringLiteral("8"));

        SmartList smart;
        smart.id = 6;
        smart.name = QStringLiteral("S");
        // Given a value so that the exact key set below proves the query isn't sent.
        smart.query = QStringLiteral("secret query");
        QCOMPARE(keysOf(smartListToJson(1, QUuid(), smart)), split("type id library_id smart_list_name"));
        smart.folderId = 4;
        QCOMPARE(smartListToJson(1, QUuid(), smart).value(QStringLiteral("folder_id")).toString(), QStringLiteral("4"));
    }

    // Runs one function over the cases a ComicItem can hold here. The two entries differ in kind,
    // which decides whether the list's id is sent: reading list 12 appears as reading_list_id,
    // while label 13 doesn't.
    void itemCases()
    {
        ListEntry readingEntry;
        readingEntry.id = ListItemId { ListItemId::readingListEntry, 31 };
        readingEntry.listId = 12;
        ListEntry labelEntry;
        labelEntry.id = ListItemId { ListItemId::labelEntry, 32 };
        labelEntry.listId = 13;

        ComicDB comic = bareComic();
        comic.info.series = QStringLiteral("S");
        QJsonObject object = comicItemToJson(1, QUuid(), ComicItem(ComicItemCase::ComicInList { comic, readingEntry }));
        QCOMPARE(object.value(QStringLiteral("entry_id")).toString(), QStringLiteral("31"));
        QCOMPARE(object.value(QStringLiteral("reading_list_id")).toString(), QStringLiteral("12"));
        QCOMPARE(object.value(QStringLiteral("series")).toString(), QStringLiteral("S"));
        object = comicItemToJson(1, QUuid(), ComicItem(ComicItemCase::ComicInList { comic, labelEntry }));
        QCOMPARE(object.value(QStringLiteral("entry_id")).toString(), QStringLiteral("32"));
        QVERIFY(!object.contains(QStringLiteral("reading_list_id")));
        // A comic outside any list gets no entry_id, and its keys are those of the plain object.
        QCOMPARE(keysOf(comicItemToJson(1, QUuid(), ComicItem(ComicItemCase::Comic { bareComic() }))),
                 split(comicBaseKeys).subtract(split("library_uuid")));

        ComicInfo info = bareComic().info;
        ListEntry deletedEntry = readingEntry;
        // Both a name and a path are known for the deleted file, but only last_known_name is in
        // the expected keys; the path stays out.
        deletedEntry.lastKnown = ListEntry::LastKnownFile { QStringLiteral("old.cbz"), QStringLiteral("/old.cbz") };
        object = comicItemToJson(1, libraryUuid, ComicItem(ComicItemCase::DeletedComicInList { info, deletedEntry }));
        // The case holds a ComicInfo and no ComicDB, so the keys that describe a file, such as id,
        // parent_id, file_name and path, are absent. The reading state is still there.
        QCOMPARE(keysOf(object), split("type comic_info_id library_id library_uuid hash current_page num_pages read "
                                       "has_been_opened file_type cover_size_ratio entry_id reading_list_id "
                                       "last_known_name"));
        QCOMPARE(object.value(QStringLiteral("type")).toString(), QStringLiteral("deleted_comic"));

        Placeholder placeholder;
        placeholder.id = 44;
        placeholder.title = QStringLiteral("Missing");
        // The 6 is the folder the placeholder is shown in, and it comes out as the text "6" in
        // parent_id.
        object = comicItemToJson(1, QUuid(), ComicItem(ComicItemCase::PlaceholderInFolder { placeholder, 6 }));
        QCOMPARE(keysOf(object), split("type placeholder_id library_id title parent_id"));
        QCOMPARE(object.value(QStringLiteral("parent_id")).toString(), QStringLiteral("6"));
        // The key "abc" becomes the path "/placeholders/abc.jpg". Without a key, as in the object
        // above, there is no cover at all.
        placeholder.coverKey = QStringLiteral("abc");
        placeholder.number = QStringLiteral("3");
        // In a list the entry's id takes the place of the parent folder. As this is a label entry,
        // no reading_list_id is expected.
        object = comicItemToJson(1, QUuid(), ComicItem(ComicItemCase::PlaceholderInList { placeholder, labelEntry }));
        QCOMPARE(keysOf(object), split("type placeholder_id library_id title universal_number cover entry_id"));
        QCOMPARE(object.value(QStringLiteral("cover")).toString(), QStringLiteral("/placeholders/abc.jpg"));
    }

    void compactSortedSerialisation()
    {
        Folder folder;
        folder.id = 2;
        const QByteArray json = QJsonDocument(folderToJson(1, QUuid(), folder)).toJson(QJsonDocument::Compact);
        // This holds because the folder's texts are left unset: compact output adds no spaces of
        // its own, but one inside a name would still be written.
        QVERIFY(!json.contains(' '));
        // QJsonObject keeps its keys sorted, so "added" comes first and "completed" next, whatever
        // order they were inserted in. The values are those of an otherwise untouched Folder.
        QVERIFY(json.startsWith("{\"added\":0,\"completed\":true,"));
    }
};

QTEST_GUILESS_MAIN(TestItemJson)
#include "tst_itemjson.moc"
