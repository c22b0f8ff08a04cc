// Writing a reading list out: the file chosen, the form taken from its
// suffix, CBL and JSON written at once, the web page once its covers are
// encoded on the thread pool.

#include "reading_lists/readinglistmanagementcoordinator.h"

#include "cbl/cbllistentry.h"
#include "cbl/cblwriters.h"
#include "models/comicitemaccessors.h"
#include "models/comicmodel.h"
#include "models/readinglistmodel.h"
#include "reading_lists/delayedprogressdialog.h"
#include "reading_lists/readinglistexportformat.h"
#include "reading_lists/readinglistpagecovers.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <memory>

// Entries come from a ComicModel filled here for the list's id, so the export does not depend on
// what a view shows. CBL and JSON are written before this returns. For the web page it returns
// once exportReadingListPage has started the encoding, and the file follows later.
void ReadingListManagementCoordinator::exportReadingList(const QModelIndex &list)
{
    // A valid index may still stand for a row that is not a reading list. The cast gives null for
    // such an item, and for a null one too.
    if (!list.isValid() || !dynamic_cast<ReadingListItem *>(ReadingListModel::itemOf(list)))
        return;
    // Id and name are copied before the file dialog opens. The dialog runs its own event loop, in
    // which the side bar's model may change and leave the index stale.
    const qulonglong listId = list.data(ReadingListModel::IDRole).toULongLong();
    const QString listName = list.data(Qt::DisplayRole).toString();

    const QList<ReadingListExportFormatEntry> formats = readingListExportFormats();
    QStringList filters;
    for (const ReadingListExportFormatEntry &entry : formats)
        filters << entry.filter;
    const QString startPath = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                      .filePath(defaultExportFileName(listName) + QStringLiteral(".cbl"));
    // Goes in as the filter shown first and comes back as the one the user picked. first() needs a
    // list that is not empty, so there must be at least one format.
    QString selectedFilter = filters.first();
    const QString chosen = QFileDialog::getSaveFileName(m_window, tr("Export reading list"), startPath,
                                                        filters.join(QStringLiteral(";;")), &selectedFilter);
    // An empty path means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    // From here on target.path is the file written; the chosen path is not used again.
    const ReadingListExportTarget target = readingListExportTarget(chosen, selectedFilter);

    ComicModel model;
    model.setupReadingListModelData(listId, libraryDataFolderPath(m_currentLibraryPath()));

    if (target.format == ReadingListExportFormat::WebPage) {
        // Two parallel lists: the path at position i belongs to the entry at position i, and
        // exportReadingListPage pairs them by that position alone.
        QList<ReadingListPageEntry> entries;
        QList<QString> coverPaths;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            const DescriptiveComicMetadata &metadata = model.items().at(row).metadata();
            ReadingListPageEntry entry;
            entry.title = index.data(ComicModel::TitleRole).toString();
            entry.details = pageEntryDetails(metadata.series.toString(), metadata.number.toString(),
                                             metadata.volume.toString(), metadata.date.toString());
            entry.missing = !index.data(ComicModel::AvailableRole).toBool();
            entries.append(entry);
            // Built-in pictures (the unavailable cover) are never embedded.
            const QUrl cover = index.data(ComicModel::CoverPathRole).toUrl();
            // A row without a local cover adds an empty string instead of being skipped. With
            // three rows and no cover for the second, the paths are a, empty, c, and c still falls
            // to the third entry.
            coverPaths.append(cover.isLocalFile() ? cover.toLocalFile() : QString());
        }
        exportReadingListPage(target.path, listName, entries, coverPaths);
        return;
    }

    QList<CblExportItem> items;
    for (int row = 0; row < model.rowCount(); ++row) {
        const std::optional<ListEntry> entry = model.listEntryForIndex(model.index(row, 0));
        // Rows the model has no list entry for are left out of CBL and JSON; the web page loop
        // above takes each row.
        if (!entry)
            continue;
        CblExportItem item;
        item.book = cblEntryForRecord(comicRecordOf(model.items().at(row)), *entry).book;
        // An entry without a stored source leaves both source fields of the item as they were
        // constructed.
        if (entry->source) {
            item.source = entry->source->source;
            item.sourceFormat = entry->source->format;
        }
        items.append(item);
    }
    // JSON gets a fresh identifier at each export, so exporting one list twice gives two different
    // ones. The XML writer takes none.
    const QByteArray bytes = target.format == ReadingListExportFormat::Json
            ? writeCblJson(listName, items, QUuid::createUuid().toString(QUuid::WithoutBraces))
            : writeCblXml(listName, items);
    writeExportFile(target.path, bytes);
}

// The lists are taken by value so that they can be moved into the finished handler, which runs
// after this function has returned.
void ReadingListManagementCoordinator::exportReadingListPage(const QString &path, const QString &listName,
                                                             QList<ReadingListPageEntry> entries,
                                                             QList<QString> coverPaths)
{
    // Shared with the handlers below, which keep the encoded covers alive until the page is built.
    auto covers = std::make_shared<ReadingListPageCovers>(coverPaths);
    // The total counts distinct cover files, not entries: ten entries sharing three files make a
    // bar of three steps.
    auto *progress = new DelayedProgressDialog(m_window, tr("Exporting reading list..."), int(covers->paths().size()));
    // A child of the progress object, so both go together once the page is written.
    auto *watcher = new QFutureWatcher<QByteArray>(progress);
    connect(watcher, &QFutureWatcherBase::progressValueChanged, progress, &DelayedProgressDialog::setValue);
    // Cancelling keeps further covers from starting, while those already being encoded run to
    // their end. The watcher still emits finished, so the handler below also closes a cancelled
    // export.
    connect(progress, &DelayedProgressDialog::canceled, watcher, &QFutureWatcherBase::cancel);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, covers, progress, watcher, path, listName, entries = std::move(entries),
             coverPaths = std::move(coverPaths)] {
                // Read before finish() is called: the watcher is a child of the progress object
                // and may no longer exist when the inner function runs.
                const bool cancelled = watcher->isCanceled();
                progress->finish([this, covers, cancelled, path, listName, entries, coverPaths]() mutable {
                    if (cancelled)
                        return;
                    // A cover that could not be encoded comes back empty, as does an empty path,
                    // and the page then shows its blank block instead.
                    for (qsizetype i = 0; i < entries.size(); ++i)
                        entries[i].cover = covers->coverFor(coverPaths.at(i));
                    writeExportFile(path, buildReadingListPage(listName, entries, QDate::currentDate()));
                });
            });
    // Set after the connections, so no progress or finished signal can pass before someone
    // listens.
    watcher->setFuture(covers->start());
}

bool ReadingListManagementCoordinator::writeExportFile(const QString &path, const QByteArray &data)
{
    // The file is replaced by the commit alone: a failed export leaves the
    // one there as it was.
    QSaveFile file(path);
    // The steps stop at the first failure. After a short write commit() is not reached, and the
    // destructor of QSaveFile throws the temporary file away.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    QMessageBox::critical(m_window, tr("Export reading list"), tr("The file could not be written."), QMessageBox::Ok);
    return false;
}
