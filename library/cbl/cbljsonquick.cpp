#include "cbl/cbljsonquick.h"

#include "cbl/cbljsonparts.h"
#include "cbl/cbltext.h"
#include "util/jsonstring.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

QString utf8Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct Member
{
    std::string_view key;
    element value;
};

// The members in the order the JSON library keeps them (ascending keys);
// false for an object whose order or content only the library decides.
bool sortedMembers(const simdjson::dom::object &object, std::vector<Member> &members)
{
    members.clear();
    for (const simdjson::dom::key_value_pair field : object) {
        if (!isAscii(field.key))
            return false;
        members.push_back({ field.key, field.value });
    }
    std::sort(members.begin(), members.end(), [](const Member &a, const Member &b) { return a.key < b.key; });
    return std::adjacent_find(members.begin(), members.end(),
                              [](const Member &a, const Member &b) { return a.key == b.key; })
            == members.end();
}

// Every number as the JSON library holds it: a double.
double numberOf(const element &value)
{
    switch (value.type()) {
    case element_type::INT64:
        return double(int64_t(value));
    case element_type::UINT64:
        return double(uint64_t(value));
    default:
        return double(value);
    }
}

bool isNumber(element_type type)
{
    return type == element_type::INT64 || type == element_type::UINT64 || type == element_type::DOUBLE;
}

// cblJsonText's rules.
QString textOf(const element &value)
{
    const element_type type = value.type();
    if (type == element_type::STRING)
        return cblJsonStringText(utf8Text(std::string_view(value)));
    if (isNumber(type))
        return cblJsonNumberText(numberOf(value));
    return QString();
}

// Most texts need no escape: they are written as they are, and the others
// go through the same escaping as the library's reading uses.
void appendString(std::string &json, std::string_view text)
{
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
    if (plain) {
        json.push_back('"');
        json.append(text);
        json.push_back('"');
        return;
    }
    QByteArray escaped;
    appendJsonString(escaped, utf8Text(text));
    json.append(escaped.constData(), std::size_t(escaped.size()));
}

void appendNumber(std::string &json, double number)
{
    QByteArray text;
    appendCblJsonNumber(text, number);
    json.append(text.constData(), std::size_t(text.size()));
}

// Compact JSON (UTF-8) with sorted keys; false where sortedMembers is. One
// list of members per depth, reused from object to object.
bool appendCompact(std::string &json, const element &value, std::deque<std::vector<Member>> &scratch,
                   std::size_t depth = 0)
{
    switch (value.type()) {
    case element_type::NULL_VALUE:
        json.append("null");
        return true;
    case element_type::BOOL:
        json.append(bool(value) ? "true" : "false");
        return true;
    case element_type::STRING:
        appendString(json, std::string_view(value));
        return true;
    case element_type::ARRAY: {
        json.push_back('[');
        bool first = true;
        for (const element item : simdjson::dom::array(value)) {
            if (!first)
                json.push_back(',');
            first = false;
            if (!appendCompact(json, item, scratch, depth + 1))
                return false;
        }
        json.push_back(']');
        return true;
    }
    case element_type::OBJECT: {
        if (scratch.size() <= depth)
            scratch.resize(depth + 1);
        std::vector<Member> &members = scratch[depth];
        if (!sortedMembers(simdjson::dom::object(value), members))
            return false;
        json.push_back('{');
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0)
                json.push_back(',');
            appendString(json, members[i].key);
            json.push_back(':');
            if (!appendCompact(json, members[i].value, scratch, depth + 1))
                return false;
        }
        json.push_back('}');
        return true;
    }
    default:
        appendNumber(json, numberOf(value));
        return true;
    }
}

// The member's text; empty for a value that is not an object or has no
// such member (the object holds each key once: appendCompact made sure).
auto textsOf(const element &value)
{
    return [value](QLatin1StringView key) {
        element member;
        if (value.type() != element_type::OBJECT
            || simdjson::dom::object(value).at_key(std::string_view(key.data(), std::size_t(key.size()))).get(member))
            return QString();
        return textOf(member);
    };
}

// The root without its issue list, read by the JSON library: it holds the
// list's own fields, which are few, and read the one way there is.
std::optional<QJsonObject> listFields(const simdjson::dom::object &root)
{
    QByteArray text("{");
    for (const simdjson::dom::key_value_pair field : root) {
        if (field.key == "issueList")
            continue;
        if (text.size() > 1)
            text.append(',');
        appendJsonString(text, utf8Text(field.key));
        text.append(':');
        const std::string value = simdjson::minify(field.value);
        text.append(value.data(), qsizetype(value.size()));
    }
    text.append('}');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.object();
}

} // namespace

std::optional<CblReadResult> readCblJsonQuickly(const QByteArray &bytes)
{
    simdjson::dom::parser parser;
    element document;
    if (parser.parse(bytes.constData(), std::size_t(bytes.size())).get(document))
        return std::nullopt;
    const CblReadError notAList { CblReadError::NotAReadingList, QStringLiteral("no issueList"), 0, 0 };
    simdjson::dom::object root;
    if (document.get_object().get(root))
        return notAList;
    std::optional<element> issueList;
    for (const simdjson::dom::key_value_pair field : root) {
        if (field.key != "issueList")
            continue;
        if (issueList)
            return std::nullopt; // the library keeps the last
        issueList = field.value;
    }
    if (!issueList || issueList->type() != element_type::ARRAY)
        return notAList;

    const std::optional<QJsonObject> fields = listFields(root);
    if (!fields)
        return std::nullopt;
    CblReadingList list;
    readCblJsonListFields(*fields, list);
    const simdjson::dom::array issues(*issueList);
    list.books.reserve(qsizetype(issues.size()));
    qsizetype index = 0;
    std::string source;
    std::deque<std::vector<Member>> scratch; // grows without moving the lists in use
    for (const element issue : issues) {
        if (issue.type() != element_type::OBJECT)
            return CblReadError { CblReadError::Damaged, cblJsonIssueNotAnObject(index), 0, 0 };
        source.clear();
        if (!appendCompact(source, issue, scratch))
            return std::nullopt;
        CblBook book = cblJsonIssueBook(textsOf(issue), [&issue](auto take) {
            element ids;
            if (simdjson::dom::object(issue).at_key("id").get(ids) || ids.type() != element_type::ARRAY)
                return;
            for (const element id : simdjson::dom::array(ids))
                take(textsOf(id));
        });
        book.source = utf8Text(source);
        list.books.append(std::move(book));
        ++index;
    }
    return list;
}
