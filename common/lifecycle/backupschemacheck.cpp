#include "lifecycle/backupschemacheck.h"

#include "db/databasemanagement.h"
#include "db/ownedconnection.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/lifecycledetail.h"
#include "log/logger.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace {

// Names in lower case, as SQLite compares them; written is the name as the
// schema spells it, for messages.
struct SchemaObject
{
    QString type;
    QString name;
    QString table;
    QString sql;
    bool hasSql = false;
    QString written;
};

QList<SchemaObject> readSchema(const QSqlDatabase &db, bool *ok)
{
    QList<SchemaObject> objects;
    QSqlQuery query(db);
    *ok = query.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
    while (*ok && query.next()) {
        const QString name = query.value(1).toString();
        objects.append({ query.value(0).toString(), name.toLower(), query.value(2).toString().toLower(),
                         query.value(3).toString(), !query.value(3).isNull(), name });
    }
    return objects;
}

// A statement's words as SQLite reads them. Blanks and comments are gone and
// words are in lower case (SQLite reads keywords and names so); literals stay
// as written. A quoted name keeps its quotes, since "null" is a string where
// null is nothing: only the rendering takes them off names a library has.
struct Token
{
    QString text;
    bool quotedName = false;

    bool is(const char *word) const { return !quotedName && text == QLatin1String(word); }
};
using Tokens = QList<Token>;

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

Tokens tokenize(const QString &sql)
{
    Tokens tokens;
    const qsizetype size = sql.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? size : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? size : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString content;
            qsizetype j = i + 1;
            for (; j < size; ++j) {
                if (sql.at(j) != close) {
                    content += sql.at(j);
                } else if (close != QLatin1Char(']') && j + 1 < size && sql.at(j + 1) == close) {
                    content += close;
                    ++j;
                } else {
                    break;
                }
            }
            if (c == QLatin1Char('\''))
                tokens.append({ sql.mid(i, j + 1 - i), false });
            else
                tokens.append({ content.toLower(), true });
            i = j + 1;
        } else if (isWordCharacter(c)) {
            qsizetype j = i;
            while (j < size && isWordCharacter(sql.at(j)))
                ++j;
            tokens.append({ sql.mid(i, j - i).toLower(), false });
            i = j;
        } else {
            tokens.append({ QString(c), false });
            ++i;
        }
    }
    return tokens;
}

// A statement taken apart: "CREATE [TEMP] [UNIQUE] <kind> [IF NOT EXISTS]
// <name> <rest>", and for a table the rest as its column definitions, its
// table constraints and what follows the closing parenthesis. The order of
// the constraints among the columns is not kept: ALTER TABLE ADD COLUMN puts
// a column after the constraints, a new table has them last.
struct Statement
{
    bool parsed = false;
    QString kind;
    QString name;
    Tokens header; // the tokens before the name, without IF NOT EXISTS
    Tokens rest;
    QList<Tokens> columns;
    QList<Tokens> constraints;
    Tokens tail;
};

bool isConstraint(const Tokens &item)
{
    return item.first().is("constraint") || item.first().is("primary") || item.first().is("unique")
            || item.first().is("check") || item.first().is("foreign");
}

bool splitTableBody(Statement &statement)
{
    const Tokens &rest = statement.rest;
    if (rest.isEmpty() || !rest.first().is("("))
        return false;
    int depth = 0;
    Tokens item;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const Token &token = rest.at(i);
        if (token.is("(")) {
            if (depth++ == 0)
                continue;
        } else if (token.is(")")) {
            if (--depth == 0) {
                if (item.isEmpty())
                    return false;
                (isConstraint(item) ? statement.constraints : statement.columns).append(item);
                statement.tail = rest.mid(i + 1);
                return !statement.columns.isEmpty();
            }
        } else if (token.is(",") && depth == 1) {
            if (item.isEmpty())
                return false;
            (isConstraint(item) ? statement.constraints : statement.columns).append(item);
            item.clear();
            continue;
        }
        item.append(token);
    }
    return false;
}

Statement parse(const QString &sql)
{
    Statement statement;
    const Tokens tokens = tokenize(sql);
    qsizetype i = 0;
    if (tokens.isEmpty() || !tokens.first().is("create"))
        return statement;
    statement.header.append(tokens.at(i++));
    while (i < tokens.size() && (tokens.at(i).is("temp") || tokens.at(i).is("temporary") || tokens.at(i).is("unique")))
        statement.header.append(tokens.at(i++));
    if (i >= tokens.size() || tokens.at(i).quotedName)
        return statement;
    statement.kind = tokens.at(i).text;
    statement.header.append(tokens.at(i++));
    if (i + 2 < tokens.size() && tokens.at(i).is("if") && tokens.at(i + 1).is("not") && tokens.at(i + 2).is("exists"))
        i += 3;
    if (i >= tokens.size())
        return statement;
    statement.name = tokens.at(i++).text;
    statement.rest = tokens.mid(i);
    statement.parsed = statement.kind != QLatin1String("table") || splitTableBody(statement);
    return statement;
}

// A table as the comparison sees it: its columns in order, its constraints
// and what follows them. Each column's definition is compared on its own,
// with every definition any version gave that column: the words a column
// has depend on the path its database took through the versions (added by
// ALTER TABLE, or written anew when a table was rebuilt), not on the version.
struct TableShape
{
    QStringList columns;
    QStringList constraints;
    QString tail;

    bool operator==(const TableShape &other) const
    {
        return columns == other.columns && constraints == other.constraints && tail == other.tail;
    }
};

struct KnownTable
{
    QList<TableShape> shapes;
    QHash<QString, QSet<QString>> definitions; // column: its folded definitions
};

// The schema a library database may hold: today's, and that of every older
// version, built in memory by the same code that makes and upgrades
// libraries.
// The tables and triggers every library database of a version has: the
// upgrade steps after it take them for granted, and the programs read and
// write them by name. Indexes are not among them: the parent indexes are made
// again when a library is opened, the others only make lookups faster.
struct VersionObjects
{
    QString version; // of the step that left them; empty for the first tables
    QStringList tables;
    QStringList triggers;
};

struct KnownSchema
{
    QSet<QString> names; // of objects and columns: quotes around them change nothing
    QHash<QString, KnownTable> tables;
    QHash<QString, QSet<QString>> others; // "type name": table and folded statement
    QList<VersionObjects> versions; // oldest first
    bool complete = false;

    QString render(const Tokens &tokens) const
    {
        QStringList words;
        words.reserve(tokens.size());
        for (const Token &token : tokens) {
            if (token.quotedName && !names.contains(token.text))
                words.append(QLatin1Char('"') + QString(token.text).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                             + QLatin1Char('"'));
            else
                words.append(token.text);
        }
        return words.join(QLatin1Char(' '));
    }

    TableShape shape(const Statement &statement) const
    {
        TableShape shape;
        for (const Tokens &column : statement.columns)
            shape.columns.append(column.first().text);
        for (const Tokens &constraint : statement.constraints)
            shape.constraints.append(render(constraint));
        shape.constraints.sort();
        shape.tail = render(statement.tail);
        return shape;
    }

    static QString otherKey(const SchemaObject &object) { return object.type + QLatin1Char(' ') + object.name; }

    QString otherDefinition(const SchemaObject &object, const Statement &statement) const
    {
        return object.table + QLatin1String(": ") + render(statement.header) + QLatin1Char(' ') + statement.name
                + QLatin1Char(' ') + render(statement.rest);
    }
};

// What SQLite makes by itself and fills only on ANALYZE, which the programs
// never run; sqlite_sequence, made for AUTOINCREMENT, is compared as ours.
bool isStatisticsTable(const SchemaObject &object)
{
    static const QSet<QString> names { QStringLiteral("sqlite_stat1"), QStringLiteral("sqlite_stat2"),
                                       QStringLiteral("sqlite_stat3"), QStringLiteral("sqlite_stat4") };
    return object.type == QLatin1String("table") && names.contains(object.name);
}

// The index SQLite keeps for a UNIQUE or PRIMARY KEY constraint: no statement
// of its own, its definition is the table's.
bool isAutomaticIndex(const SchemaObject &object)
{
    return object.type == QLatin1String("index") && object.name.startsWith(QLatin1String("sqlite_autoindex_"))
            && (!object.hasSql || object.sql.isEmpty());
}

// Whether the statement defines the object sqlite_master lists it as.
bool namesItself(const SchemaObject &object, const Statement &statement)
{
    return statement.parsed && statement.kind == object.type && statement.name == object.name
            && (object.type != QLatin1String("table") || object.table == object.name);
}

bool learn(KnownSchema &known, const QList<SchemaObject> &objects)
{
    QList<Statement> statements;
    for (const SchemaObject &object : objects) {
        if (isAutomaticIndex(object) || isStatisticsTable(object)) {
            statements.append(Statement());
            continue;
        }
        statements.append(parse(object.sql));
        const Statement &statement = statements.constLast();
        if (!namesItself(object, statement)) {
            QLOG_ERROR().noquote() << "Unable to read the library schema object" << object.name << object.sql;
            return false;
        }
        known.names.insert(object.name);
        for (const Tokens &column : statement.columns)
            known.names.insert(column.first().text);
    }
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const SchemaObject &object = objects.at(i);
        const Statement &statement = statements.at(i);
        if (!statement.parsed)
            continue;
        if (object.type == QLatin1String("table")) {
            KnownTable &table = known.tables[object.name];
            const TableShape shape = known.shape(statement);
            if (!table.shapes.contains(shape))
                table.shapes.append(shape);
            for (const Tokens &column : statement.columns)
                table.definitions[column.first().text].insert(known.render(column));
        } else {
            known.others[KnownSchema::otherKey(object)].insert(known.otherDefinition(object, statement));
        }
    }
    return true;
}

// SQLite's own tables (sqlite_sequence) come and go with the tables that
// need them.
VersionObjects requiredObjects(const QString &version, const QList<SchemaObject> &objects)
{
    VersionObjects required { version, {}, {} };
    for (const SchemaObject &object : objects) {
        if (object.name.startsWith(QLatin1String("sqlite_")))
            continue;
        if (object.type == QLatin1String("table"))
            required.tables.append(object.name);
        else if (object.type == QLatin1String("trigger"))
            required.triggers.append(object.name);
    }
    return required;
}

KnownSchema buildKnownSchema()
{
    KnownSchema known;
    const QString connectionName = QStringLiteral("backup-schema-reference-%1")
                                           .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
    QList<SchemaObject> objects;
    bool ok = false;
    {
        OwnedConnection connection
                = OwnedConnection::adopt(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName));
        QSqlDatabase &db = connection.db();
        db.setDatabaseName(QStringLiteral(":memory:"));
        ok = db.open() && DataBaseManagement::createTables(db);
        if (ok)
            objects = readSchema(db, &ok);
        db.close();
        // Every older version, as the upgrades take it to the next.
        ok = ok && db.open();
        ok = ok && LifecycleDetail::walkUpgradeSchemas(db, [&](const QString &version) {
                 bool read = false;
                 const QList<SchemaObject> schema = readSchema(db, &read);
                 objects += schema;
                 known.versions.append(requiredObjects(version, schema));
                 return read;
             });
        db.close();
    }
    known.complete = ok && learn(known, objects);
    if (!known.complete)
        QLOG_ERROR() << "Unable to build the library schema a backup is checked against";
    return known;
}

const KnownSchema &knownSchema()
{
    static const KnownSchema schema = buildKnownSchema();
    return schema;
}

QString describeUnknown(const SchemaObject &object)
{
    return QStringLiteral("The backup holds the %1 \"%2\", which a library database does not have: it is not "
                          "restored")
            .arg(object.type, object.written);
}

QString describeChanged(const SchemaObject &object)
{
    return QStringLiteral("The backup holds the %1 \"%2\" with a definition no library database has: it is not "
                          "restored")
            .arg(object.type, object.written);
}

// Empty when the object is one a library database has, as it has it.
QString checkObject(const KnownSchema &known, const SchemaObject &object)
{
    if (isStatisticsTable(object) || isAutomaticIndex(object))
        return QString();
    const Statement statement = parse(object.sql);
    if (object.type == QLatin1String("table")) {
        const auto table = known.tables.constFind(object.name);
        if (table == known.tables.cend())
            return describeUnknown(object);
        if (!namesItself(object, statement) || !table->shapes.contains(known.shape(statement)))
            return describeChanged(object);
        for (const Tokens &column : statement.columns) {
            if (!table->definitions.value(column.first().text).contains(known.render(column)))
                return describeChanged(object);
        }
        return QString();
    }
    const auto other = known.others.constFind(KnownSchema::otherKey(object));
    if (other == known.others.cend())
        return describeUnknown(object);
    if (!namesItself(object, statement) || !other->contains(known.otherDefinition(object, statement)))
        return describeChanged(object);
    return QString();
}

// The objects of the version that a database claiming this one has: those
// the last upgrade step it is past left, as the upgrade decides what to run.
const VersionObjects &objectsOfVersion(const KnownSchema &known, const QString &version)
{
    qsizetype found = 0;
    for (qsizetype i = 1; i < known.versions.size(); ++i) {
        if (DatabaseLifecycle::compareVersions(version, known.versions.at(i).version) >= 0)
            found = i;
    }
    return known.versions.at(found);
}

// "the table "a"", "the tables "a", "b" and "c"".
QString describeNames(const char *one, const char *many, const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    const QString list = quoted.size() < 2
            ? quoted.join(QString())
            : quoted.mid(0, quoted.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + quoted.last();
    return QStringLiteral("the %1 %2").arg(QLatin1String(quoted.size() < 2 ? one : many), list);
}

BackupSchemaCheck::LackingObjects findLacking(const KnownSchema &known, const QList<SchemaObject> &objects,
                                              const QString &version)
{
    QSet<QString> present;
    bool hasTables = false;
    for (const SchemaObject &object : objects) {
        present.insert(object.type + QLatin1Char(' ') + object.name);
        hasTables = hasTables || object.type == QLatin1String("table");
    }
    const VersionObjects &required = objectsOfVersion(known, version);
    QStringList tables;
    for (const QString &table : required.tables) {
        if (!present.contains(QStringLiteral("table ") + table))
            tables.append(table);
    }
    QStringList triggers;
    for (const QString &trigger : required.triggers) {
        if (!present.contains(QStringLiteral("trigger ") + trigger))
            triggers.append(trigger);
    }
    BackupSchemaCheck::LackingObjects lacking;
    lacking.version = version;
    lacking.noTables = !hasTables;
    QStringList parts;
    if (!tables.isEmpty())
        parts.append(describeNames("table", "tables", tables));
    if (!triggers.isEmpty())
        parts.append(describeNames("trigger", "triggers", triggers));
    lacking.description = parts.join(QStringLiteral(" and "));
    return lacking;
}

// The schema and the db_info version of a database file; false when the
// schema cannot be read. A file without a version row claims none.
bool readDatabase(const QString &databaseFile, QList<SchemaObject> *objects, QString *version)
{
    OwnedConnection connection = OwnedConnection::forFile(databaseFile);
    const QSqlDatabase &db = connection.db();
    bool ok = db.isOpen();
    if (ok)
        *objects = readSchema(db, &ok);
    if (ok) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT version FROM db_info")) && query.next())
            *version = query.value(0).toString();
    }
    return ok;
}

} // namespace

QString BackupSchemaCheck::refusal(const QString &databaseFile)
{
    const KnownSchema &known = knownSchema();
    if (!known.complete)
        return QStringLiteral("The library schema to check the backup against could not be built: it is not restored");

    QList<SchemaObject> objects;
    QString version;
    if (!readDatabase(databaseFile, &objects, &version))
        return QStringLiteral("The backup's schema cannot be read: %1").arg(databaseFile);
    for (const SchemaObject &object : objects) {
        const QString message = checkObject(known, object);
        if (!message.isEmpty())
            return message;
    }
    const LackingObjects lacking = findLacking(known, objects, version);
    if (!lacking.description.isEmpty())
        return QStringLiteral("The backup lacks %1 of %2: it is not restored")
                .arg(lacking.description, lacking.libraryOfVersion());
    return QString();
}

BackupSchemaCheck::LackingObjects BackupSchemaCheck::lackingObjects(const QString &databaseFile, bool *ok)
{
    const KnownSchema &known = knownSchema();
    QList<SchemaObject> objects;
    QString version;
    *ok = known.complete && readDatabase(databaseFile, &objects, &version);
    return *ok ? findLacking(known, objects, version) : LackingObjects();
}
