// The search language, on search text from the search box and from HTTP
// clients: parsed, written as the SQL condition and bound as the search
// queries do, and then run as the comic and folder searches against an empty
// library database. Text that parses and binds must make statements SQLite
// accepts: the searches report no error, a broken statement would only look
// like a search without results.
#include "fuzzsupport.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "search/queryparser.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>
#include <string>

namespace {

int countTerms(const QueryParser::Node &node)
{
    if (node.type == "expression")
        return 1;
    int terms = 0;
    for (const QueryParser::Node &child : node.children)
        terms += countTerms(child);
    return terms;
}

QSqlDatabase &database()
{
    static QSqlDatabase db = [] {
        const QString file = QDir::tempPath()
            + QStringLiteral("/tessary-fuzz-search-%1.tdb").arg(QCoreApplication::applicationPid());
        QFile::remove(file);
        QSqlDatabase created = DataBaseManagement::createDatabase(file);
        TESSARY_FUZZ_CHECK(created.isOpen());
        return created;
    }();
    return db;
}

void checkRan(const QSqlQuery &query)
{
    if (!query.isActive()) {
        std::fprintf(stderr, "search statement failed: %s\n%s\n", qPrintable(query.lastError().text()),
                     qPrintable(query.lastQuery()));
        TESSARY_FUZZ_CHECK(query.isActive());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    TessaryFuzz::ensureCoreApplication();
    database();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    QueryParser::Node tree;
    try {
        QueryParser parser;
        tree = parser.parse(text);
    } catch (const std::invalid_argument &) {
        return 0;
    }
    TESSARY_FUZZ_CHECK(countTerms(tree) <= QueryParser::maxTerms);

    if (!QueryParser::hasUnlistedField(tree)) {
        std::string sql;
        const int last = QueryParser::buildSqlFilter(tree, sql, 0);
        TESSARY_FUZZ_CHECK(last >= 0);
        try {
            QSqlQuery unprepared;
            TESSARY_FUZZ_CHECK(QueryParser::bindValues(tree, unprepared, 0) == last);
        } catch (const std::invalid_argument &) {
            return 0;
        } catch (const std::out_of_range &) {
            return 0;
        }
    }

    // The callers' way: every exception means a search without results.
    const QString searchText = QString::fromStdString(text);
    try {
        checkRan(DBHelper::comicsSearchQuery(database(), searchText, 50, std::nullopt));
        checkRan(DBHelper::comicsSearchQuery(database(), searchText, std::nullopt, 1));
        checkRan(DBHelper::foldersSearchQuery(database(), searchText));
    } catch (const std::exception &) {
    }
    return 0;
}
