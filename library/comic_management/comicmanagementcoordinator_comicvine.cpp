#include "comic_management/comicmanagementcoordinator.h"

#include "comic_vine/apikeydialog.h"
#include "comic_vine/comicvinedialog.h"
#include "comic_vine/comicvinesettings.h"
#include "models/comicitemaccessors.h"
#include "models/foldermodel.h"

#include <QSettings>

// "Download tags from Comic Vine": the key first, then the wizard on the
// comics of the selection that can be tagged.

namespace {

// Read through a QSettings of its own: the window's settings object stays in
// its group for its whole life. Opened afresh each time, so that a key the
// key dialog has just stored is seen. The key itself is never read out here.
bool comicVineKeyStored()
{
    QSettings settings(ComicVineSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(ComicVineSettings::group);
    return !settings.value(ComicVineSettings::apiKeyKey).toString().isEmpty();
}

} // namespace

void ComicManagementCoordinator::showComicVineScraper()
{
    if (!comicVineKeyStored()) {
        {
            ApiKeyDialog dialog;
            dialog.exec();
        }
        if (!comicVineKeyStored())
            return;
    }

    const QModelIndexList indexes = workingSet(ComicModel::DownloadTags);
    QList<ComicRecord> records;
    records.reserve(indexes.size());
    const QList<ComicItem> &items = m_comicModel->items();
    for (const QModelIndex &index : indexes)
        records.append(comicRecordOf(items.at(index.row())));
    ComicVineDialog *dialog = m_comicVineDialog;
    if (records.isEmpty() || !dialog)
        return;

    dialog->setDatabasePath(m_folderModel->dataPath());
    dialog->setLibraryPath(m_currentLibraryPath());
    dialog->setCurrentFolderId(m_comicModel->mode() == ComicModel::Folder
                                       ? std::optional<FolderId>(FolderId(m_comicModel->sourceId()))
                                       : std::nullopt);
    dialog->setComics(records);
    emit currentSourceRefreshStarted();
    dialog->show();
}
