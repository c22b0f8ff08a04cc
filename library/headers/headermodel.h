#pragma once

#include <QMenu>
#include <QObject>
#include <QString>

class QAction;

// What the main window tells the two headers and hears back from them: the
// shown folder's name, the search text and menu, and whether the headers and
// the search are usable. The actions are the window's and stay its own.
class HeaderModel : public QObject
{
    Q_OBJECT

public:
    // The full-screen action may be null (the content header then has no
    // full-screen button).
    HeaderModel(QAction *backAction, QAction *forwardAction, QAction *optionsAction, QAction *serverAction,
                QAction *helpAction, QAction *fullScreenAction, QAction *gridViewAction, QAction *flowViewAction,
                QAction *infoViewAction, QObject *parent = nullptr);

    QAction *backAction() const { return m_backAction; }
    QAction *forwardAction() const { return m_forwardAction; }
    QAction *optionsAction() const { return m_optionsAction; }
    QAction *serverAction() const { return m_serverAction; }
    QAction *helpAction() const { return m_helpAction; }
    QAction *fullScreenAction() const { return m_fullScreenAction; }
    QAction *gridViewAction() const { return m_gridViewAction; }
    QAction *flowViewAction() const { return m_flowViewAction; }
    QAction *infoViewAction() const { return m_infoViewAction; }

    QString folderName() const { return m_folderName; }
    QString searchText() const { return m_searchText; }
    QMenu *searchMenu() const { return m_searchMenu; }
    bool isEnabled() const { return m_enabled; }
    bool isSearchEnabled() const { return m_searchEnabled; }

    void setFolderName(const QString &name);
    // Shows the text in the search field; with notify, also searches for it.
    // The same text again does nothing.
    void setSearchText(const QString &text, bool notify);
    void setEnabled(bool enabled);
    void setSearchEnabled(bool enabled);
    void setSearchMenu(QMenu *menu);
    void requestSearchFocus();

    // The user's edit of the search field: stored and searched for as it is.
    void searchEdited(const QString &text);

signals:
    void folderNameChanged(const QString &name);
    void enabledChanged(bool enabled);
    // The field is to show the text; not a request to search.
    void searchTextSet(const QString &text);
    void searchEnabledChanged(bool enabled);
    void searchMenuChanged(QMenu *menu);
    void searchFocusRequested();
    // The text to search for, from the user or from setSearchText with notify.
    void searchChanged(const QString &text);

private:
    QAction *m_backAction;
    QAction *m_forwardAction;
    QAction *m_optionsAction;
    QAction *m_serverAction;
    QAction *m_helpAction;
    QAction *m_fullScreenAction;
    QAction *m_gridViewAction;
    QAction *m_flowViewAction;
    QAction *m_infoViewAction;
    QString m_folderName;
    QString m_searchText;
    QMenu *m_searchMenu = nullptr;
    bool m_enabled = true;
    bool m_searchEnabled = true;
};
