// The apply step of matching an existing list again: what changed is written
// in one transaction, after asking when other lists gain comics too.

#include "cbl/cblimportdialog.h"
#include "cbl/cblimportmodel.h"
#include "cbl/cbllistentries.h"
#include "db/missingcomiclinks.h"
#include "db/ownedconnection.h"
#include "util/librarypaths.h"

#include <QMessageBox>
#include <QSet>

// Writes the matches settled for an existing list back to the library and closes the dialog. Model
// rows and stored entries are compared pairwise by position, which gives the links to change and
// the placeholders or fileless comics whose entries move to a comic with a file. The database is
// opened twice, with the question about other lists between the two; cancelling it writes nothing
// and leaves the dialog open. Without changes the dialog accepts at once and emits no
// listEntriesChanged.
void CblImportDialog::applyChanges()
{
    if (!m_loaded)
        return;
    QList<EntryMatch> changes;
    QList<MissingComicRef> gaining;
    QSet<qulonglong> editedLists;
    int kind = ListItemId::readingListEntry;
    const QList<CblImportEntry> &entries = m_model->entries();
    for (qsizetype row = 0; row < entries.size() && row < m_listEntries.size(); ++row) {
        const CblListEntry &record = m_listEntries.at(row);
        editedLists.insert(record.listId);
        kind = record.item.kind == ListItemId::labelEntry ? ListItemId::labelEntry : ListItemId::readingListEntry;
        const CblImportEntry &entry = entries.at(row);
        // Null when nothing is chosen and also when a placeholder is; a chosen placeholder fits
        // neither branch below, so that entry keeps its link.
        const auto *chosen = entry.chosen ? std::get_if<CblLibraryComic>(&*entry.chosen) : nullptr;
        const auto *current = std::get_if<CblLibraryComic>(&record.link);
        if (chosen && chosen->hasFile) {
            if (!current || current->id != chosen->id) {
                changes.append({ record.item, chosen->id });
                // Moving an entry away from a comic that has a file adds nothing to gaining. The
                // second test may dereference current because a link that is not a placeholder is
                // a library comic.
                if (const auto *placeholder = std::get_if<CblLibraryPlaceholder>(&record.link))
                    gaining.append(PlaceholderId(placeholder->id));
                else if (!current->hasFile)
                    gaining.append(ComicInfoId(current->id));
            }
        } else if (!entry.chosen && current && current->hasFile) {
            changes.append({ record.item, std::nullopt });
        }
    }
    if (changes.isEmpty()) {
        accept();
        return;
    }

    const QString dataFolder = libraryDataFolderPath(m_libraryPath);
    bool applied = false;
    // Stays empty when the database cannot be opened, which skips the writing and ends in the
    // failure message.
    std::optional<QStringList> others;
    {
        OwnedConnection connection(dataFolder);
        if (connection.db().isOpen())
            others = listNamesGainingComic(gaining, kind, editedLists, connection.db());
    }
    if (others) {
        if (!others->isEmpty()) {
            QMessageBox question(
                    QMessageBox::Question, tr("Match to library comics"),
                    tr("This also gives comics to entries in %n other list(s): %1", nullptr, int(others->size()))
                            .arg(others->join(QStringLiteral(", "))),
                    QMessageBox::Apply | QMessageBox::Cancel, this);
            question.setObjectName(QStringLiteral("otherListsQuestion"));
            question.setDefaultButton(QMessageBox::Apply);
            if (question.exec() != QMessageBox::Apply)
                return;
        }
        // Outlives the connection below, since the covers are finished after it has closed,
        // whether or not the changes were applied.
        MissingComicLinkFiles files;
        {
            OwnedConnection connection(dataFolder);
            if (connection.db().isOpen() && connection.db().transaction()) {
                // The commit is tried only after the matches were written; if either fails, the
                // transaction is rolled back.
                applied = applyListEntryMatches(changes, dataFolder, connection.db(), files)
                        && connection.db().commit();
                if (!applied)
                    connection.db().rollback();
            }
        }
        finishPlaceholderLinkCovers(dataFolder, files, applied);
    }
    if (!applied) {
        QMessageBox box(QMessageBox::Critical, tr("Match to library comics"),
                        tr("The changes could not be applied. Nothing was changed."), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("applyFailedMessage"));
        box.exec();
        return;
    }
    emit listEntriesChanged();
    accept();
}
