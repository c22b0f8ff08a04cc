#pragma once

#include "db/comicdb.h"
#include "gui/themes/themable.h"
#include "libraryclient/opencomicsource.h"
#include "mainwindowactionrows.h"
#include "util/libraryid.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <span>

class EditShortcutsDialog;
class HelpAboutDialog;
class HttpVersionChecker;
class QAction;
class QActionGroup;
class QIcon;
class QMenu;
class QMessageBox;
class QSettings;
class QToolBar;
class QToolButton;
class TessarySlider;
class TessaryTranslator;
class Viewer;

namespace Tessary {
class OptionsDialog;
}

namespace Tessary {

// The viewer program's only window: the page view in the middle, one tool
// bar, the program's actions, the window's geometry and its full-screen and
// tool-bar states, and which comic is open: in plain mode a file or folder
// from disk with its neighbours in the folder, in library mode a comic of a
// library with the siblings the library sent, whose reading state goes back
// to the library when the reader leaves it or closes the window.
class MainWindowViewer
    : public QMainWindow
    , protected Themable
{
    Q_OBJECT

public:
    // versionFileUrl: where the update check reads the published version;
    // the program passes the build's address, and empty means no check.
    explicit MainWindowViewer(const QString &versionFileUrl = QString());
    ~MainWindowViewer() override;

    const QString &currentDirectory() const { return m_currentDirectory; }
    const QString &currentComicPath() const { return m_currentComicPath; }
    const QString &previousComicPath() const { return m_previousComicPath; }
    const QString &nextComicPath() const { return m_nextComicPath; }
    bool isLibraryClient() const { return isClient; }
    bool isFullScreenMode() const { return fullscreen; }
    bool areToolBarsVisible() const { return toolbarsVisible; }
    const ComicDB &currentLibraryComic() const { return currentComicDB; }
    const QList<ComicDB> &libraryComicSiblings() const { return siblingComics; }
    int libraryComicIndex() const { return currentIndex; }
    Viewer *pageView() const { return viewer; }
    QToolBar *toolBar() const { return comicToolBar; }
    OptionsDialog *options() const { return optionsDialog; }
    EditShortcutsDialog *shortcutsDialog() const { return editShortcutsDialog; }
    HelpAboutDialog *helpDialog() const { return helpAboutDialog; }
    TessarySlider *zoomSlider() const { return m_zoomSlider; }
    QToolButton *openButton() const { return m_openButton; }
    // The translator panel over the page view (its child), hidden at first.
    TessaryTranslator *translatorPanel() const { return translator; }
    QMenu *recentMenu() const { return m_recentMenu; }
    QAction *zoomSliderAction() const { return showZoomSliderAction; }
    QAction *closeAction() const { return closeWindowAction; }
    QAction *clearRecentFilesAction() const { return clearRecentAction; }
    const QList<QAction *> &recentActions() const { return recentFileActions; }
    const QList<QAction *> &magnifyingGlassCommands() const { return magnifyingGlassActions; }
    const QList<QAction *> &readingCommands() const { return readingActions; }
    // The update check of this start, null when none ran.
    HttpVersionChecker *versionChecker() const { return m_versionChecker; }
    // The action of an id ("NEXT_ACTION_T", ...), of the table or one that
    // exists only for its key, else null.
    QAction *actionById(const QString &id) const;

    // Tests answer the update offer in place of a person: the hook gets the
    // box before it is shown and returns the button chosen.
    using MessageBoxHook = std::function<int(QMessageBox &box)>;
    static void setUpdateOfferHookForTesting(MessageBoxHook hook);

    // Tests answer the open dialogs, and the folder dialogs of saving and
    // extracting pages, in place of a person: the hook gets the caption,
    // start folder and filter (empty for a folder) and returns the choice.
    using FileDialogHook = std::function<QString(const QString &caption, const QString &folder, const QString &filter)>;
    static void setFileDialogHookForTesting(FileDialogHook hook);

public slots:
    void open();
    void open(const QString &path, ComicDB &comic, QList<ComicDB> &siblings);
    void open(const QString &path, quint64 comicId, LibraryId libraryId, Tessary::OpenComicSource source);
    void openFolder();
    void openRecent();
    void openLatestComic();
    void openComicFromRecentAction(QAction *action);
    void saveImage();
    void extractPages();
    void toggleToolBars();
    void hideToolBars();
    void showToolBars();
    void enableActions();
    void disableActions();
    void disablePreviousNextComicActions();
    void toggleFullScreen();
    void toFullScreen();
    void toNormal();
    void loadConfiguration();
    void newVersion();
    void openPreviousComic();
    void openNextComic();
    void openLeftComic();
    void openRightComic();
    void openComicFromPath(const QString &pathFile);
    void openSiblingComic(const QString &pathFile);
    void openComic(const QString &pathFile);
    void openFolderFromPath(const QString &pathDir);
    void openFolderFromPath(const QString &pathFile, const QString &atFileName);
    void adjustToFullSizeSwitch();
    void fitToPageSwitch();
    void resetZoomLevel();
    void increasePageZoomLevel();
    void decreasePageZoomLevel();
    void reloadOptions();
    void updateContextMenuPolicy();
    void fitToWidth();
    void fitToHeight();
    void toggleWidthHeight();
    // Asks the published version at versionFileUrl when the last check is
    // old enough (LAST_VERSION_CHECK, NUM_DAYS_BETWEEN_VERSION_CHECKS).
    void checkNewVersion(const QString &versionFileUrl);
    void processReset();
    void setUpShortcutsManagement();
    void refreshPrevNextActions();
    void toggleFitToWidthSlider();
    void onEscapePressed();
    // "Show Dictionary": the translator panel in, or out when it is shown.
    void translatorSwitch();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void applyTheme(const Theme &theme) override;

private:
    void setupUI();
    void placeWindow();
    void createActions();
    void createToolBars();
    // The action table and the shortcut editor's groups (mainwindowactions.cpp).
    static std::span<const ViewerActionRow> actionRows();
    static std::span<const ViewerShortcutGroupRow> shortcutGroupRows();
    // A magnifying glass or reading command: wired to the page view and
    // listed with its kind, which the window enables and disables together.
    template<typename Slot> void addGlassCommand(QAction *action, Slot slot);
    template<typename Slot> void addReadingCommand(QAction *action, Slot slot);
    void addToolbarTwin(QAction *action);
    void setActionIcons(QAction *action, const QIcon &icon, const QIcon &icon18);
    void createDialogs();
    void createTranslator();
    void dropVersionChecker();
    void setActionsEnabled(bool enabled);
    void setFitMode(int fitMode);
    void updateRecentFileActions();
    void clearRecentFiles();
    void findSiblingComicsInFolder(const QString &folder, const QString &fileName);
    void applyStoredReadingModes();
    void updateModeActions(bool manga, bool continuous);
    void setPrevNextComicActionsEnabled(bool previous, bool next);
    void syncCurrentComicIntoSiblings();
    void sendReadingProgress();
    void openFolderSteps(const QString &pathDir);
    QString chooseFile(const QString &caption, const QString &filter);
    QString chooseFolder(const QString &caption);
    QString choosePageFolder(const QString &caption, const QString &key);
    QString pageFileBaseName() const;

    QSettings *settings = nullptr;
    Viewer *viewer = nullptr;
    TessaryTranslator *translator = nullptr;
    OptionsDialog *optionsDialog = nullptr;
    HelpAboutDialog *helpAboutDialog = nullptr;
    EditShortcutsDialog *editShortcutsDialog = nullptr;
    QToolBar *comicToolBar = nullptr;
    QToolButton *m_openButton = nullptr;
    QMenu *m_recentMenu = nullptr;
    TessarySlider *m_zoomSlider = nullptr;
    HttpVersionChecker *m_versionChecker = nullptr;

    // Every action with an id: the table's and those that exist only for
    // their keys.
    QList<QAction *> tableActions;
    QList<QAction *> recentFileActions;
    QList<QAction *> magnifyingGlassActions;
    QList<QAction *> readingActions;
    QActionGroup *fitGroup = nullptr;
    QAction *clearRecentAction = nullptr;
    QAction *closeWindowAction = nullptr;
    QAction *showZoomSliderAction = nullptr;

    QString m_currentDirectory = QStringLiteral(".");
    QString m_currentComicPath;
    QString m_previousComicPath;
    QString m_nextComicPath;

    bool fullscreen = false;
    bool toolbarsVisible = false;
    bool wasMaximized = false;
    QByteArray normalGeometry;

    bool isClient = false;
    LibraryId libraryId = 0;
    Tessary::OpenComicSource source;
    ComicDB currentComicDB;
    QList<ComicDB> siblingComics;
    int currentIndex = -1;
};

} // namespace Tessary
