/*
 * Turns the bytes of a reading-list file into one CblReadingList or one CblReadError. readCblFile
 * looks at the first non-blank byte and sends either the raw bytes to the JSON path or the decoded
 * text to the XML path. Beside its fields, an XML book keeps the slice of decoded text it came
 * from, and a book from the full JSON parse keeps its issue written out again. parseCblBookSource
 * wraps such a stored text in a minimal list and sends it through the same readers. The XML
 * helpers share one forward-only stream reader, so the order in which they advance it matters.
 */
#include "cbl/cblreader.h"

#include "cbl/cbljsonparts.h"
#include "cbl/cbljsonquick.h"
#include "util/jsonstring.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Matches only at the start of the text, after optional white space, and the search for the
// encoding crosses no ">". Capture 1 is the name between the quotes, such as windows-1252.
const QRegularExpression &encodingDeclaration()
{
    static const QRegularExpression re(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    return re;
}

// What a Latin-1 reading of the byte calls white space.
bool isLatin1Space(char byte)
{
    // Where char is signed, 0x85 and 0xA0 would be negative and miss their case labels without the
    // cast.
    switch (static_cast<unsigned char>(byte)) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case 0x85:
    case 0xA0:
        return true;
    default:
        return false;
    }
}

// Trims before decoding, so white space spelled as an entity is kept: " &#32;A " becomes " A",
// with its one leading space.
QString trimmedDecoded(QStringView text)
{
    return decodeHtmlEntities(text.trimmed().toString());
}

// Message and position come from the reader as it stands, so this must be called before anything
// else moves it.
CblReadResult damagedXml(const QXmlStreamReader &reader)
{
    return CblReadError { CblReadError::Damaged, reader.errorString(), reader.lineNumber(), reader.columnNumber() };
}

// The text of an element without child elements; a child element makes the
// reader fail, which the caller reports as a damaged file.
QString elementText(QXmlStreamReader &reader)
{
    return trimmedDecoded(reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
}

// Expects the reader on the Books start tag. The source of a book is cut out of the text by
// character offsets, so the text must be the very string the reader was built on.
void readBooks(QXmlStreamReader &reader, const QString &text, QList<CblBook> &books)
{
    qint64 before = reader.characterOffset();
    while (reader.readNextStartElement()) {
        if (reader.name() == u"Book") {
            CblBook book = readCblXmlBook(reader);
            // A book cut short by an error is not appended; readCblXml sees the same error and
            // drops the whole list.
            if (reader.hasError())
                return;
            const qint64 after = reader.characterOffset();
            book.source = QStringView(text).mid(before, after - before).trimmed().toString();
            books.append(std::move(book));
        } else {
            reader.skipCurrentElement();
        }
        // Moving the start past skipped elements too keeps their text out of the next book's
        // source. What lies between two elements falls into the next slice, where trimming removes
        // the white space at its ends.
        before = reader.characterOffset();
    }
}

// Compact JSON (UTF-8) as the JSON library writes it (keys in ascending
// order, which is how an object holds them), without building a document per
// issue: that costs more than parsing the whole file.
void appendCompactJson(QByteArray &json, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        json.append("null");
        return;
    case QJsonValue::Bool:
        json.append(value.toBool() ? "true" : "false");
        return;
    case QJsonValue::Double:
        appendCblJsonNumber(json, value.toDouble());
        return;
    case QJsonValue::String:
        appendJsonString(json, value.toString());
        return;
    case QJsonValue::Array: {
        json.append('[');
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                json.append(',');
            appendCompactJson(json, array.at(i));
        }
        json.append(']');
        return;
    }
    case QJsonValue::Object: {
        json.append('{');
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
            if (!first)
                json.append(',');
            first = false;
            appendJsonString(json, member.key());
            json.append(':');
            appendCompactJson(json, member.value());
        }
        json.append('}');
        return;
    }
    }
}

// The line (from 1) and column (from 1) of a byte offset.
std::pair<qint64, qint64> jsonPosition(const QByteArray &bytes, qint64 offset)
{
    // The clamp keeps the view inside the bytes whatever offset comes in.
    offset = std::clamp<qint64>(offset, 0, bytes.size());
    const QByteArrayView before(bytes.constData(), offset);
    const qint64 line = 1 + before.count('\n');
    const qint64 lastLineFeed = before.lastIndexOf('\n');
    return { line, offset - lastLineFeed };
}

} // namespace

CblReadResult readCblFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CblReadError { CblReadError::CannotOpen, file.errorString(), 0, 0 };
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when reading fails, so only the file's error state
    // tells a partial read from a whole one.
    if (file.error() != QFileDevice::NoError)
        return CblReadError { CblReadError::CannotOpen, file.errorString(), 0, 0 };
    // Left in place, the mark would count as the first non-blank byte and send a JSON file to the
    // XML reader.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The scan only peeks: the bytes are passed on with their leading white space. An empty or
    // blank file goes to the XML reader, which reports it as damaged.
    qsizetype first = 0;
    while (first < bytes.size() && isLatin1Space(bytes.at(first)))
        ++first;
    if (first < bytes.size() && bytes.at(first) == '{')
        return readCblJson(bytes);
    return readCblXml(decodeCblText(bytes));
}

QString decodeCblText(const QByteArray &bytes)
{
    // The mark was read; a second one in the text is a character of it.
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    // Latin-1 maps each byte to one character and cannot fail, which is enough to find an ASCII
    // declaration before the encoding is known. The minimum keeps first() within shorter files.
    const QString head = QString::fromLatin1(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 200)));
    const QRegularExpressionMatch declaration = encodingDeclaration().match(head);
    if (declaration.hasMatch()) {
        // Qt's own converters know only the UTF forms and Latin-1; with ICU
        // the decoder knows the rest, and its validity tells whether it does.
        QStringDecoder decoder(declaration.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // Also reached when the declared encoding is unknown to the decoder. Invalid bytes become
    // replacement characters instead of an error.
    return QString::fromUtf8(bytes);
}

CblReadResult readCblXml(const QString &text)
{
    // Built on the decoded text, the reader ignores the declared encoding;
    // it resolves no external entities.
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return damagedXml(reader);
    // The error carries the name of the root that was found in place of a message.
    if (reader.name() != u"ReadingList")
        return CblReadError { CblReadError::NotAReadingList, reader.name().toString(), reader.lineNumber(),
                              reader.columnNumber() };

    CblReadingList list;
    list.format = CblFormat::Xml;
    // Fields may come in any order. A repeated field keeps its last value, while a further Books
    // element adds to the same list. Unknown elements are skipped whole, so a Name nested inside
    // one is not taken for the list's own.
    while (!reader.hasError() && reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"Name")
            list.name = elementText(reader);
        else if (name == u"Summary")
            list.summary = elementText(reader);
        else if (name == u"NumIssues")
            list.numIssues = parseCblInt(elementText(reader));
        else if (name == u"StartYear")
            list.startYear = parseCblInt(elementText(reader));
        else if (name == u"StartMonth")
            list.startMonth = parseCblInt(elementText(reader));
        else if (name == u"EndYear")
            list.endYear = parseCblInt(elementText(reader));
        else if (name == u"EndMonth")
            list.endMonth = parseCblInt(elementText(reader));
        else if (name == u"Books")
            readBooks(reader, text, list.books);
        else
            reader.skipCurrentElement();
    }
    // The loop above stops at the root's end tag. Reading on to the end of the document finds
    // errors after it, such as a second root element.
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    if (reader.hasError())
        return damagedXml(reader);
    return list;
}

CblBook readCblXmlBook(QXmlStreamReader &reader)
{
    CblBook book;
    // Taken before the reader moves, since afterwards it would answer with the attributes of a
    // child. A missing attribute gives an empty text.
    const QXmlStreamAttributes attributes = reader.attributes();
    book.series = trimmedDecoded(attributes.value(QLatin1String("Series")));
    book.number = trimmedDecoded(attributes.value(QLatin1String("Number")));
    book.volume = trimmedDecoded(attributes.value(QLatin1String("Volume")));
    book.year = trimmedDecoded(attributes.value(QLatin1String("Year")));
    book.format = trimmedDecoded(attributes.value(QLatin1String("Format")));
    // Ends at the Book end tag or on an error, so the caller must check hasError before using the
    // book.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"Database") {
            const QXmlStreamAttributes ids = reader.attributes();
            book.databaseIds.append({ trimmedDecoded(ids.value(QLatin1String("Name"))),
                                      trimmedDecoded(ids.value(QLatin1String("Series"))),
                                      trimmedDecoded(ids.value(QLatin1String("Issue"))) });
            // The attributes hold all that is needed, but the reader must still pass Database's
            // end tag; otherwise the next readNextStartElement would stop there and end the loop
            // early.
            reader.skipCurrentElement();
        } else if (name == u"Id") {
            book.bookId = elementText(reader);
        } else if (name == u"FileName") {
            book.fileName = elementText(reader);
        } else {
            reader.skipCurrentElement();
        }
    }
    return book;
}

CblReadResult readCblJson(const QByteArray &bytes)
{
    // A result from the quick reader is final, be it a list or an error; only when it gives none
    // does the full parse run.
    if (std::optional<CblReadResult> read = readCblJsonQuickly(bytes))
        return std::move(*read);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        const auto [line, column] = jsonPosition(bytes, error.offset);
        return CblReadError { CblReadError::Damaged, error.errorString(), line, column };
    }
    const QJsonObject root = document.object();
    // For a root that is an array, object() is merely empty, so both conditions end in the same
    // error.
    if (!document.isObject() || !root.value(QLatin1String("issueList")).isArray())
        return CblReadError { CblReadError::NotAReadingList, QStringLiteral("no issueList"), 0, 0 };

    CblReadingList list;
    readCblJsonListFields(root, list);
    const QJsonArray issues = root.value(QLatin1String("issueList")).toArray();
    list.books.reserve(issues.size());
    for (qsizetype i = 0; i < issues.size(); ++i) {
        const QJsonValue value = issues.at(i);
        if (!value.isObject())
            return CblReadError { CblReadError::Damaged, cblJsonIssueNotAnObject(i), 0, 0 };
        const QJsonObject issue = value.toObject();
        CblBook book = readCblJsonIssue(issue);
        // The source is rebuilt from the parsed value, so spacing and key order can differ from
        // the file: { "b": 1, "a": 2 } is kept with "a" first and no blanks.
        QByteArray source;
        appendCompactJson(source, value);
        book.source = QString::fromUtf8(source);
        list.books.append(std::move(book));
    }
    return list;
}

CblBook readCblJsonIssue(const QJsonObject &issue)
{
    const auto textsOf = [](const QJsonObject &object) {
        // The returned function holds the object by reference, so the object must outlive it. This
        // is why each id below is a named local and not a temporary.
        return [&object](QLatin1StringView key) { return cblJsonText(object.value(key)); };
    };
    return cblJsonIssueBook(textsOf(issue), [&](auto take) {
        // A missing or non-array "id" gives an empty array and no calls to take; an element that
        // is no object gives empty texts.
        for (const QJsonValue &value : issue.value(QLatin1String("id")).toArray()) {
            const QJsonObject id = value.toObject();
            take(textsOf(id));
        }
    });
}

std::optional<CblBook> parseCblBookSource(const QString &source, const QString &sourceFormat)
{
    CblReadResult result;
    if (sourceFormat == u"xml") {
        // The wrapper declares the xsd and xsi prefixes, so a stored Book using them still parses;
        // a prefix declared nowhere makes it fail.
        result = readCblXml(QStringLiteral("<ReadingList xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Books>")
                            + source + QStringLiteral("</Books></ReadingList>"));
    } else if (sourceFormat == u"json") {
        result = readCblJson(QByteArrayLiteral("{\"issueList\":[") + source.toUtf8() + QByteArrayLiteral("]}"));
    } else {
        return std::nullopt;
    }
    const CblReadingList *list = std::get_if<CblReadingList>(&result);
    // Text holding several books parses as a list too, for example two issue objects joined by a
    // comma, so the count must be checked.
    if (!list || list->books.size() != 1)
        return std::nullopt;
    CblBook book = list->books.first();
    // The readers set a trimmed or rewritten source; this puts back the caller's text exactly.
    book.source = source;
    return book;
}
