#include "comic_management/comicmanagementcoordinator.h"

#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "models/foldermodel.h"
#include "properties_dialog/propertiesdialog.h"

#include <QDir>

// The properties dialog in its tracking mode, for the folder or the reading
// list the comic model shows. Nothing is shown when the library cannot tell
// what the folder or list holds.

void ComicManagementCoordinator::trackMissingIssues(qulonglong folderId)
{
    if (!m_propertiesDialog)
        return;
    const QString dataFolder = m_folderModel->dataPath();
    std::optional<Folder> folder;
    std::optional<QList<QString>> numbers;
    DescriptiveComicMetadata run;
    {
        OwnedConnection connection(dataFolder);
        if (!connection.isOpen())
            return;
        folder = DBHelper::loadFolder(folderId, connection.db());
        numbers = DBHelper::folderIssueNumbers(folderId, connection.db());
        run = DBHelper::folderSeriesDefaults(folderId, connection.db());
    }
    if (!folder || !numbers)
        return;
    m_propertiesDialog->setDatabasePath(dataFolder);
    m_propertiesDialog->setLibraryPath(m_currentLibraryPath());
    // The root row's stored name ("root") means nothing to the user: the
    // library's own folder names it.
    const QString name = folder->path == QStringLiteral("/") ? QDir(m_currentLibraryPath()).dirName() : folder->name;
    m_propertiesDialog->setTrackMissingIssues(FolderId(folderId), name, run, *numbers);
    beginPropertiesRefresh();
    m_propertiesDialog->show();
}

void ComicManagementCoordinator::trackMissingIssuesInReadingList(qulonglong readingListId)
{
    if (!m_propertiesDialog)
        return;
    const QString dataFolder = m_folderModel->dataPath();
    std::optional<ReadingList> list;
    {
        OwnedConnection connection(dataFolder);
        if (!connection.isOpen())
            return;
        list = DBHelper::loadReadingListInfo(readingListId, connection.db());
    }
    if (!list)
        return;
    m_propertiesDialog->setDatabasePath(dataFolder);
    m_propertiesDialog->setLibraryPath(m_currentLibraryPath());
    m_propertiesDialog->setTrackMissingIssues(ReadingListId(readingListId), list->name);
    beginPropertiesRefresh();
    m_propertiesDialog->show();
}
