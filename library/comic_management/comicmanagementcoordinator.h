#pragma once

#include "comic_management/selectioncontext.h"
#include "comics_views/comicsviewcoordinator.h"
#include "db/comicdb.h"
#include "db/comicitem.h"
#include "db/entrytable.h"
#include "db/filetype.h"
#include "db/tableid.h"
#include "models/comicmodel.h"
#include "util/libraryid.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QModelIndex>
#include <QModelIndexList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ComicFilesManager;
class ComicVineDialog;
class FolderModel;
class FolderModelProxy;
class PropertiesDialog;
class QProgressDialog;
class QSettings;
class QWidget;

// Carries out what the library manager does to the comics of the comics view:
// their properties, read state, type, rating, favourites, labels, numbers and
// metadata; opening them in the viewer or an external reader and showing their
// file; their covers; copying, moving and deleting their files. It never sees
// the window: it gets the models, the two editors, the window's settings and
// small callbacks about the current selection and library, and reports by
// signals the window connects. Each operation works on what
// ComicModel::indexesSupportingAction keeps of the selection for it; one that
// asks the user first keeps the selection as row ids with its
// SelectionContext and drops the operation when the source changed meanwhile.
// GUI thread only; file copies and deletions run on threads of their own.
class ComicManagementCoordinator : public ComicsViewCoordinator
{
    Q_OBJECT

public:
    // The window is the parent of every box and dialog opened here; nothing
    // given is owned. comicVineDialog may be null.
    ComicManagementCoordinator(QWidget *parentWindow, QSettings *settings, ComicModel *comicModel,
                               FolderModel *folderModel, FolderModelProxy *folderModelProxy,
                               PropertiesDialog *propertiesDialog, ComicVineDialog *comicVineDialog,
                               std::function<QModelIndexList()> selectedComics,
                               std::function<QModelIndex()> currentListIndex,
                               std::function<QModelIndex()> currentFolderIndex,
                               std::function<QModelIndex()> currentComicIndex,
                               std::function<bool()> comicActionsEnabled, std::function<LibraryId()> currentLibraryId,
                               std::function<QString()> currentLibraryPath);
    ~ComicManagementCoordinator() override;

    // Whether a comic or placeholder of the selection shows a custom cover
    // (the comics context menu offers "Delete custom cover" then).
    bool selectedComicsHaveCustomCover() const;
    // Whether "Match to library comic..." applies: one placeholder or deleted
    // comic, or several rows that all are entries of the list shown.
    bool canMatchSelectedToLibraryComic() const;
    // The comics model the coordinator works on (its mode and source are
    // what the comics menu offers by).
    ComicModel *comicModel() const { return m_comicModel; }

    // Where the viewer program is looked for: the application's folder
    // unless set otherwise.
    QString viewerFolder() const { return m_viewerFolder; }
    void setViewerFolder(const QString &folder) { m_viewerFolder = folder; }

signals:
    // A copy or move put at least one file into the folder.
    void importRequested(qulonglong destinationFolderId);
    // After set read or unread.
    void currentComicViewUpdateRequested();
    // The bracket around an editor that can change the comics shown: started
    // just before it opens, then exactly one of accepted (the shown source is
    // to be reloaded) or cancelled.
    void currentSourceRefreshStarted();
    void currentSourceRefreshAccepted();
    void currentSourceRefreshCancelled();
    // Numbers were written; the view brings that row into view once reloaded.
    void comicNumbersAssigned(ComicRowId firstRow);
    // A deletion from disk ended.
    void comicDeletionFinished();
    // The continue-reading banner's comic changed state.
    void rootContinueReadingReloadRequested();

public slots:
    // (source path, folder under the destination) per dropped file.
    void copyAndImportComicsToCurrentFolder(QList<std::pair<QString, QString>> comics) override;
    void moveAndImportComicsToCurrentFolder(QList<std::pair<QString, QString>> comics) override;
    // folder: an index of the folders tree's proxy.
    void copyAndImportComicsToFolder(QList<std::pair<QString, QString>> comics, QModelIndex folder);
    void moveAndImportComicsToFolder(QList<std::pair<QString, QString>> comics, QModelIndex folder);
    void addSelectedComicsToFavorites();
    void addSelectedComicsToLabel(qulonglong labelId);
    void openCurrentComic() override;
    void openComic(ComicDB comic, ComicModel::Mode mode) override;
    void openContainingFolderOfCurrentComic();
    // The Comic Vine wizard on the selection, after the API key when none is stored.
    void showComicVineScraper();
    // The properties dialog in its missing-issue tracking mode.
    void trackMissingIssues(qulonglong folderId);
    void trackMissingIssuesInReadingList(qulonglong readingListId);
    void showProperties();
    void setSelectedComicsRead();
    void setSelectedComicsUnread();
    void setSelectedComicsType(Tessary::FileType type);
    void resetSelectedComicRatings();
    void assignNumbers();
    void deleteMetadataFromSelectedComics();
    void deleteSelectedComics();
    void saveSelectedCoversTo();
    void setCustomCover(ComicRowId row, QString imagePath) override;
    void resetSelectedCustomCovers();
    void matchSelectedToLibraryComic();
    void setComicUnread(qulonglong libraryId, ComicDB comic);

private:
    // Opens the refresh bracket around the properties dialog: emits
    // currentSourceRefreshStarted; the dialog's first accept or reject
    // afterwards closes it (a dialog that saved and was then closed reports
    // both, and the bracket must close once).
    void beginPropertiesRefresh();
    void endPropertiesRefresh(bool accepted);

    // The selection kept for the action (a ComicModel::ComicAction).
    QModelIndexList workingSet(int action) const;
    QList<ComicRowId> selectedRowIds(int action) const;
    SelectionContext currentContext() const;
    bool isCurrentContext(const SelectionContext &context) const;
    QModelIndexList resolveRowIds(const QList<ComicRowId> &rowIds, const SelectionContext &context) const;

    // Matching (comicmanagementcoordinator_matching.cpp): several list
    // entries at once, through the list matcher.
    void matchSelectedListEntries(const QModelIndexList &indexes);

    // Opening (comicmanagementcoordinator_opening.cpp).
    void openComic(const ComicDB &comic, ComicModel::Mode mode, qulonglong entryId);

    // Covers (comicmanagementcoordinator_covers.cpp).
    bool setPlaceholderCover(const ComicRecordCase::Placeholder &record, const QImage &image,
                             QHash<PlaceholderId, std::optional<QString>> &changes);
    // Stages, swaps and writes a comic's custom cover in one transaction;
    // false leaves the stored values and the old cover file as they were.
    bool storeCustomComicCover(const ComicRecord &record, const ComicInfo &info, const QImage &image);

    // Files (comicmanagementcoordinator_files.cpp).
    void copyAndImportComics(const QList<std::pair<QString, QString>> &comics, const QModelIndex &folder,
                             const QString &libraryPath);
    void moveAndImportComics(const QList<std::pair<QString, QString>> &comics, const QModelIndex &folder,
                             const QString &libraryPath);
    void importComics(const QList<std::pair<QString, QString>> &comics, const QModelIndex &folder,
                      const QString &libraryPath, bool move);
    QProgressDialog *createProgressDialog(const QString &label, int maximum);
    void startComicFilesManager(ComicFilesManager *worker, QProgressDialog *dialog);

    // Deletion (comicmanagementcoordinator_deletion.cpp).
    struct DeletionRun;
    void deleteComicsFromDisk(const QList<ComicRowId> &comicRowIds, const QList<ComicRowId> &placeholderRowIds,
                              const SelectionContext &context);
    void removeComicsFromList(const QList<ComicRowId> &rowIds, const SelectionContext &context, int listType,
                              qulonglong listId);
    void comicsRemoverFinished();
    void waitForDeletion();

    QWidget *m_parentWindow;
    QSettings *m_settings;
    ComicModel *m_comicModel;
    FolderModel *m_folderModel;
    FolderModelProxy *m_folderModelProxy;
    PropertiesDialog *m_propertiesDialog;
    ComicVineDialog *m_comicVineDialog;
    std::function<QModelIndexList()> m_selectedComics;
    std::function<QModelIndex()> m_currentListIndex;
    std::function<QModelIndex()> m_currentFolderIndex;
    std::function<QModelIndex()> m_currentComicIndex;
    std::function<bool()> m_comicActionsEnabled;
    std::function<LibraryId()> m_currentLibraryId;
    std::function<QString()> m_currentLibraryPath;
    QString m_viewerFolder;
    bool m_propertiesRefreshOpen = false;
    // A running deletion met a file it could not delete.
    bool m_deletionFailed = false;
    // The deletion from disk whose files are going, if any.
    std::shared_ptr<DeletionRun> m_deletion;
};
