#pragma once

#include "util/libraryid.h"

#include <QModelIndex>
#include <QModelIndexList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class ComicModel;
class ComicsView;
class FolderModel;
class FolderModelProxy;
class HeaderModel;
class LibraryWindowActions;
class QAbstractItemView;
class QSettings;
class ReadingListModel;
class ReadingListModelProxy;
class TessaryHistoryController;

// What the library manager's parts share about the open library: the
// library itself (name, number, UUID, folder), the item models with their
// proxies, the history of sources shown, the header model and the action
// set, and the one answer to each "what is current" question a part asks
// (the selected comics, the current folder, the current list...). The window
// fills it and hands it to the parts it builds, so that a part learns the
// current state from here and never from the window.
//
// The few things a part asks of the window (disabling the comic actions,
// titling the content header, going back to the library root) are requests
// made here and answered by whoever connected to them; a part that makes one
// does not know who does. Nothing here is owned. Main thread only.
class LibraryContext : public QObject
{
    Q_OBJECT

public:
    struct Models
    {
        ComicModel *comics = nullptr;
        FolderModel *folders = nullptr;
        FolderModelProxy *folderProxy = nullptr;
        ReadingListModel *readingLists = nullptr;
        ReadingListModelProxy *readingListProxy = nullptr;
    };

    // The views the current selection is read from. The comics view shown
    // changes with the user's choice, so it is asked for each time.
    struct Views
    {
        QAbstractItemView *foldersTree = nullptr;
        QAbstractItemView *listsTree = nullptr;
        std::function<ComicsView *()> comicsView;
        std::function<bool()> searchResultsShown;
    };

    // The library chosen in the side bar, read once when the choice changes.
    struct Library
    {
        QString name;
        // None when there is no library or the list does not hold the name.
        std::optional<LibraryId> id;
        QUuid uuid;
        QString path;

        bool operator==(const Library &other) const = default;
    };

    LibraryContext(QSettings *settings, LibraryWindowActions *actions, TessaryHistoryController *history,
                   HeaderModel *headerModel, const Models &models, QObject *parent = nullptr);

    QSettings *settings() const { return m_settings; }
    LibraryWindowActions *actions() const { return m_actions; }
    TessaryHistoryController *historyController() const { return m_history; }
    HeaderModel *headerModel() const { return m_headerModel; }
    ComicModel *comicModel() const { return m_models.comics; }
    FolderModel *folderModel() const { return m_models.folders; }
    FolderModelProxy *folderProxy() const { return m_models.folderProxy; }
    ReadingListModel *readingListModel() const { return m_models.readingLists; }
    ReadingListModelProxy *readingListProxy() const { return m_models.readingListProxy; }

    // Empty name, path and UUID when there is no library.
    bool hasLibrary() const { return !m_library.name.isEmpty(); }
    QString libraryName() const { return m_library.name; }
    // 0 when the library has no number; 0 is a valid number too, so a
    // caller that must tell them apart asks isCurrentLibrary.
    LibraryId libraryId() const { return m_library.id.value_or(0); }
    bool hasLibraryId() const { return m_library.id.has_value(); }
    // A report about that library concerns the one shown.
    bool isCurrentLibrary(LibraryId id) const { return m_library.id == id; }
    bool isCurrentLibrary(const QUuid &uuid) const { return !uuid.isNull() && hasLibrary() && m_library.uuid == uuid; }
    QUuid libraryUuid() const { return m_library.uuid; }
    QString libraryPath() const { return m_library.path; }
    // Emits currentLibraryChanged when any field differs.
    void setCurrentLibrary(const Library &library);
    // False for a library opened read-only (or none opened yet).
    bool libraryWritable() const { return m_libraryWritable; }
    void setLibraryWritable(bool writable) { m_libraryWritable = writable; }

    void setViews(Views views);
    // The comics selected in the comics view shown, in row order; when none
    // is, the first row is selected and returned (the commands act on it).
    QModelIndexList selectedComics() const;
    // The folder selected in the folders tree, as a folder model index;
    // invalid for the library root or while the trees show no library.
    QModelIndex currentFolder() const;
    // The current folder, or invalid while search results are shown.
    QModelIndex currentFolderUnlessSearching() const;
    // The folders tree's current item even without a selection.
    QModelIndex treeCurrentFolder() const;
    // The lists tree's current item while something there is selected.
    QModelIndex currentList() const;
    // The first selected row of the lists tree.
    QModelIndex firstSelectedList() const;
    QModelIndex comicsViewCurrentIndex() const;
    // True only while the trees show this context's models through its
    // proxies (not while a library is detached).
    bool treesShowLibraryModels() const;

    // Requests to the window.
    void setComicActionsDisabled(bool disabled) { emit comicActionsDisabledRequested(disabled); }
    void setToolbarTitle(const QModelIndex &sourceIndex) { emit toolbarTitleRequested(sourceIndex); }
    void setRootIndex() { emit rootIndexRequested(); }

signals:
    void currentLibraryChanged(const QString &name, const QUuid &uuid);
    void comicActionsDisabledRequested(bool disabled);
    // A source-model index of the folder or list shown; invalid for the
    // library itself.
    void toolbarTitleRequested(const QModelIndex &sourceIndex);
    void rootIndexRequested();

private:
    QSettings *m_settings;
    LibraryWindowActions *m_actions;
    TessaryHistoryController *m_history;
    HeaderModel *m_headerModel;
    Models m_models;
    Views m_views;
    Library m_library;
    bool m_libraryWritable = false;
};
