// Opening comics in the viewer or an external reader, and showing their file.

#include "comic_management/comicmanagementcoordinator.h"

#include "comic_management/filereveal.h"
#include "comic_management/viewerlaunch.h"
#include "models/comicitemaccessors.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <variant>

namespace {

// The comic of a row that is a library comic (not a deleted comic or a
// placeholder); null otherwise.
const ComicDB *openableComicAt(const ComicModel &model, const QModelIndex &index)
{
    // An index of another model could have a row number that fits by chance, so the model is
    // compared too. The pointer returned leads into the model's items and must not be kept across
    // a change of them.
    if (!index.isValid() || index.model() != &model || index.row() >= model.items().size())
        return nullptr;
    return model.items().at(index.row()).comicRecord();
}

} // namespace

void ComicManagementCoordinator::openCurrentComic()
{
    if (!m_comicActionsEnabled())
        return;
    const QModelIndex index = m_currentComicIndex();
    if (!openableComicAt(*m_comicModel, index))
        return;
    // The row only shows that there is a comic to open; the one passed on is fetched through
    // getComic, and nothing opens if that yields none.
    const std::optional<ComicDB> comic = m_comicModel->getComic(index);
    if (!comic)
        return;
    const ComicRowId rowId = comicRowIdOf(m_comicModel->items().at(index.row()));
    const auto *entry = std::get_if<ListItemId>(&rowId);
    // Only an entry of the readingListEntry kind passes on its id; other rows give 0.
    const qulonglong entryId = entry && entry->kind == ListItemId::readingListEntry ? entry->id : 0;
    openComic(*comic, m_comicModel->mode(), entryId);
}

void ComicManagementCoordinator::openComic(ComicDB comic, ComicModel::Mode mode)
{
    // No row is known here, so the viewer gets 0 as the entry.
    openComic(comic, mode, 0);
}

void ComicManagementCoordinator::openComic(const ComicDB &comic, ComicModel::Mode mode, qulonglong entryId)
{
    const QString libraryPath = m_currentLibraryPath();
    const QString command = m_settings->value(QStringLiteral("THIRD_PARTY_READER_COMMAND"), QString()).toString();
    if (!command.isEmpty()) {
        // A command of spaces only is still a command: the user asked for a
        // reader, so the failure is the reader's.
        if (!runThirdPartyReader(command, QDir::cleanPath(libraryPath + comic.path)))
            QMessageBox::critical(m_parentWindow, tr("Error"), tr("Error opening comic with third party reader."),
                                  QMessageBox::Ok);
        // A configured reader replaces the viewer entirely: even when it fails to start, the
        // viewer is not tried.
        return;
    }
    const bool fromReadingList = mode == ComicModel::ReadingList;
    // In ReadingList mode, source 7 and entry 42 give { 1, 7, 42 }; in any other mode the same
    // values give { 0, 7, 0 }.
    const ViewerLaunchSource source { fromReadingList ? 1 : 0, m_comicModel->sourceId(),
                                      fromReadingList ? entryId : 0 };
    if (!openComicInViewer(comic, m_currentLibraryId(), libraryPath, source, m_viewerFolder))
        QMessageBox::critical(m_parentWindow, tr("Tessary not found"),
                              tr("Tessary not found. Tessary should be installed in the same folder as "
                                 "TessaryLibrary."),
                              QMessageBox::Ok);
}

void ComicManagementCoordinator::openContainingFolderOfCurrentComic()
{
    // Unlike opening, this does not ask m_comicActionsEnabled; a row without a library comic is
    // ignored silently.
    const ComicDB *comic = openableComicAt(*m_comicModel, m_currentComicIndex());
    if (!comic)
        return;
    const QString filePath = QDir::cleanPath(m_currentLibraryPath() + comic->path);
    // Made absolute because a relative library path would depend on the working directory.
    showFileInFileManager(QFileInfo(filePath).absoluteFilePath());
}
