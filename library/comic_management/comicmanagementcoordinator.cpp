/*
 * Turns commands on the selected comics into calls on the comic model, the properties dialog or
 * the database, and announces the results by signals. Each command on the selection first narrows
 * it to the rows that support the action, then hands those indexes to the model. Numbering also
 * turns them into row ids with a SelectionContext, because its question box leaves time for the
 * source to change. The properties dialog stays open after its method returns, so a flag shared by
 * the begin and end methods pairs each start signal with one end signal.
 */
#include "comic_management/comicmanagementcoordinator.h"
#include "comic_management/comicmanagementcoordinator_p.h"
#include "comic_vine/comicvinedialog.h"

#include "db/dbhelper.h"
#include "db/libraryconnection.h"
#include "models/comicitemaccessors.h"
#include "models/foldermodel.h"
#include "properties_dialog/propertiesdialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QInputDialog>
#include <QWidget>

#include <climits>

using ComicManagementTexts::windowText;

// Takes the callbacks by value and moves them in; they are called again at each use, so they
// deliver the selection and library of that moment. The dialogs are connected here once, not each
// time they are shown, since a connection per showing would deliver their signals several times.
ComicManagementCoordinator::ComicManagementCoordinator(
        QWidget *parentWindow, QSettings *settings, ComicModel *comicModel, FolderModel *folderModel,
        FolderModelProxy *folderModelProxy, PropertiesDialog *propertiesDialog, ComicVineDialog *comicVineDialog,
        std::function<QModelIndexList()> selectedComics, std::function<QModelIndex()> currentListIndex,
        std::function<QModelIndex()> currentFolderIndex, std::function<QModelIndex()> currentComicIndex,
        std::function<bool()> comicActionsEnabled, std::function<LibraryId()> currentLibraryId,
        std::function<QString()> currentLibraryPath)
    : ComicsViewCoordinator(parentWindow)
    , m_parentWindow(parentWindow)
    , m_settings(settings)
    , m_comicModel(comicModel)
    , m_folderModel(folderModel)
    , m_folderModelProxy(folderModelProxy)
    , m_propertiesDialog(propertiesDialog)
    , m_comicVineDialog(comicVineDialog)
    , m_selectedComics(std::move(selectedComics))
    , m_currentListIndex(std::move(currentListIndex))
    , m_currentFolderIndex(std::move(currentFolderIndex))
    , m_currentComicIndex(std::move(currentComicIndex))
    , m_comicActionsEnabled(std::move(comicActionsEnabled))
    , m_currentLibraryId(std::move(currentLibraryId))
    , m_currentLibraryPath(std::move(currentLibraryPath))
    , m_viewerFolder(QCoreApplication::applicationDirPath())
{
    // A null dialog is left unconnected, and showProperties() then returns without opening
    // anything.
    if (m_propertiesDialog) {
        // Cover changes go straight from the dialog to the model, outside the refresh bracket, so
        // they reach the view without waiting for the dialog to be accepted.
        connect(m_propertiesDialog, &PropertiesDialog::coverChangedSignal, m_comicModel,
                &ComicModel::notifyCoverChange);
        connect(m_propertiesDialog, &PropertiesDialog::placeholderCoverChanged, m_comicModel,
                &ComicModel::notifyPlaceholderCoverChange);
        connect(m_propertiesDialog, &QDialog::accepted, this, [this] { endPropertiesRefresh(true); });
        connect(m_propertiesDialog, &QDialog::rejected, this, [this] { endPropertiesRefresh(false); });
    }
    if (m_comicVineDialog) {
        // Queued: the tagging dialog emits accepted while it still writes its
        // last changes, and the reload must read them.
        connect(m_comicVineDialog, &QDialog::accepted, this, &ComicManagementCoordinator::currentSourceRefreshAccepted,
                Qt::QueuedConnection);
        connect(m_comicVineDialog, &QDialog::rejected, this,
                &ComicManagementCoordinator::currentSourceRefreshCancelled);
    }
}

ComicManagementCoordinator::~ComicManagementCoordinator()
{
    // Has to happen in the destructor's body: the members, m_deletion among them, are destroyed
    // only after it ends.
    waitForDeletion();
}

// --- The selection ------------------------------------------------------------

QModelIndexList ComicManagementCoordinator::workingSet(int action) const
{
    return m_comicModel->indexesSupportingAction(m_selectedComics(), action);
}

QList<ComicRowId> ComicManagementCoordinator::selectedRowIds(int action) const
{
    // Row ids are what to keep across a dialog or a reload; a plain QModelIndex is only good for
    // immediate use.
    return rowIdsOf(*m_comicModel, workingSet(action));
}

SelectionContext ComicManagementCoordinator::currentContext() const
{
    return SelectionContext::of(m_currentLibraryPath(), *m_comicModel);
}

bool ComicManagementCoordinator::isCurrentContext(const SelectionContext &context) const
{
    return context.isCurrent(*m_comicModel, *m_folderModel);
}

QModelIndexList ComicManagementCoordinator::resolveRowIds(const QList<ComicRowId> &rowIds,
                                                          const SelectionContext &context) const
{
    // The leading :: is needed, because inside the class the member of the same name hides the
    // free function.
    return ::resolveRowIds(rowIds, context, *m_comicModel, *m_folderModel);
}

// --- Editing ------------------------------------------------------------------

void ComicManagementCoordinator::showProperties()
{
    const QModelIndexList indexes = workingSet(ComicModel::EditProperties);
    // Every early return of this method comes before beginPropertiesRefresh(), so no started
    // signal goes out without a shown dialog to end it.
    if (indexes.isEmpty() || !m_propertiesDialog)
        return;
    m_propertiesDialog->setDatabasePath(m_folderModel->dataPath());
    m_propertiesDialog->setLibraryPath(m_currentLibraryPath());
    const QList<ComicItem> &items = m_comicModel->items();
    if (indexes.size() == 1) {
        // One comic: the dialog walks every row of the view, from that one on.
        QList<ComicRecord> records;
        records.reserve(items.size());
        for (const ComicItem &item : items)
            records.append(comicRecordOf(item));
        // The row doubles as the position in records, which holds as long as records has one
        // element per model row in the same order. With the third comic selected, row 2 is passed
        // and records[2] is that comic.
        if (!m_propertiesDialog->setComicsForSequentialEditing(indexes.first().row(), records))
            return;
    } else {
        QList<ComicRecord> records;
        records.reserve(indexes.size());
        // index.row() addresses items directly, so the indexes must come from the model as it
        // stands now.
        for (const QModelIndex &index : indexes)
            records.append(comicRecordOf(items.at(index.row())));
        m_propertiesDialog->setComics(records);
    }
    beginPropertiesRefresh();
    // Modal, but show() returns at once: the dialog's accept or reject
    // closes the bracket through the constructor's connections.
    m_propertiesDialog->show();
}

void ComicManagementCoordinator::beginPropertiesRefresh()
{
    m_propertiesRefreshOpen = true;
    emit currentSourceRefreshStarted();
}

void ComicManagementCoordinator::endPropertiesRefresh(bool accepted)
{
    if (!m_propertiesRefreshOpen)
        return;
    // Cleared before the signal is emitted, so that a slot that leads back here finds the bracket
    // closed already.
    m_propertiesRefreshOpen = false;
    if (accepted)
        emit currentSourceRefreshAccepted();
    else
        emit currentSourceRefreshCancelled();
}

// --- Read state, type, rating, lists -----------------------------------------

void ComicManagementCoordinator::setSelectedComicsRead()
{
    // The view update below is requested even when no selected row supports the action.
    m_comicModel->setComicsRead(workingSet(ComicModel::ReadingState), Tessary::Read);
    emit currentComicViewUpdateRequested();
}

void ComicManagementCoordinator::setSelectedComicsUnread()
{
    m_comicModel->setComicsRead(workingSet(ComicModel::ReadingState), Tessary::Unread);
    emit currentComicViewUpdateRequested();
}

void ComicManagementCoordinator::setComicUnread(qulonglong libraryId, ComicDB comic)
{
    // By the comic row, with the four values of unread together: a plain
    // update of the comic information would derive "read" again from the
    // page, and a one-page comic would stay read.
    bool stored = false;
    {
        // Opened by the id passed in, which need not be the library on show. The inner block
        // destroys the connection object before the signal below makes others read the new state.
        LibraryConnection library = LibraryConnection::forLibraryId(static_cast<int>(libraryId));
        // The && keeps the write from being tried on a connection that did not open; stored then
        // stays false and nothing is announced.
        stored = library.isOpen() && DBHelper::setComicRead(comic.id, false, library.db());
    }
    if (stored)
        emit rootContinueReadingReloadRequested();
}

void ComicManagementCoordinator::setSelectedComicsType(Tessary::FileType type)
{
    m_comicModel->setComicsType(workingSet(ComicModel::SetType), type);
}

void ComicManagementCoordinator::resetSelectedComicRatings()
{
    const QModelIndexList indexes = workingSet(ComicModel::ReadingState);
    // One transaction around the loop, so a large selection is not committed comic by comic. The
    // working set is taken before it starts.
    m_comicModel->startTransaction();
    for (const QModelIndex &index : indexes)
        m_comicModel->resetComicRating(index);
    m_comicModel->finishTransaction();
}

void ComicManagementCoordinator::addSelectedComicsToFavorites()
{
    m_comicModel->addComicsToFavorites(workingSet(ComicModel::AddToFavorites));
}

void ComicManagementCoordinator::addSelectedComicsToLabel(qulonglong labelId)
{
    m_comicModel->addComicsToLabel(workingSet(ComicModel::AddToList), labelId);
}

void ComicManagementCoordinator::deleteMetadataFromSelectedComics()
{
    const QModelIndexList indexes = workingSet(ComicModel::DeleteMetadata);
    if (!indexes.isEmpty())
        m_comicModel->deleteMetadataFromComics(indexes);
}

// --- Numbering ------------------------------------------------------------------

void ComicManagementCoordinator::assignNumbers()
{
    const QList<ComicRowId> rowIds = selectedRowIds(ComicModel::AssignNumbers);
    if (rowIds.isEmpty())
        return;
    // Taken together with the row ids and before the question box, so that both describe the same
    // source.
    const SelectionContext context = currentContext();
    QModelIndexList indexes = resolveRowIds(rowIds, context);
    if (indexes.isEmpty())
        return;
    // Rows count from 0 and comics from 1: a first selected comic in row 4 gets 5 as its proposed
    // number. A single comic takes that number without a question; for several it is only the
    // preset of the box.
    int first = indexes.first().row() + 1;
    if (indexes.size() > 1) {
        bool ok = false;
        // Accepts 0 to INT_MAX in steps of 1. Cancelling leaves ok false, which is the only way to
        // tell it from a confirmed number.
        first = QInputDialog::getInt(m_parentWindow, windowText("Assign comics numbers"),
                                     windowText("Assign numbers starting at:"), first, 0, INT_MAX, 1, &ok);
        if (!ok)
            return;
        // The user may have switched source while the box was open.
        indexes = resolveRowIds(rowIds, context);
        if (indexes.isEmpty())
            return;
    }
    // Uses the indexes resolved last; those from before the box may no longer match the model's
    // rows.
    emit comicNumbersAssigned(m_comicModel->assignNumbering(indexes, first));
}
