#pragma once

#include "actions/librarywindowactions.h"
#include "db/comicdb.h"

#include <QMainWindow>
#include <QUuid>

class QSettings;
class TessaryLibraries;

// The library manager's main window. It keeps the settings object on
// "TessaryLibrary.ini" with group libraryConfig entered for its whole life
// and the list of libraries, takes the servers' reports of outside changes
// and is installed by main as the application's event filter.
class LibraryWindow : public QMainWindow
{
    Q_OBJECT

public:
    LibraryWindow();
    ~LibraryWindow() override;

    QSettings *settings() const { return m_settings; }
    TessaryLibraries *libraries() const { return m_libraries; }
    // Every action of the window, built with it (the menus, tool bars and
    // views take theirs from here).
    LibraryWindowActions *actions() { return &m_actions; }

public slots:
    // A reading app changed the content of a library.
    void updateViewsOnLibraryContentChanged(QUuid libraryId);
    // A reading app changed one comic.
    void updateViewsOnComicUpdateWithId(qulonglong libraryId, qulonglong comicId);
    // The viewer reported a comic's reading state.
    void updateViewsOnComicUpdate(qulonglong libraryId, ComicDB comic);

protected:
    // Sees every event of the application before its target does.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QSettings *m_settings;
    TessaryLibraries *m_libraries;
    LibraryWindowActions m_actions;
};
