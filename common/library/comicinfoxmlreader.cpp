/*
 * Turns a "ComicInfo.xml" document into the fields of a ComicInfo record. parseComicInfoXml walks
 * the elements below the root and hands each to readComicInfoElement, which looks its name up in a
 * table that gives the kind of conversion and the member to fill. Day, month and year come as
 * separate elements, so they gather in a DateParts during the walk and become one date after it. A
 * second table pairs the same members with their database columns, so a field added to one table
 * needs its row in the other.
 */
#include "library/comicinfoxmlreader.h"

#include "db/filetype.h"

#include <QHash>
#include <QXmlStreamReader>

#include <optional>

namespace {

// An empty part means that the element was absent or held no usable number, which differs from a
// part that was read as 0.
struct DateParts
{
    std::optional<int> day;
    std::optional<int> month;
    std::optional<int> year;
};

// Selects the conversion in readComicInfoElement. A new kind needs its own case there, or its
// element is reported as unknown without having been read.
enum class ElementKind {
    Text,
    Integer,
    List, // names separated by ", ", stored one per line
    Day,
    Month,
    Year,
    BlackAndWhite,
    Manga,
    Web,
};

struct ElementRule
{
    ElementKind kind = ElementKind::Text;
    QVariant ComicInfo::*member = nullptr; // none for the date parts
};

// Built on the first call. The language lets one thread initialise a function-level static while
// others wait, so worker threads can share the table without a lock.
const QHash<QString, ElementRule> &elementRules()
{
    static const QHash<QString, ElementRule> rules = [] {
        using K = ElementKind;
        using C = ComicInfo;
        const struct
        {
            const char *element;
            ElementRule rule;
        } table[] = {
            { "Title", { K::Text, &C::title } },
            { "Number", { K::Text, &C::number } },
            { "Volume", { K::Text, &C::volume } },
            { "StoryArc", { K::Text, &C::storyArc } },
            { "Genre", { K::Text, &C::genere } },
            { "Publisher", { K::Text, &C::publisher } },
            { "Format", { K::Text, &C::format } },
            { "AgeRating", { K::Text, &C::ageRating } },
            { "Summary", { K::Text, &C::synopsis } },
            { "Notes", { K::Text, &C::notes } },
            { "Editor", { K::Text, &C::editor } },
            { "Imprint", { K::Text, &C::imprint } },
            { "Series", { K::Text, &C::series } },
            { "AlternateSeries", { K::Text, &C::alternateSeries } },
            { "AlternateNumber", { K::Text, &C::alternateNumber } },
            { "LanguageISO", { K::Text, &C::languageISO } },
            { "SeriesGroup", { K::Text, &C::seriesGroup } },
            { "MainCharacterOrTeam", { K::Text, &C::mainCharacterOrTeam } },
            { "Review", { K::Text, &C::review } },
            { "Count", { K::Integer, &C::count } },
            { "AlternateCount", { K::Integer, &C::alternateCount } },
            { "Day", { K::Day, nullptr } },
            { "Month", { K::Month, nullptr } },
            { "Year", { K::Year, nullptr } },
            { "Writer", { K::List, &C::writer } },
            { "Penciller", { K::List, &C::penciller } },
            { "Inker", { K::List, &C::inker } },
            { "Colorist", { K::List, &C::colorist } },
            { "Letterer", { K::List, &C::letterer } },
            { "CoverArtist", { K::List, &C::coverArtist } },
            { "Characters", { K::List, &C::characters } },
            { "Teams", { K::List, &C::teams } },
            { "Locations", { K::List, &C::locations } },
            { "BlackAndWhite", { K::BlackAndWhite, &C::color } },
            { "Manga", { K::Manga, &C::type } },
            { "Web", { K::Web, &C::comicVineID } },
        };
        QHash<QString, ElementRule> built;
        for (const auto &row : table)
            built.insert(QString::fromLatin1(row.element), row.rule);
        return built;
    }();
    return rules;
}

// The current element's text. An element with child elements is an XML error,
// which the reader keeps for the caller to see at the end; the text read up to
// it is not the element's and is dropped.
QString readElementText(QXmlStreamReader &reader)
{
    // On success the reader ends on this element's own end tag, from where the walk in
    // parseComicInfoXml goes on to the next sibling.
    const QString text = reader.readElementText();
    return reader.hasError() ? QString() : text;
}

// Stores the text when there is any, with ", " turned into line breaks for
// lists.
bool readTextElement(QXmlStreamReader &reader, QVariant &target, bool isList)
{
    QString text = readElementText(reader);
    // An empty element leaves the former value in place. In a list, "A, B" becomes "A" and "B" on
    // two lines, while "A,B" without the space stays one name.
    if (!text.isEmpty()) {
        if (isList)
            text.replace(QLatin1String(", "), QLatin1String("\n"));
        target = text;
    }
    // True even for an empty element: it was known and has been consumed, so the caller must not
    // skip it as well.
    return true;
}

std::optional<int> readIntegerElement(QXmlStreamReader &reader)
{
    const QString text = readElementText(reader);
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The whole text must be a decimal number that fits an int: "12" gives 12 and "007" gives 7,
    // while "12a" or "3000000000" gives nothing, and the caller then keeps what it had.
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Handles the current element when it is one the reader knows; false leaves it
// unread for the caller to enter or skip.
bool readComicInfoElement(QXmlStreamReader &reader, ComicInfo &info, DateParts &date)
{
    const auto &rules = elementRules();
    // Names match exactly, case included. The lookup comes before any text is read, so an unknown
    // element is still at its start tag when the caller gets false.
    const auto found = rules.constFind(reader.name().toString());
    if (found == rules.constEnd())
        return false;
    const ElementRule &rule = found.value();

    switch (rule.kind) {
    case ElementKind::Text:
        return readTextElement(reader, info.*rule.member, false);
    case ElementKind::List:
        return readTextElement(reader, info.*rule.member, true);
    case ElementKind::Integer:
        if (const auto value = readIntegerElement(reader))
            info.*rule.member = *value;
        return true;
    case ElementKind::Day:
        if (const auto value = readIntegerElement(reader))
            date.day = value;
        return true;
    case ElementKind::Month:
        if (const auto value = readIntegerElement(reader))
            date.month = value;
        return true;
    case ElementKind::Year:
        if (const auto value = readIntegerElement(reader))
            date.year = value;
        return true;
    case ElementKind::BlackAndWhite: {
        const QString text = readElementText(reader);
        // The element asks the reverse of what the member holds, so "Yes" stores false. Other
        // text, such as "Unknown", leaves the member alone.
        if (text == QLatin1String("Yes"))
            info.*rule.member = false;
        else if (text == QLatin1String("No"))
            info.*rule.member = true;
        return true;
    }
    case ElementKind::Manga: {
        // Right-to-left reading has no type of its own: it is manga.
        const QString text = readElementText(reader);
        // An answer other than these three keeps the type already in the record.
        if (text == QLatin1String("Yes") || text == QLatin1String("YesAndRightToLeft"))
            info.*rule.member = static_cast<int>(Tessary::FileType::Manga);
        else if (text == QLatin1String("No"))
            info.*rule.member = static_cast<int>(Tessary::FileType::Comic);
        return true;
    }
    case ElementKind::Web: {
        // Comic Vine addresses end in "<type>-<id>/": the id is what follows
        // the last "-".
        const QString text = readElementText(reader);
        // A text ending in "4000-12345/" stores "12345". Without a "-" the split returns the text
        // as its single part, so all of it is stored, less its slashes.
        if (!text.isEmpty())
            info.*rule.member = QString(text.split(QLatin1Char('-')).constLast()).remove(QLatin1Char('/'));
        return true;
    }
    }
    // Reached only by a kind with no case above, since each case returns.
    return false;
}

void applyComicInfoDate(const DateParts &date, ComicInfo &info)
{
    // With no part read, a date already in the record survives.
    if (!date.day && !date.month && !date.year)
        return;
    // A missing day or month counts as 1 and a missing year as 0: a year of 2010 alone gives
    // "1/1/2010", and a month of 5 alone gives "1/5/0".
    info.date = QStringLiteral("%1/%2/%3")
                        .arg(date.day.value_or(1))
                        .arg(date.month.value_or(1))
                        .arg(date.year.value_or(0));
}

} // namespace

// Lists members, not elements: the three date elements share the one "date" row.
const QList<XmlImportedField> &xmlImportedFields()
{
    static const QList<XmlImportedField> fields = [] {
        using C = ComicInfo;
        const struct
        {
            const char *column;
            QVariant C::*member;
        } table[] = {
            { "title", &C::title },
            { "number", &C::number },
            { "count", &C::count },
            { "volume", &C::volume },
            { "storyArc", &C::storyArc },
            { "genere", &C::genere },
            { "writer", &C::writer },
            { "penciller", &C::penciller },
            { "inker", &C::inker },
            { "colorist", &C::colorist },
            { "letterer", &C::letterer },
            { "coverArtist", &C::coverArtist },
            { "date", &C::date },
            { "publisher", &C::publisher },
            { "format", &C::format },
            { "color", &C::color },
            { "ageRating", &C::ageRating },
            { "synopsis", &C::synopsis },
            { "characters", &C::characters },
            { "notes", &C::notes },
            { "comicVineID", &C::comicVineID },
            { "type", &C::type },
            { "editor", &C::editor },
            { "imprint", &C::imprint },
            { "teams", &C::teams },
            { "locations", &C::locations },
            { "series", &C::series },
            { "alternateSeries", &C::alternateSeries },
            { "alternateNumber", &C::alternateNumber },
            { "alternateCount", &C::alternateCount },
            { "languageISO", &C::languageISO },
            { "seriesGroup", &C::seriesGroup },
            { "mainCharacterOrTeam", &C::mainCharacterOrTeam },
            { "review", &C::review },
        };
        QList<XmlImportedField> built;
        for (const auto &row : table)
            built.append({ QString::fromLatin1(row.column), row.member });
        return built;
    }();
    return fields;
}

// Known elements fill the record as they are met, before it is clear that the rest of the document
// is well-formed, so the result is settled only at the last line.
bool parseComicInfoXml(const QByteArray &xml, ComicInfo &info)
{
    if (xml.isEmpty())
        return false;

    QXmlStreamReader reader(xml);
    DateParts date;
    bool readSomething = false;
    // Known elements count only inside a "ComicInfo" element: a document
    // with another root reads nothing.
    bool insideComicInfo = false;

    // Ends at the first end element met: the root's, or that of a nested
    // "ComicInfo" that was entered.
    while (reader.readNextStartElement()) {
        // Entering "ComicInfo" just sets the flag, so the next pass descends to its first child.
        // An unknown element is skipped with its whole content, and a "Title" nested in one is
        // thus not taken for the comic's title.
        if (insideComicInfo && readComicInfoElement(reader, info, date))
            readSomething = true;
        else if (reader.name() == QLatin1String("ComicInfo"))
            insideComicInfo = true;
        else
            reader.skipCurrentElement();
    }

    // Waits for the end of the walk because the three parts can come in any order.
    applyComicInfoDate(date, info);

    // The rest of the document still has to be well-formed.
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();

    // A known element counts even when its text was empty or unusable, so true does not prove that
    // a field changed.
    return !reader.hasError() && readSomething;
}
