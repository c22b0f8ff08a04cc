#pragma once

#include "scraperrunstate.h"
#include "selectedvolumeinfo.h"

#include "db/comicitem.h"
#include "db/descriptivecomicmetadata.h"
#include "db/missingissue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The tagging jobs of the Comic Vine wizard: fetch each chosen issue, map it,
// prepare the missing issues as placeholders with their covers, and write
// everything into the library database in one transaction. They run on pool
// threads and block them on the service's requests (5 s at most each); all
// they know of the wizard is the context taken on the GUI thread when the job
// started. Touch the network, the database and the placeholder covers folder.
namespace ComicVineTagging {

struct Context
{
    QString databasePath; // the library's data folder
    std::optional<quint64> currentFolderId; // the folder the comics were chosen in
    int generation = 0; // the run's generation when the job started
    std::shared_ptr<ScraperRunState> state;
    // Shows a progress text in the wizard; callable from any thread.
    std::function<void(const QString &)> setLoadingMessage;

    bool cancelled() const { return state->runGeneration.load() != generation; }
};

using MatchedEntry = std::pair<ComicRecord, DescriptiveComicMetadataUpdate>;

// Whether a reply is one to use: no transfer error, no time-out, status 1.
// A status of 107 (too many requests) also marks the rate limit as reached.
bool checkComicVineResponse(ScraperRunState &state, bool error, bool timeout, const QByteArray &bytes);

// One comic: fetches and maps the issue and writes it onto the record.
void getComicInfo(const Context &context, const ComicRecord &record, const QString &issueId,
                  const SelectedVolumeInfo &volume);

// A volume: the matched comics, then the missing issues, then one write.
// Returns false when the run was cancelled meanwhile (nothing written, the
// prepared covers deleted).
bool getComicsInfo(const Context &context, const QList<std::pair<ComicRecord, QString>> &matching,
                   const QStringList &missingIssues, const SelectedVolumeInfo &volume);

// One missing issue of the volume's issue list, with its cover stored.
MissingIssue prepareMissingComic(const Context &context, const QString &issueJson, const SelectedVolumeInfo &volume);

// Everything in one transaction; on any failure nothing is kept, the prepared
// covers are deleted and the run state says so. Returns whether it was written.
bool writeResults(const Context &context, const QList<MatchedEntry> &entries, const QList<MissingIssue> &placeholders);

void discardPreparedCovers(const QString &databasePath, const QList<MissingIssue> &placeholders);

} // namespace ComicVineTagging
