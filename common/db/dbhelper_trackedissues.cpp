/*
 * Turns issue numbers into placeholders, in a folder or in a reading list, and finds a folder's
 * most frequent series, volume and publisher. The folder route first collects the numbers that the
 * folder's comics and placeholders already carry and creates the missing ones, while the reading
 * list route builds one for each number it is given. Either route writes its batch inside one
 * transaction and gives back the count, or nullopt when a step failed.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"
#include "db/trackedissues.h"

#include "db/issuenumber.h"

#include <QSet>

using namespace DBHelperPrivate;

namespace {

Placeholder trackedIssuePlaceholder(const QString &number, const DescriptiveComicMetadataUpdate &defaults,
                                    const std::optional<QString> &coverKey)
{
    Placeholder placeholder;
    defaults.applyTo(placeholder);
    // Assigned after the defaults are applied, so a number among them cannot replace the issue's
    // own.
    placeholder.number = number;
    placeholder.coverKey = coverKey;
    return placeholder;
}

void rollBack(QSqlDatabase &db)
{
    // A failed rollback is just logged, because the callers return nullopt after it in any case.
    if (!db.rollback())
        logDatabaseError(QStringLiteral("Unable to roll back the placeholders of tracked issues:"), db);
}

} // namespace

std::optional<QList<QString>> DBHelper::folderIssueNumbers(quint64 folderId, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
            "SELECT ci.number FROM comic c INNER JOIN comic_info ci ON ci.id = c.comicInfoId WHERE c.parentId = "
            ":folder_id UNION ALL SELECT p.number FROM folder_placeholder fp INNER JOIN placeholder p ON p.id = "
            "fp.placeholder_id WHERE fp.folder_id = :folder_id"));
    query.bindValue(QStringLiteral(":folder_id"), sqlId(folderId));
    if (!query.exec()) {
        logQueryError(QStringLiteral("Unable to read the issue numbers of a folder:"), query);
        return std::nullopt;
    }
    QList<QString> numbers;
    while (query.next()) {
        // A NULL number reads as an empty string and is dropped along with blank ones, so an empty
        // list means no numbers, and nullopt a failed query.
        const QString number = query.value(0).toString().trimmed();
        if (!number.isEmpty())
            numbers.append(number);
    }
    return numbers;
}

DescriptiveComicMetadata DBHelper::folderSeriesDefaults(quint64 folderId, const QSqlDatabase &db)
{
    DescriptiveComicMetadata defaults;
    // Each field has its own vote: with the series "A" on three comics and "B" on two, "A" wins,
    // and a tie goes to the value that sorts first. A field with no filled value, or whose query
    // failed, stays at its default.
    for (const MetadataField field : { MetadataField::Series, MetadataField::Volume, MetadataField::Publisher }) {
        const QString &column = metadataColumn(field).column;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT ci.%1 FROM comic c INNER JOIN comic_info ci ON ci.id = c.comicInfoId "
                                     "WHERE c.parentId = :folder_id AND TRIM(COALESCE(ci.%1, '')) <> '' GROUP BY ci.%1 "
                                     "ORDER BY COUNT(*) DESC, ci.%1 LIMIT 1")
                              .arg(column));
        query.bindValue(QStringLiteral(":folder_id"), sqlId(folderId));
        if (query.exec() && query.next())
            defaults.field(field) = query.value(0);
    }
    return defaults;
}

std::optional<int> createTrackedIssuePlaceholders(quint64 folderId, const QList<QString> &numbers,
                                                  const DescriptiveComicMetadataUpdate &defaults,
                                                  const std::optional<QString> &coverKey, QSqlDatabase &db)
{
    if (!DBHelper::beginTransaction(db))
        return std::nullopt;
    // Read inside the transaction that inserts, so the check and the insert belong together.
    const std::optional<QList<QString>> present = DBHelper::folderIssueNumbers(folderId, db);
    if (!present) {
        rollBack(db);
        return std::nullopt;
    }
    // Both sides are compared in normalized form, but a new placeholder keeps the number as it was
    // passed in.
    QSet<QString> presentForms;
    for (const QString &number : *present)
        presentForms.insert(normalizedNumber(number));

    QList<Placeholder> placeholders;
    for (const QString &number : numbers) {
        if (!presentForms.contains(normalizedNumber(number)))
            placeholders.append(trackedIssuePlaceholder(number, defaults, coverKey));
    }
    if (!DBHelper::insertPlaceholderInFolder(placeholders, folderId, db)) {
        rollBack(db);
        return std::nullopt;
    }
    if (!DBHelper::commitTransaction(db))
        return std::nullopt;
    // Counts what was added: for 1, 2 and 3 in a folder that already has 2, the result is 2.
    return static_cast<int>(placeholders.size());
}

std::optional<int> createTrackedIssuePlaceholdersInList(quint64 readingListId, const QList<QString> &numbers,
                                                        const DescriptiveComicMetadataUpdate &defaults,
                                                        const std::optional<QString> &coverKey, QSqlDatabase &db)
{
    // Built before the transaction opens, to keep it short. Unlike the folder route, no number is
    // compared here with what the list holds.
    QList<Placeholder> placeholders;
    placeholders.reserve(numbers.size());
    for (const QString &number : numbers)
        placeholders.append(trackedIssuePlaceholder(number, defaults, coverKey));
    if (!DBHelper::beginTransaction(db))
        return std::nullopt;
    if (!DBHelper::insertPlaceholderInReadingList(placeholders, readingListId, db)) {
        rollBack(db);
        return std::nullopt;
    }
    if (!DBHelper::commitTransaction(db))
        return std::nullopt;
    return static_cast<int>(placeholders.size());
}
