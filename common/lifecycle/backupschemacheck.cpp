#include "lifecycle/backupschemacheck.h"

#include "db/databasemanagement.h"
#include "db/ownedconnection.h"
#include "log/logger.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

struct SchemaObject
{
    QString type;
    QString name;
    QString sql;
};

// SQLite keeps a statement's text as it was written; compared with its
// blanks folded, the same trigger made by two versions of the schema code
// still matches.
QString foldedSql(const QString &sql)
{
    return sql.simplified();
}

QList<SchemaObject> readSchema(const QSqlDatabase &db, bool *ok)
{
    QList<SchemaObject> objects;
    QSqlQuery query(db);
    *ok = query.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    while (*ok && query.next())
        objects.append({ query.value(0).toString(), query.value(1).toString(), query.value(2).toString() });
    return objects;
}

// The schema a library database may hold: today's, and the tables of the
// older versions that an upgrade drops, built in memory by the same code
// that makes and upgrades libraries.
struct KnownSchema
{
    QSet<QString> tables;
    QHash<QString, QString> triggers; // name: folded statement
    bool complete = false;
};

KnownSchema buildKnownSchema()
{
    KnownSchema known;
    const QString connectionName = QStringLiteral("backup-schema-reference-%1")
                                           .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
    bool ok = false;
    {
        OwnedConnection connection
                = OwnedConnection::adopt(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName));
        QSqlDatabase &db = connection.db();
        db.setDatabaseName(QStringLiteral(":memory:"));
        ok = db.open() && DataBaseManagement::createTables(db);
        QList<SchemaObject> objects;
        if (ok)
            objects = readSchema(db, &ok);
        db.close();
        // The tables of 8.0.0, some of which the entry tables replaced.
        db.open();
        ok = ok && DataBaseManagement::createV8Tables(db);
        if (ok)
            objects += readSchema(db, &ok);
        db.close();
        for (const SchemaObject &object : std::as_const(objects)) {
            if (object.type == QLatin1String("table"))
                known.tables.insert(object.name);
            else if (object.type == QLatin1String("trigger"))
                known.triggers.insert(object.name, foldedSql(object.sql));
        }
    }
    known.complete = ok;
    if (!ok)
        QLOG_ERROR() << "Unable to build the library schema a backup is checked against";
    return known;
}

const KnownSchema &knownSchema()
{
    static const KnownSchema schema = buildKnownSchema();
    return schema;
}

QString describe(const SchemaObject &object)
{
    return QStringLiteral("The backup holds the %1 \"%2\", which a library database does not have: it is not "
                          "restored")
            .arg(object.type, object.name);
}

} // namespace

QString BackupSchemaCheck::foreignObjects(const QString &databaseFile)
{
    const KnownSchema &known = knownSchema();
    if (!known.complete)
        return QStringLiteral("The library schema to check the backup against could not be built: it is not restored");

    QString message;
    OwnedConnection connection = OwnedConnection::forFile(databaseFile);
    const QSqlDatabase &db = connection.db();
    bool ok = db.isOpen();
    const QList<SchemaObject> objects = ok ? readSchema(db, &ok) : QList<SchemaObject>();
    if (!ok)
        message = QStringLiteral("The backup's schema cannot be read: %1").arg(databaseFile);
    for (const SchemaObject &object : objects) {
        if (!message.isEmpty())
            break;
        // SQLite's own tables (sqlite_sequence, sqlite_stat1).
        if (object.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        if (object.type == QLatin1String("table")) {
            if (!known.tables.contains(object.name))
                message = describe(object);
        } else if (object.type == QLatin1String("trigger")) {
            const auto trigger = known.triggers.constFind(object.name);
            if (trigger == known.triggers.cend() || *trigger != foldedSql(object.sql))
                message = describe(object);
        } else if (object.type == QLatin1String("view")) {
            message = describe(object);
        }
    }
    return message;
}
