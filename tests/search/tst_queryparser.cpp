/*
 * Feeds search strings to the parser and compares the resulting tree, written out as one line of
 * text, or the error message it throws. Most cases are table rows, so a new rule of the grammar
 * usually needs only a new row. Further tests cover the size limits, the lookup of field names,
 * operator spelling and lower-casing. The last one walks the field registry and holds it against
 * the parser, because both list the same names and have to agree.
 */
#include "search/queryparser.h"
#include "search/searchfieldregistry.h"

#include <QSet>
#include <QTest>

#include <stdexcept>

namespace {

// A tree in the notation of the search help: and(all:a, not(title:x)); a term
// shows its field, its operator as typed (":" for a bare term) and its value.
std::string render(const QueryParser::Node &node)
{
    // A term keeps its field and value in the type of its two children and its operator in its own
    // text. For title==Moonbound these are title, Moonbound and ==, joined again without blanks.
    if (node.type == "expression") {
        const std::string op = node.text.empty() ? ":" : node.text;
        return node.children.at(0).type + op + node.children.at(1).type;
    }
    std::string text = node.type + "(";
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += render(node.children[i]);
    }
    return text + ")";
}

// The tree, or "error: " and the message of the exception.
QString parseResult(const QString &search)
{
    try {
        // A new parser for each search, so rows can't influence one another; reuse has its own
        // test below.
        QueryParser parser;
        return QString::fromStdString(render(parser.parse(search.toStdString())));
    } catch (const std::invalid_argument &error) {
        return QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
}

// These are compared in full, so a change of wording in the parser has to be repeated here.
const QString expectedWord = QStringLiteral("error: Invalid syntax. Expected a lookup name or a word");
const QString extraCharacters = QStringLiteral("error: Extra characters at end of search");
const QString missingParen = QStringLiteral("error: missing )'");
const QString missingOperand = QStringLiteral("error: missing right operand");
const QString tooManyTerms = QStringLiteral("error: Too many terms in search");
const QString tooDeep = QStringLiteral("error: Search nested too deeply");

// The separator goes between pieces only: three times "a" with " or " gives "a or a or a", and an
// empty separator gives an unbroken run such as "(((".
QString repeated(const QString &piece, int times, const QString &separator = QStringLiteral(" "))
{
    QStringList pieces;
    for (int i = 0; i < times; ++i)
        pieces.append(piece);
    return pieces.join(separator);
}

} // namespace

// A slot whose name ends in _data fills a table, and QtTest then calls the slot of the same name
// once for each row. The row's name is what a failure report shows.
class TestQueryParser : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix the grammar: or binds loosest, then and, written or implied by adjacency, then
    // not. An error row also fixes which message wins when several would fit.
    void parseTrees_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << "" << expectedWord;
        QTest::newRow("only blanks") << " \t\r\n " << expectedWord;
        QTest::newRow("adjacent words") << "batman robin" << "and(all:batman, all:robin)";
        QTest::newRow("or binds loosest") << "batman or robin joker" << "or(all:batman, and(all:robin, all:joker))";
        QTest::newRow("and before or") << "a b or c" << "or(and(all:a, all:b), all:c)";
        QTest::newRow("parentheses") << "a (b or c)" << "and(all:a, or(all:b, all:c))";
        QTest::newRow("not binds tightest") << "not batman robin" << "and(not(all:batman), all:robin)";
        // The first operand stays alone and the rest becomes the second child, so a chain of n
        // terms is about n levels deep.
        QTest::newRow("or nests right") << "a or b or c" << "or(all:a, or(all:b, all:c))";
        QTest::newRow("and nests right") << "a and b and c" << "and(all:a, and(all:b, all:c))";
        // Quotes don't protect a keyword: quoted OR, in whatever case, still joins its neighbours.
        QTest::newRow("quoted OR is the keyword") << "a \"OR\" b" << "or(all:a, all:b)";
        QTest::newRow("upper-case OR") << "a OR b" << "or(all:a, all:b)";
        QTest::newRow("mixed-case And") << "a And b" << "and(all:a, all:b)";
        // Or and and are keywords only between operands. Where a term has to start they are plain
        // words, so "or a" is two words joined by an implied and.
        QTest::newRow("or where a term is expected") << "or a" << "and(all:or, all:a)";
        QTest::newRow("or after and") << "a and or b" << "and(all:a, and(all:or, all:b))";
        QTest::newRow("and as first word") << "and a" << "and(all:and, all:a)";
        QTest::newRow("not before a term in a chain") << "a not b" << "and(all:a, not(all:b))";
        QTest::newRow("double not") << "not not a" << "not(not(all:a))";
        QTest::newRow("quoted not is the keyword") << "\"NOT\" a" << "not(all:a)";
        // Here a term came first, so and is taken as the operator and its right side is absent. At
        // the start of a search the same word would be a term.
        QTest::newRow("and at end") << "a and" << expectedWord;
        QTest::newRow("or at end") << "a or" << expectedWord;
        // Unlike and and or, not is a keyword wherever a term may start, so alone it waits for an
        // operand and never becomes a word itself.
        QTest::newRow("lone not") << "not" << expectedWord;
        QTest::newRow("empty parentheses") << "()" << expectedWord;
        QTest::newRow("unclosed parenthesis") << "(a" << missingParen;
        QTest::newRow("unclosed after or") << "(a or b" << missingParen;
        QTest::newRow("extra closing parenthesis") << "a)" << extraCharacters;
        QTest::newRow("lone closing parenthesis") << ")" << expectedWord;
        QTest::newRow("operator at end") << "title:" << missingOperand;
        // The value after an operator must be a word or quoted text; a group isn't accepted there.
        QTest::newRow("operator before parenthesis") << "title:(x)" << missingOperand;
        QTest::newRow("blanks around operator") << "title : x" << "title:x";
        QTest::newRow("field names lower-cased, values kept") << "Title:X" << "title:X";
        // Straight after an operator the next word is the value, keyword or not.
        QTest::newRow("keyword as value") << "title:or" << "title:or";
        QTest::newRow("greater-equal") << "number>=10" << "number>=10";
        QTest::newRow("less-equal") << "number<=10" << "number<=10";
        QTest::newRow("less") << "number<10" << "number<10";
        QTest::newRow("greater") << "number>10" << "number>10";
        QTest::newRow("equal sign") << "number=10" << "number=10";
        QTest::newRow("exact equal") << "title==Moonbound" << "title==Moonbound";
        // There is no =< operator. The = stands alone, and the < that follows can't be a value.
        QTest::newRow("equal then less") << "a=<b" << missingOperand;
        // The term is complete after a:b, and a colon can neither continue it nor begin another.
        QTest::newRow("two colons") << "a:b:c" << extraCharacters;
        QTest::newRow("quoted value") << "series:\"Starfall Chronicles\"" << "series:Starfall Chronicles";
        QTest::newRow("quoted bare text") << "\"to review\"" << "all:to review";
        // A quote that is never closed yields no token at all, not even the text after it. That
        // leaves x here, and leaves the next row's operator without a value.
        QTest::newRow("unterminated quote dropped") << "x \"abc" << "all:x";
        QTest::newRow("unterminated quoted value") << "title:\"abc" << missingOperand;
        // Quoted text is always a value, so this is already a complete bare term and the :x after
        // it is left over.
        QTest::newRow("quoted text is no field name") << "\"title\":x" << extraCharacters;
        QTest::newRow("not is never a field name") << "not:x" << expectedWord;
        QTest::newRow("empty quoted text") << "\"\"" << "all:";
        QTest::newRow("backslash is an ordinary byte") << "\"a\\\" b" << "and(all:a\\, all:b)";
        QTest::newRow("punctuation belongs to words") << "x-men,1.5*%_'" << "all:x-men,1.5*%_'";
        QTest::newRow("utf-8 words") << QString::fromUtf8("caf\xc3\xa9 \xc3\x89t\xc3\xa9") << QString::fromUtf8("and(all:caf\xc3\xa9, all:\xc3\x89t\xc3\xa9)");
        // Field names are lower-cased in ASCII only. The leading É stays as typed, so such a name
        // isn't matched regardless of case.
        QTest::newRow("non-ASCII upper case kept in field") << QString::fromUtf8("\xc3\x89t\xc3\xa9:x") << QString::fromUtf8("\xc3\x89t\xc3\xa9:x");
        // Blanks are space, tab, carriage return and line feed, as the second row of the table
        // shows; other control characters belong to the word.
        QTest::newRow("vertical tab is part of a word") << "a\vb" << "all:a\vb";
        // The length 3 is needed: without it fromUtf8 would stop at the NUL itself and the parser
        // would never see one.
        QTest::newRow("NUL ends the input") << QString::fromUtf8("a\0b", 3) << "all:a";
        QTest::newRow("nested parentheses") << "((a))" << "all:a";
        QTest::newRow("sql text is a word") << "'; DROP TABLE comic; --" << "and(all:';, and(all:DROP, and(all:TABLE, and(all:comic;, all:--))))";
    }
    void parseTrees()
    {
        QFETCH(QString, search);
        QFETCH(QString, expected);
        QCOMPARE(parseResult(search), expected);
    }

    // The tree text prints a colon for word and all:word alike, so the table above can't see that
    // only the second carries an operator. This test looks at the nodes directly.
    void bareTermsHaveNoOperator()
    {
        QueryParser parser;
        const QueryParser::Node bare = parser.parse("word");
        QCOMPARE(bare.type, std::string("expression"));
        QCOMPARE(bare.text, std::string());
        QCOMPARE(bare.children.at(0).type, std::string("all"));
        const QueryParser::Node typed = parser.parse("all:word");
        QCOMPARE(typed.text, std::string(":"));
        // Nodes other than terms never carry text.
        const QueryParser::Node branch = parser.parse("not a or b");
        QCOMPARE(branch.text, std::string());
        QCOMPARE(branch.children.at(0).text, std::string());
    }

    // A failed parse stops halfway through its input. The next call must start afresh, with
    // nothing left of the open parenthesis.
    void parserIsReusable()
    {
        QueryParser parser;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, parser.parse("(a"));
        QCOMPARE(render(parser.parse("a b")), std::string("and(all:a, all:b)"));
    }

    // Search text arrives from HTTP clients: long chains and deep nesting are
    // refused before they can exhaust the stack.
    void limits_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");

        // Taken from the parser, so the rows just at and just over a limit move along when it is
        // changed.
        const int terms = QueryParser::maxTerms;
        const int depth = QueryParser::maxNesting;
        QTest::newRow("most terms") << repeated("a", terms) << true << QString();
        QTest::newRow("one term too many") << repeated("a", terms + 1) << false << tooManyTerms;
        // The limit counts terms however they are joined or written, so or chains, field terms and
        // quoted text meet the same error.
        QTest::newRow("or chain too long") << repeated("a", terms + 1, " or ") << false << tooManyTerms;
        QTest::newRow("field terms count") << repeated("title:a", terms + 1) << false << tooManyTerms;
        QTest::newRow("quoted terms count") << repeated("\"a\"", terms + 1) << false << tooManyTerms;
        QTest::newRow("deepest parentheses") << repeated("(", depth, "") + "a" + repeated(")", depth, "") << true
                                             << QString();
        QTest::newRow("parentheses too deep")
            << repeated("(", depth + 1, "") + "a" + repeated(")", depth + 1, "") << false << tooDeep;
        QTest::newRow("deepest not chain") << repeated("not", depth) + " a" << true << QString();
        QTest::newRow("not chain too deep") << repeated("not", depth + 1) + " a" << false << tooDeep;
        // Each piece adds two levels, one for not and one for the parenthesis. With a limit of 10,
        // for example, 6 pieces make 12 levels, although neither kind alone would pass it.
        QTest::newRow("not and parentheses add up")
            << repeated("not (", depth / 2 + 1, "") + "a" + repeated(")", depth / 2 + 1, "") << false << tooDeep;
        // Three groups side by side, each at the full depth. Closing a group has to give its
        // levels back, or the second one would already be refused.
        QTest::newRow("sibling groups do not add up")
            << repeated(repeated("(", depth, "") + "a" + repeated(")", depth, ""), 3) << true << QString();
        // None of these parentheses is closed, yet the expected error is the depth, not the
        // missing parenthesis: the parser has to give up on the way down, before it reaches the
        // end.
        QTest::newRow("huge opening run") << QString(200000, u'(') << false << tooDeep;
        QTest::newRow("huge not run") << repeated("not", 100000) << false << tooDeep;
        QTest::newRow("huge word run") << repeated("w", 100000) << false << tooManyTerms;
    }
    void limits()
    {
        QFETCH(QString, search);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        const QString result = parseResult(search);
        // For accepted searches only the absence of an error is checked; spelling out trees of
        // this size would add nothing.
        if (accepted)
            QVERIFY2(!result.startsWith(QStringLiteral("error: ")), qPrintable(result));
        else
            QCOMPARE(result, error);
    }

    // The numbers are the field kinds, with 0 for a name that is no field. Case is ignored and the
    // whole name has to match, so "title; drop" finds nothing.
    void lookupField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("TITLE") << "TITLE" << 2;
        QTest::newRow("title") << "title" << 2;
        QTest::newRow("Title") << "Title" << 2;
        QTest::newRow("alternatecount") << "alternatecount" << 1;
        QTest::newRow("HASBEENOPENED") << "HASBEENOPENED" << 3;
        // The name is also listed for folders, next to updated, but a lookup can return one kind
        // only and gives the 4 here, not the 5 of updated.
        QTest::newRow("added is the comic's") << "added" << 4;
        QTest::newRow("lastTimeOpened") << "lasttimeopened" << 4;
        QTest::newRow("updated") << "updated" << 5;
        QTest::newRow("folder") << "folder" << 6;
        QTest::newRow("completed") << "completed" << 7;
        QTest::newRow("filename") << "FileName" << 8;
        QTest::newRow("type") << "type" << 9;
        QTest::newRow("foldertype") << "foldertype" << 10;
        // The parser puts this name on bare words, but it isn't a field of its own, so whoever
        // reads the tree has to handle it apart.
        QTest::newRow("all is no field") << "all" << 0;
        QTest::newRow("unknown") << "hash" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("sql text") << "title; drop" << 0;
    }
    void lookupField()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(QueryParser::lookupField(name.toStdString()), kind);
    }

    void fieldMapLists()
    {
        const auto &map = QueryParser::fieldMap();
        QCOMPARE(map.size(), std::size_t(10));
        QVERIFY(map.find(SearchFieldKind::Unlisted) == map.end());
        // Size, first and last entry together catch a name added, dropped or moved at either end
        // without repeating the whole list.
        QCOMPARE(map.at(SearchFieldKind::Text).size(), std::size_t(31));
        QCOMPARE(map.at(SearchFieldKind::Text).front(), std::string("date"));
        QCOMPARE(map.at(SearchFieldKind::Text).back(), std::string("tags"));
        QCOMPARE(map.at(SearchFieldKind::FolderDays), (std::vector<std::string> { "added", "updated" }));
        // 49 names, "added" twice.
        std::size_t names = 0;
        for (const auto &entry : map)
            names += entry.second.size();
        QCOMPARE(names, std::size_t(50));
    }

    // The three ways to write equality become one, and comparisons pass unchanged. Empty stays
    // empty, so a bare term is still recognisable afterwards.
    void normalizeOperator_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("normalized");
        QTest::newRow(":") << ":" << "=";
        QTest::newRow("=") << "=" << "=";
        QTest::newRow("==") << "==" << "=";
        QTest::newRow("<") << "<" << "<";
        QTest::newRow(">") << ">" << ">";
        QTest::newRow("<=") << "<=" << "<=";
        QTest::newRow(">=") << ">=" << ">=";
        QTest::newRow("empty") << "" << "";
    }
    void normalizeOperator()
    {
        QFETCH(QString, op);
        QFETCH(QString, normalized);
        QCOMPARE(QString::fromStdString(QueryParser::normalizeOperator(op.toStdString())), normalized);
    }

    void lowerCopyChangesAsciiOnly()
    {
        // @ and [ are the neighbours of A and Z in ASCII, so a range test that is off by one would
        // change them.
        QCOMPARE(toLowerCopy("AbC-Z@["), std::string("abc-z@["));
        // The two bytes of É lie outside ASCII and must come through untouched while the T between
        // them is lowered; changing single bytes would break the UTF-8.
        const std::string utf8 = QString::fromUtf8("\xc3\x89T\xc3\x89").toStdString();
        QCOMPARE(toLowerCopy(utf8), QString::fromUtf8("\xc3\x89t\xc3\x89").toStdString());
    }

    // A field has to be known to both the registry and the parser with the same kind. Adding one
    // means changing both lists, the counts here and in fieldMapLists(), and perhaps the positions
    // checked at the end.
    void registryRows()
    {
        const QList<SearchFieldRegistry::Field> &fields = SearchFieldRegistry::fields();
        QCOMPARE(fields.size(), 49);
        // The same address twice: the list is built once and shared, so references into it, like
        // those taken below, stay valid.
        QCOMPARE(&SearchFieldRegistry::fields(), &fields);

        QSet<QString> names;
        for (const SearchFieldRegistry::Field &field : fields) {
            QVERIFY2(!names.contains(field.name), qPrintable(field.name));
            names.insert(field.name);
            // Since unknown names give kind 0 and that kind has no value type text, a registry
            // name the parser doesn't know fails here or two lines on.
            QCOMPARE(QueryParser::lookupField(field.name.toStdString()), field.kind);
            QCOMPARE(field.valueType, SearchFieldRegistry::valueTypeText(field.kind));
            QVERIFY(!field.valueType.isEmpty());
            QVERIFY(field.group >= 0 && field.group <= 5);
            QVERIFY(!SearchFieldRegistry::groupTitle(field.group).isEmpty());
            QVERIFY(field.scope >= 0 && field.scope <= 2);
            QVERIFY(!field.label.isEmpty() && !field.description.isEmpty());
            // Every example is itself a valid search on its own field.
            QueryParser parser;
            const QueryParser::Node example = parser.parse(field.example.toStdString());
            QCOMPARE(example.type, std::string("expression"));
            // The parser lower-cases field names while the registry may hold capitals, so the name
            // is lowered before comparing.
            QCOMPARE(example.children.at(0).type, toLowerCopy(field.name.toStdString()));
        }

        const SearchFieldRegistry::Field &first = fields.first();
        QCOMPARE(first.name, QStringLiteral("title"));
        QCOMPARE(first.valueType, QStringLiteral("Text, quoted text"));
        // Fixed positions: a row inserted before one of these shifts it, and the index has to
        // follow.
        const SearchFieldRegistry::Field &added = fields.at(40);
        QCOMPARE(added.name, QStringLiteral("added"));
        QCOMPARE(added.scope, 2);
        QCOMPARE(added.description, QStringLiteral("When the item was added"));
        QCOMPARE(added.valueType, QStringLiteral("Integer (number of days)"));
        QCOMPARE(fields.at(4).valueType,
                 QStringLiteral("Enum (comic, manga, westernmanga, webcomic/web, 4koma/yonkoma)"));
        QCOMPARE(fields.last().name, QStringLiteral("updated"));
        QCOMPARE(fields.at(34).valueType, QStringLiteral("Boolean (true / false)"));
        // Numbers just outside the valid range, kinds 0 and 11 and group 6, give an empty string
        // instead of reading past a table. QCOMPARE treats null and empty strings as equal.
        QCOMPARE(SearchFieldRegistry::valueTypeText(0), QString());
        QCOMPARE(SearchFieldRegistry::valueTypeText(11), QString());
        QCOMPARE(SearchFieldRegistry::groupTitle(4), QStringLiteral("Reading & files"));
        QCOMPARE(SearchFieldRegistry::groupTitle(6), QString());
    }
};

// Nothing here draws or opens a window, so a core application is enough and the tests run without
// a display.
QTEST_GUILESS_MAIN(TestQueryParser)
#include "tst_queryparser.moc"
