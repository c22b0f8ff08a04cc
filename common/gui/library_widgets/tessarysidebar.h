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
    TessaryFoldersView *foldersView() const { return m_foldersView; }
    TessaryReadingListsView *readingListsView() const { return m_readingListsView; }
    TessaryLibraryListWidget *selectedLibrary() const { return m_selectedLibrary; }
    TessaryTitledToolBar *librariesTitle() const { return m_librariesTitle; }
    TessaryTitledToolBar *foldersTitle() const { return m_foldersTitle; }
    TessaryTitledToolBar *readingListsTitle() const { return m_readingListsTitle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void applyTheme(const Theme &current) override;

private:
    TessarySideBarSeparator *newSeparator();

    QSettings *m_settings;
    QSplitter *m_splitter;
    TessaryFoldersView *m_foldersView;
    TessaryReadingListsView *m_readingListsView;
    TessaryLibraryListWidget *m_selectedLibrary;
    TessaryTitledToolBar *m_librariesTitle;
    TessaryTitledToolBar *m_foldersTitle;
    TessaryTitledToolBar *m_readingListsTitle;
    QList<TessarySideBarSeparator *> m_separators;
};
