/*
 * Turns a parsed CBL list and the choices made for its books into rows of reading_list and
 * reading_list_entry. importCblReadingList runs the transaction; for a book without a choice it
 * asks cblBookKey whether an equal missing book was already written and otherwise stores the
 * result of placeholderForCblBook. The small value functions trim the book's text and turn blank
 * values into nulls, so that equal books lead to equal placeholders.
 */
#include "cbl/cblimport.h"

#include "cbl/cblmatchkeys.h"
#include "db/placeholderinserter.h"
#include "log/logger.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Compares with '0' to '9' directly because QChar::isDigit would also accept the digits of other
// scripts. An empty text does not count as digits.
bool isAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A decimal integer above 0; the text as written otherwise reads as none.
bool isPositiveInteger(QStringView text)
{
    // A number too large for qlonglong clears ok as well, so it counts as no integer.
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok && value > 0;
}

// The two links of an entry row. The import sets exactly one of them per book and leaves the other
// null.
struct EntryLink
{
    QVariant comicInfoId;
    QVariant placeholderId;
};

} // namespace

std::optional<ReadingListId> importCblReadingList(const QString &name, const CblReadingList &list,
                                                  const QList<std::optional<CblCandidate>> &choices, QSqlDatabase &db)
{
    // Books and choices are paired by index, so lists of different length are refused before the
    // database is touched.
    if (choices.size() != list.books.size())
        return std::nullopt;
    const QString sourceFormat = list.format == CblFormat::Json ? QStringLiteral("json") : QStringLiteral("xml");

    // No rollback is needed on this failure, since no transaction was started. Every later failure
    // has to end in a rollback, or the connection would be left inside an open transaction.
    if (!db.transaction()) {
        QLOG_ERROR() << "Unable to import a CBL reading list:" << db.lastError().text();
        return std::nullopt;
    }
    // A statement that could not be prepared (the library locked by another
    // program) is logged with that cause, not the one its exec would give.
    QSqlQuery insertList(db);
    if (!insertList.prepare(QStringLiteral("INSERT INTO reading_list (name) VALUES (:name)"))) {
        logCblImportFailure(insertList.lastError().text(), db);
        return std::nullopt;
    }
    insertList.bindValue(QStringLiteral(":name"), name);
    if (!insertList.exec()) {
        logCblImportFailure(insertList.lastError().text(), db);
        return std::nullopt;
    }
    const quint64 listId = insertList.lastInsertId().toULongLong();

    QSqlQuery insertEntry(db);
    // Prepared once and bound anew for each book. All six values are bound on every round, so
    // nothing carries over from the book before.
    if (!insertEntry.prepare(QStringLiteral(
                "INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id, placeholder_id, source, "
                "source_format) VALUES (:list, :ordering, :comic_info_id, :placeholder_id, :source, "
                ":source_format)"))) {
        logCblImportFailure(insertEntry.lastError().text(), db);
        return std::nullopt;
    }
    PlaceholderInserter placeholders(db);
    QHash<QString, quint64> placeholderOfKey;
    for (qsizetype i = 0; i < list.books.size(); ++i) {
        const CblBook &book = list.books.at(i);
        const std::optional<CblCandidate> &choice = choices.at(i);
        // Both links start as typed nulls, so the one that stays unset is written as NULL.
        EntryLink link { QVariant(QMetaType::fromType<qulonglong>()), QVariant(QMetaType::fromType<qulonglong>()) };
        if (choice) {
            if (const auto *comic = std::get_if<CblLibraryComic>(&*choice))
                link.comicInfoId = comic->id;
            else
                link.placeholderId = std::get<CblLibraryPlaceholder>(*choice).id;
        } else {
            const QString key = cblBookKey(book);
            // A book without a key has nothing to be recognised by, so it is treated as unknown
            // and gets a placeholder of its own. Otherwise two missing books with the same series,
            // number, volume and year share one: the first inserts it and the second finds its id
            // here.
            const auto known = key.isEmpty() ? placeholderOfKey.constEnd() : placeholderOfKey.constFind(key);
            if (known != placeholderOfKey.constEnd()) {
                link.placeholderId = known.value();
            } else {
                // The insert logs its own failure.
                const std::optional<quint64> placeholderId = placeholders.insert(placeholderForCblBook(book));
                if (!placeholderId) {
                    db.rollback();
                    return std::nullopt;
                }
                link.placeholderId = *placeholderId;
                if (!key.isEmpty())
                    placeholderOfKey.insert(key, *placeholderId);
            }
        }
        // The format says how to read the source text, so both columns are null when the book has
        // none.
        const bool hasSource = !book.source.isEmpty();
        insertEntry.bindValue(QStringLiteral(":list"), listId);
        // The ordering is the book's position in the list, counted from 0.
        insertEntry.bindValue(QStringLiteral(":ordering"), qlonglong(i));
        insertEntry.bindValue(QStringLiteral(":comic_info_id"), link.comicInfoId);
        insertEntry.bindValue(QStringLiteral(":placeholder_id"), link.placeholderId);
        insertEntry.bindValue(QStringLiteral(":source"),
                              hasSource ? QVariant(book.source) : QVariant(QMetaType::fromType<QString>()));
        insertEntry.bindValue(QStringLiteral(":source_format"),
                              hasSource ? QVariant(sourceFormat) : QVariant(QMetaType::fromType<QString>()));
        if (!insertEntry.exec()) {
            logCblImportFailure(insertEntry.lastError().text(), db);
            return std::nullopt;
        }
    }
    // A failed commit is rolled back like a failed statement, so the caller may take an empty
    // result to mean that nothing was kept.
    if (!db.commit()) {
        logCblImportFailure(db.lastError().text(), db);
        return std::nullopt;
    }
    return ReadingListId(listId);
}

void logCblImportFailure(const QString &errorText, QSqlDatabase &db)
{
    QLOG_ERROR() << "Unable to import a CBL reading list:" << errorText;
    db.rollback();
}

QString cblListName(const CblReadingList &list, const QString &filePath)
{
    const QString name = list.name.trimmed();
    // Only the last suffix is dropped: "Part.One.cbl" gives "Part.One".
    return name.isEmpty() ? QFileInfo(filePath).completeBaseName() : name;
}

QString comicVineIssueId(const CblBook &book)
{
    for (const CblDatabaseId &databaseId : book.databaseIds) {
        if (!isComicVineDatabase(databaseId))
            continue;
        const QString issue = databaseId.issue.trimmed();
        // An issue that is not purely digits, such as "4000-123", does not end the search; a later
        // Comic Vine id of the same book can still supply the value.
        if (isAsciiDigits(issue))
            return issue;
    }
    return QString();
}

QVariant cblMetadataValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank text becomes a null and not an empty string, so the database can tell a missing value
    // from a written one.
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// Reverses the order of the parts: "2011-09-28" becomes "28/09/2011" and "2011-09" becomes
// "/09/2011". Only the year part is checked; month and day are taken over as written. A cover date
// of another shape, such as "2011" alone, falls through to the book's year field, which gives
// "//2011" if it is a number above 0.
QVariant cblDateValue(const CblBook &book)
{
    const QStringList parts = book.coverDate.trimmed().split(u'-');
    if (parts.size() == 3 && isPositiveInteger(parts.at(0)))
        return QStringLiteral("%1/%2/%3").arg(parts.at(2), parts.at(1), parts.at(0));
    if (parts.size() == 2 && isPositiveInteger(parts.at(0)))
        return QStringLiteral("/%1/%2").arg(parts.at(1), parts.at(0));
    bool ok = false;
    const qlonglong year = book.year.trimmed().toLongLong(&ok, 10);
    if (ok && year > 0)
        return QStringLiteral("//%1").arg(year);
    return QVariant();
}

Placeholder placeholderForCblBook(const CblBook &book)
{
    Placeholder placeholder;
    placeholder.series = cblMetadataValue(book.series);
    placeholder.number = cblMetadataValue(book.number);
    placeholder.volume = cblMetadataValue(book.volume);
    placeholder.format = cblMetadataValue(book.format);
    placeholder.date = cblDateValue(book);
    // A book without a usable issue id yields an empty text here, which cblMetadataValue turns
    // into a null.
    placeholder.comicVineID = cblMetadataValue(comicVineIssueId(book));
    return placeholder;
}

QString cblBookKey(const CblBook &book)
{
    const QString comicVineId = comicVineIssueId(book);
    // A Comic Vine id decides alone, so two books with the same id share a key even when their
    // series are spelled differently.
    if (!comicVineId.isEmpty())
        return QStringLiteral("cv:") + comicVineId;
    const QString series = book.series.trimmed();
    const QString number = book.number.trimmed();
    if (series.isEmpty() && number.isEmpty())
        return QString();
    // Case folding makes "Alpha" and "ALPHA" equal. The separators keep the fields apart, so
    // series "A" with number "11" differs from series "A1" with number "1". Volume and year tell
    // books apart but do not make a key by themselves.
    return series.toCaseFolded() + cblKeySeparator + number.toCaseFolded() + cblKeySeparator
            + book.volume.trimmed().toCaseFolded() + cblKeySeparator + book.year.trimmed();
}
