/*
 * Checks how a parsed search becomes an SQL condition and a matching set of bound values. A search
 * string goes through QueryParser::parse(), then buildSqlFilter() writes the condition with
 * numbered placeholders and bindValues() walks the same tree to fill them, so both must count the
 * terms in the same order. Expected conditions are compared character by character, blanks
 * included, and are then prepared on a database that initTestCase() creates once and whose
 * connection name the tests share. Further tests cover start numbers, day fields, values that
 * cannot be converted and trees that must be refused.
 */
#include "db/databasemanagement.h"
#include "search/queryparser.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// SQLite gives LIKE no escape character by default, so each LIKE has to name one. The two
// backslashes of the C++ literal are a single one in the SQL text.
const QString escape = QStringLiteral(" ESCAPE '\\'");

// The condition of a bare term, written out by hand: every text column of
// comic_info in the order of the field map, then the file and folder names.
QString allCondition(int n)
{
    // The order matters because the result is compared as one string. The spelling matters too:
    // this condition keeps alternateSeries in mixed case, while the condition of that single field
    // is written as ci.alternateseries.
    static const QStringList textColumns = {
        "date", "number", "arcnumber", "title", "volume", "storyarc", "genere", "writer",
        "penciller", "inker", "colorist", "letterer", "coverartist", "publisher", "format", "agerating",
        "synopsis", "characters", "notes", "editor", "imprint", "teams", "locations", "series",
        "alternateSeries", "alternateNumber", "languageISO", "seriesGroup", "mainCharacterOrTeam", "review", "tags",
    };
    // One placeholder serves all 33 comparisons, the 31 columns here and the two names below, so a
    // bare term uses up one number and one bound value.
    const QString placeholder = QStringLiteral(":bindPosition%1").arg(n);
    QString text = QStringLiteral("(");
    for (const QString &column : textColumns)
        text += QStringLiteral("UPPER(ci.%1) LIKE UPPER(%2)").arg(column, placeholder) + escape + " OR ";
    text += QStringLiteral("UPPER(c.filename) LIKE UPPER(%1)").arg(placeholder) + escape + " OR ";
    text += QStringLiteral("UPPER(f.name) LIKE UPPER(%1)").arg(placeholder) + escape + ") ";
    return text;
}

QString like(const QString &column, int n = 1)
{
    return QStringLiteral("(UPPER(%1) LIKE UPPER(:bindPosition%2)").arg(column).arg(n) + escape + ") ";
}

QVariant nullInt()
{
    // A null that still carries the type int, because conditionsAndBinds() compares type and
    // nullness as well as the value; a plain QVariant() has no type and would fail there.
    return QVariant(QMetaType::fromType<int>());
}

QString filterOf(const QueryParser::Node &tree, int *lastNumber = nullptr)
{
    std::string sql;
    // The third argument is the last number already in use, so 0 makes the first placeholder
    // :bindPosition1. The return value is the last number written, 2 for a search of two terms.
    const int last = QueryParser::buildSqlFilter(tree, sql, 0);
    if (lastNumber)
        *lastNumber = last;
    return QString::fromStdString(sql);
}

} // namespace

// The SQL condition and the bound values of each kind of search field, checked
// against a real schema so that every condition also has to prepare and run.
class TestSearchFilter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Just the name is kept, not a QSqlDatabase, since Qt wants no handle left when
    // removeDatabase() is called.
    QString m_connectionName;

    // Puts the condition behind the joins that define its aliases: c for comic, ci for comic_info,
    // f for folder. A failed prepare is printed and the query returned all the same; tests that
    // run it then fail at exec().
    QSqlQuery preparedQuery(const QString &condition)
    {
        QSqlQuery query(QSqlDatabase::database(m_connectionName));
        const bool prepared = query.prepare(
            QStringLiteral("SELECT c.id FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) "
                           "LEFT JOIN folder f ON (f.id == c.parentId) WHERE ")
            + condition);
        if (!prepared)
            qWarning() << query.lastError().text();
        return query;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSqlDatabase db = DataBaseManagement::createDatabase(m_dir.filePath(QStringLiteral("library.tdb")));
        QVERIFY(db.isOpen());
        m_connectionName = db.connectionName();
    }

    void cleanupTestCase()
    {
        QSqlDatabase::database(m_connectionName).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }

    void conditionsAndBinds_data()
    {
        // Each row gives a search, its exact SQL text and the values in placeholder order. The
        // value types count: 4 expects an int, "10" a string.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("binds");

        // The two percent signs on each side are literally part of the bound value; in LIKE a pair
        // matches the same texts as a single one.
        QTest::newRow("text contains") << "title:Moonbound" << like("ci.title") << QVariantList { "%%Moonbound%%" };
        QTest::newRow("text with =") << "writer=Smith" << like("ci.writer") << QVariantList { "%%Smith%%" };
        QTest::newRow("text exact") << "title==Moonbound" << "(UPPER(ci.title) = UPPER(:bindPosition1)) "
                                    << QVariantList { "Moonbound" };
        // An ordering operator on a text column casts both sides to REAL, as plain text would put
        // "9" after "10". The bound value itself stays a string.
        QTest::newRow("text as number") << "number>=10"
                                        << "(CAST(ci.number as REAL) >= CAST(:bindPosition1 as REAL)) "
                                        << QVariantList { "10" };
        QTest::newRow("text less") << "arcnumber<2" << "(CAST(ci.arcnumber as REAL) < CAST(:bindPosition1 as REAL)) "
                                   << QVariantList { "2" };
        QTest::newRow("mixed-case text column") << "alternateSeries:Midnight" << like("ci.alternateseries")
                                                << QVariantList { "%%Midnight%%" };
        QTest::newRow("integer") << "rating>=4" << "ci.rating >= :bindPosition1 " << QVariantList { 4 };
        QTest::newRow("integer with colon") << "rating:4" << "ci.rating = :bindPosition1 " << QVariantList { 4 };
        QTest::newRow("integer with ==") << "numpages==24" << "ci.numpages = :bindPosition1 " << QVariantList { 24 };
        QTest::newRow("integer column lower-cased") << "alternateCount>20" << "ci.alternatecount > :bindPosition1 "
                                                    << QVariantList { 20 };
        // Leading digits are enough for an integer: 12abc binds 12. A value with no digits in
        // front throws, see bindErrors_data().
        QTest::newRow("integer trailing text") << "count:12abc" << "ci.count = :bindPosition1 " << QVariantList { 12 };
        QTest::newRow("integer negative") << "count>-3" << "ci.count > :bindPosition1 " << QVariantList { -3 };
        QTest::newRow("boolean false") << "read:false" << "ci.read = :bindPosition1 " << QVariantList { 0 };
        QTest::newRow("boolean ignores operator") << "read>TRUE" << "ci.read = :bindPosition1 " << QVariantList { 1 };
        QTest::newRow("boolean as number") << "color:1" << "ci.color = :bindPosition1 " << QVariantList { 1 };
        QTest::newRow("reading format") << "type:manga" << "ci.type = :bindPosition1 " << QVariantList { 1 };
        QTest::newRow("reading format web") << "type:Web" << "ci.type = :bindPosition1 " << QVariantList { 3 };
        QTest::newRow("reading format 4koma") << "type:4koma" << "ci.type = :bindPosition1 " << QVariantList { 4 };
        // An unknown format name is no error. It binds a null, and type = NULL is true for no row.
        QTest::newRow("reading format unknown") << "type:novel" << "ci.type = :bindPosition1 "
                                                << QVariantList { nullInt() };
        QTest::newRow("folder reading format") << "foldertype:westernmanga" << "f.type = :bindPosition1 "
                                               << QVariantList { 2 };
        QTest::newRow("folder boolean") << "completed:true" << "f.completed = :bindPosition1 " << QVariantList { 1 };
        QTest::newRow("folder boolean finished") << "finished<false" << "f.finished = :bindPosition1 "
                                                 << QVariantList { 0 };
        QTest::newRow("file name") << "filename:cbz" << like("c.filename") << QVariantList { "%%cbz%%" };
        // File names use LIKE even for ==; leaving out the percent signs is what makes it match
        // the whole name.
        QTest::newRow("file name exact") << "filename==a.cbz" << like("c.filename") << QVariantList { "a.cbz" };
        QTest::newRow("folder name") << "folder:\"Example Comics\"" << like("f.name")
                                     << QVariantList { "%%Example Comics%%" };
        QTest::newRow("bare word") << "Moonbound" << allCondition(1) << QVariantList { "%%Moonbound%%" };
        QTest::newRow("quoted bare text") << "\"to review\"" << allCondition(1) << QVariantList { "%%to review%%" };
        QTest::newRow("all exact") << "all==Moonbound" << allCondition(1) << QVariantList { "Moonbound" };
        QTest::newRow("two words") << "a b" << "(" + allCondition(1) + " and " + allCondition(2) + ")"
                                   << QVariantList { "%%a%%", "%%b%%" };
        // A chain of one operator gets a single pair of parentheses, not a further nested pair for
        // each added term.
        QTest::newRow("chain written flat") << "a b c"
                                            << "(" + allCondition(1) + " and " + allCondition(2) + " and " + allCondition(3) + ")"
                                            << QVariantList { "%%a%%", "%%b%%", "%%c%%" };
        // Terms side by side are joined by and, which binds tighter than or, so this reads as (1
        // and 2) or 3 or (4 and 5).
        QTest::newRow("or chain inside and chain")
            << "rating>1 rating>2 or rating>3 or rating>4 rating>5"
            << "((ci.rating > :bindPosition1  and ci.rating > :bindPosition2 ) or ci.rating > :bindPosition3  or "
               "(ci.rating > :bindPosition4  and ci.rating > :bindPosition5 ))"
            << QVariantList { 1, 2, 3, 4, 5 };
        QTest::newRow("group on the left stays a group")
            << "(rating>1 rating>2) rating>3"
            << "((ci.rating > :bindPosition1  and ci.rating > :bindPosition2 ) and ci.rating > :bindPosition3 )"
            << QVariantList { 1, 2, 3 };
        QTest::newRow("numbered left to right")
            << "(a or b) c" << "((" + allCondition(1) + " or " + allCondition(2) + ") and " + allCondition(3) + ")"
            << QVariantList { "%%a%%", "%%b%%", "%%c%%" };
        // COALESCE turns an unknown result into 0 before NOT sees it. With a NULL read column, NOT
        // NULL would stay NULL and drop the row; NOT 0 selects it.
        QTest::newRow("negation") << "not read:true" << "(NOT COALESCE(ci.read = :bindPosition1 , 0))" << QVariantList { 1 };
        QTest::newRow("mixed kinds")
            << "not (rating>3 or title:x) type:manga"
            << "((NOT COALESCE((ci.rating > :bindPosition1  or " + like("ci.title", 2) + "), 0)) and ci.type = :bindPosition3 )"
            << QVariantList { 3, "%%x%%", 1 };

        // Wildcards and the escape character typed in a search are matched as
        // themselves; equality and numeric comparisons take the text unchanged.
        QTest::newRow("percent and underscore") << "title:50%_off" << like("ci.title")
                                                << QVariantList { "%%50\\%\\_off%%" };
        QTest::newRow("backslash") << "title:a\\b" << like("ci.title") << QVariantList { "%%a\\\\b%%" };
        QTest::newRow("escaped in exact file name") << "filename==x_y" << like("c.filename")
                                                    << QVariantList { "x\\_y" };
        // An = comparison knows no wildcards, so a backslash added here would become part of the
        // text and spoil the match.
        QTest::newRow("not escaped for equality") << "title==50%_" << "(UPPER(ci.title) = UPPER(:bindPosition1)) "
                                                  << QVariantList { "50%_" };
        QTest::newRow("sql text is a value") << "title:\"'; DROP TABLE comic; --\"" << like("ci.title")
                                             << QVariantList { "%%'; DROP TABLE comic; --%%" };
    }
    void conditionsAndBinds()
    {
        QFETCH(QString, search);
        QFETCH(QString, condition);
        QFETCH(QVariantList, binds);

        QueryParser parser;
        const QueryParser::Node tree = parser.parse(search.toStdString());
        int lastNumber = 0;
        QCOMPARE(filterOf(tree, &lastNumber), condition);
        // Both functions must end at the same number. A difference would leave a placeholder
        // unfilled or shift later values to the wrong term.
        QCOMPARE(lastNumber, binds.size());

        QSqlQuery query = preparedQuery(condition);
        QCOMPARE(QueryParser::bindValues(tree, query, 0), binds.size());
        for (int i = 0; i < binds.size(); ++i) {
            const QVariant bound = query.boundValue(QStringLiteral(":bindPosition%1").arg(i + 1));
            // The type is checked first because QVariant compares across numeric types: an int 4
            // equals a 64-bit 4.
            QCOMPARE(bound.metaType(), binds.at(i).metaType());
            QCOMPARE(bound.isNull(), binds.at(i).isNull());
            QCOMPARE(bound, binds.at(i));
        }
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    void numbersContinueFromLastNumber()
    {
        QueryParser parser;
        const QueryParser::Node tree = parser.parse("rating>1 rating>2");
        std::string sql;
        // Starting after 4, the two terms get 5 and 6 and 6 is returned, which lets a filter
        // follow placeholders that are already in the statement.
        QCOMPARE(QueryParser::buildSqlFilter(tree, sql, 4), 6);
        QCOMPARE(QString::fromStdString(sql), QStringLiteral("(ci.rating > :bindPosition5  and ci.rating > :bindPosition6 )"));
    }

    // A days field compares the stored time with the moment that many days ago.
    void dayFields_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<qint64>("days");
        QTest::newRow("added") << "added>7" << "ci.added > :bindPosition1 " << qint64(7);
        QTest::newRow("last opened") << "lastTimeOpened<=30" << "ci.lasttimeopened <= :bindPosition1 " << qint64(30);
        QTest::newRow("folder updated") << "updated>7" << "f.updated > :bindPosition1 " << qint64(7);
        // A negative age lies ahead: -2 gives now plus 172800 seconds.
        QTest::newRow("future") << "added:-2" << "ci.added = :bindPosition1 " << qint64(-2);
        // The largest value a 32-bit int holds; times 86400 it is 185542587100800 seconds, so the
        // product needs 64 bits.
        QTest::newRow("far past fits 64 bits") << "added>2147483647" << "ci.added > :bindPosition1 "
                                               << qint64(2147483647);
    }
    void dayFields()
    {
        QFETCH(QString, search);
        QFETCH(QString, condition);
        QFETCH(qint64, days);

        QueryParser parser;
        const QueryParser::Node tree = parser.parse(search.toStdString());
        QCOMPARE(filterOf(tree), condition);
        QSqlQuery query = preparedQuery(condition);
        // bindValues() reads the clock itself, so its moment is only known to lie between these
        // two readings. For added>7 both limits are moved back by 604800 seconds.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QueryParser::bindValues(tree, query, 0);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const QVariant bound = query.boundValue(QStringLiteral(":bindPosition1"));
        QCOMPARE(bound.metaType(), QMetaType::fromType<QString>());
        bool ok = false;
        const qint64 moment = bound.toString().toLongLong(&ok);
        QVERIFY(ok);
        QVERIFY(moment >= before - days * 86400 && moment <= after - days * 86400);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    void bindErrors_data()
    {
        // outOfRange tells which exception class is expected: std::out_of_range when true,
        // std::invalid_argument when false.
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("outOfRange");
        QTest::addColumn<QString>("message");
        QTest::newRow("integer word") << "rating>=abc" << false << "invalid stoi argument";
        QTest::newRow("boolean word") << "read:yes" << false << "invalid stoi argument";
        QTest::newRow("days word") << "added>week" << false << "invalid stoi argument";
        QTest::newRow("folder boolean word") << "completed:maybe" << false << "invalid stoi argument";
        QTest::newRow("integer too large") << "rating>99999999999" << true << "stoi argument out of range";
        QTest::newRow("days too large") << "updated>2147483648" << true << "stoi argument out of range";
        QTest::newRow("error after good terms") << "title:x or rating>x" << false << "invalid stoi argument";
    }
    void bindErrors()
    {
        QFETCH(QString, search);
        QFETCH(bool, outOfRange);
        QFETCH(QString, message);

        QueryParser parser;
        const QueryParser::Node tree = parser.parse(search.toStdString());
        // Building the filter and preparing it come before any conversion of the values, which
        // happens in bindValues(); an error thrown here would escape the try block.
        QSqlQuery query = preparedQuery(filterOf(tree));
        try {
            QueryParser::bindValues(tree, query, 0);
            QFAIL("binding did not throw");
        } catch (const std::out_of_range &error) {
            QVERIFY(outOfRange);
            QCOMPARE(QString::fromUtf8(error.what()), message);
        } catch (const std::invalid_argument &error) {
            QVERIFY(!outOfRange);
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    // Only names of the field map and the fixed operators reach the SQL text.
    void unknownFieldsAndOperatorsAreNeverWritten()
    {
        QueryParser parser;
        const QueryParser::Node unknown = parser.parse("a hash:x");
        QVERIFY(QueryParser::hasUnlistedField(unknown));
        // all is no column but counts as a listed name, and the check descends into not and
        // parentheses.
        QVERIFY(!QueryParser::hasUnlistedField(parser.parse("a title:x not (b or all:c)")));
        std::string sql;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, QueryParser::buildSqlFilter(unknown, sql, 0));

        QueryParser::Node forged = parser.parse("rating>1");
        // The node's text holds the operator. Copied as it stands, this one would give ci.rating >
        // 0 OR 1 = :bindPosition1.
        forged.text = "> 0 OR 1 =";
        sql.clear();
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, QueryParser::buildSqlFilter(forged, sql, 0));
        forged.text.clear();
        sql.clear();
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, QueryParser::buildSqlFilter(forged, sql, 0));

        // A field leaf written in upper case (not from the parser) still
        // writes the registry's spelling.
        QueryParser::Node upper = parser.parse("rating>1");
        // The comparison node keeps its field name in the type of its first child.
        upper.children[0].type = "RATING";
        sql.clear();
        QueryParser::buildSqlFilter(upper, sql, 0);
        QCOMPARE(QString::fromStdString(sql), QStringLiteral("ci.rating > :bindPosition1 "));
    }
};

QTEST_GUILESS_MAIN(TestSearchFilter)
#include "tst_searchfilter.moc"
