#pragma once

#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QUuid>

class ComicModel;
class FolderModel;
class FolderModelProxy;
class HeaderModel;
class LibraryWindowActions;
class QSettings;
class ReadingListModel;
class ReadingListModelProxy;
class TessaryHistoryController;

// What the library manager's parts share about the open library: its name
// and id, the item models with their proxies, the history of sources shown,
// the header model and the action set. The window fills it and hands it to
// the parts it builds, so that a part learns the current state from here and
// never from the window.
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

    // The library chosen in the side bar; an empty name and a null id when
    // there is none.
    QString libraryName() const { return m_libraryName; }
    QUuid libraryId() const { return m_libraryId; }
    // Emits currentLibraryChanged when either differs.
    void setCurrentLibrary(const QString &name, const QUuid &id);

    // Requests to the window.
    void setComicActionsDisabled(bool disabled) { emit comicActionsDisabledRequested(disabled); }
    void setToolbarTitle(const QModelIndex &sourceIndex) { emit toolbarTitleRequested(sourceIndex); }
    void setRootIndex() { emit rootIndexRequested(); }

signals:
    void currentLibraryChanged(const QString &name, const QUuid &id);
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
    QString m_libraryName;
    QUuid m_libraryId;
};
