#include "cbl/cblreader.h"

#include "cbl/cbljsonparts.h"
#include "cbl/cbljsonquick.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Compiled once per process (thread-safe statics) and only read afterwards.
// No Unicode properties: \s and the digit classes stay ASCII.
const QRegularExpression &entityPattern()
{
    static const QRegularExpression re(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|lt|gt|quot|apos);"));
    return re;
}

const QRegularExpression &encodingDeclaration()
{
    static const QRegularExpression re(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    return re;
}

// What a Latin-1 reading of the byte calls white space.
bool isLatin1Space(char byte)
{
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

// The value of an entity match; 0 for one that must stay in the text.
char32_t entityValue(QStringView body)
{
    if (body == u"amp")
        return U'&';
    if (body == u"lt")
        return U'<';
    if (body == u"gt")
        return U'>';
    if (body == u"quot")
        return U'"';
    if (body == u"apos")
        return U'\'';
    const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
    bool ok = false;
    const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || value == 0 || value > 0x10FFFF)
        return 0;
    // A surrogate code point is no character: replaced it would leave a lone
    // surrogate in the text.
    if (value >= 0xD800 && value <= 0xDFFF)
        return 0;
    return char32_t(value);
}

QString trimmedDecoded(QStringView text)
{
    return decodeHtmlEntities(text.trimmed().toString());
}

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

void readBooks(QXmlStreamReader &reader, const QString &text, QList<CblBook> &books)
{
    qint64 before = reader.characterOffset();
    while (reader.readNextStartElement()) {
        if (reader.name() == u"Book") {
            CblBook book = readCblXmlBook(reader);
            if (reader.hasError())
                return;
            const qint64 after = reader.characterOffset();
            book.source = QStringView(text).mid(before, after - before).trimmed().toString();
            books.append(std::move(book));
        } else {
            reader.skipCurrentElement();
        }
        before = reader.characterOffset();
    }
}

char16_t hexDigit(uint value)
{
    return char16_t(value < 10 ? u'0' + value : u'a' + value - 10);
}

} // namespace

void appendCblJsonString(QString &json, QStringView text)
{
    json.append(u'"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        switch (unit) {
        case u'"':
            json.append(u"\\\"");
            continue;
        case u'\\':
            json.append(u"\\\\");
            continue;
        case u'\b':
            json.append(u"\\b");
            continue;
        case u'\f':
            json.append(u"\\f");
            continue;
        case u'\n':
            json.append(u"\\n");
            continue;
        case u'\r':
            json.append(u"\\r");
            continue;
        case u'\t':
            json.append(u"\\t");
            continue;
        default:
            break;
        }
        const bool pairedSurrogate
                = QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (unit < 0x20 || (QChar::isSurrogate(unit) && !pairedSurrogate)) {
            const char16_t escape[] = { u'\\',
                                        u'u',
                                        hexDigit(unit >> 12),
                                        hexDigit((unit >> 8) & 0xF),
                                        hexDigit((unit >> 4) & 0xF),
                                        hexDigit(unit & 0xF) };
            json.append(QStringView(escape, 6));
        } else if (pairedSurrogate) {
            json.append(text.mid(i, 2));
            ++i;
        } else {
            json.append(QChar(unit));
        }
    }
    json.append(u'"');
}

void appendCblJsonNumber(QString &json, double number)
{
    if (!std::isfinite(number))
        json.append(u"null");
    else if (std::trunc(number) == number && std::fabs(number) <= 9007199254740992.0)
        json.append(QString::number(static_cast<qint64>(number)));
    else
        json.append(QString::number(number, 'g', QLocale::FloatingPointShortest));
}

namespace {

// Compact JSON as the JSON library writes it (keys in ascending order, which
// is how an object holds them), without building a document per issue:
// that costs more than parsing the whole file.
void appendCompactJson(QString &json, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        json.append(u"null");
        return;
    case QJsonValue::Bool:
        json.append(value.toBool() ? u"true" : u"false");
        return;
    case QJsonValue::Double:
        appendCblJsonNumber(json, value.toDouble());
        return;
    case QJsonValue::String:
        appendCblJsonString(json, value.toString());
        return;
    case QJsonValue::Array: {
        json.append(u'[');
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                json.append(u',');
            appendCompactJson(json, array.at(i));
        }
        json.append(u']');
        return;
    }
    case QJsonValue::Object: {
        json.append(u'{');
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
            if (!first)
                json.append(u',');
            first = false;
            appendCblJsonString(json, member.key());
            json.append(u':');
            appendCompactJson(json, member.value());
        }
        json.append(u'}');
        return;
    }
    }
}

// The line (from 1) and column (from 1) of a byte offset.
std::pair<qint64, qint64> jsonPosition(const QByteArray &bytes, qint64 offset)
{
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
    if (file.error() != QFileDevice::NoError)
        return CblReadError { CblReadError::CannotOpen, file.errorString(), 0, 0 };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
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
    const QString head = QString::fromLatin1(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 200)));
    const QRegularExpressionMatch declaration = encodingDeclaration().match(head);
    if (declaration.hasMatch()) {
        // Qt's own converters know only the UTF forms and Latin-1; with ICU
        // the decoder knows the rest, and its validity tells whether it does.
        QStringDecoder decoder(declaration.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

QString decodeHtmlEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype done = 0;
    QRegularExpressionMatchIterator matches = entityPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const char32_t value = entityValue(match.capturedView(1));
        if (value == 0)
            continue;
        result.append(QStringView(text).mid(done, match.capturedStart() - done));
        const char32_t units[] = { value };
        result.append(QString::fromUcs4(units, 1));
        done = match.capturedEnd();
    }
    result.append(QStringView(text).mid(done));
    return result;
}

CblReadResult readCblXml(const QString &text)
{
    // Built on the decoded text, the reader ignores the declared encoding;
    // it resolves no external entities.
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return damagedXml(reader);
    if (reader.name() != u"ReadingList")
        return CblReadError { CblReadError::NotAReadingList, reader.name().toString(), reader.lineNumber(),
                              reader.columnNumber() };

    CblReadingList list;
    list.format = CblFormat::Xml;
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
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    if (reader.hasError())
        return damagedXml(reader);
    return list;
}

CblBook readCblXmlBook(QXmlStreamReader &reader)
{
    CblBook book;
    const QXmlStreamAttributes attributes = reader.attributes();
    book.series = trimmedDecoded(attributes.value(QLatin1String("Series")));
    book.number = trimmedDecoded(attributes.value(QLatin1String("Number")));
    book.volume = trimmedDecoded(attributes.value(QLatin1String("Volume")));
    book.year = trimmedDecoded(attributes.value(QLatin1String("Year")));
    book.format = trimmedDecoded(attributes.value(QLatin1String("Format")));
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"Database") {
            const QXmlStreamAttributes ids = reader.attributes();
            book.databaseIds.append({ trimmedDecoded(ids.value(QLatin1String("Name"))),
                                      trimmedDecoded(ids.value(QLatin1String("Series"))),
                                      trimmedDecoded(ids.value(QLatin1String("Issue"))) });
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

void readCblJsonListFields(const QJsonObject &root, CblReadingList &list)
{
    list.format = CblFormat::Json;
    list.uuid = cblJsonText(root.value(QLatin1String("fileDetails")).toObject().value(QLatin1String("UUID")));
    list.notes = cblJsonText(root.value(QLatin1String("notes")));
    const QJsonObject details = root.value(QLatin1String("listDetails")).toObject();
    list.name = cblJsonText(details.value(QLatin1String("name")));
    list.summary = cblJsonText(details.value(QLatin1String("description")));
    list.startYear = cblJsonInt(details.value(QLatin1String("startYear")));
    list.endYear = cblJsonInt(details.value(QLatin1String("endYear")));
    list.publisher = cblJsonText(details.value(QLatin1String("publisher")));
    list.imprint = cblJsonText(details.value(QLatin1String("imprint")));
    list.type = cblJsonText(details.value(QLatin1String("type")));
    list.tags = cblJsonStringList(details.value(QLatin1String("tags")));
    list.coverImageUrls = cblJsonStringList(details.value(QLatin1String("coverImageURLs")));
    for (const QJsonValue &value : details.value(QLatin1String("relationships")).toArray()) {
        const QJsonObject relationship = value.toObject();
        list.relationships.append({ cblJsonText(relationship.value(QLatin1String("name"))),
                                    cblJsonText(relationship.value(QLatin1String("UUID"))),
                                    cblJsonText(relationship.value(QLatin1String("relationship"))) });
    }
    for (const QJsonValue &value : details.value(QLatin1String("source")).toArray()) {
        const QJsonObject source = value.toObject();
        list.sources.append({ cblJsonText(source.value(QLatin1String("name"))),
                              cblJsonText(source.value(QLatin1String("url"))),
                              cblJsonText(source.value(QLatin1String("id"))) });
    }
}

QString cblJsonIssueNotAnObject(qsizetype index)
{
    return QStringLiteral("issueList item %1 is not an object").arg(index);
}

CblReadResult readCblJson(const QByteArray &bytes)
{
    if (std::optional<CblReadResult> read = readCblJsonQuickly(bytes))
        return std::move(*read);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        const auto [line, column] = jsonPosition(bytes, error.offset);
        return CblReadError { CblReadError::Damaged, error.errorString(), line, column };
    }
    const QJsonObject root = document.object();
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
        appendCompactJson(book.source, value);
        list.books.append(std::move(book));
    }
    return list;
}

CblBook readCblJsonIssue(const QJsonObject &issue)
{
    const auto textsOf = [](const QJsonObject &object) {
        return [&object](QLatin1StringView key) { return cblJsonText(object.value(key)); };
    };
    return cblJsonIssueBook(textsOf(issue), [&](auto take) {
        for (const QJsonValue &value : issue.value(QLatin1String("id")).toArray()) {
            const QJsonObject id = value.toObject();
            take(textsOf(id));
        }
    });
}

std::optional<int> parseCblInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

namespace {

bool isWholeNumber(double value)
{
    return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.2e18; // within a 64-bit integer
}

} // namespace

QString cblJsonStringText(QString text)
{
    // Trimmed in place: the text is the caller's copy.
    return decodeHtmlEntities(std::move(text).trimmed());
}

QString cblJsonNumberText(double number)
{
    if (isWholeNumber(number))
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', 6);
}

QString cblJsonText(const QJsonValue &value)
{
    if (value.isString())
        return cblJsonStringText(value.toString());
    if (value.isDouble())
        return cblJsonNumberText(value.toDouble());
    return QString();
}

std::optional<int> cblJsonInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!isWholeNumber(number) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(number);
    }
    if (value.isString())
        return parseCblInt(value.toString());
    return std::nullopt;
}

QStringList cblJsonStringList(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &element : value.toArray()) {
        QString text = cblJsonText(element);
        if (!text.isEmpty())
            texts.append(std::move(text));
    }
    return texts;
}

std::optional<CblBook> parseCblBookSource(const QString &source, const QString &sourceFormat)
{
    CblReadResult result;
    if (sourceFormat == u"xml") {
        result = readCblXml(QStringLiteral("<ReadingList xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Books>")
                            + source + QStringLiteral("</Books></ReadingList>"));
    } else if (sourceFormat == u"json") {
        result = readCblJson(QByteArrayLiteral("{\"issueList\":[") + source.toUtf8() + QByteArrayLiteral("]}"));
    } else {
        return std::nullopt;
    }
    const CblReadingList *list = std::get_if<CblReadingList>(&result);
    if (!list || list->books.size() != 1)
        return std::nullopt;
    CblBook book = list->books.first();
    book.source = source;
    return book;
}
