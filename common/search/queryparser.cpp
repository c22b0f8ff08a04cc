/*
 * Turns the text of a search into a tree of terms and the tree into an SQL condition with numbered
 * placeholders. parse() reads the text one token ahead through a recursive descent, in which "or"
 * binds loosest, then "and" (written or implied), then "not". buildSqlFilter() writes the
 * condition and bindValues() later fills the placeholders of the query prepared from it; both must
 * walk the same tree from the same starting number, because the numbers are their only link. Text
 * from the search reaches the database as bound values only, while columns and operators come from
 * fixed lists. Errors are thrown as std::invalid_argument, or std::out_of_range for a number that
 * does not fit.
 */
#include "search/queryparser.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <climits>
#include <stdexcept>
#include <utility>

namespace {

const char *const extraCharactersMessage = "Extra characters at end of search";
const char *const missingParenMessage = "missing )'";
const char *const expectedWordMessage = "Invalid syntax. Expected a lookup name or a word";
const char *const missingOperandMessage = "missing right operand";
const char *const tooManyTermsMessage = "Too many terms in search";
const char *const tooDeepMessage = "Search nested too deeply";

// Changes A to Z only and ignores the locale. The bytes of a multi-byte UTF-8 character lie
// outside that range, so they pass through intact.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// These are the blanks plus every character nextToken() gives a case of its own. The two lists
// must agree: a character added only here would make wordToken() return an empty word without
// moving on, and one added only there would be swallowed in the middle of a word.
bool endsWord(char c)
{
    switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '"':
    case '(':
    case ')':
    case ':':
    case '<':
    case '=':
    case '>':
        return true;
    default:
        return false;
    }
}

// Fixes the shape of a term for the rest of the code: "writer:Smith" becomes an "expression" whose
// text is ":" and whose two children carry "writer" and "Smith" in their type, not in their text.
// A plain word has the field "all" and an empty operator.
QueryParser::Node makeTerm(std::string field, std::string value, std::string op)
{
    QueryParser::Node term;
    term.type = "expression";
    term.text = std::move(op);
    term.children.resize(2);
    term.children[0].type = std::move(field);
    term.children[1].type = std::move(value);
    return term;
}

QueryParser::Node makeBranch(const char *type, QueryParser::Node left, QueryParser::Node right)
{
    QueryParser::Node branch;
    branch.type = type;
    branch.children.reserve(2);
    branch.children.push_back(std::move(left));
    branch.children.push_back(std::move(right));
    return branch;
}

// The operators the SQL may contain, as SQL text; the search text only ever
// selects one of these.
const char *sqlOperator(const std::string &op)
{
    if (op == ":" || op == "=" || op == "==")
        return "=";
    if (op == "<")
        return "<";
    if (op == ">")
        return ">";
    if (op == "<=")
        return "<=";
    if (op == ">=")
        return ">=";
    return nullptr;
}

// For text, ":" and "=" both look for the value anywhere in the column; only "==" asks for the
// whole of it.
bool isContainsOperator(const std::string &op)
{
    return op.empty() || op == ":" || op == "=";
}

// Result of a field lookup. name is null when kind is Unlisted; otherwise it points into the
// static field map and stays valid for the whole run.
struct FieldEntry
{
    SearchFieldKind kind = SearchFieldKind::Unlisted;
    const std::string *name = nullptr; // as written in the field map
};

// Compares without regard to ASCII case and takes the first match in the order of the map's keys.
// A name listed under two kinds, as "added" is, therefore resolves to the kind that sorts first.
FieldEntry findField(const std::string &name)
{
    const std::string lower = toLowerCopy(name);
    for (const auto &[kind, names] : QueryParser::fieldMap()) {
        for (const std::string &candidate : names) {
            if (toLowerCopy(candidate) == lower)
                return { kind, &candidate };
        }
    }
    return {};
}

// Terms matched with LIKE; the others compare with "=" or numerically.
bool matchesWithLike(bool isAll, SearchFieldKind kind, const std::string &op)
{
    return isAll || kind == SearchFieldKind::FileName || kind == SearchFieldKind::FolderName
            || ((kind == SearchFieldKind::Text || kind == SearchFieldKind::Unlisted) && isContainsOperator(op));
}

// LIKE patterns are written with ESCAPE '\' so that "%" and "_" typed in a
// search are matched as themselves rather than as wildcards.
const char *const likeEscape = " ESCAPE '\\'";

QString escapedForLike(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (const QChar c : value) {
        // The backslash needs escaping too, since it is the escape character itself: "50%_a"
        // becomes "50\%\_a".
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped.append(u'\\');
        escaped.append(c);
    }
    return escaped;
}

// std::stoi with the messages the search reports for values that are not
// numbers or do not fit a 32-bit int: leading blanks and a sign are taken,
// the digits after them read and anything after the digits ignored.
int readInt(const std::string &value)
{
    try {
        return std::stoi(value);
    } catch (const std::invalid_argument &) {
        throw std::invalid_argument("invalid stoi argument");
    } catch (const std::out_of_range &) {
        throw std::out_of_range("stoi argument out of range");
    }
}

// Takes "true" and "false" in any case, otherwise a number. Other words, such as "yes", end in the
// exception of readInt().
int readBoolean(const std::string &value)
{
    const std::string lower = toLowerCopy(value);
    if (lower == "true")
        return 1;
    if (lower == "false")
        return 0;
    return readInt(value);
}

// The Tessary::FileType numbers; -1 for a word that names no reading format.
int readReadingFormat(const std::string &value)
{
    const std::string lower = toLowerCopy(value);
    if (lower == "comic")
        return 0;
    if (lower == "manga")
        return 1;
    if (lower == "westernmanga")
        return 2;
    if (lower == "webcomic" || lower == "web")
        return 3;
    if (lower == "4koma" || lower == "yonkoma")
        return 4;
    // Digits are not accepted as a format either: "type:1" ends here and matches no row.
    return -1;
}

// Must spell the name exactly as buildSqlFilter() does, or the value is bound to a placeholder the
// statement does not have.
QString placeholderName(int number)
{
    return QStringLiteral(":bindPosition") + QString::number(number);
}

} // namespace

std::string toLowerCopy(const std::string &text)
{
    std::string lower = text;
    for (char &c : lower)
        c = asciiLower(c);
    return lower;
}

// Counts one level of parentheses or "not" for as long as the rule that
// opened it runs.
class QueryParser::NestingGuard
{
public:
    explicit NestingGuard(QueryParser &parser)
        : m_parser(parser)
    {
        // When this throws, the destructor does not run and the count stays one too high; parse()
        // sets it back to 0 before the next search.
        if (++m_parser.nesting > maxNesting)
            throw std::invalid_argument(tooDeepMessage);
    }
    ~NestingGuard() { --m_parser.nesting; }
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

private:
    QueryParser &m_parser;
};

// Resets all state first, so one parser can be used again, even after a search that threw. The
// first advance() is needed because every grammar rule expects current to hold the first token not
// yet consumed.
QueryParser::Node QueryParser::parse(const std::string &query)
{
    // position is an int; text this long is no search anyone typed.
    if (query.size() >= static_cast<std::size_t>(INT_MAX))
        throw std::invalid_argument(tooManyTermsMessage);
    input = query;
    position = 0;
    nesting = 0;
    terms = 0;
    current = Token {};
    advance();
    Node tree = parseOr();
    // The rules stop at a token they cannot use, such as the ")" in "a)"; without this check the
    // rest of the search would be ignored silently.
    if (current.kind != TokenKind::End)
        throw std::invalid_argument(extraCharactersMessage);
    return tree;
}

char QueryParser::byteAt(int index) const
{
    // The byte after the last one reads as NUL, which ends the input just as
    // a NUL inside the text does.
    return static_cast<std::size_t>(index) < input.size() ? input[static_cast<std::size_t>(index)] : '\0';
}

// Skips blanks, then returns one token and leaves position just behind it. At the end of the input
// position does not move, so further calls keep returning End.
QueryParser::Token QueryParser::nextToken()
{
    while (isBlank(byteAt(position)))
        ++position;

    switch (byteAt(position)) {
    case '\0':
        return { TokenKind::End, std::string() };
    case '(':
    case ')':
        return singleCharToken(TokenKind::Paren);
    case ':':
        return singleCharToken(TokenKind::Equal);
    case '=':
        // The two-character operators are looked for first, with no blank allowed between: "<=" is
        // one token, but "< =" gives Less and then Equal, which parseTerm() refuses as a missing
        // operand.
        if (byteAt(position + 1) == '=') {
            position += 2;
            return { TokenKind::ExactEqual, "==" };
        }
        return singleCharToken(TokenKind::Equal);
    case '<':
        if (byteAt(position + 1) == '=') {
            position += 2;
            return { TokenKind::LessEqual, "<=" };
        }
        return singleCharToken(TokenKind::Less);
    case '>':
        if (byteAt(position + 1) == '=') {
            position += 2;
            return { TokenKind::GreaterEqual, ">=" };
        }
        return singleCharToken(TokenKind::Greater);
    case '"': {
        // No escapes: a quoted text runs to the next double quote.
        int end = position + 1;
        while (byteAt(end) != '"' && byteAt(end) != '\0')
            ++end;
        if (byteAt(end) != '"') {
            // Unterminated: the rest of the input is dropped.
            position = end;
            return { TokenKind::End, std::string() };
        }
        // The token keeps its quotes: for "ab" in quotes at position 0, end is 3 and 4 bytes are
        // copied. tokenText() and lowerTokenText() rely on both quotes being there when they cut
        // off one byte at each side.
        Token quoted { TokenKind::Quoted,
                       input.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(end - position + 1)) };
        position = end + 1;
        return quoted;
    }
    default:
        return wordToken();
    }
}

QueryParser::Token QueryParser::singleCharToken(TokenKind kind)
{
    Token token { kind, std::string(1, byteAt(position)) };
    ++position;
    return token;
}

// Reached only for a byte that does not end a word, so the word has at least one byte.
QueryParser::Token QueryParser::wordToken()
{
    const int start = position;
    while (!endsWord(byteAt(position)))
        ++position;
    return { TokenKind::Word,
             input.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(position - start)) };
}

void QueryParser::advance()
{
    current = nextToken();
}

// Copies the text out before advancing, because advance() overwrites current. Quotes are removed,
// and End gives an empty string.
std::string QueryParser::tokenText(bool advanceAfter)
{
    std::string text;
    if (current.kind == TokenKind::Quoted)
        text = current.text.substr(1, current.text.size() - 2);
    else if (current.kind != TokenKind::End)
        text = current.text;
    if (advanceAfter)
        advance();
    return text;
}

// Used to recognise "and", "or" and "not" in any case without consuming the token. Quotes are
// removed here as well, so a quoted "or" reads like the bare word.
std::string QueryParser::lowerTokenText() const
{
    if (current.kind == TokenKind::End)
        return std::string();
    if (current.kind == TokenKind::Quoted)
        return toLowerCopy(current.text.substr(1, current.text.size() - 2));
    return toLowerCopy(current.text);
}

// Each side is a whole "and" chain, so "a or b and c" becomes or(a, and(b, c)). Recursing on the
// right makes "a or b or c" into or(a, or(b, c)), the shape buildSqlFilter() flattens.
QueryParser::Node QueryParser::parseOr()
{
    Node left = parseAnd();
    if (lowerTokenText() == "or") {
        advance();
        Node right = parseOr();
        return makeBranch("or", std::move(left), std::move(right));
    }
    return left;
}

// Joins terms by a written "and" or by mere succession: "a b" gives the same tree as "a and b".
// Each recursion has consumed at least one term before it, so the term limit also bounds its
// depth.
QueryParser::Node QueryParser::parseAnd()
{
    Node left = parseNot();
    const std::string lower = lowerTokenText();
    if (lower == "and") {
        advance();
        Node right = parseAnd();
        return makeBranch("and", std::move(left), std::move(right));
    }
    const bool startsTerm = current.kind == TokenKind::Word || current.kind == TokenKind::Quoted || current.text == "(";
    // An "or" is a Word token too; without this test "a or b" would be read as three terms joined
    // by "and".
    if (startsTerm && lower != "or") {
        Node right = parseAnd();
        return makeBranch("and", std::move(left), std::move(right));
    }
    return left;
}

// Binds to the next primary only: "not a b" is and(not(a), b). It calls itself rather than
// parsePrimary() so that "not not a" works, and the guard bounds that recursion.
QueryParser::Node QueryParser::parseNot()
{
    if (lowerTokenText() == "not") {
        NestingGuard guard(*this);
        advance();
        Node negation;
        negation.type = "not";
        negation.children.push_back(parseNot());
        return negation;
    }
    return parsePrimary();
}

// A parenthesised group returns its inner tree as it is, with no node of its own, since the shape
// of the tree already holds the grouping. End, a stray operator or a ")" in this place throws,
// which is also how an empty search fails.
QueryParser::Node QueryParser::parsePrimary()
{
    if (current.kind == TokenKind::Paren && current.text == "(") {
        NestingGuard guard(*this);
        advance();
        Node inner = parseOr();
        if (current.kind != TokenKind::Paren || current.text != ")")
            throw std::invalid_argument(missingParenMessage);
        advance();
        return inner;
    }
    if (current.kind == TokenKind::Word)
        return parseTerm();
    if (current.kind == TokenKind::Quoted)
        return parseWord();
    throw std::invalid_argument(expectedWordMessage);
}

// The first word is consumed before it is known whether it is a field or a plain word; the token
// after it decides. "Writer:Smith" gives the field "writer" and the value "Smith", which keeps its
// case.
QueryParser::Node QueryParser::parseTerm()
{
    countTerm();
    std::string word = tokenText(true);
    switch (current.kind) {
    case TokenKind::Equal:
    case TokenKind::ExactEqual:
    case TokenKind::Less:
    case TokenKind::Greater:
    case TokenKind::LessEqual:
    case TokenKind::GreaterEqual: {
        std::string op = current.text;
        advance();
        if (current.kind != TokenKind::Word && current.kind != TokenKind::Quoted)
            throw std::invalid_argument(missingOperandMessage);
        std::string value = tokenText(true);
        return makeTerm(toLowerCopy(word), std::move(value), std::move(op));
    }
    default:
        return makeTerm("all", std::move(word), std::string());
    }
}

// Quoted text is not taken as a field name: with the first word of "title:x" in quotes, the ":" is
// left over and parse() reports extra characters.
QueryParser::Node QueryParser::parseWord()
{
    countTerm();
    return makeTerm("all", tokenText(true), std::string());
}

// Unlike nesting, this count does not go down again during a search. It limits the depth of the
// tree's right-leaning chains and the number of placeholders, as each term uses one.
void QueryParser::countTerm()
{
    if (++terms > maxTerms)
        throw std::invalid_argument(tooManyTermsMessage);
}

// Built once and never changed, so pointers to its names stay valid. Apart from "folder" and
// "foldertype", the names are also the column names buildSqlFilter() writes, in lower case, which
// SQLite treats as the same column. A name added under Text is also searched by every plain word.
const std::map<SearchFieldKind, std::vector<std::string>> &QueryParser::fieldMap()
{
    static const std::map<SearchFieldKind, std::vector<std::string>> map {
        { SearchFieldKind::Integer, { "numpages", "count", "arccount", "alternateCount", "rating" } },
        { SearchFieldKind::Text,
          { "date",
            "number",
            "arcnumber",
            "title",
            "volume",
            "storyarc",
            "genere",
            "writer",
            "penciller",
            "inker",
            "colorist",
            "letterer",
            "coverartist",
            "publisher",
            "format",
            "agerating",
            "synopsis",
            "characters",
            "notes",
            "editor",
            "imprint",
            "teams",
            "locations",
            "series",
            "alternateSeries",
            "alternateNumber",
            "languageISO",
            "seriesGroup",
            "mainCharacterOrTeam",
            "review",
            "tags" } },
        { SearchFieldKind::Boolean, { "color", "read", "edited", "hasBeenOpened" } },
        { SearchFieldKind::Days, { "added", "lastTimeOpened" } },
        { SearchFieldKind::FolderDays, { "added", "updated" } },
        { SearchFieldKind::FolderName, { "folder" } },
        { SearchFieldKind::FolderBoolean, { "completed", "finished" } },
        { SearchFieldKind::FileName, { "filename" } },
        { SearchFieldKind::ReadingFormat, { "type" } },
        { SearchFieldKind::FolderReadingFormat, { "foldertype" } },
    };
    return map;
}

// An unknown name gives the number of Unlisted, and so does "all", which is not in the map.
int QueryParser::lookupField(const std::string &name)
{
    return static_cast<int>(findField(name).kind);
}

std::string QueryParser::normalizeOperator(const std::string &op)
{
    if (op == ":" || op == "=" || op == "==")
        return "=";
    return op;
}

// Finds the terms for which buildSqlFilter() would throw because of their field, without building
// any SQL. An expression without exactly two children counts as unlisted too.
bool QueryParser::hasUnlistedField(const Node &node)
{
    if (node.type == "expression") {
        if (node.children.size() != 2)
            return true;
        const std::string &field = node.children[0].type;
        return field != "all" && findField(field).kind == SearchFieldKind::Unlisted;
    }
    for (const Node &child : node.children) {
        if (hasUnlistedField(child))
            return true;
    }
    return false;
}

// Appends the condition to sql and returns the highest placeholder number used, which the next
// sibling continues from. Starting at 0, "a (b or c)" uses :bindPosition1 to :bindPosition3 from
// left to right, the order in which bindValues() meets the same terms. sql may hold a partial
// condition when this throws.
int QueryParser::buildSqlFilter(const Node &node, std::string &sql, int lastNumber)
{
    if (node.type == "not") {
        if (node.children.size() != 1)
            throw std::invalid_argument("Malformed search tree");
        // A comparison with an empty (NULL) column is NULL, and NOT NULL is
        // NULL again, which drops the row: a comic without a writer is one
        // that is "not writer:Smith". Unknown counts as false before negating.
        sql += "(NOT COALESCE(";
        const int last = buildSqlFilter(node.children[0], sql, lastNumber);
        sql += ", 0))";
        return last;
    }
    if (node.type == "and" || node.type == "or") {
        // A chain of one operator (a b c, a or b or c) nests to the right in
        // the tree; it is written as one flat group, "(a and b and c)", which
        // means the same. Nested groups would cost SQLite's parser a level of
        // its stack per term, and it refuses a statement past about 28.
        const char *separator = node.type == "and" ? " and " : " or ";
        sql += "(";
        int last = lastNumber;
        // Follows the right children for as long as they have the same type. For and(a, and(b, c))
        // it writes a, moves to the inner node, writes b, then c, and stops. A left child of the
        // same type, as in "(a b) c", still gets a group of its own.
        const Node *link = &node;
        for (;;) {
            if (link->children.size() != 2)
                throw std::invalid_argument("Malformed search tree");
            last = buildSqlFilter(link->children[0], sql, last);
            sql += separator;
            const Node &right = link->children[1];
            if (right.type != node.type) {
                last = buildSqlFilter(right, sql, last);
                break;
            }
            link = &right;
        }
        sql += ")";
        return last;
    }
    if (node.type != "expression" || node.children.size() != 2)
        throw std::invalid_argument("Malformed search tree");

    const std::string &field = node.children[0].type;
    const std::string &op = node.text;
    if (!op.empty() && !sqlOperator(op))
        throw std::invalid_argument("Unknown comparison operator");

    const int number = lastNumber + 1;
    const std::string placeholder = ":bindPosition" + std::to_string(number);

    // One placeholder is repeated for every column, so the term still counts as one number. The
    // loop may end each piece with " OR " because the file name and folder name always follow.
    if (field == "all") {
        sql += "(";
        for (const std::string &column : fieldMap().at(SearchFieldKind::Text))
            sql += "UPPER(ci." + column + ") LIKE UPPER(" + placeholder + ")" + likeEscape + " OR ";
        sql += "UPPER(c.filename) LIKE UPPER(" + placeholder + ")" + likeEscape + " OR ";
        sql += "UPPER(f.name) LIKE UPPER(" + placeholder + ")" + likeEscape + ") ";
        return number;
    }

    const FieldEntry entry = findField(field);
    // Must come before entry.name is used, which is null for an unlisted field.
    if (entry.kind == SearchFieldKind::Unlisted)
        throw std::invalid_argument("Unknown search field");
    // The column name comes from the field map, never from the search text.
    const std::string column = toLowerCopy(*entry.name);

    switch (entry.kind) {
    case SearchFieldKind::Integer:
    case SearchFieldKind::Days:
    case SearchFieldKind::FolderDays:
        // sqlOperator() returns nullptr for an empty operator, which must not be appended to a
        // string.
        if (op.empty())
            throw std::invalid_argument("Unknown comparison operator");
        sql += (entry.kind == SearchFieldKind::FolderDays ? "f." : "ci.") + column + " " + sqlOperator(op) + " "
                + placeholder + " ";
        break;
    // Written as an equality whichever operator was typed.
    case SearchFieldKind::Boolean:
    case SearchFieldKind::ReadingFormat:
        sql += "ci." + column + " = " + placeholder + " ";
        break;
    case SearchFieldKind::FileName:
        sql += "(UPPER(c." + column + ") LIKE UPPER(" + placeholder + ")" + likeEscape + ") ";
        break;
    case SearchFieldKind::FolderName:
        sql += "(UPPER(f.name) LIKE UPPER(" + placeholder + ")" + likeEscape + ") ";
        break;
    case SearchFieldKind::FolderBoolean:
        sql += "f." + column + " = " + placeholder + " ";
        break;
    case SearchFieldKind::FolderReadingFormat:
        sql += "f.type = " + placeholder + " ";
        break;
    case SearchFieldKind::Text:
    case SearchFieldKind::Unlisted:
        // Three ways to compare text: containing the value, equal to it apart from case, or by
        // number. The cast matters for the last: "number>9" finds 10, which as text would sort
        // before 9.
        if (isContainsOperator(op))
            sql += "(UPPER(ci." + column + ") LIKE UPPER(" + placeholder + ")" + likeEscape + ") ";
        else if (op == "==")
            sql += "(UPPER(ci." + column + ") = UPPER(" + placeholder + ")) ";
        else
            sql += "(CAST(ci." + column + " as REAL) " + sqlOperator(op) + " CAST(" + placeholder + " as REAL)) ";
        break;
    }
    return number;
}

// The query must already be prepared with the SQL built from this same tree. Visits the terms from
// left to right and gives each one number, exactly as buildSqlFilter() does; a change in the order
// or count of one needs the same change in the other.
int QueryParser::bindValues(const Node &node, QSqlQuery &query, int lastNumber)
{
    if (node.type != "expression") {
        int last = lastNumber;
        for (const Node &child : node.children)
            last = bindValues(child, query, last);
        return last;
    }
    if (node.children.size() != 2)
        throw std::invalid_argument("Malformed search tree");

    const int number = lastNumber + 1;
    const QString name = placeholderName(number);
    const std::string &field = node.children[0].type;
    const std::string &value = node.children[1].type;
    const std::string &op = node.text;
    const bool isAll = field == "all";
    // "all" is not looked up; it passes the switch as Unlisted and is bound as text below.
    const SearchFieldKind kind = isAll ? SearchFieldKind::Unlisted : findField(field).kind;

    switch (kind) {
    case SearchFieldKind::Integer:
        query.bindValue(name, readInt(value));
        return number;
    case SearchFieldKind::Boolean:
    case SearchFieldKind::FolderBoolean:
        query.bindValue(name, readBoolean(value));
        return number;
    case SearchFieldKind::ReadingFormat:
    case SearchFieldKind::FolderReadingFormat: {
        const int format = readReadingFormat(value);
        // A word that names no reading format leaves the term comparing with
        // NULL, which matches no row.
        query.bindValue(name, format < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(format));
        return number;
    }
    case SearchFieldKind::Days:
    case SearchFieldKind::FolderDays: {
        // Turns a number of days into the moment that many days ago, in seconds: "added>7"
        // compares with now minus 604800. The product is taken in 64 bits because 24856 days
        // already exceed a 32-bit int.
        const qint64 moment = QDateTime::currentSecsSinceEpoch() - qint64(readInt(value)) * 86400;
        query.bindValue(name, QString::number(moment));
        return number;
    }
    default:
        break;
    }

    const QString text = QString::fromStdString(value);
    if (!matchesWithLike(isAll, kind, op))
        query.bindValue(name, text);
    else if (isContainsOperator(op))
        query.bindValue(name, QStringLiteral("%%") + escapedForLike(text) + QStringLiteral("%%"));
    else
        query.bindValue(name, escapedForLike(text));
    return number;
}
