#include "api/comicsummaryjson.h"

#include "api/itemjson.h"
#include "db/filetype.h"
#include "util/jsonstring.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}

// Room for n more bytes at the end of out, written through the pointer it
// gives; out then ends at the pointer passed to endWriting(). A hundred
// thousand rows write millions of small pieces: each piece appended on its
// own went through QByteArray's insert.
char *beginWriting(QByteArray &out, qsizetype n)
{
    const qsizetype used = out.size();
    out.resize(used + n);
    return out.data() + used;
}

void endWriting(QByteArray &out, const char *end)
{
    out.resize(end - out.constData());
}

// The object's members, written in the order the caller gives them; keys
// come as literals (all ASCII, nothing to escape).
class ObjectWriter
{
public:
    explicit ObjectWriter(QByteArray &out)
        : m_out(out)
    {
        m_out.append('{');
    }
    ~ObjectWriter() { m_out.append('}'); }
    ObjectWriter(const ObjectWriter &) = delete;
    ObjectWriter &operator=(const ObjectWriter &) = delete;

    // Ten thousand rows make a hundred thousand numbers: they are written
    // without an array of their own each.
    template<std::size_t N> void key(const char (&name)[N])
    {
        char *out = beginWriting(m_out, qsizetype(N) + 3);
        if (!m_first)
            *out++ = ',';
        m_first = false;
        *out++ = '"';
        std::memcpy(out, name, N - 1);
        out += N - 1;
        *out++ = '"';
        *out++ = ':';
        endWriting(m_out, out);
    }
    template<std::size_t N> void text(const char (&name)[N], QStringView value)
    {
        key(name);
        appendJsonString(m_out, value);
    }
    template<std::size_t N> void ascii(const char (&name)[N], QByteArrayView value)
    {
        key(name);
        m_out.append('"');
        m_out.append(value);
        m_out.append('"');
    }
    // An id or a size: a decimal number as a string.
    template<std::size_t N, typename Number> void numberText(const char (&name)[N], Number value)
    {
        key(name);
        appendNumber(value, true);
    }
    template<std::size_t N> void integer(const char (&name)[N], qint64 value)
    {
        key(name);
        appendNumber(value);
    }
    template<std::size_t N> void boolean(const char (&name)[N], bool value)
    {
        key(name);
        m_out.append(value ? QByteArrayView("true") : QByteArrayView("false"));
    }
    template<std::size_t N> void real(const char (&name)[N], double value)
    {
        key(name);
        if (std::isfinite(value))
            m_out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
        else
            m_out.append("null", 4);
    }

private:
    // Quoted, the number is written as a string.
    template<typename Number> void appendNumber(Number value, bool quoted = false)
    {
        constexpr qsizetype digits = 24;
        char *out = beginWriting(m_out, digits + 2);
        if (quoted)
            *out++ = '"';
        out = std::to_chars(out, out + digits, value).ptr;
        if (quoted)
            *out++ = '"';
        endWriting(m_out, out);
    }

    QByteArray &m_out;
    bool m_first = true;
};

} // namespace

ComicSummaryJson::ComicSummaryJson(int libraryId, const QUuid &libraryUuid)
    : m_libraryId(QByteArray::number(libraryId))
    , m_libraryUuid(libraryUuid.isNull() ? QByteArray() : uuidText(libraryUuid).toLatin1())
{
}

void ComicSummaryJson::append(QByteArray &out, const ComicSummary &comic, bool withSeries) const
{
    // The conversions are those of comicToJson() over a ComicInfo read
    // from the same columns.
    const int fileType = isSet(comic.type) ? int(Tessary::fileTypeFromVariant(comic.type)) : 0;
    bool sizeRead = false;
    const QStringView sizeText = comic.hash.size() > 40 ? QStringView(comic.hash).sliced(40) : QStringView();
    const qint64 fileSize = sizeText.toLongLong(&sizeRead);
    int number = 0;
    if (isSet(comic.number)) {
        bool ok = false;
        number = comic.number.toString().toInt(&ok);
        if (!ok)
            number = 0;
    }

    // Sorted by key, as a JSON object's keys are written.
    ObjectWriter object(out);
    if (isSet(comic.added))
        object.integer("added", comic.added.toLongLong());
    object.numberText("comic_info_id", comic.comicInfoId);
    if (isSet(comic.coverPage))
        object.integer("cover_page", comic.coverPage.toInt());
    object.real("cover_size_ratio", isSet(comic.coverSizeRatio) ? double(comic.coverSizeRatio.toFloat()) : 0.0);
    object.integer("current_page", comic.currentPage.toInt());
    object.text("file_name", comic.fileName);
    object.numberText("file_size", sizeRead ? fileSize : qint64(0));
    object.integer("file_type", fileType);
    object.boolean("has_been_opened", comic.hasBeenOpened.toBool());
    object.text("hash", comic.hash);
    object.numberText("id", comic.id);
    if (isSet(comic.lastTimeOpened))
        object.integer("last_time_opened", comic.lastTimeOpened.toLongLong());
    object.ascii("library_id", m_libraryId);
    if (!m_libraryUuid.isEmpty())
        object.ascii("library_uuid", m_libraryUuid);
    object.boolean("manga", fileType == int(Tessary::FileType::Manga));
    object.integer("num_pages", isSet(comic.numPages) ? comic.numPages.toInt() : 0);
    object.integer("number", number);
    if (isSet(comic.originalCoverSize))
        object.text("original_cover_size", comic.originalCoverSize.toString());
    object.numberText("parent_id", comic.parentId);
    object.text("path", comic.path);
    object.boolean("read", comic.read.toBool());
    if (withSeries && isSet(comic.series))
        object.text("series", comic.series.toString());
    if (isSet(comic.title))
        object.text("title", comic.title.toString());
    object.ascii("type", QByteArrayView("comic"));
    if (isSet(comic.number))
        object.text("universal_number", comic.number.toString());
    if (withSeries && isSet(comic.volume))
        object.text("volume", comic.volume.toString());
}
