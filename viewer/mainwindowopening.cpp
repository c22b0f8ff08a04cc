// How comics get into the window and how the reader moves on to the
// previous or next one: plain mode from disk, library mode over the
// library's local socket (and the library's database for a reading state
// no library program takes).

#include "mainwindowviewer.h"

#include "configuration.h"
#include "libraryclient/libraryreadingstate.h"
#include "libraryclient/tessarylocalclient.h"
#include "opening/folderneighbours.h"
#include "optionsdialog.h"
#include "pageview/viewer.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <optional>

namespace Tessary {

namespace {

// The hook lives in a function-local static, so it is built on first use and shared by every
// window in the process. An empty hook converts to false, which is how the choosers below decide
// to show Qt's own dialogs.
MainWindowViewer::FileDialogHook &fileDialogHook()
{
    static MainWindowViewer::FileDialogHook hook;
    return hook;
}

} // namespace

// Passing an empty hook brings the real dialogs back. The hook stays in place until it is
// replaced, so a test that sets one affects whatever runs after it in the same process.
void MainWindowViewer::setFileDialogHookForTesting(FileDialogHook hook)
{
    fileDialogHook() = std::move(hook);
}

// Returns an empty string when the user cancels, which open() checks before it touches any state.
// A hook gets the same caption, start folder and filter as the dialog would.
QString MainWindowViewer::chooseFile(const QString &caption, const QString &filter)
{
    if (fileDialogHook())
        return fileDialogHook()(caption, m_currentDirectory, filter);
    return QFileDialog::getOpenFileName(this, caption, m_currentDirectory, filter);
}

QString MainWindowViewer::chooseFolder(const QString &caption)
{
    if (fileDialogHook())
        return fileDialogHook()(caption, m_currentDirectory, QString());
    return QFileDialog::getExistingDirectory(this, caption, m_currentDirectory, QFileDialog::ShowDirsOnly);
}

// Unlike the two choosers above, this one starts from the folder remembered under the given key
// rather than from m_currentDirectory. It only reads that setting; the chosen folder is not stored
// here.
QString MainWindowViewer::choosePageFolder(const QString &caption, const QString &key)
{
    const QString start = Configuration::lastUsedFolder(settings, key);
    if (fileDialogHook())
        return fileDialogHook()(caption, start, QString());
    return QFileDialog::getExistingDirectory(this, caption, start, QFileDialog::ShowDirsOnly);
}

// Open dialogs

void MainWindowViewer::open()
{
    // Qt expects the patterns in parentheses, separated by spaces. Patterns *.a and *.b give
    // "Comic files (*.a *.b)".
    const QString filter = tr("Comic files") + QStringLiteral(" (") + comicFilePatterns().join(QLatin1Char(' '))
            + QStringLiteral(")");
    const QString path = chooseFile(tr("Open Comic"), filter);
    if (!path.isEmpty())
        openComicFromPath(path);
}

void MainWindowViewer::openFolder()
{
    const QString path = chooseFolder(tr("Open folder"));
    if (!path.isEmpty()) {
        openFolderFromPath(path);
        isClient = false;
    }
}

// Plain mode

void MainWindowViewer::openComicFromPath(const QString &pathArgument)
{
    const QString pathFile = pathArgument;
    openComic(pathFile);
    isClient = false;
    // Repeated on purpose: openComic already set these actions, but while isClient could still be
    // true from library mode, and then refreshPrevNextActions judged them by the sibling index.
    // With isClient now false, the neighbour paths decide.
    setPrevNextComicActionsEnabled(!m_previousComicPath.isEmpty(), !m_nextComicPath.isEmpty());
}

void MainWindowViewer::openSiblingComic(const QString &pathFile)
{
    openComic(pathFile);
}

// The shared steps for a comic file on disk. It leaves isClient alone, so a caller that leaves
// library mode has to clear the flag itself, as openComicFromPath does. Neighbours and reading
// modes are settled before the viewer starts on the file, and the recent list is updated last.
void MainWindowViewer::openComic(const QString &pathArgument)
{
    // A copy: the argument may be one of the neighbour paths the steps below
    // replace.
    const QString pathFile = pathArgument;
    const QFileInfo fi(pathFile);
    m_currentDirectory = fi.dir().absolutePath();
    m_currentComicPath = fi.absoluteFilePath();
    findSiblingComicsInFolder(fi.absolutePath(), fi.fileName());
    setWindowTitle(QStringLiteral("Tessary - ") + fi.fileName());
    enableActions();
    applyStoredReadingModes();
    viewer->open(pathFile, -1);
    Configuration::instance().updateOpenRecentList(fi.absoluteFilePath());
    updateRecentFileActions();
}

// A folder of pages is treated as one comic, so its neighbours are looked up in its parent under
// its own name. For /c/B, m_currentDirectory becomes /c/B while the search runs in /c for "B"; for
// a file /c/A the current directory would be /c.
void MainWindowViewer::openFolderSteps(const QString &pathDir)
{
    const QFileInfo fi(pathDir);
    m_currentDirectory = pathDir;
    m_currentComicPath = fi.absoluteFilePath();
    findSiblingComicsInFolder(fi.absolutePath(), fi.fileName());
    setWindowTitle(QStringLiteral("Tessary - ") + fi.fileName());
    enableActions();
    applyStoredReadingModes();
}

void MainWindowViewer::openFolderFromPath(const QString &pathArgument)
{
    // Copied because openFolderSteps overwrites m_currentDirectory and the neighbour paths, and
    // the argument may refer to one of them.
    const QString pathDir = pathArgument;
    openFolderSteps(pathDir);
    viewer->open(pathDir, -1);
    Configuration::instance().updateOpenRecentList(QFileInfo(pathDir).absoluteFilePath());
    updateRecentFileActions();
}

// Opens the folder at the page that imagePageInFolder finds for atFileName. This variant does not
// add the folder to the recent list.
void MainWindowViewer::openFolderFromPath(const QString &pathArgument, const QString &atFileName)
{
    const QString pathFile = pathArgument;
    openFolderSteps(pathFile);
    viewer->open(pathFile, imagePageInFolder(pathFile, atFileName));
}

void MainWindowViewer::findSiblingComicsInFolder(const QString &folder, const QString &fileName)
{
    // The namespace qualifier is needed: inside the class the member of the same name hides the
    // free function. An empty path in the result means there is no neighbour on that side.
    const FolderNeighbours neighbours = Tessary::findSiblingComicsInFolder(folder, fileName);
    m_previousComicPath = neighbours.previous;
    m_nextComicPath = neighbours.next;
    setPrevNextComicActionsEnabled(!m_previousComicPath.isEmpty(), !m_nextComicPath.isEmpty());
}

// Used on the plain mode paths, where both modes come from the settings. The setters that do not
// store are used so that opening a comic never writes the configuration back.
void MainWindowViewer::applyStoredReadingModes()
{
    const bool manga = Configuration::instance().getDoubleMangaPage();
    const bool continuous = Configuration::instance().getContinuousScroll();
    viewer->setMangaWithoutStoringSetting(manga);
    viewer->setContinuousScrollWithoutStoringSetting(continuous);
    updateModeActions(manga, continuous);
}

// Brings the checked menu entries in line with modes already given to the viewer. Continuous
// scroll takes precedence over the stored fit mode: with fit mode 2, ADJUST_HEIGHT_T is checked
// only if continuous is false. A fit mode other than 1, 2 or 3 falls back to fit to page.
void MainWindowViewer::updateModeActions(bool manga, bool continuous)
{
    if (QAction *mangaAction = actionById(QStringLiteral("DOUBLE_MANGA_PAGE_ACTION_T")))
        mangaAction->setChecked(manga);
    QString fitId = QStringLiteral("CONTINUOUS_SCROLL_ACTION_T");
    if (!continuous) {
        switch (Configuration::instance().getFitMode()) {
        case 1:
            fitId = QStringLiteral("ADJUST_WIDTH_T");
            break;
        case 2:
            fitId = QStringLiteral("ADJUST_HEIGHT_T");
            break;
        case 3:
            fitId = QStringLiteral("ADJUST_TO_FULL_SIZE_ACTION_T");
            break;
        default:
            fitId = QStringLiteral("FIT_TO_PAGE_ACTION_T");
            break;
        }
    }
    if (QAction *fit = actionById(fitId)) {
        // Checking a fit action through the group unchecks continuous
        // scroll, whose toggled(false) would write the setting.
        const bool blocked = fit->signalsBlocked();
        if (QAction *continuousAction = actionById(QStringLiteral("CONTINUOUS_SCROLL_ACTION_T"))) {
            const bool continuousBlocked = continuousAction->blockSignals(true);
            fit->setChecked(true);
            // Puts back the earlier state instead of simply unblocking, so a block set by a caller
            // survives.
            continuousAction->blockSignals(continuousBlocked);
        } else {
            fit->setChecked(true);
        }
        fit->blockSignals(blocked);
    }
    // The manga mode swaps what the left and right actions mean, so their enabled state and
    // tooltips must be worked out again here.
    refreshPrevNextActions();
}

// Recent files

void MainWindowViewer::updateRecentFileActions()
{
    const QStringList recent = Configuration::instance().openRecentList();
    const qsizetype shown = qMin(recent.size(), recentFileActions.size());
    for (qsizetype j = 0; j < recentFileActions.size(); ++j) {
        QAction *action = recentFileActions.at(j);
        if (j < shown) {
            action->setText(QFileInfo(recent.at(j)).fileName());
            action->setData(recent.at(j));
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
}

void MainWindowViewer::clearRecentFiles()
{
    Configuration::instance().clearOpenRecentList();
    updateRecentFileActions();
}

void MainWindowViewer::openRecent()
{
    // sender() is null unless this runs as a slot called by a signal; the null check in
    // openComicFromRecentAction then makes the call do nothing.
    openComicFromRecentAction(qobject_cast<QAction *>(sender()));
}

void MainWindowViewer::openLatestComic()
{
    if (!recentFileActions.isEmpty())
        openComicFromRecentAction(recentFileActions.constFirst());
}

// The path is checked on disk at the time of the click, since the file may have gone since it was
// listed. What is found there decides between the comic and the folder route.
void MainWindowViewer::openComicFromRecentAction(QAction *action)
{
    if (!action)
        return;
    const QString path = action->data().toString();
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists()) {
        if (info.isFile())
            openComicFromPath(path);
        else if (info.isDir())
            openFolderFromPath(path);
        return;
    }
    // The entry no longer leads anywhere, so the neighbours of the earlier comic are dropped along
    // with its pages.
    m_previousComicPath.clear();
    m_nextComicPath.clear();
    viewer->resetContent();
    viewer->showMessageErrorOpening();
}

// Library mode

void MainWindowViewer::open(const QString &path, quint64 comicId, LibraryId newLibraryId,
                            Tessary::OpenComicSource newSource)
{
    m_currentDirectory = path;
    libraryId = newLibraryId;
    source = newSource;
    enableActions();
    // The id must be in place before the request, as it is what tells the library which comic is
    // wanted. The request also delivers the siblings and the current index.
    currentComicDB.id = comicId;

    TessaryLocalClient client;
    if (!client.requestComicInfo(libraryId, currentComicDB, siblingComics, currentIndex, source)) {
        isClient = false;
        QMessageBox::information(this, QStringLiteral("Connection Error"),
                                 QStringLiteral("Unable to connect to TessaryLibrary"), QMessageBox::Ok);
        optionsDialog->setFilters(currentComicDB.info.brightness, currentComicDB.info.contrast,
                                  currentComicDB.info.gamma);
        return;
    }
    // A library that does not know the comic answers with its id alone:
    // there is nothing to open, and least of all the library's root folder.
    if (currentComicDB.path.isEmpty()) {
        isClient = false;
        viewer->resetContent();
        viewer->showMessageErrorOpening();
        return;
    }
    // Must be set before the nested open: through updateModeActions that call reaches
    // refreshPrevNextActions, which chooses between sibling index and neighbour paths by this
    // flag.
    isClient = true;
    open(path + currentComicDB.path, currentComicDB, siblingComics);
    optionsDialog->setFilters(currentComicDB.info.brightness, currentComicDB.info.contrast, currentComicDB.info.gamma);
}

void MainWindowViewer::open(const QString &path, ComicDB &comic, QList<ComicDB> &siblings)
{
    const QFileInfo fi(path);
    m_currentComicPath = fi.absoluteFilePath();
    setWindowTitle(QStringLiteral("Tessary - ") + comic.info.getTitleOrFileName(fi.fileName()));

    // The comic's own type outranks the settings here. Type 1 turns manga on, whatever the stored
    // manga setting says; type 3 forces continuous scroll; with other types, or none, manga is off
    // and continuous scroll follows the setting.
    const int type = comic.info.type.isValid() ? comic.info.type.toInt() : 0;
    const bool manga = type == 1;
    const bool continuous = type == 3 || Configuration::instance().getContinuousScroll();
    viewer->setMangaWithoutStoringSetting(manga);
    viewer->setContinuousScrollWithoutStoringSetting(continuous);
    updateModeActions(manga, continuous);

    viewer->open(path, comic);
    enableActions();
    setPrevNextComicActionsEnabled(currentIndex > 0, currentIndex >= 0 && currentIndex + 1 < siblings.size());
    optionsDialog->setFilters(currentComicDB.info.brightness, currentComicDB.info.contrast, currentComicDB.info.gamma);
}

// In library mode progress is sent before the bounds check, so asking for the next comic while on
// the last one still saves the page. At index 2 of 3 siblings, 3 >= 3 returns after the save.
// Without siblings, or in plain mode, the neighbour path is used.
void MainWindowViewer::openNextComic()
{
    if (isClient && !siblingComics.isEmpty()) {
        sendReadingProgress();
        if (currentIndex + 1 < 0 || currentIndex + 1 >= siblingComics.size())
            return;
        // The updated record has to go back into the list before currentComicDB is replaced, or
        // returning to this comic later would show its old reading state.
        syncCurrentComicIntoSiblings();
        currentIndex += 1;
        currentComicDB = siblingComics.at(currentIndex);
        open(m_currentDirectory + currentComicDB.path, currentComicDB, siblingComics);
    } else if (!m_nextComicPath.isEmpty()) {
        openComic(m_nextComicPath);
    }
}

void MainWindowViewer::openPreviousComic()
{
    if (isClient && !siblingComics.isEmpty()) {
        sendReadingProgress();
        if (currentIndex - 1 < 0 || currentIndex - 1 >= siblingComics.size())
            return;
        syncCurrentComicIntoSiblings();
        currentIndex -= 1;
        currentComicDB = siblingComics.at(currentIndex);
        open(m_currentDirectory + currentComicDB.path, currentComicDB, siblingComics);
    } else if (!m_previousComicPath.isEmpty()) {
        openComic(m_previousComicPath);
    }
}

// Left and right are screen directions: in manga mode reading runs right to left, so left means
// forward.
void MainWindowViewer::openLeftComic()
{
    if (viewer->getIsMangaMode())
        openNextComic();
    else
        openPreviousComic();
}

void MainWindowViewer::openRightComic()
{
    if (viewer->getIsMangaMode())
        openPreviousComic();
    else
        openNextComic();
}

// Matches by id rather than by currentIndex, so each entry with the same id gets the new state.
void MainWindowViewer::syncCurrentComicIntoSiblings()
{
    for (ComicDB &sibling : siblingComics) {
        if (sibling.id == currentComicDB.id)
            sibling = currentComicDB;
    }
}

// In library mode the index decides: at index 0 of 3 siblings, previous is off and next is on. An
// index below 0 turns both off.
void MainWindowViewer::refreshPrevNextActions()
{
    if (isClient)
        setPrevNextComicActionsEnabled(currentIndex > 0, currentIndex >= 0 && currentIndex + 1 < siblingComics.size());
    else
        setPrevNextComicActionsEnabled(!m_previousComicPath.isEmpty(), !m_nextComicPath.isEmpty());
}

// The arguments are in reading order, and the swap to screen order happens here, so callers must
// not swap them. For the first of three comics in manga mode, previous=false and next=true enable
// the OPEN_PREVIOUS action, with the tooltip "Open next comic". Nothing changes unless all four
// actions exist.
void MainWindowViewer::setPrevNextComicActionsEnabled(bool previous, bool next)
{
    QAction *previousComic = actionById(QStringLiteral("OPEN_PREVIOUS_COMIC_ACTION_T"));
    QAction *nextComic = actionById(QStringLiteral("OPEN_NEXT_COMIC_ACTION_T"));
    QAction *previousPage = actionById(QStringLiteral("PREV_ACTION_T"));
    QAction *nextPage = actionById(QStringLiteral("NEXT_ACTION_T"));
    if (!previousComic || !nextComic || !previousPage || !nextPage)
        return;
    // In manga order the left-hand actions lead forward.
    const bool manga = viewer->getIsMangaMode();
    previousComic->setEnabled(manga ? next : previous);
    nextComic->setEnabled(manga ? previous : next);
    previousComic->setToolTip(manga ? tr("Open next comic") : tr("Open previous comic"));
    nextComic->setToolTip(manga ? tr("Open previous comic") : tr("Open next comic"));
    previousPage->setToolTip(manga ? tr("Go to next page") : tr("Go to previous page"));
    nextPage->setToolTip(manga ? tr("Go to previous page") : tr("Go to next page"));
}

// Saves the state of the current comic, first through the library program and then, if that fails,
// straight into the library's database. The user is warned only when both fail.
void MainWindowViewer::sendReadingProgress()
{
    auto *client = new TessaryLocalClient();
    connect(client, &TessaryLocalClient::finished, client, &QObject::deleteLater);
    currentComicDB.info.lastTimeOpened = QVariant::fromValue<qint64>(QDateTime::currentSecsSinceEpoch());
    // Has to run before the comparison below, which reads currentPage from this record.
    viewer->updateComicReadingState(currentComicDB);

    // Finishing a comic also marks the next one as opened, so both conditions are needed: page 20
    // of 20 at index 3 of 5 siblings sends the next id, while at index 4 there is no next sibling
    // and only the current comic is sent.
    const bool lastPageReached = QVariant(currentComicDB.info.currentPage) == currentComicDB.info.numPages
            && currentIndex >= 0 && currentIndex + 1 < siblingComics.size();
    // Stays empty unless the last page was reached, so the database fallback gets the same
    // information as the library program would have.
    std::optional<quint64> nextComicId;
    bool sent = false;
    if (lastPageReached) {
        ComicDB &nextSibling = siblingComics[currentIndex + 1];
        // Set on the list entry itself, so the flag is still there when openNextComic copies that
        // entry into currentComicDB.
        nextSibling.info.hasBeenOpened = true;
        nextComicId = nextSibling.id;
        sent = client->sendComicInfo(libraryId, currentComicDB, nextSibling.id);
    } else {
        sent = client->sendComicInfo(libraryId, currentComicDB);
    }
    if (sent)
        return;
    // No library program took it: the library manager was closed before
    // this window. The library's database takes it in its place.
    if (storeReadingStateInLibrary(libraryId, currentComicDB, nextComicId))
        return;
    const QString comicName = currentComicDB.info.getTitleOrFileName(QFileInfo(m_currentComicPath).fileName());
    QMessageBox::warning(this, tr("Reading progress not saved"),
                         tr("The page you reached in %1 could not be stored: no library program answered and the "
                            "library could not be written. Open the comic from TessaryLibrary to go on from there.")
                                 .arg(comicName),
                         QMessageBox::Ok);
}

} // namespace Tessary
