#pragma once

#include "search/searchfieldkind.h"

#include <map>
#include <string>
#include <vector>

class QSqlQuery;

// ASCII-only lower-casing, byte by byte: the bytes of multi-byte UTF-8
// characters never change, whatever C locale the process runs under.
std::string toLowerCopy(const std::string &text);

// The search language: plain words search everywhere, field:value terms one
// field; terms combine with "and", "or", "not", parentheses and adjacency.
//
// One parser per parse, owned by the call that made it; searches run on the
// search worker threads and on HTTP connection threads at once, each with its
// own parser. The field map is a constant shared by all of them.
//
// Errors: parse() throws std::invalid_argument with a fixed English message on
// a syntax error; bindValues() throws std::invalid_argument or
// std::out_of_range for a numeric value that does not read as a 32-bit int.
// This is the one interface of the programs that throws: every caller catches
// std::exception and treats the search as one without results.
class QueryParser
{
public:
    enum class TokenKind : int {
        End = 0,
        Paren = 1,
        Word = 2,
        Quoted = 3, // both quote characters included in the text
        Equal = 4, // ":" or "="
        ExactEqual = 5, // "=="
        Less = 6,
        Greater = 7,
        LessEqual = 8,
        GreaterEqual = 9,
        None = 10, // no token read yet
    };

    struct Token
    {
        TokenKind kind = TokenKind::None;
        std::string text;
    };

    // "or", "and", "not" or "expression"; in a leaf the field name (lower
    // case, or "all" for bare words) or the value. An "expression" node has
    // two leaf children, field and value, and keeps its operator in text.
    struct Node
    {
        std::string type;
        std::vector<Node> children;
        std::string text;
    };

    // Search text comes from HTTP clients too. The grammar recurses per term of
    // an and/or chain and per nesting level, so both are bounded: longer or
    // deeper text is a syntax error rather than an exhausted stack. The
    // nesting bound is also what SQLite's parser takes: each level of
    // parentheses can cost two levels of nested groups in the SQL, and SQLite
    // refuses a statement nested much deeper than 28 groups.
    static constexpr int maxTerms = 100;
    static constexpr int maxNesting = 10; // parentheses and "not" together

    QueryParser() = default;

    // Parses the UTF-8 search text into its expression tree.
    Node parse(const std::string &query);

    // The field names by kind, in lookup order; "added" is listed under Days
    // and FolderDays, and Days always wins.
    static const std::map<SearchFieldKind, std::vector<std::string>> &fieldMap();
    // The kind of a field name, ignoring ASCII case; 0 (Unlisted) for "all"
    // and for any name not in the field map. Never throws.
    static int lookupField(const std::string &name);
    // ":", "=" and "==" become "="; everything else is returned unchanged.
    static std::string normalizeOperator(const std::string &op);

    // Appends the SQL condition of node to sql, with one named placeholder
    // ":bindPositionN" per term numbered on from lastNumber; returns the last
    // number used. A chain of one operator is written as one flat group,
    // "(a and b and c)". Field names and operators are written only from the field
    // map and a fixed operator list, never from the search text; a term on an
    // unlisted field or with an operator outside that list throws
    // std::invalid_argument (the search queries leave such searches out before
    // building).
    static int buildSqlFilter(const Node &node, std::string &sql, int lastNumber);
    // Binds the value of each term of node to its placeholder, walking the
    // tree exactly as buildSqlFilter does; returns the last number used.
    static int bindValues(const Node &node, QSqlQuery &query, int lastNumber);

    // True when some term of the tree names a field that is not in the field
    // map (other than "all"); such a search matches no row.
    static bool hasUnlistedField(const Node &node);

private:
    Token nextToken();
    Token singleCharToken(TokenKind kind);
    Token wordToken();
    void advance();
    std::string tokenText(bool advanceAfter = false);
    std::string lowerTokenText() const;
    char byteAt(int index) const;

    Node parseOr();
    Node parseAnd();
    Node parseNot();
    Node parsePrimary();
    Node parseTerm();
    Node parseWord();
    void countTerm();

    class NestingGuard;

    std::string input;
    int position = 0;
    Token current;
    int nesting = 0;
    int terms = 0;
};
