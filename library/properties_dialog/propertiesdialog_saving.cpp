/*
 * Steps the dialog through a list of comic records and writes the user's edits to the database in
 * one transaction per save. openComicAt loads a record that can still be reloaded; save gathers
 * the modified widgets through metadataChanges and editedDate, applies them to copies of the
 * records and puts those copies into m_records only after the commit. With m_sequentialEditing
 * set, a save covers just the record at m_currentComicIndex, otherwise the whole list.
 * m_changesSaved remembers across several saves whether anything was written, and done turns it
 * into the accepted signal before clearing it.
 */
#include "propertiesdialog.h"
#include "propertiesdialog_p.h"

#include "db/comicrecordcheck.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "db/metadataupdatewriter.h"
#include "gui/widgets/tessaryfieldedit.h"
#include "gui/widgets/tessaryfieldplaintextedit.h"
#include "library/comicedit.h"
#include "library/coverreplacement.h"
#include "util/librarypaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QSet>
#include <QSqlDatabase>

using namespace PropertiesRecords;

namespace {

// Empty text becomes a null QVariant, so a field that the user clears is reported as null and not
// as an empty string.
QVariant editedText(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Flags and the custom cover left from an earlier use are dropped before the first record loads.
// The step of 1 lets openComicAt move forward if the chosen comic is gone, so false means that
// neither it nor a later one could be opened.
bool PropertiesDialog::setComicsForSequentialEditing(int currentComicIndex, const QList<ComicRecord> &records)
{
    m_sequentialEditing = true;
    m_coverChanged = false;
    m_changesSaved = false;
    m_customCover = QImage();
    m_records = records;
    m_currentComicIndex = currentComicIndex;
    return openComicAt(currentComicIndex, 1);
}

// Tries index first and then moves by step until a record reloads or the list ends. step must not
// be 0, or a missing record would be tried forever. With 5 records, index 3 and step 1, failures
// at 3 and 4 lead to 5, which ends the loop; m_currentComicIndex then keeps its old value.
bool PropertiesDialog::openComicAt(int index, int step)
{
    while (index >= 0 && index < m_records.size()) {
        // The inner scope ends the connection before the record is shown or a message box waits
        // for the user.
        std::optional<ComicRecord> fresh;
        {
            OwnedConnection connection(m_databasePath);
            if (connection.db().isOpen())
                fresh = DBHelper::reloadComicRecord(m_records.at(index), connection.db());
        }
        if (fresh) {
            // The reloaded record replaces the stored one, so the widgets and a later save start
            // from what the database holds now.
            m_records[index] = *fresh;
            m_currentComicIndex = index;
            loadComicRecord(m_records.at(index));
            updateSequentialButtons();
            return true;
        }
        QMessageBox::information(this, tr("Comic skipped"),
                                 tr("A comic was removed from the library or now has a different file, so it is "
                                    "skipped."),
                                 QMessageBox::Ok);
        index += step;
    }
    return false;
}

void PropertiesDialog::saveAndOpenPrevious()
{
    // save works on m_currentComicIndex, so it has to run before openComicAt moves that index.
    save();
    // From index 0 this asks for -1, which lies outside the list, so the dialog closes. A step of
    // -1 keeps skipping toward the start when comics are gone.
    if (openComicAt(m_currentComicIndex - 1, -1))
        repaint();
    else
        close();
}

void PropertiesDialog::saveAndOpenNext()
{
    save();
    if (openComicAt(m_currentComicIndex + 1, 1))
        repaint();
    else
        close();
}

// In tracking mode the same button creates the tracked issues instead of saving records. When
// either call returns false the dialog stays open, so the user's input is kept for another try.
void PropertiesDialog::saveAndClose()
{
    if (isTracking() ? trackIssues() : save())
        close();
}

// Only fields the user modified enter the update. This matters when several records are edited
// together: values that differ between them stay as they are unless the user typed over them.
DescriptiveComicMetadataUpdate PropertiesDialog::metadataChanges() const
{
    DescriptiveComicMetadataUpdate changes;
    const auto line = [&changes](const TessaryFieldEdit *edit, MetadataField field) {
        if (edit->isModified())
            changes.setField(field, editedText(edit->text()));
    };
    const auto text = [&changes](const TessaryFieldPlainTextEdit *edit, MetadataField field) {
        if (edit->document()->isModified())
            changes.setField(field, editedText(edit->toPlainText()));
    };
    line(m_seriesEdit, MetadataField::Series);
    line(m_titleEdit, MetadataField::Title);
    // These numbers belong to a single issue, so they are read only in sequential editing, where
    // save touches one record.
    if (m_sequentialEditing) {
        line(m_numberEdit, MetadataField::Number);
        line(m_arcNumberEdit, MetadataField::ArcNumber);
        line(m_alternateNumberEdit, MetadataField::AlternateNumber);
    }
    line(m_countEdit, MetadataField::Count);
    line(m_volumeEdit, MetadataField::Volume);
    line(m_storyArcEdit, MetadataField::StoryArc);
    line(m_arcCountEdit, MetadataField::ArcCount);
    line(m_alternateSeriesEdit, MetadataField::AlternateSeries);
    line(m_alternateCountEdit, MetadataField::AlternateCount);
    line(m_genreEdit, MetadataField::Genere);
    text(m_writerEdit, MetadataField::Writer);
    text(m_pencillerEdit, MetadataField::Penciller);
    text(m_inkerEdit, MetadataField::Inker);
    text(m_coloristEdit, MetadataField::Colorist);
    text(m_lettererEdit, MetadataField::Letterer);
    text(m_coverArtistEdit, MetadataField::CoverArtist);
    text(m_editorEdit, MetadataField::Editor);
    text(m_imprintEdit, MetadataField::Imprint);
    line(m_publisherEdit, MetadataField::Publisher);
    line(m_formatEdit, MetadataField::Format);
    // A partial check stands for no definite value and is not written. Going from Checked to
    // Unchecked writes false; going back to the initial state writes nothing.
    const Qt::CheckState color = m_colorCheck->checkState();
    if (color != Qt::PartiallyChecked && color != m_initialColorState)
        changes.setField(MetadataField::Color, color == Qt::Checked);
    line(m_languageEdit, MetadataField::LanguageISO);
    line(m_ageRatingEdit, MetadataField::AgeRating);
    text(m_synopsisEdit, MetadataField::Synopsis);
    text(m_charactersEdit, MetadataField::Characters);
    text(m_locationsEdit, MetadataField::Locations);
    text(m_teamsEdit, MetadataField::Teams);
    line(m_mainCharacterOrTeamEdit, MetadataField::MainCharacterOrTeam);
    line(m_seriesGroupEdit, MetadataField::SeriesGroup);
    text(m_reviewEdit, MetadataField::Review);
    text(m_notesEdit, MetadataField::Notes);
    text(m_tagsEdit, MetadataField::Tags);
    return changes;
}

// Merges the edited parts into the record's own day/month/year text, so each record keeps the
// parts the user left alone. A stored 5/3/1990 with the month changed to 4 gives 5/4/1990. nullopt
// means that no part was touched, while a null QVariant means that all three are now empty.
std::optional<QVariant> PropertiesDialog::editedDate(const DescriptiveComicMetadata &metadata) const
{
    if (!m_dayEdit->isModified() && !m_monthEdit->isModified() && !m_yearEdit->isModified())
        return std::nullopt;
    QStringList parts = textOf(metadata.date).split(QLatin1Char('/'), Qt::KeepEmptyParts);
    // An empty date splits into one part, not three. Replacing any such list with three empty
    // parts makes the index assignments below valid.
    if (parts.size() != 3)
        parts = { QString(), QString(), QString() };
    if (m_dayEdit->isModified())
        parts[0] = m_dayEdit->text();
    if (m_monthEdit->isModified())
        parts[1] = m_monthEdit->text();
    if (m_yearEdit->isModified())
        parts[2] = m_yearEdit->text();
    const QString date = parts.join(QLatin1Char('/'));
    return date == QStringLiteral("//") ? QVariant() : QVariant(date);
}

// Checks all records in range first and writes in a second pass, both on the same transaction. A
// failure shows a warning, leaves m_records as it was and returns false; a save without any change
// still returns true.
bool PropertiesDialog::save()
{
    const DescriptiveComicMetadataUpdate changes = metadataChanges();
    std::optional<int> newType;
    // The combo index itself is later cast to Tessary::FileType, so the order of the combo's
    // entries must match that enum. An index of -1 means that no type is chosen.
    if (m_typeCombo->currentIndex() != -1 && m_typeCombo->currentIndex() != m_initialTypeIndex)
        newType = m_typeCombo->currentIndex();

    QList<int> range;
    if (m_sequentialEditing) {
        if (m_currentComicIndex >= 0 && m_currentComicIndex < m_records.size())
            range.append(m_currentComicIndex);
    } else {
        for (int index = 0; index < m_records.size(); ++index)
            range.append(index);
    }

    // A comic or placeholder may occur more than once in the list; these sets make sure that each
    // id is written only once.
    QSet<PlaceholderId> seenPlaceholders;
    QSet<ComicInfoId> seenComicInfos;
    QHash<PlaceholderId, std::optional<QString>> oldPlaceholderCoverKeys;
    QList<std::pair<PlaceholderId, QString>> newPlaceholderCovers;
    QList<ComicInfoId> changedCoverIds;
    QList<std::pair<int, ComicRecord>> updatedRecords;
    updatedRecords.reserve(range.size());
    // Collects the result of the writes with &=, which still runs the call after an earlier
    // failure. One decision between commit and rollback follows the loop.
    bool ok = true;
    bool anyChange = false;
    bool recordMissing = false;
    bool saveFailed = false;

    {
        OwnedConnection connection(m_databasePath);
        QSqlDatabase &db = connection.db();
        if (!db.isOpen() || !db.transaction()) {
            saveFailed = true;
        } else {
            ComicRecordCheck check(db);
            for (int index : std::as_const(range)) {
                const ComicRecord &record = m_records.at(index);
                // One record that fails this check stops the whole save before anything has been
                // written, so a group of comics is never saved in part because one is gone.
                const std::optional<ComicRecordCheck::Presence> presence = check.check(record);
                if (!presence) {
                    recordMissing = true;
                    break;
                }
                if (const auto *placeholder = std::get_if<ComicRecordCase::Placeholder>(&record))
                    oldPlaceholderCoverKeys.insert(PlaceholderId(placeholder->placeholder.id),
                                                   presence->placeholderCoverKey);
            }
            if (recordMissing)
                db.rollback();
        }

        if (!recordMissing && !saveFailed) {
            ComicEdit edit(db);
            MetadataUpdateWriter writer(db);
            for (int index : std::as_const(range)) {
                // Both the record and the update are copies: m_records must stay unchanged until
                // the commit, and the merged date can differ from record to record.
                ComicRecord record = m_records.at(index);
                DescriptiveComicMetadataUpdate update = changes;
                if (const std::optional<QVariant> date = editedDate(metadataOf(record)))
                    update.setField(MetadataField::Date, *date);

                if (auto *placeholderCase = std::get_if<ComicRecordCase::Placeholder>(&record)) {
                    Placeholder &placeholder = placeholderCase->placeholder;
                    const PlaceholderId id(placeholder.id);
                    if (seenPlaceholders.contains(id))
                        continue;
                    seenPlaceholders.insert(id);
                    if (!update.isEmpty()) {
                        ok &= writer.updatePlaceholder(placeholder.id, update);
                        update.applyTo(placeholder);
                        anyChange = true;
                    }
                    if (m_coverChanged && !m_customCover.isNull()) {
                        // The cover is stored before the commit, outside the control of the
                        // transaction's rollback. Its key is therefore noted in
                        // newPlaceholderCovers, so it can be removed if the save fails.
                        const std::optional<QString> key = savePlaceholderCover(m_databasePath, m_customCover);
                        if (key) {
                            ok &= DBHelper::updatePlaceholderCover(placeholder.id, key, db);
                            newPlaceholderCovers.append({ id, *key });
                            placeholder.coverKey = key;
                        } else {
                            ok = false;
                        }
                        anyChange = true;
                    }
                    updatedRecords.append({ index, std::move(record) });
                    continue;
                }

                // Placeholders have left through continue above, so infoOf cannot return null
                // here.
                ComicInfo &info = *infoOf(record);
                const ComicInfoId id(info.id);
                if (seenComicInfos.contains(id))
                    continue;
                seenComicInfos.insert(id);
                if (!update.isEmpty()) {
                    ok &= writer.updateComic(info.id, update);
                    update.applyTo(info);
                    info.edited = true;
                    anyChange = true;
                }
                // Compared with each record's own type, so in a mixed selection only the records
                // that differ are written and marked as edited.
                if (newType && *newType != info.type.toInt()) {
                    ok &= DBHelper::updateComicType(info.id, static_cast<Tessary::FileType>(*newType), db);
                    info.type = *newType;
                    info.edited = true;
                    anyChange = true;
                }
                if (m_coverChanged) {
                    CoverReplacement replacement;
                    replacement.coverPath = comicCoverPath(m_libraryPath, info.hash);
                    if (prepareCoverChange(record, replacement)) {
                        // This takes the info still held in m_records, without the edits of this
                        // save, while updateComicCover gets the edited copy.
                        edit.replaceCover(replacement.coverPath, *infoOf(m_records.at(index)));
                        ok &= DBHelper::updateComicCover(info, db);
                        info.edited = true;
                        changedCoverIds.append(id);
                        anyChange = true;
                    }
                }
                updatedRecords.append({ index, std::move(record) });
            }

            bool committed = false;
            if (ok)
                committed = edit.commit();
            else
                edit.rollback();
            // Covers are removed only when the outcome is known: the replaced ones after a commit,
            // the new ones otherwise. Removing the old ones earlier would leave a rolled back
            // database pointing at covers that are gone.
            if (committed) {
                QList<QString> oldKeys;
                for (const auto &[placeholderId, key] : std::as_const(newPlaceholderCovers)) {
                    const std::optional<QString> old = oldPlaceholderCoverKeys.value(placeholderId);
                    if (old)
                        oldKeys.append(*old);
                }
                if (!oldKeys.isEmpty())
                    DBHelper::removePlaceholderCovers(m_databasePath, oldKeys);
            } else {
                QList<QString> newKeys;
                for (const auto &[placeholderId, key] : std::as_const(newPlaceholderCovers))
                    newKeys.append(key);
                if (!newKeys.isEmpty())
                    DBHelper::removePlaceholderCovers(m_databasePath, newKeys);
                newPlaceholderCovers.clear();
                saveFailed = true;
            }
        }
    }

    if (recordMissing) {
        QMessageBox::warning(this, tr("Changes not saved"),
                             tr("A comic that you are editing was removed from the library or now has a different "
                                "file. Your changes were not saved."),
                             QMessageBox::Ok);
        return false;
    }
    if (saveFailed) {
        QMessageBox::warning(this, tr("Changes not saved"), tr("The changes could not be saved."), QMessageBox::Ok);
        return false;
    }

    for (auto &[index, record] : updatedRecords)
        m_records[index] = std::move(record);
    // The |= keeps an earlier true, so a last save without changes does not hide those made on
    // previous comics.
    m_changesSaved |= anyChange;
    if (!changedCoverIds.isEmpty())
        emit coverChangedSignal(changedCoverIds);
    if (!newPlaceholderCovers.isEmpty()) {
        QHash<PlaceholderId, std::optional<QString>> keys;
        for (const auto &[placeholderId, key] : std::as_const(newPlaceholderCovers))
            keys.insert(placeholderId, key);
        emit placeholderCoverChanged(keys);
    }
    return true;
}

void PropertiesDialog::done(int result)
{
    if (isTracking())
        leaveTrackingMode();
    resetFields();
    // Closing a dialog with close() gives the result Rejected, even after successful saves, so
    // accepted is emitted here for them. With the result Accepted, QDialog::done emits it, and the
    // test avoids a second emission.
    if (m_changesSaved && result != QDialog::Accepted)
        emit accepted();
    m_changesSaved = false;
    QDialog::done(result);
}
