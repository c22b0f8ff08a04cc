/*
 * Writes a comic as a block of text, one "key:value" line per field, each ended by a carriage
 * return and a line feed. toTXT feeds the fields in a fixed order to a TextBlock, whose methods
 * differ in how they turn a value into text and in whether a null value is left out. Line breaks
 * inside values become spaces on the way, so a long synopsis still takes one line.
 */
#include "db/comicdb.h"

namespace {

// A value that held a line break would start a line of its own, which a
// reading app takes for another key; the block stays one line per key.
QString singleLine(QString value)
{
    // Each character is replaced by itself, so a Windows line break leaves two spaces: "a\r\nb"
    // becomes "a", two spaces, "b".
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Collects the lines in call order. line() writes its key whatever the value is; the other writers
// skip a null value and pass the rest to line().
class TextBlock
{
public:
    void line(const char *key, const QString &value)
    {
        m_text += QLatin1String(key) + QLatin1Char(':') + singleLine(value) + QLatin1String("\r\n");
    }
    void text(const char *key, const QVariant &value)
    {
        // Only null drops the key: an empty text that is not null still gives "title:" with
        // nothing after the colon.
        if (!value.isNull())
            line(key, value.toString());
    }
    void flagOf(const char *key, const QVariant &value)
    {
        if (!value.isNull())
            line(key, flag(value.toBool()));
    }
    void unsignedOf(const char *key, const QVariant &value)
    {
        // Converted through a number, so a value that does not read as one is written as 0 rather
        // than as its text.
        if (!value.isNull())
            line(key, QString::number(value.toULongLong()));
    }
    void intOf(const char *key, const QVariant &value)
    {
        if (!value.isNull())
            line(key, QString::number(value.toInt()));
    }
    QString result() const { return m_text; }

private:
    QString m_text;
};

} // namespace

QString ComicDB::toTXT() const
{
    TextBlock block;
    // These eight lines are written for every comic. An unknown page count therefore gives
    // "numpages:" with an empty value, not a missing line.
    block.line("comicid", QString::number(id));
    block.line("hash", info.hash);
    block.line("path", path);
    block.line("numpages", info.numPages.toString());
    block.line("rating", QString::number(info.rating));
    block.line("currentPage", QString::number(info.currentPage));
    block.line("contrast", QString::number(info.contrast));
    block.line("read", flag(info.read));

    // From here on a field that is null in the record leaves no line at all.
    block.text("coverPage", info.coverPage);
    block.text("title", info.title);
    block.text("number", info.number);
    block.flagOf("isBis", info.isBis);
    block.text("count", info.count);
    block.text("volume", info.volume);
    block.text("storyArc", info.storyArc);
    block.text("arcNumber", info.arcNumber);
    block.text("arcCount", info.arcCount);
    block.text("genere", info.genere);
    block.text("writer", info.writer);
    block.text("penciller", info.penciller);
    block.text("inker", info.inker);
    block.text("colorist", info.colorist);
    block.text("letterer", info.letterer);
    block.text("coverArtist", info.coverArtist);
    block.text("date", info.date);
    block.text("publisher", info.publisher);
    block.text("format", info.format);
    block.text("color", info.color);
    block.text("ageRating", info.ageRating);
    if (!info.type.isNull()) {
        bool ok = false;
        // The left side of && runs first, so ok is already set when it is read; a type that does
        // not convert gives "manga:0".
        const bool manga = Tessary::fileTypeFromVariant(info.type, &ok) == Tessary::FileType::Manga && ok;
        block.line("manga", flag(manga));
    }
    block.text("synopsis", info.synopsis);
    block.text("characters", info.characters);
    block.text("notes", info.notes);
    block.unsignedOf("lastTimeOpened", info.lastTimeOpened);
    block.unsignedOf("added", info.added);
    block.intOf("type", info.type);
    block.text("editor", info.editor);
    block.text("imprint", info.imprint);
    block.text("teams", info.teams);
    block.text("locations", info.locations);
    block.text("series", info.series);
    block.text("alternateSeries", info.alternateSeries);
    block.text("alternateNumber", info.alternateNumber);
    block.text("alternateCount", info.alternateCount);
    block.text("languageISO", info.languageISO);
    block.text("seriesGroup", info.seriesGroup);
    block.text("mainCharacterOrTeam", info.mainCharacterOrTeam);
    block.text("review", info.review);
    block.text("tags", info.tags);
    block.text("imageFiltersJson", info.imageFiltersJson);
    block.unsignedOf("lastTimeImageFiltersSet", info.lastTimeImageFiltersSet);
    block.unsignedOf("lastTimeCoverSet", info.lastTimeCoverSet);
    block.flagOf("usesExternalCover", info.usesExternalCover);
    block.unsignedOf("lastTimeMetadataSet", info.lastTimeMetadataSet);
    return block.result();
}
