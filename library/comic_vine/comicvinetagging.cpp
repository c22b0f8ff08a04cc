/*
 * Fetches issues from the service, maps them to metadata and writes the results to the library
 * database. getComicInfo handles one comic and getComicsInfo a whole volume; both do their network
 * work first and call writeResults last, so no transaction is open during a request. The shared
 * run state carries the rate-limit flag, which stops further issue requests, and the counters of
 * what could not be fetched. Cover files are stored before the database write, so a path that
 * gives up after preparing placeholders must pass them to discardPreparedCovers.
 */
#include "comicvinetagging.h"

#include "comicvineclient.h"
#include "comicvineissuemapping.h"

#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "library/coverreplacement.h"
#include "log/logger.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace ComicVineTagging {

namespace {

QString retrievingTagsFor(const ComicRecord &record)
{
    return QCoreApplication::translate("ComicVineDialog", "Retrieving tags for: %1").arg(comicRecordFileName(record));
}

// Fetches and maps one issue; no value when the service did not answer.
std::optional<DescriptiveComicMetadataUpdate> fetchIssue(ScraperRunState &state, const QString &issueId,
                                                         const SelectedVolumeInfo &volume)
{
    bool error = false;
    bool timeout = false;
    const QByteArray reply = ComicVineClient().getComicDetail(issueId, error, timeout);
    if (!checkComicVineResponse(state, error, timeout, reply))
        return std::nullopt;
    DescriptiveComicMetadataUpdate metadata = metadataFromComicVineIssue(QString::fromUtf8(reply), volume);
    // The mapping does not set the id, so it is added here from the id that was asked for.
    metadata.setField(MetadataField::ComicVineID, issueId);
    return metadata;
}

} // namespace

bool checkComicVineResponse(ScraperRunState &state, bool error, bool timeout, const QByteArray &bytes)
{
    // A body that is not a JSON object, or has no status_code, reads as status 0 and is rejected
    // below. That includes the reply built by refusalReply.
    const int status = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("status_code")).toInt();
    // Tested before the transfer flags, so the rate limit is recorded even when the client also
    // reports an error for the same reply.
    if (status == 107) {
        state.rateLimitReached = true;
        return false;
    }
    return !error && !timeout && status == 1;
}

void getComicInfo(const Context &context, const ComicRecord &record, const QString &issueId,
                  const SelectedVolumeInfo &volume)
{
    ScraperRunState &state = *context.state;
    // Once the service refused for the rate, the later comics of the run are
    // not asked for.
    std::optional<DescriptiveComicMetadataUpdate> metadata;
    if (!state.rateLimitReached && !issueId.isEmpty())
        metadata = fetchIssue(state, issueId, volume);
    // Covers an empty issue id, a rate limit already reached and a failed fetch alike: each counts
    // as not answered, and nothing is written.
    if (!metadata) {
        ++state.notAnsweredCount;
        return;
    }
    context.setLoadingMessage(retrievingTagsFor(record));
    writeResults(context, { { record, *metadata } }, {});
}

bool getComicsInfo(const Context &context, const QList<std::pair<ComicRecord, QString>> &matching,
                   const QStringList &missingIssues, const SelectedVolumeInfo &volume)
{
    ScraperRunState &state = *context.state;
    QList<MatchedEntry> entries;
    for (const auto &[record, issueId] : matching) {
        if (context.cancelled())
            return false;
        std::optional<DescriptiveComicMetadataUpdate> metadata;
        // After the limit is reached the loop still runs, to count the remaining comics. If the
        // fourth of ten is refused for the rate, three earlier successes are kept and seven are
        // counted as not answered.
        if (!state.rateLimitReached)
            metadata = fetchIssue(state, issueId, volume);
        if (!metadata) {
            ++state.notAnsweredCount;
            continue;
        }
        entries.append({ record, *metadata });
        context.setLoadingMessage(retrievingTagsFor(record));
    }

    QList<MissingIssue> placeholders;
    for (qsizetype i = 0; i < missingIssues.size(); ++i) {
        if (context.cancelled()) {
            discardPreparedCovers(context.databasePath, placeholders);
            return false;
        }
        context.setLoadingMessage(QCoreApplication::translate("ComicVineDialog", "Creating missing comic %1 of %2")
                                          .arg(i + 1)
                                          .arg(missingIssues.size()));
        placeholders.append(prepareMissingComic(context, missingIssues[i], volume));
    }

    // The last point at which a cancel takes effect; once writeResults starts, it runs to its end.
    if (context.cancelled()) {
        discardPreparedCovers(context.databasePath, placeholders);
        return false;
    }
    // The result is not passed on: true from this function means the run was not cancelled, and a
    // failed write shows in state.writeFailed.
    writeResults(context, entries, placeholders);
    return true;
}

MissingIssue prepareMissingComic(const Context &context, const QString &issueJson, const SelectedVolumeInfo &volume)
{
    ScraperRunState &state = *context.state;
    const QJsonObject issue = QJsonDocument::fromJson(issueJson.toUtf8()).object();
    MissingIssue missing;
    missing.comicVineID = QString::number(issue.value(QStringLiteral("id")).toVariant().toLongLong());
    // The image from the issue list serves until the detail reply brings one of its own.
    QJsonObject image = issue.value(QStringLiteral("image")).toObject();

    ComicVineClient client;
    // Reaching the rate limit skips only the detail request. The placeholder is still built from
    // the list's data, and its cover is still asked for.
    if (!state.rateLimitReached) {
        bool error = false;
        bool timeout = false;
        const QByteArray reply = client.getComicDetail(missing.comicVineID, error, timeout);
        if (checkComicVineResponse(state, error, timeout, reply)) {
            missing.metadata = metadataFromComicVineIssue(QString::fromUtf8(reply), volume);
            const QJsonObject detailImage = QJsonDocument::fromJson(reply)
                                                    .object()
                                                    .value(QStringLiteral("results"))
                                                    .toObject()
                                                    .value(QStringLiteral("image"))
                                                    .toObject();
            if (!detailImage.isEmpty())
                image = detailImage;
        }
    }
    // Reached when the detail was not fetched or held no usable issue. The list entry is wrapped
    // in the envelope the mapper expects, a result count of 1 and the issue under "results", so
    // both sources go through the same mapping.
    if (missing.metadata.isEmpty()) {
        ++state.basicDataOnlyCount;
        const QJsonObject basic { { QStringLiteral("number_of_total_results"), 1 },
                                  { QStringLiteral("results"), issue } };
        missing.metadata = metadataFromComicVineIssue(
                QString::fromUtf8(QJsonDocument(basic).toJson(QJsonDocument::Compact)), volume);
    }
    missing.metadata.setField(MetadataField::ComicVineID, missing.comicVineID);

    QString coverUrl = image.value(QStringLiteral("super_url")).toString();
    if (coverUrl.isEmpty())
        coverUrl = image.value(QStringLiteral("medium_url")).toString();
    // An issue without an image address is not counted in missingCoverCount; that counter is for
    // covers that had an address but could not be fetched or stored.
    if (coverUrl.isEmpty())
        return missing;

    bool error = false;
    bool timeout = false;
    const QByteArray bytes = client.getImage(coverUrl, error, timeout);
    if (!error && !timeout)
        missing.coverKey = savePlaceholderCover(context.databasePath, QImage::fromData(bytes));
    // An empty key is treated like no key and reset, so that callers find either a usable key or
    // none.
    if (!missing.coverKey || missing.coverKey->isEmpty()) {
        missing.coverKey.reset();
        ++state.missingCoverCount;
    }
    return missing;
}

bool writeResults(const Context &context, const QList<MatchedEntry> &entries, const QList<MissingIssue> &placeholders)
{
    bool written = false;
    QList<QString> unusedCovers;
    {
        // The connection lives only inside this block; cover files are dealt with after it, when
        // the outcome of the transaction is known.
        OwnedConnection connection(context.databasePath);
        QSqlDatabase &db = connection.db();
        // The write lock first: while another connection holds the library,
        // the reload step below would otherwise read "record gone" and the
        // run would commit nothing as if it had gone well.
        bool ok = db.isOpen() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
        QSet<quint64> placeholdersDone;
        QSet<quint64> comicInfosDone;
        for (const auto &[record, metadata] : entries) {
            if (!ok)
                break;
            // Comics that share a metadata row are written once, with the
            // first one's metadata.
            const bool placeholder = std::holds_alternative<ComicRecordCase::Placeholder>(record);
            // The key is the id of the row to be written. For a comic that is info.id, or
            // comicInfoId when info.id is 0.
            quint64 key = 0;
            if (placeholder)
                key = std::get<ComicRecordCase::Placeholder>(record).placeholder.id;
            else if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record))
                key = comic->comic.info.id != 0 ? comic->comic.info.id : comic->comic.comicInfoId;
            else
                key = std::get<ComicRecordCase::DeletedComic>(record).info.id;
            // Placeholders and comic infos are tracked apart because their ids may coincide:
            // placeholder 7 must not cause comic info 7 to be skipped.
            QSet<quint64> &done = placeholder ? placeholdersDone : comicInfosDone;
            if (done.contains(key))
                continue;
            // A record taken out of the library meanwhile is left alone.
            if (!DBHelper::reloadComicRecord(record, db))
                continue;
            // Marked only after the reload succeeded, so a record that is gone does not block a
            // later one sharing the same metadata row.
            done.insert(key);
            ok = placeholder ? DBHelper::updatePlaceholderMetadata(key, metadata, db)
                             : DBHelper::updateComicMetadata(key, metadata, db);
        }
        // Without a current folder there is nowhere to put the placeholders, so ok turns false and
        // the matched comics are rolled back with them.
        if (ok && !placeholders.isEmpty()) {
            const std::optional<QList<QString>> unused = context.currentFolderId
                    ? DBHelper::placeholdersForComicVineIssues(placeholders, *context.currentFolderId, db)
                    : std::nullopt;
            ok = unused.has_value();
            if (unused)
                unusedCovers = *unused;
        }
        if (ok)
            ok = db.commit();
        if (!ok && db.isOpen()) {
            QLOG_ERROR() << "Unable to write the Comic Vine tags:" << db.lastError().text();
            db.rollback();
        }
        written = ok;
    }

    // Files are not covered by the rollback. After a commit only the covers reported as unused are
    // deleted; after a failure all the prepared ones go, since no row refers to them.
    if (written) {
        DBHelper::removePlaceholderCovers(context.databasePath, unusedCovers);
    } else {
        context.state->writeFailed = true;
        discardPreparedCovers(context.databasePath, placeholders);
    }
    return written;
}

void discardPreparedCovers(const QString &databasePath, const QList<MissingIssue> &placeholders)
{
    QList<QString> keys;
    for (const MissingIssue &placeholder : placeholders) {
        // Placeholders without a cover are skipped, and with no keys at all the helper is not
        // called.
        if (placeholder.coverKey && !placeholder.coverKey->isEmpty())
            keys.append(*placeholder.coverKey);
    }
    if (!keys.isEmpty())
        DBHelper::removePlaceholderCovers(databasePath, keys);
}

} // namespace ComicVineTagging
