#pragma once

#include "reading_lists/readinglistpage.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>

#include <functional>

class ComicModel;
class QSettings;
class QWidget;
class ReadingListModel;

// The kind of list whose entries are matched again with library comics.
enum class ListKind : int { ReadingList = 0, Label = 1 };

// Carries out what the user does in the lists side bar: new reading lists,
// labels, smart lists and list folders; renaming, deleting and moving them;
// editing smart lists; importing reading lists, matching a list's entries
// again and exporting a list as CBL, JSON or web page. Holds no list data:
// every change goes through the reading-list model. Asks through modal
// dialogs parented to the window; every index used after one is held as a
// persistent index while it is open. GUI thread only.
class ReadingListManagementCoordinator : public QObject
{
    Q_OBJECT

public:
    // currentListIndex: the side bar's first selected item as an index of
    // readingListModel (not of its proxy), invalid for none. The comic model
    // is only connected to the drops on side-bar items; it is not kept.
    ReadingListManagementCoordinator(QWidget *window, ReadingListModel *readingListModel, ComicModel *comicModel,
                                     std::function<QModelIndex()> currentListIndex,
                                     std::function<QString()> currentLibraryPath, QSettings *settings);

signals:
    // An item was deleted.
    void currentListReselectionRequested();
    // A smart list was edited, or a re-match changed entries: the shown
    // source may be one of them.
    void listEntriesChanged();
    // While a smart-list dialog is open: its query, to preview in the view.
    void searchRequested(const QString &query);
    // The smart-list dialog closed, whatever the answer.
    void searchFinished();

public slots:
    void addReadingList();
    void importReadingLists();
    void deleteCurrentList();
    void addLabel();
    void renameCurrentList();
    void renameList(const QModelIndex &list);
    void addListFolder();
    void addListFolderAt(const QModelIndex &list);
    void moveToFolder(const QModelIndex &list);
    void exportReadingList(const QModelIndex &list);
    // The query is trimmed (the search field's text is passed as it is).
    void addSmartList(const QString &query);
    void addSmartList();
    void editSmartList(const QModelIndex &list);
    void deleteList(const QModelIndex &list);
    void matchListToLibraryComics(ListKind listKind, qulonglong listId, const QString &name);

private:
    void showError(const QString &title, const QString &text);
    // Writes the page later, once the covers are encoded on the thread pool.
    void exportReadingListPage(const QString &path, const QString &listName, QList<ReadingListPageEntry> entries,
                               QList<QString> coverPaths);
    // Replaces the file only once every byte is written; says so when it cannot.
    bool writeExportFile(const QString &path, const QByteArray &data);

    QWidget *m_window;
    ReadingListModel *m_readingListModel;
    std::function<QModelIndex()> m_currentListIndex;
    std::function<QString()> m_currentLibraryPath;
    QSettings *m_settings;
};
