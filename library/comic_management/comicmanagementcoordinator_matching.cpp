/*
 * Ties comics without a file to library comics that have one. A single row goes through a picker,
 * then a question if other lists would gain the comic too, then one database transaction, after
 * which the cover files are settled. Several rows are instead turned into list entries and handed
 * to the import dialog, which reports whether it changed any. Both paths announce a refresh of the
 * current source before their dialog opens and end it as accepted or cancelled. What the single
 * path needs from the row is copied beforehand, because the model can change while a dialog is
 * open.
 */
#include "comic_management/comicmanagementcoordinator.h"

#include "cbl/cblimportdialog.h"
#include "cbl/cbllistentry.h"
#include "cbl/cblmatchcomicdialog.h"
#include "db/missingcomiclinks.h"
#include "db/ownedconnection.h"
#include "models/comicitemaccessors.h"
#include "models/foldermodel.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QMessageBox>

// Matching a missing comic (a placeholder, or a deleted comic that lists
// still name) to a library comic the user picks, and several list entries
// at once through the list matcher. The matching dialogs are modal, so the
// refresh bracket is closed here, on every path, exactly once.

namespace {

QString matchTitle()
{
    return QCoreApplication::translate("LibraryWindow", "Match to library comic");
}

// A deleted comic qualifies only as a list row, a placeholder in a list or a folder; a row whose
// comic has its file is refused.
bool isMatchableAlone(const ComicItem &item)
{
    return std::holds_alternative<ComicItemCase::DeletedComicInList>(item)
            || std::holds_alternative<ComicItemCase::PlaceholderInList>(item)
            || std::holds_alternative<ComicItemCase::PlaceholderInFolder>(item);
}

// The missing comic the row stands for; none for a comic with a file.
std::optional<MissingComicRef> missingComicOf(const ComicRecord &record)
{
    // The type of id returned matters later: it decides whether the match assigns a comic to a
    // placeholder or merges the state of a deleted comic.
    if (const auto *placeholder = std::get_if<ComicRecordCase::Placeholder>(&record))
        return PlaceholderId(placeholder->placeholder.id);
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record))
        return ComicInfoId(deleted->info.id);
    return std::nullopt;
}

// The reference points into the record passed in, which must outlive its use. The last line takes
// a record that is neither of the first two to be a library comic; std::get would throw for
// another case.
const DescriptiveComicMetadata &metadataOfRecord(const ComicRecord &record)
{
    if (const auto *placeholder = std::get_if<ComicRecordCase::Placeholder>(&record))
        return placeholder->placeholder;
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record))
        return deleted->info;
    return std::get<ComicRecordCase::Comic>(record).comic.info;
}

} // namespace

// One row is judged by what kind of item it is. With several, each must be a list entry, whatever
// its kind, so a single row outside a list rules out the whole selection.
bool ComicManagementCoordinator::canMatchSelectedToLibraryComic() const
{
    const QModelIndexList selected = m_selectedComics();
    if (selected.isEmpty())
        return false;
    const QList<ComicItem> &items = m_comicModel->items();
    if (selected.size() == 1) {
        const QModelIndex &index = selected.first();
        // The row is checked against the items before at() is called, as an index may outlast the
        // rows it was made for.
        return index.isValid() && index.row() < items.size() && isMatchableAlone(items.at(index.row()));
    }
    for (const QModelIndex &index : selected) {
        if (!m_comicModel->listEntryForIndex(index))
            return false;
    }
    return true;
}

void ComicManagementCoordinator::matchSelectedToLibraryComic()
{
    if (!m_comicActionsEnabled() || !canMatchSelectedToLibraryComic())
        return;
    const QModelIndexList selected = m_selectedComics();
    if (selected.size() > 1) {
        matchSelectedListEntries(selected);
        return;
    }

    const QModelIndex index = selected.first();
    // Copies, not references: the dialogs below run an event loop in which the model may replace
    // its items.
    const ComicItem item = m_comicModel->items().at(index.row());
    const ComicRecord record = comicRecordOf(item);
    const std::optional<ListEntry> entry = m_comicModel->listEntryForIndex(index);
    // Set only for a placeholder shown in folder mode. A row must have either this or a list entry
    // to go on.
    std::optional<qulonglong> folderId;
    if (std::holds_alternative<PlaceholderId>(comicRowIdOf(item)) && m_comicModel->mode() == ComicModel::Folder)
        folderId = m_comicModel->sourceId();
    const std::optional<MissingComicRef> subject = missingComicOf(record);
    // Leaving here is still free of consequences, since the refresh has not been announced yet;
    // every return after the announcement has to end it.
    if ((!entry && !folderId) || !subject)
        return;

    const QString libraryPath = m_currentLibraryPath();
    const SelectionContext context = currentContext();
    const QString dataFolder = libraryDataFolderPath(libraryPath);
    emit currentSourceRefreshStarted();

    std::optional<CblLibraryComic> picked;
    {
        CblMatchComicDialog dialog(metadataOfRecord(record), libraryPath, folderId, m_parentWindow);
        if (dialog.exec() == QDialog::Accepted)
            picked = dialog.chosenComic();
    }
    // The user may have changed library or source meanwhile: the row is no
    // longer the one chosen.
    if (!picked || !isCurrentContext(context)) {
        emit currentSourceRefreshCancelled();
        return;
    }

    // Ends the refresh before the warning is shown, so the refresh does not stay open while the
    // user reads it.
    const auto failed = [this] {
        emit currentSourceRefreshCancelled();
        QMessageBox::warning(
                m_parentWindow, matchTitle(),
                QCoreApplication::translate("LibraryWindow", "The comic could not be matched. Nothing was changed."),
                QMessageBox::Ok);
    };

    // No value means the lists could not be determined, for instance because the database did not
    // open, and the match fails. An empty list means no other list is affected, so no question is
    // asked.
    std::optional<QStringList> names;
    {
        OwnedConnection connection(dataFolder);
        if (connection.isOpen()) {
            // The row's own list gains nothing it does not show already.
            const int kind = entry ? entry->id.kind : -1;
            // A row shown in a folder has no list of its own: the set is empty and the kind is -1.
            const QSet<qulonglong> ownList = entry ? QSet<qulonglong> { entry->listId } : QSet<qulonglong>();
            names = listNamesGainingComic({ *subject }, kind, ownList, connection.db());
        }
    }
    if (!names) {
        failed();
        return;
    }
    if (!names->isEmpty()) {
        // The count fills %n and the joined names fill %1: for lists A and B the text ends in "2
        // other list(s): A, B".
        const QString question
                = QCoreApplication::translate("LibraryWindow",
                                              "This also gives the comic to entries in %n other list(s): %1", nullptr,
                                              int(names->size()))
                          .arg(names->join(QStringLiteral(", ")));
        if (QMessageBox::question(m_parentWindow, matchTitle(), question, QMessageBox::Apply | QMessageBox::Cancel,
                                  QMessageBox::Apply)
            != QMessageBox::Apply) {
            emit currentSourceRefreshCancelled();
            return;
        }
    }

    // Declared outside the transaction's block because the link functions fill it and the cover
    // step needs it after the connection object is gone.
    MissingComicLinkFiles files;
    bool matched = false;
    {
        OwnedConnection connection(dataFolder);
        QSqlDatabase &db = connection.db();
        if (connection.isOpen() && db.transaction()) {
            bool linked = false;
            if (const auto *placeholder = std::get_if<PlaceholderId>(&*subject))
                linked = assignComicToPlaceholder(placeholder->value, picked->id, dataFolder, db, files);
            else
                linked = mergeDeletedComicState(std::get<ComicInfoId>(*subject).value, picked->id, db, files);
            // Commit is tried only if linking succeeded. A failed link and a failed commit both
            // end in the rollback, so no half-made match stays in the database.
            matched = linked && db.commit();
            if (!matched)
                db.rollback();
        }
    }
    // Runs on failure too, and only once the outcome is known, as a rollback does not undo changes
    // to files.
    finishPlaceholderLinkCovers(dataFolder, files, matched);
    if (matched)
        emit currentSourceRefreshAccepted();
    else
        failed();
}

void ComicManagementCoordinator::matchSelectedListEntries(const QModelIndexList &indexes)
{
    QList<CblListEntry> entries;
    const QList<ComicItem> &items = m_comicModel->items();
    for (const QModelIndex &index : indexes) {
        const std::optional<ListEntry> entry = m_comicModel->listEntryForIndex(index);
        // The items are read by reference, which is fine only because all entries are built before
        // the dialog opens. A row without an entry is skipped.
        if (entry)
            entries.append(cblEntryForRecord(comicRecordOf(items.at(index.row())), *entry));
    }
    const QString libraryPath = m_currentLibraryPath();
    emit currentSourceRefreshStarted();
    const QString listName = m_currentListIndex().data(Qt::DisplayRole).toString();
    bool changed = false;
    {
        CblImportDialog dialog(listName, entries, libraryPath, m_parentWindow);
        // The signal decides, not the result of exec, so entries changed before the dialog was
        // dismissed still lead to a refresh. The dialog dies before the flag it writes to.
        connect(&dialog, &CblImportDialog::listEntriesChanged, this, [&changed] { changed = true; });
        dialog.exec();
    }
    if (changed)
        emit currentSourceRefreshAccepted();
    else
        emit currentSourceRefreshCancelled();
}
