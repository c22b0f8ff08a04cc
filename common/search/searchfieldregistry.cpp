/*
 * Describes the search fields in one fixed table and turns their kind and group numbers into
 * translated text. The first call of fields() builds the rows; each row's constructor translates
 * its description and asks valueTypeText() for the text of its kind, so both strings stay in the
 * language of that moment. A row keeps only the number of its group, and groupTitle() looks up the
 * title when it is asked for. The table is const once built.
 */
#include "search/searchfieldregistry.h"

#include "search/searchfieldkind.h"

#include <QCoreApplication>

namespace {

// The context of the translation lookups below. It has to equal the literal in the
// QT_TRANSLATE_NOOP marks of the table: under a different context Qt finds no translation and
// returns the English source text.
const char *const context = "SearchFieldRegistry";

} // namespace

// Works from the parameters, not the members: valueType is declared and so initialised before
// kind, and passing the member kind to valueTypeText() would read it before it has a value. The
// description arrives as marked English source text and is looked up here. Kind, group and scope
// are stored unchecked; a kind that has no text leaves valueType empty.
SearchFieldRegistry::Field::Field(const char *fieldName, const char *fieldLabel, const char *fieldDescription,
                                  const char *fieldExample, int fieldKind, int fieldGroup, int fieldScope)
    : name(QString::fromLatin1(fieldName))
    , label(QString::fromUtf8(fieldLabel))
    , description(QCoreApplication::translate(context, fieldDescription))
    , valueType(valueTypeText(fieldKind))
    , example(QString::fromLatin1(fieldExample))
    , kind(fieldKind)
    , group(fieldGroup)
    , scope(fieldScope)
{
}

// The text tells what to type, not where the value is stored, so several kinds share one: 2, 6 and
// 8 all give "Text, quoted text". It is translated anew on each call, while a row keeps the text
// made when it was built.
QString SearchFieldRegistry::valueTypeText(int kind)
{
    // The enum has int as its fixed underlying type, so the cast is well defined for any int; 11
    // or -1 matches no case and reaches the empty string at the end. Without a default, compilers
    // can warn when a new kind has no case here.
    switch (static_cast<SearchFieldKind>(kind)) {
    case SearchFieldKind::Integer:
        return QCoreApplication::translate(context, "Integer");
    case SearchFieldKind::Text:
    case SearchFieldKind::FolderName:
    case SearchFieldKind::FileName:
        return QCoreApplication::translate(context, "Text, quoted text");
    case SearchFieldKind::Boolean:
    case SearchFieldKind::FolderBoolean:
        return QCoreApplication::translate(context, "Boolean (true / false)");
    // Both kinds take an age in days, not a date: in the table, the example added>7 belongs to
    // kind 4 and updated>7 to kind 5.
    case SearchFieldKind::Days:
    case SearchFieldKind::FolderDays:
        return QCoreApplication::translate(context, "Integer (number of days)");
    case SearchFieldKind::ReadingFormat:
    case SearchFieldKind::FolderReadingFormat:
        return QCoreApplication::translate(context, "Enum (comic, manga, westernmanga, webcomic/web, 4koma/yonkoma)");
    // Named so that the switch covers the whole enum; it shares the empty result with unknown
    // numbers.
    case SearchFieldKind::Unlisted:
        break;
    }
    return QString();
}

// The numbers are those the table rows carry as their group, so a new section needs a case here as
// well as rows with its number. Group 4 gives "Reading & files"; for 6 or -1 the result is empty,
// and rows of such a group would have no title.
QString SearchFieldRegistry::groupTitle(int group)
{
    switch (group) {
    case 0:
        return QCoreApplication::translate(context, "Common");
    case 1:
        return QCoreApplication::translate(context, "Credits");
    case 2:
        return QCoreApplication::translate(context, "Story");
    case 3:
        return QCoreApplication::translate(context, "Publication");
    case 4:
        return QCoreApplication::translate(context, "Reading & files");
    case 5:
        return QCoreApplication::translate(context, "Folders");
    default:
        return QString();
    }
}

// The reference stays valid until static objects are destroyed at program exit, so a caller can
// iterate over the list without copying it. Threads that arrive during the first call wait until
// the table is complete.
const QList<SearchFieldRegistry::Field> &SearchFieldRegistry::fields()
{
    // Each row ends in kind, group and scope. The rating row ends in 1, 0, 0: an Integer field in
    // "Common" that applies to comics. The added row ends in 4, 4, 2; it alone has scope 2, and
    // its kind is Days, which wins over FolderDays in the parser. Rows of a group stand together,
    // groups ascending, so a new row goes inside its section. QT_TRANSLATE_NOOP only marks the
    // literal for the translation tools; the constructor does the lookup.
    static const QList<Field> registry {
        { "title", "Title", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Comic title"), "title:Moonbound", 2, 0, 0 },
        { "series", "Series", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Series name"), "series:\"Starfall Chronicles\"",
          2, 0, 0 },
        { "number", "Number", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Issue number"), "number>=10", 2, 0, 0 },
        { "volume", "Volume", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Volume identifier"), "volume:2", 2, 0, 0 },
        { "type", "Comic type", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Reading format"), "type:manga", 9, 0, 0 },
        { "rating", "Rating", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Comic rating"), "rating>=4", 1, 0, 0 },
        { "tags", "Tags", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Textual tags"), "tags:\"to review\"", 2, 0, 0 },
        { "writer", "Writer", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Writer credit"), "writer:Smith", 2, 1, 0 },
        { "penciller", "Penciller", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Penciller credit"),
          "penciller:\"Alex Smith\"", 2, 1, 0 },
        { "inker", "Inker", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Inker credit"), "inker:\"Taylor Reed\"", 2, 1,
          0 },
        { "colorist", "Colorist", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Colorist credit"),
          "colorist:\"Morgan Lane\"", 2, 1, 0 },
        { "letterer", "Letterer", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Letterer credit"),
          "letterer:\"Casey Brooks\"", 2, 1, 0 },
        { "coverartist", "Cover artist", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Cover artist credit"),
          "coverartist:\"Jordan Blake\"", 2, 1, 0 },
        { "editor", "Editor", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Editor credit"), "editor:\"Avery Stone\"", 2, 1,
          0 },
        { "storyarc", "Story arc", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Story arc name"), "storyarc:Afterlight", 2,
          2, 0 },
        { "arcnumber", "Arc number", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Position within a story arc"),
          "arcnumber>=2", 2, 2, 0 },
        { "arccount", "Arc count", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Number of issues in a story arc"),
          "arccount>5", 1, 2, 0 },
        { "characters", "Characters", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Characters appearing in the comic"),
          "characters:Solara", 2, 2, 0 },
        { "teams", "Teams", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Teams appearing in the comic"),
          "teams:\"Aurora Guard\"", 2, 2, 0 },
        { "locations", "Locations", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Locations appearing in the comic"),
          "locations:Greyhaven", 2, 2, 0 },
        { "mainCharacterOrTeam", "Main character or team",
          QT_TRANSLATE_NOOP("SearchFieldRegistry", "Primary character or team"), "mainCharacterOrTeam:Solara", 2, 2,
          0 },
        { "synopsis", "Synopsis", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Comic synopsis"),
          "synopsis:\"parallel world\"", 2, 2, 0 },
        { "publisher", "Publisher", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Publisher name"),
          "publisher:ExamplePress", 2, 3, 0 },
        { "imprint", "Imprint", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Publishing imprint"),
          "imprint:\"Silver Line\"", 2, 3, 0 },
        { "format", "Format", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Publication format"), "format:annual", 2, 3,
          0 },
        { "agerating", "Age rating", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Recommended age rating"),
          "agerating:Teen", 2, 3, 0 },
        { "genere", "Genre", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Comic genre"), "genere:Horror", 2, 3, 0 },
        { "languageISO", "Language", QT_TRANSLATE_NOOP("SearchFieldRegistry", "ISO language code"), "languageISO:en", 2,
          3, 0 },
        { "date", "Publication date", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Publication date metadata"),
          "date:2024", 2, 3, 0 },
        { "seriesGroup", "Series group", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Series grouping metadata"),
          "seriesGroup:\"Pocket Editions\"", 2, 3, 0 },
        { "alternateSeries", "Alternate series", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Alternate series name"),
          "alternateSeries:\"Midnight Tales\"", 2, 3, 0 },
        { "alternateNumber", "Alternate number", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Alternate issue number"),
          "alternateNumber>=10", 2, 3, 0 },
        { "alternateCount", "Alternate count", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Alternate series issue count"),
          "alternateCount>20", 1, 3, 0 },
        { "count", "Issue count", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Number of issues in the series"),
          "count>=12", 1, 3, 0 },
        { "read", "Read", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Whether the comic is marked as read"), "read:false",
          3, 4, 0 },
        { "hasBeenOpened", "Has been opened", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Whether reading has started"),
          "hasBeenOpened:true", 3, 4, 0 },
        { "edited", "Edited", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Whether metadata has been edited"),
          "edited:true", 3, 4, 0 },
        { "color", "Color", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Whether the comic is in color"), "color:true", 3,
          4, 0 },
        { "numpages", "Page count", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Number of pages"), "numpages>100", 1, 4,
          0 },
        { "filename", "File name", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Comic file name"), "filename:cbz", 8, 4,
          0 },
        { "added", "Date added", QT_TRANSLATE_NOOP("SearchFieldRegistry", "When the item was added"), "added>7", 4, 4,
          2 },
        { "lastTimeOpened", "Last opened", QT_TRANSLATE_NOOP("SearchFieldRegistry", "When the comic was last opened"),
          "lastTimeOpened>30", 4, 4, 0 },
        { "notes", "Notes", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Comic notes"), "notes:\"variant cover\"", 2, 4,
          0 },
        { "review", "Review", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Review text"), "review:\"highly recommended\"",
          2, 4, 0 },
        { "folder", "Folder", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Parent folder name"),
          "folder:\"Example Comics\"", 6, 5, 1 },
        { "foldertype", "Folder type",
          QT_TRANSLATE_NOOP("SearchFieldRegistry", "Default reading format for the folder"), "foldertype:manga", 10, 5,
          1 },
        { "completed", "Completed", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Whether the folder is complete"),
          "completed:true", 7, 5, 1 },
        { "finished", "Finished", QT_TRANSLATE_NOOP("SearchFieldRegistry", "Whether the folder is marked as finished"),
          "finished:true", 7, 5, 1 },
        { "updated", "Date updated", QT_TRANSLATE_NOOP("SearchFieldRegistry", "When the folder was updated"),
          "updated>7", 5, 5, 1 },
    };
    return registry;
}
