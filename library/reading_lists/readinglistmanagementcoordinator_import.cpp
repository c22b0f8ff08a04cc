// Reading lists brought in from CBL files, and the entries of a list or
// label matched again with the library's comics, both through the CBL
// import dialog.

#include "reading_lists/readinglistmanagementcoordinator.h"

#include "cbl/cblimportdialog.h"
#include "cbl/cbllistentry.h"
#include "models/comicitemaccessors.h"
#include "models/comicmodel.h"
#include "models/readinglistmodel.h"
#include "util/librarypaths.h"

#include <QFileDialog>

void ReadingListManagementCoordinator::importReadingLists()
{
    const QStringList files = QFileDialog::getOpenFileNames(m_window, tr("Import reading lists"), QString(),
                                                            tr("Reading lists (*.cbl *.json);;All files (*)"));
    if (files.isEmpty())
        return;
    CblImportDialog dialog(files, m_currentLibraryPath(), m_window);
    // Each list the dialog stores shows up in the side bar at once.
    connect(&dialog, &CblImportDialog::readingListImported, m_readingListModel, &ReadingListModel::appendReadingList);
    dialog.exec();
}

void ReadingListManagementCoordinator::matchListToLibraryComics(ListKind listKind, qulonglong listId,
                                                                const QString &name)
{
    const QString libraryPath = m_currentLibraryPath();
    ComicModel model;
    if (listKind == ListKind::Label)
        model.setupLabelModelData(listId, libraryDataFolderPath(libraryPath));
    else
        model.setupReadingListModelData(listId, libraryDataFolderPath(libraryPath));

    QList<CblListEntry> entries;
    for (int row = 0; row < model.rowCount(); ++row) {
        const std::optional<ListEntry> entry = model.listEntryForIndex(model.index(row, 0));
        if (entry)
            entries.append(cblEntryForRecord(comicRecordOf(model.items().at(row)), *entry));
    }
    CblImportDialog dialog(name, entries, libraryPath, m_window);
    connect(&dialog, &CblImportDialog::listEntriesChanged, this, &ReadingListManagementCoordinator::listEntriesChanged);
    dialog.exec();
}
