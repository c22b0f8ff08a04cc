#pragma once

#include "gui/themes/themable.h"

#include <QList>
#include <QWidget>

class QSettings;
class QSplitter;
class TessaryFoldersView;
class TessaryLibraryListWidget;
class TessaryReadingListsView;
class TessarySideBarSeparator;
class TessaryTitledToolBar;

// The left side of the library manager's window: the libraries, then the
// folder tree and the reading-list tree in a splitter whose handle carries
// the reading lists' title. The split is kept in the settings file
// ("libraryConfig/SIDEBAR_SPLITTER_STATUS") when the side bar is closed and
// restored when the next one is made.
class TessarySideBar
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit TessarySideBar(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Placed here; filled and connected by the main window.
    TessaryFoldersView *foldersView;
    TessaryReadingListsView *readingListsView;
    TessaryLibraryListWidget *selectedLibrary;
    TessaryTitledToolBar *librariesTitle;
    TessaryTitledToolBar *foldersTitle;
    TessaryTitledToolBar *readingListsTitle;

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void applyTheme(const Theme &current) override;

private:
    TessarySideBarSeparator *newSeparator();

    QSettings *m_settings;
    QSplitter *m_splitter;
    QList<TessarySideBarSeparator *> m_separators;
};
