// Covers: saving them to a folder, custom covers dropped on comics and
// placeholders, and resetting custom covers to the comic's first page.

#include "comic_management/comicmanagementcoordinator.h"
#include "comic_management/comicmanagementcoordinator_p.h"
#include "comic_management/coverfilename.h"

#include "db/coverimage.h"
#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "library/comicedit.h"
#include "library/coverreplacement.h"
#include "library/filecopy.h"
#include "library/initialcomicinfoextractor.h"
#include "log/logger.h"
#include "models/comicitemaccessors.h"
#include "util/librarypaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>

#include <variant>

using ComicManagementTexts::windowText;

namespace {

// Null for a comic or deleted comic. The result points into the record, so the record must outlive
// it; do not pass a temporary.
const ComicRecordCase::Placeholder *placeholderOf(const ComicRecord &record)
{
    return std::get_if<ComicRecordCase::Placeholder>(&record);
}

// An unset key and an empty key both count as having no custom cover.
bool hasCoverKey(const Placeholder &placeholder)
{
    return placeholder.coverKey && !placeholder.coverKey->isEmpty();
}

// The comic information of a comic or deleted comic record; null for a placeholder.
const ComicInfo *comicInfoOf(const ComicRecord &record)
{
    // Like placeholderOf(), this returns a pointer into the record, valid only while the record
    // lives.
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record))
        return &comic->comic.info;
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record))
        return &deleted->info;
    return nullptr;
}

// Only fills in the struct; the caller has to store it. A 1000 by 1500 image gives "1000x1500" and
// a ratio of about 0.67, width over height. The cast is needed because integer division would give
// 0 there, and a height of 0 gives the ratio 0.0 instead of a division by zero.
void setCoverSize(ComicInfo &info, int width, int height)
{
    info.originalCoverSize = QStringLiteral("%1x%2").arg(width).arg(height);
    info.coverSizeRatio = height > 0 ? static_cast<double>(width) / height : 0.0;
    info.lastTimeCoverSet = QDateTime::currentSecsSinceEpoch();
}

void warnCoverNotSaved(QWidget *parent)
{
    QMessageBox::warning(parent, windowText("Error saving cover"),
                         windowText("There was an error saving the cover image."), QMessageBox::Ok);
}

} // namespace

// --- Saving covers to a folder ------------------------------------------------

void ComicManagementCoordinator::saveSelectedCoversTo()
{
    // Row ids and context are fixed before the folder dialog opens and resolved again after it
    // closes, so the covers saved belong to the rows chosen at the start.
    const QList<ComicRowId> rowIds = selectedRowIds(ComicModel::SaveCovers);
    const SelectionContext context = currentContext();
    if (rowIds.isEmpty())
        return;
    const QString folder = QFileDialog::getExistingDirectory(
            m_parentWindow, windowText("Save covers"),
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    const QDir target(folder);
    for (const QModelIndex &index : resolveRowIds(rowIds, context)) {
        // A file URL; a row without a cover file has the unavailable picture
        // of the resources, which is no file to copy.
        const QUrl cover = index.data(ComicModel::CoverPathRole).toUrl();
        if (!cover.isLocalFile())
            continue;
        const QString source = cover.toLocalFile();
        // Takes the first name that is not empty: the file name, then the last known name, then
        // the readable title.
        QString name = index.data(ComicModel::FileNameRole).toString();
        if (name.isEmpty())
            name = index.data(ComicModel::LastKnownNameRole).toString();
        if (name.isEmpty())
            name = index.data(ComicModel::ReadableTitleRole).toString();
        // Titles come from metadata other programs wrote: they must not lead
        // the file out of the chosen folder.
        const std::optional<QString> fileName = coverFileNameFor(name);
        // A name that yields no usable file name skips this cover only; the loop goes on with the
        // next.
        if (!fileName)
            continue;
        // Two rows that come to the same file name share one destination, and the cover copied
        // first stays.
        const QString destination = target.filePath(*fileName);
        QLOG_DEBUG() << "From : " << source;
        QLOG_DEBUG() << "To : " << destination;
        // Never over an existing file (the target is created exclusively).
        copyToNewFile(source, destination);
    }
}

// --- Custom covers --------------------------------------------------------------

void ComicManagementCoordinator::setCustomCover(ComicRowId row, QString imagePath)
{
    // A drop can come at a time when comic actions are switched off, so this is asked here and not
    // left to the caller.
    if (!m_comicActionsEnabled())
        return;
    // The row id may name a row the model no longer shows; the index is then invalid and the drop
    // is ignored.
    const QModelIndex index = m_comicModel->indexForRowId(row);
    if (!index.isValid())
        return;
    // Decoded before anything is written, so a file that is no readable image changes neither the
    // cover files nor the database.
    const QImage image(imagePath);
    if (image.isNull()) {
        QMessageBox::warning(m_parentWindow, windowText("Invalid image"),
                             windowText("The selected file is not a valid image."), QMessageBox::Ok);
        return;
    }
    const ComicRecord record = comicRecordOf(m_comicModel->items().at(index.row()));
    if (const ComicRecordCase::Placeholder *placeholder = placeholderOf(record)) {
        // Filled by setPlaceholderCover() only on success, with the placeholder's id and its new
        // key, in the form the model's notification takes.
        QHash<PlaceholderId, std::optional<QString>> changes;
        if (!setPlaceholderCover(*placeholder, image, changes)) {
            warnCoverNotSaved(m_parentWindow);
            return;
        }
        if (!changes.isEmpty())
            m_comicModel->notifyPlaceholderCoverChange(changes);
        return;
    }
    const ComicInfo *stored = comicInfoOf(record);
    if (!stored)
        return;
    // Edits a copy: record must keep the old values, since storeCustomComicCover() reads the
    // previous information from it.
    ComicInfo info = *stored;
    // The cover no longer comes from a page of the comic, so the page is set to null. Together
    // with usesExternalCover this marks the cover as custom, and resetSelectedCustomCovers() looks
    // for that flag.
    info.coverPage = QVariant();
    setCoverSize(info, image.width(), image.height());
    info.usesExternalCover = true;
    if (!storeCustomComicCover(record, info, image)) {
        warnCoverNotSaved(m_parentWindow);
        return;
    }
    // Only after the commit, so that whoever reloads the cover finds the new file and the new
    // values.
    m_comicModel->notifyCoverChange({ ComicInfoId(info.id) });
}

// Works in an order that can be undone: the image is first written to a staged file, then the
// transaction begins, the edit takes over the cover swap, the row is updated, and the commit comes
// last. Info holds the new values and record the old ones.
bool ComicManagementCoordinator::storeCustomComicCover(const ComicRecord &record, const ComicInfo &info,
                                                       const QImage &image)
{
    const QString libraryPath = m_currentLibraryPath();
    const ComicInfo *previous = comicInfoOf(record);
    // The hash becomes part of a file path, so it is checked before any path is built from it. A
    // placeholder record has no comic information and ends here too.
    if (!previous || !isSafeCoverName(info.hash))
        return false;
    const QString coverPath = comicCoverPath(libraryPath, info.hash);
    if (!stageCover(coverPath, image))
        return false;
    OwnedConnection connection(libraryDataFolderPath(libraryPath));
    if (!connection.isOpen() || !DBHelper::beginTransaction(connection.db())) {
        // The edit does not know of the staged file yet, so it has to be removed by hand. From
        // replaceCover() on, rollback() or commit() of the edit deals with it.
        QFile::remove(stagedCoverPath(coverPath));
        return false;
    }
    ComicEdit edit(connection.db());
    edit.replaceCover(coverPath, *previous);
    // Read again inside the transaction, because the comic may have gone from the database since
    // the view loaded it. If it has, the update is not tried and the edit is rolled back.
    if (!DBHelper::reloadComicRecord(record, connection.db()).has_value()
        || !DBHelper::updateComicCover(info, connection.db())) {
        edit.rollback();
        return false;
    }
    return edit.commit();
}

// Stores a new cover, or removes the present one when image is null. The new file is saved before
// the row points to it, and the old file is removed only after the commit. A failure in between
// removes the new file and leaves the row with its old key and file.
bool ComicManagementCoordinator::setPlaceholderCover(const ComicRecordCase::Placeholder &record, const QImage &image,
                                                     QHash<PlaceholderId, std::optional<QString>> &changes)
{
    const QString dataFolder = libraryDataFolderPath(m_currentLibraryPath());
    // Stays unset for a null image, and is then written as the key, which clears the cover.
    std::optional<QString> newKey;
    if (!image.isNull()) {
        newKey = savePlaceholderCover(dataFolder, image);
        if (!newKey)
            return false;
    }
    bool stored = false;
    std::optional<QString> oldKey;
    {
        // The block closes the connection before any cover file is removed below.
        OwnedConnection connection(dataFolder);
        if (connection.isOpen() && DBHelper::beginTransaction(connection.db())) {
            // The record comes from the view and may be out of date. The old key must be the one
            // in the database now, or the clean-up below would remove the wrong file and leave the
            // replaced one behind.
            const std::optional<ComicRecord> fresh = DBHelper::reloadComicRecord(ComicRecord(record), connection.db());
            const ComicRecordCase::Placeholder *placeholder = fresh ? placeholderOf(*fresh) : nullptr;
            if (placeholder) {
                oldKey = placeholder->placeholder.coverKey;
                stored = DBHelper::updatePlaceholderCover(placeholder->placeholder.id, newKey, connection.db())
                        && DBHelper::commitTransaction(connection.db());
            }
            // Reached when the placeholder is gone, the update failed or the commit failed; each
            // of them must end the open transaction.
            if (!stored)
                connection.db().rollback();
        }
    }
    if (!stored) {
        if (newKey)
            DBHelper::removePlaceholderCovers(dataFolder, { *newKey });
        return false;
    }
    // A placeholder that had no cover has no old file to remove.
    if (oldKey && !oldKey->isEmpty())
        DBHelper::removePlaceholderCovers(dataFolder, { *oldKey });
    // An unset value tells the model that the cover is gone; a key tells it which one to show.
    changes.insert(PlaceholderId(record.placeholder.id), newKey);
    return true;
}

// Answers in two steps: placeholders are settled from their records in memory, while comic ids are
// collected and checked against the database afterwards. A deleted comic adds nothing to either.
bool ComicManagementCoordinator::selectedComicsHaveCustomCover() const
{
    const QModelIndexList indexes = workingSet(ComicModel::CustomCover);
    const QList<ComicItem> &items = m_comicModel->items();
    QList<quint64> comicIds;
    comicIds.reserve(indexes.size());
    for (const QModelIndex &index : indexes) {
        const ComicItem &item = items.at(index.row());
        // A comic's id is read in place; only the other rows are copied out.
        if (const ComicDB *comic = item.comicRecord()) {
            comicIds.append(comic->id);
            continue;
        }
        const ComicRecord record = comicRecordOf(item);
        if (const ComicRecordCase::Placeholder *placeholder = placeholderOf(record)) {
            // One hit is enough, so the database is not opened at all in this case.
            if (hasCoverKey(placeholder->placeholder))
                return true;
        }
    }
    // Nothing but placeholders without a cover and deleted comics was selected, so there is
    // nothing to ask the database.
    if (comicIds.isEmpty())
        return false;
    // The comics menu asks this with the whole folder selected: one query for
    // the few comics with a cover of their own, rather than every selected
    // comic read back from the database.
    QSet<quint64> withCustomCover;
    {
        // If the connection or the query fails, the answer is false, and the menu does not offer
        // to delete a cover.
        OwnedConnection connection(m_comicModel->databasePath());
        if (!connection.isOpen())
            return false;
        QSqlQuery query(connection.db());
        query.setForwardOnly(true);
        // Selects c.id, not the id of the comic information, because comicIds holds ids of comic
        // rows. The result covers the whole library: with comics 3 and 8 selected and 8 and 20
        // returned, 8 matches and the answer is true.
        if (!query.exec(QStringLiteral("SELECT c.id FROM comic c INNER JOIN comic_info ci ON c.comicInfoId = ci.id "
                                       "WHERE ci.usesExternalCover = 1")))
            return false;
        while (query.next())
            withCustomCover.insert(query.value(0).toULongLong());
    }
    return std::any_of(comicIds.cbegin(), comicIds.cend(),
                       [&withCustomCover](quint64 id) { return withCustomCover.contains(id); });
}

// Handles the selected rows one by one. A placeholder just loses its cover, while a comic gets one
// extracted from its file again. A row that cannot be reset is skipped and the rest go on; the
// model is told once at the end about those that succeeded.
void ComicManagementCoordinator::resetSelectedCustomCovers()
{
    if (!m_comicActionsEnabled())
        return;
    const QString libraryPath = m_currentLibraryPath();
    const LibraryId libraryId = m_currentLibraryId();
    const QModelIndexList indexes = workingSet(ComicModel::CustomCover);
    QList<ComicInfoId> resetComics;
    QHash<PlaceholderId, std::optional<QString>> placeholderChanges;
    // A missing issue listed twice is one placeholder.
    QSet<quint64> handledPlaceholders;
    for (const QModelIndex &index : indexes) {
        const ComicRecord record = comicRecordOf(m_comicModel->items().at(index.row()));
        if (const ComicRecordCase::Placeholder *placeholder = placeholderOf(record)) {
            if (hasCoverKey(placeholder->placeholder) && !handledPlaceholders.contains(placeholder->placeholder.id)) {
                // Noted before the attempt, so a second list entry for the same placeholder does
                // not try again even if this one fails.
                handledPlaceholders.insert(placeholder->placeholder.id);
                // The null image asks for removal. The result needs no check, since a failure adds
                // nothing to placeholderChanges.
                setPlaceholderCover(*placeholder, QImage(), placeholderChanges);
            }
            continue;
        }
        // Reads the comic through the model instead of using record. Comics whose cover is not
        // custom are left alone, and the hash is checked because it names the file written below.
        std::optional<ComicDB> comic = m_comicModel->getComic(index);
        if (!comic || !comic->info.usesExternalCover.toBool() || !isSafeCoverName(comic->info.hash))
            continue;
        // The comic's path is stored relative to the library, so the two are joined; cleanPath()
        // merges doubled separators.
        Tessary::InitialComicInfoExtractor extractor(QDir::cleanPath(libraryPath + comic->path), QString(), 1, false);
        extractor.extract();
        // A comic whose file is gone or unreadable keeps its custom cover.
        if (!extractor.hasValidCover())
            continue;
        const QPair<int, int> size = extractor.getOriginalCoverSize();
        // Writes to the same path the custom cover has, as both are named by the hash. The row is
        // changed only after the file was saved, so a failed save leaves it marked as custom.
        if (!saveCoverImage(comicCoverPath(libraryPath, comic->info.hash), extractor.getCover(),
                            QSize(size.first, size.second)))
            continue;
        comic->info.coverPage = QVariant();
        // Uses the original size the extractor reports, not the size of the picture it hands over.
        setCoverSize(comic->info, size.first, size.second);
        comic->info.usesExternalCover = false;
        // Only comics whose row was written are announced to the model.
        if (DBHelper::update(static_cast<int>(libraryId), comic->info))
            resetComics.append(ComicInfoId(comic->info.id));
    }
    m_comicModel->notifyCoverChange(resetComics);
    m_comicModel->notifyPlaceholderCoverChange(placeholderChanges);
}
