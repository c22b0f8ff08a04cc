/*
 * Turns database records into the JSON objects the API sends. Larger objects are built from
 * smaller ones: a base with type, library and id, then the record's own keys, then extras for
 * series, full metadata or a place in a list. Extras go through addIfAbsent(), so the base
 * object's value wins when both have a key. Keys whose column is unset are mostly left out, while
 * a few fall back to 0. The functions keep no state and read nothing but their arguments, and
 * since QJsonObject sorts its keys, the order of insertion does not show in the output.
 */
#include "api/itemjson.h"

#include "db/filetype.h"

#include <QJsonValue>

namespace {

// Ids go out as strings because many JSON readers hold numbers as doubles, which are exact only up
// to 2^53: 9007199254740993 would be read as 9007199254740992.
QString idText(quint64 id)
{
    return QString::number(id);
}

// A database NULL can arrive as a valid variant that is null, so both tests are needed. Without
// them a missing value would convert to an empty text or 0 and look like a stored one.
bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}

// Extended objects add to a base object and never replace one of its keys.
void addIfAbsent(QJsonObject &object, const QString &key, const QJsonValue &value)
{
    if (!object.contains(key))
        object.insert(key, value);
}

// Unset drops the key, but a text that is set and empty is still written as "".
void addTextIfSet(QJsonObject &object, const QString &key, const QVariant &value)
{
    if (isSet(value))
        addIfAbsent(object, key, value.toString());
}

// A set value that cannot be converted is written as 0, which is what toLongLong() returns on
// failure.
void addIntegerIfSet(QJsonObject &object, const QString &key, const QVariant &value)
{
    if (isSet(value))
        addIfAbsent(object, key, value.toLongLong());
}

// A stored false is written; the key is missing only when the value is unset, so a client can tell
// the two apart.
void addBoolIfSet(QJsonObject &object, const QString &key, const QVariant &value)
{
    if (isSet(value))
        addIfAbsent(object, key, value.toBool());
}

// These keys are shared by every kind of object here, including those without an "id" key. A null
// UUID leaves "library_uuid" out rather than sending a UUID of zeros.
void addCommonKeys(QJsonObject &object, const QString &type, int libraryId, const QUuid &libraryUuid)
{
    object.insert(QStringLiteral("type"), type);
    object.insert(QStringLiteral("library_id"), QString::number(libraryId));
    if (!libraryUuid.isNull())
        object.insert(QStringLiteral("library_uuid"), uuidText(libraryUuid));
}

// An unset type counts as 0, so "file_type" is a number even for records without one.
int fileTypeNumber(const QVariant &type)
{
    return isSet(type) ? int(Tessary::fileTypeFromVariant(type)) : 0;
}

// An unset ratio gives 0.0. A column value of 0.7 passes through float and is written as
// 0.699999988079071; ComicSummaryJson converts the same way and the two must stay alike.
double coverSizeRatio(const QVariant &ratio)
{
    // Stored as a single-precision value; written as that value.
    return isSet(ratio) ? double(ratio.toFloat()) : 0.0;
}

// The whole text must be an integer: "12" gives 12, while "12.5" and "1a" give 0. The text itself
// is not lost, as callers also send it as "universal_number".
int integerNumber(const QVariant &number)
{
    if (!isSet(number))
        return 0;
    bool ok = false;
    const int value = number.toString().toInt(&ok);
    return ok ? value : 0;
}

// Works on the metadata part that deleted comics and placeholders have in common, so both show
// these four values under the same keys and leave out the unset ones.
void addTitleSeriesVolumeNumber(QJsonObject &object, const DescriptiveComicMetadata &metadata)
{
    addTextIfSet(object, QStringLiteral("title"), metadata.title);
    addTextIfSet(object, QStringLiteral("series"), metadata.series);
    addTextIfSet(object, QStringLiteral("volume"), metadata.volume);
    addTextIfSet(object, QStringLiteral("universal_number"), metadata.number);
}

} // namespace

// Clients see the UUID in braces and in lower case, 38 characters in all. ComicSummaryJson takes
// its library UUID from here too, so a change of format reaches both writers.
QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithBraces).toLower();
}

// For records whose own id is sent as "id". Deleted comics and placeholders do not start from this
// object, because they are identified by "comic_info_id" and "placeholder_id" instead.
QJsonObject listBaseToJson(const QString &type, quint64 id, int libraryId, const QUuid &libraryUuid)
{
    QJsonObject object;
    addCommonKeys(object, type, libraryId, libraryUuid);
    object.insert(QStringLiteral("id"), idText(id));
    return object;
}

// The folder's own keys are inserted without testing whether they are set, unlike the optional
// ones of a comic. The type is sent as its enum number, so renumbering the enum would change what
// clients receive.
QJsonObject folderToJson(int libraryId, const QUuid &libraryUuid, const Folder &folder)
{
    QJsonObject object = listBaseToJson(QStringLiteral("folder"), folder.id, libraryId, libraryUuid);
    object.insert(QStringLiteral("folder_name"), folder.name);
    object.insert(QStringLiteral("num_children"), folder.numChildren);
    object.insert(QStringLiteral("first_comic_hash"), folder.firstChildHash);
    object.insert(QStringLiteral("finished"), folder.finished);
    object.insert(QStringLiteral("completed"), folder.completed);
    object.insert(QStringLiteral("custom_image"), folder.customImage);
    object.insert(QStringLiteral("file_type"), int(folder.type));
    object.insert(QStringLiteral("added"), folder.added);
    object.insert(QStringLiteral("updated"), folder.updated);
    object.insert(QStringLiteral("parent_id"), idText(folder.parentId));
    object.insert(QStringLiteral("path"), folder.path);
    return object;
}

// ComicSummaryJson::append() writes this same object by hand for large listings. A key, condition
// or conversion changed here must be changed there as well, or a comic will look different
// depending on which request returned it.
QJsonObject comicToJson(int libraryId, const QUuid &libraryUuid, const ComicDB &comic)
{
    const ComicInfo &info = comic.info;
    QJsonObject object = listBaseToJson(QStringLiteral("comic"), comic.id, libraryId, libraryUuid);
    object.insert(QStringLiteral("comic_info_id"), idText(info.id));
    object.insert(QStringLiteral("parent_id"), idText(comic.parentId));
    object.insert(QStringLiteral("file_name"), comic.name);
    // Sent as a string like the ids, so a client reading numbers as doubles keeps it exact.
    object.insert(QStringLiteral("file_size"), QString::number(comic.getFileSize()));
    object.insert(QStringLiteral("hash"), info.hash);
    object.insert(QStringLiteral("path"), comic.path);
    object.insert(QStringLiteral("current_page"), info.currentPage);
    // An unset page count is sent as 0, so this key is always there, unlike "cover_page" below.
    object.insert(QStringLiteral("num_pages"), isSet(info.numPages) ? info.numPages.toInt() : 0);
    object.insert(QStringLiteral("read"), info.read);
    // Worked out once, so that "manga" and "file_type" cannot disagree.
    const int fileType = fileTypeNumber(info.type);
    object.insert(QStringLiteral("manga"), fileType == int(Tessary::FileType::Manga));
    object.insert(QStringLiteral("file_type"), fileType);
    object.insert(QStringLiteral("cover_size_ratio"), coverSizeRatio(info.coverSizeRatio));
    // The integer is for clients that want a number; a comic numbered "12.5" has 0 here and "12.5"
    // in "universal_number".
    object.insert(QStringLiteral("number"), integerNumber(info.number));
    if (isSet(info.coverPage))
        object.insert(QStringLiteral("cover_page"), info.coverPage.toInt());
    addTextIfSet(object, QStringLiteral("title"), info.title);
    addTextIfSet(object, QStringLiteral("universal_number"), info.number);
    addIntegerIfSet(object, QStringLiteral("last_time_opened"), info.lastTimeOpened);
    object.insert(QStringLiteral("has_been_opened"), info.hasBeenOpened);
    addIntegerIfSet(object, QStringLiteral("added"), info.added);
    addTextIfSet(object, QStringLiteral("original_cover_size"), info.originalCoverSize);
    return object;
}

// The counterpart of ComicSummaryJson::append() with withSeries true; the two must add the same
// keys under the same conditions.
QJsonObject comicWithSeriesToJson(int libraryId, const QUuid &libraryUuid, const ComicDB &comic)
{
    QJsonObject object = comicToJson(libraryId, libraryUuid, comic);
    addTextIfSet(object, QStringLiteral("series"), comic.info.series);
    addTextIfSet(object, QStringLiteral("volume"), comic.info.volume);
    return object;
}

// Starts from comicToJson(), which already holds the title, number, hash and reading state, and
// only adds to it. Series and volume are added here directly, so comicWithSeriesToJson() is not
// needed in between.
QJsonObject fullComicToJson(int libraryId, const QUuid &libraryUuid, const ComicDB &comic)
{
    const ComicInfo &info = comic.info;
    QJsonObject object = comicToJson(libraryId, libraryUuid, comic);
    addTextIfSet(object, QStringLiteral("volume"), info.volume);
    // The same value goes out again below as "count", so both keys are present or absent together.
    addIntegerIfSet(object, QStringLiteral("total_volume_count"), info.count);
    addTextIfSet(object, QStringLiteral("genre"), info.genere);
    addTextIfSet(object, QStringLiteral("date"), info.date);
    addTextIfSet(object, QStringLiteral("synopsis"), info.synopsis);
    addIntegerIfSet(object, QStringLiteral("count"), info.count);
    addTextIfSet(object, QStringLiteral("story_arc"), info.storyArc);
    addTextIfSet(object, QStringLiteral("arc_number"), info.arcNumber);
    addIntegerIfSet(object, QStringLiteral("arc_count"), info.arcCount);
    addTextIfSet(object, QStringLiteral("writer"), info.writer);
    addTextIfSet(object, QStringLiteral("penciller"), info.penciller);
    addTextIfSet(object, QStringLiteral("inker"), info.inker);
    addTextIfSet(object, QStringLiteral("colorist"), info.colorist);
    addTextIfSet(object, QStringLiteral("letterer"), info.letterer);
    addTextIfSet(object, QStringLiteral("cover_artist"), info.coverArtist);
    addTextIfSet(object, QStringLiteral("publisher"), info.publisher);
    addTextIfSet(object, QStringLiteral("format"), info.format);
    addBoolIfSet(object, QStringLiteral("color"), info.color);
    addTextIfSet(object, QStringLiteral("age_rating"), info.ageRating);
    addTextIfSet(object, QStringLiteral("editor"), info.editor);
    addTextIfSet(object, QStringLiteral("characters"), info.characters);
    addTextIfSet(object, QStringLiteral("notes"), info.notes);
    addTextIfSet(object, QStringLiteral("imprint"), info.imprint);
    addTextIfSet(object, QStringLiteral("teams"), info.teams);
    addTextIfSet(object, QStringLiteral("locations"), info.locations);
    addTextIfSet(object, QStringLiteral("series"), info.series);
    addTextIfSet(object, QStringLiteral("alternate_series"), info.alternateSeries);
    addTextIfSet(object, QStringLiteral("alternate_number"), info.alternateNumber);
    addIntegerIfSet(object, QStringLiteral("alternate_count"), info.alternateCount);
    addTextIfSet(object, QStringLiteral("language_iso"), info.languageISO);
    addTextIfSet(object, QStringLiteral("series_group"), info.seriesGroup);
    addTextIfSet(object, QStringLiteral("main_character_or_team"), info.mainCharacterOrTeam);
    addTextIfSet(object, QStringLiteral("review"), info.review);
    addTextIfSet(object, QStringLiteral("tags"), info.tags);
    // Added without an isSet() test, as are the edited flag, the bookmarks and the image settings
    // below; the optional texts around them are skipped when unset.
    addIfAbsent(object, QStringLiteral("rating"), info.rating);
    addTextIfSet(object, QStringLiteral("comic_vine_id"), info.comicVineID);
    addIfAbsent(object, QStringLiteral("edited"), info.edited);
    addIfAbsent(object, QStringLiteral("bookmark1"), info.bookmark1);
    addIfAbsent(object, QStringLiteral("bookmark2"), info.bookmark2);
    addIfAbsent(object, QStringLiteral("bookmark3"), info.bookmark3);
    addIfAbsent(object, QStringLiteral("brightness"), info.brightness);
    addIfAbsent(object, QStringLiteral("contrast"), info.contrast);
    addIfAbsent(object, QStringLiteral("gamma"), info.gamma);
    addTextIfSet(object, QStringLiteral("image_filters_json"), info.imageFiltersJson);
    addIntegerIfSet(object, QStringLiteral("last_time_image_filters_set"), info.lastTimeImageFiltersSet);
    addIntegerIfSet(object, QStringLiteral("last_time_cover_set"), info.lastTimeCoverSet);
    addBoolIfSet(object, QStringLiteral("uses_external_cover"), info.usesExternalCover);
    addIntegerIfSet(object, QStringLiteral("last_time_metadata_set"), info.lastTimeMetadataSet);
    return object;
}

QJsonObject readingListToJson(int libraryId, const QUuid &libraryUuid, const ReadingList &list)
{
    QJsonObject object = listBaseToJson(QStringLiteral("reading_list"), list.id, libraryId, libraryUuid);
    object.insert(QStringLiteral("reading_list_name"), list.name);
    return object;
}

// The caller supplies the first comic's hash, since the list record is not asked for it; an empty
// hash leaves the key out.
QJsonObject readingListSectionToJson(int libraryId, const QUuid &libraryUuid, const ReadingList &list,
                                     const QString &firstComicHash)
{
    QJsonObject object = readingListToJson(libraryId, libraryUuid, list);
    // Tests whether there is a folder id, not whether it is nonzero. A list outside any folder has
    // no "folder_id" key.
    if (list.folderId)
        addIfAbsent(object, QStringLiteral("folder_id"), idText(*list.folderId));
    if (!firstComicHash.isEmpty())
        addIfAbsent(object, QStringLiteral("first_comic_hash"), firstComicHash);
    return object;
}

QJsonObject labelToJson(int libraryId, const QUuid &libraryUuid, const Label &label)
{
    QJsonObject object = listBaseToJson(QStringLiteral("label"), label.id, libraryId, libraryUuid);
    object.insert(QStringLiteral("label_name"), label.name);
    // The label's colour number is kept in its ordering column.
    object.insert(QStringLiteral("color_id"), label.ordering);
    return object;
}

// Built from the comic info alone, so there is no "id", "parent_id", "file_name" or "path". What
// remains is the reading state and enough metadata to recognise the comic.
QJsonObject deletedComicToJson(int libraryId, const QUuid &libraryUuid, const ComicInfo &info)
{
    QJsonObject object;
    addCommonKeys(object, QStringLiteral("deleted_comic"), libraryId, libraryUuid);
    object.insert(QStringLiteral("comic_info_id"), idText(info.id));
    object.insert(QStringLiteral("hash"), info.hash);
    object.insert(QStringLiteral("current_page"), info.currentPage);
    object.insert(QStringLiteral("num_pages"), isSet(info.numPages) ? info.numPages.toInt() : 0);
    object.insert(QStringLiteral("read"), info.read);
    object.insert(QStringLiteral("has_been_opened"), info.hasBeenOpened);
    addIntegerIfSet(object, QStringLiteral("last_time_opened"), info.lastTimeOpened);
    object.insert(QStringLiteral("file_type"), fileTypeNumber(info.type));
    object.insert(QStringLiteral("cover_size_ratio"), coverSizeRatio(info.coverSizeRatio));
    addTitleSeriesVolumeNumber(object, info);
    return object;
}

// Title, series, volume and number appear only where they are set, so a placeholder may carry
// little more than its id.
QJsonObject placeholderToJson(int libraryId, const QUuid &libraryUuid, const Placeholder &placeholder)
{
    QJsonObject object;
    addCommonKeys(object, QStringLiteral("placeholder"), libraryId, libraryUuid);
    object.insert(QStringLiteral("placeholder_id"), idText(placeholder.id));
    addTitleSeriesVolumeNumber(object, placeholder);
    // A key of "abc" gives "/placeholders/abc.jpg". Put after "/v2/library/3/cover", it makes a
    // path from which CoverControllerV2 takes "placeholders/abc.jpg".
    if (placeholder.coverKey)
        object.insert(QStringLiteral("cover"),
                      QStringLiteral("/placeholders/") + *placeholder.coverKey + QStringLiteral(".jpg"));
    return object;
}

// The entry's id is kept apart from the "id" of the comic it points to. The list's id is sent only
// for entries of reading lists; other kinds get "entry_id" alone. Call it after the object has
// been built, since keys already present are kept.
void addListEntryFields(QJsonObject &object, const ListEntry &entry)
{
    addIfAbsent(object, QStringLiteral("entry_id"), idText(entry.id.id));
    if (entry.id.kind == ListItemId::readingListEntry)
        addIfAbsent(object, QStringLiteral("reading_list_id"), idText(entry.listId));
}

QJsonObject comicItemToJson(int libraryId, const QUuid &libraryUuid, const ComicItem &item)
{
    // Each kind of row gets its own branch at compile time: the branches read members that only
    // their row type has, so a plain if would not compile. The item is cast to its variant base so
    // that std::visit works on the variant itself.
    return std::visit(
            [&](const auto &row) -> QJsonObject {
                using Row = std::decay_t<decltype(row)>;
                QJsonObject object;
                if constexpr (std::is_same_v<Row, ComicItemCase::Comic>) {
                    object = comicWithSeriesToJson(libraryId, libraryUuid, row.comic);
                } else if constexpr (std::is_same_v<Row, ComicItemCase::ComicInList>) {
                    object = comicWithSeriesToJson(libraryId, libraryUuid, row.comic);
                    addListEntryFields(object, row.entry);
                } else if constexpr (std::is_same_v<Row, ComicItemCase::DeletedComicInList>) {
                    object = deletedComicToJson(libraryId, libraryUuid, row.info);
                    addListEntryFields(object, row.entry);
                    // The last known name stands in for the file name, which a deleted comic's
                    // object lacks; without one the key is left out.
                    if (row.entry.lastKnown)
                        addIfAbsent(object, QStringLiteral("last_known_name"), row.entry.lastKnown->name);
                } else if constexpr (std::is_same_v<Row, ComicItemCase::PlaceholderInList>) {
                    object = placeholderToJson(libraryId, libraryUuid, row.placeholder);
                    addListEntryFields(object, row.entry);
                } else {
                    // Takes whatever row type is not named above. A new kind of row that also has
                    // a placeholder and a folderId would land here without a compile error, so
                    // give it a branch of its own.
                    object = placeholderToJson(libraryId, libraryUuid, row.placeholder);
                    addIfAbsent(object, QStringLiteral("parent_id"), idText(row.folderId));
                }
                return object;
            },
            static_cast<const ComicItem::variant &>(item));
}

QJsonObject listFolderToJson(int libraryId, const QUuid &libraryUuid, const ListFolder &folder)
{
    // Every kind other than ReadingList is reported as a smart list folder, so a third kind would
    // need its own case here.
    const QString type = folder.id.kind == ListFolderKind::ReadingList ? QStringLiteral("reading_list_folder")
                                                                       : QStringLiteral("smart_list_folder");
    QJsonObject object = listBaseToJson(type, folder.id.id, libraryId, libraryUuid);
    object.insert(QStringLiteral("folder_name"), folder.name);
    // A top-level folder has no "parent_id" key, whereas folderToJson() inserts one for every
    // library folder.
    if (folder.parentId)
        object.insert(QStringLiteral("parent_id"), idText(*folder.parentId));
    return object;
}

// Sends the id, name and place of the smart list; "folder_id" is missing when it lies in no
// folder.
QJsonObject smartListToJson(int libraryId, const QUuid &libraryUuid, const SmartList &smartList)
{
    QJsonObject object = listBaseToJson(QStringLiteral("smart_list"), smartList.id, libraryId, libraryUuid);
    object.insert(QStringLiteral("smart_list_name"), smartList.name);
    if (smartList.folderId)
        object.insert(QStringLiteral("folder_id"), idText(*smartList.folderId));
    return object;
}
