/*
 * Fills the dialog's widgets from records and, for a selection of several, reduces them to what
 * the records share. The first record is loaded in full; the others are then compared with what
 * the fields show, and a field with a differing value is cleared. This order matters, because the
 * comparison reads the widgets and not the first record. The states of the colour box and the type
 * list are noted last, once nothing in the load will change them any more. Cover lookup for each
 * kind of record is here too, and is also used by the blurred cover of a selection.
 */
#include "propertiesdialog.h"
#include "propertiesdialog_p.h"

#include "blurredimage.h"
#include "gui/widgets/coverlabel.h"
#include "gui/widgets/tessaryfieldedit.h"
#include "gui/widgets/tessaryfieldplaintextedit.h"
#include "util/librarypaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>

using namespace PropertiesRecords;

namespace {

// Base address for the link that loadComicRecord() builds from a record's Comic Vine id.
const QString comicVineSite = QStringLiteral("https://comicvine.gamespot.com");

// Clears the modified flag after setting the text, so that the flag afterwards speaks only of
// edits made since the load.
void setLineText(TessaryFieldEdit *edit, const QVariant &value)
{
    edit->setText(textOf(value));
    edit->setModified(false);
}

// The same rule as for line fields, but a text editor keeps its modified flag in its document.
void setPlainText(TessaryFieldPlainTextEdit *edit, const QVariant &value)
{
    edit->setPlainText(textOf(value));
    edit->document()->setModified(false);
}

// A date that does not split into day, month and year empties the three
// fields, so they never show what the previous record left in them.
QStringList dateParts(const QVariant &date)
{
    if (date.isNull())
        return { QString(), QString(), QString() };
    // Empty parts must be kept: "/3/2012" splits into an empty day, 3 and 2012. Without them only
    // two parts would be left and the whole date would be dropped.
    const QStringList parts = date.toString().split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return { QString(), QString(), QString() };
    return parts;
}

} // namespace

// Pairs each compared line field with its column. The issue, arc and alternate numbers are left
// out, and the date is compared part by part elsewhere. A new line field needs an entry here as
// well as a line in loadComicRecord(); without the entry, a selection would go on showing the
// first record's value.
QList<std::pair<TessaryFieldEdit *, MetadataField>> PropertiesDialog::comparedLineFields() const
{
    return {
        { m_seriesEdit, MetadataField::Series },
        { m_titleEdit, MetadataField::Title },
        { m_countEdit, MetadataField::Count },
        { m_volumeEdit, MetadataField::Volume },
        { m_storyArcEdit, MetadataField::StoryArc },
        { m_arcCountEdit, MetadataField::ArcCount },
        { m_alternateSeriesEdit, MetadataField::AlternateSeries },
        { m_alternateCountEdit, MetadataField::AlternateCount },
        { m_genreEdit, MetadataField::Genere },
        { m_seriesGroupEdit, MetadataField::SeriesGroup },
        { m_publisherEdit, MetadataField::Publisher },
        { m_formatEdit, MetadataField::Format },
        { m_languageEdit, MetadataField::LanguageISO },
        { m_ageRatingEdit, MetadataField::AgeRating },
        { m_mainCharacterOrTeamEdit, MetadataField::MainCharacterOrTeam },
    };
}

// Used for loading as well as for comparing, so a text field added here gets both.
QList<std::pair<TessaryFieldPlainTextEdit *, MetadataField>> PropertiesDialog::textFields() const
{
    return {
        { m_writerEdit, MetadataField::Writer },     { m_pencillerEdit, MetadataField::Penciller },
        { m_inkerEdit, MetadataField::Inker },       { m_coloristEdit, MetadataField::Colorist },
        { m_lettererEdit, MetadataField::Letterer }, { m_coverArtistEdit, MetadataField::CoverArtist },
        { m_editorEdit, MetadataField::Editor },     { m_imprintEdit, MetadataField::Imprint },
        { m_synopsisEdit, MetadataField::Synopsis }, { m_charactersEdit, MetadataField::Characters },
        { m_teamsEdit, MetadataField::Teams },       { m_locationsEdit, MetadataField::Locations },
        { m_reviewEdit, MetadataField::Review },     { m_notesEdit, MetadataField::Notes },
        { m_tagsEdit, MetadataField::Tags },
    };
}

// Joins the two parts without adding a separator, so one of them has to bring it: "/comics" and
// "/a/b.cbz" give "/comics/a/b.cbz".
QString PropertiesDialog::comicFilePath(const ComicDB &comic) const
{
    return m_libraryPath + comic.path;
}

// Shows one record of any kind, replacing what the previous one left in the widgets. The record's
// ComicInfo may be absent; whatever depends on it then gets a neutral value, such as "-" for the
// size. Pages can be turned only for comics, while a custom image can be chosen for every record.
void PropertiesDialog::loadComicRecord(const ComicRecord &record)
{
    const DescriptiveComicMetadata &metadata = metadataOf(record);
    const ComicInfo *info = infoOf(record);
    const bool comic = isComic(record);

    // An image chosen for the previous record must not be carried over to this one.
    m_customCover = QImage();
    setLineText(m_seriesEdit, metadata.series);
    setLineText(m_titleEdit, metadata.title);

    if (metadata.comicVineID.isNull()) {
        m_comicVineLinkLabel->hide();
    } else {
        // The id is escaped because it ends up inside an HTML attribute, where a quote would end
        // the link early. Passing both values to one arg() call keeps a percent sign in the id
        // from being taken for a placeholder.
        m_comicVineLinkLabel->setText(
                tr("Comic Vine link: <a style='color: #FFCB00; text-decoration:none; font-weight:bold;' "
                   "href=\"%1/comic/4000-%2/\"> view </a>")
                        .arg(comicVineSite, metadata.comicVineID.toString().toHtmlEscaped()));
        m_comicVineLinkLabel->show();
    }

    m_coverChanged = false;
    m_previousCoverPageButton->setEnabled(comic);
    m_nextCoverPageButton->setEnabled(comic);
    m_resetCoverButton->setEnabled(comic);
    m_customCoverButton->setEnabled(true);

    // No stored page is shown as page 1, which is also where paging starts from.
    if (!info || info->coverPage.isNull()) {
        m_coverPageNumberLabel->setText(QStringLiteral("1"));
    } else {
        m_coverPageNumberLabel->setText(QString::number(info->coverPage.toInt()));
        m_coverPageNumberLabel->adjustSize();
        updateCoverBoxForSingleComic();
        if (comic) {
            const ComicDB &comicDb = std::get<ComicRecordCase::Comic>(record).comic;
            // Pages cannot be rendered without the file, so paging is switched off. The message
            // box is modal, and the rest of the record is loaded only after it has been closed.
            if (!QFileInfo::exists(comicFilePath(comicDb))) {
                QMessageBox::warning(this, tr("Not found"), tr("Comic not found. You should update your library."),
                                     QMessageBox::Ok);
                m_previousCoverPageButton->setEnabled(false);
                m_nextCoverPageButton->setEnabled(false);
            }
        }
    }

    // The braced list compiles only while all its pairs have the same type, so an editor of
    // another class cannot be added to it.
    for (const auto &[edit, field] :
         { std::pair { m_numberEdit, MetadataField::Number }, std::pair { m_countEdit, MetadataField::Count },
           std::pair { m_volumeEdit, MetadataField::Volume }, std::pair { m_storyArcEdit, MetadataField::StoryArc },
           std::pair { m_arcNumberEdit, MetadataField::ArcNumber },
           std::pair { m_arcCountEdit, MetadataField::ArcCount },
           std::pair { m_alternateSeriesEdit, MetadataField::AlternateSeries },
           std::pair { m_alternateNumberEdit, MetadataField::AlternateNumber },
           std::pair { m_alternateCountEdit, MetadataField::AlternateCount },
           std::pair { m_seriesGroupEdit, MetadataField::SeriesGroup },
           std::pair { m_genreEdit, MetadataField::Genere } })
        setLineText(edit, metadata.field(field));
    for (const auto &[edit, field] : textFields())
        setPlainText(edit, metadata.field(field));

    if (info) {
        // What follows the first 40 characters of the hash is read as the file size in bytes:
        // 52428800 is shown as 50.00Mb. Text that is not a number counts as 0.
        const qint64 bytes = info->hash.mid(40).toLongLong();
        m_sizeLabel->setText(QString::number(bytes / 1024.0 / 1024.0, 'f', 2) + QStringLiteral("Mb"));
    } else {
        m_sizeLabel->setText(QStringLiteral("-"));
    }

    // The list has three entries whatever the stored date looks like, so the fixed positions below
    // are in range.
    const QStringList date = dateParts(metadata.date);
    setLineText(m_dayEdit, date.at(0));
    setLineText(m_monthEdit, date.at(1));
    setLineText(m_yearEdit, date.at(2));

    setLineText(m_publisherEdit, metadata.publisher);
    setLineText(m_formatEdit, metadata.format);
    // A missing value gets its own state, so that it is not mistaken for "not in colour".
    if (metadata.color.isNull())
        m_colorCheck->setCheckState(Qt::PartiallyChecked);
    else
        m_colorCheck->setCheckState(metadata.color.toBool() ? Qt::Checked : Qt::Unchecked);

    m_typeCombo->setEnabled(info != nullptr);
    // The type number serves directly as the index, and -1 leaves the list without a selection.
    m_typeCombo->setCurrentIndex(info ? info->type.toInt() : -1);

    setLineText(m_languageEdit, metadata.languageISO);
    setLineText(m_ageRatingEdit, metadata.ageRating);
    setLineText(m_mainCharacterOrTeamEdit, metadata.mainCharacterOrTeam);

    // Must come after the two widgets have been set, or the values of the previous record would be
    // noted.
    m_initialColorState = m_colorCheck->checkState();
    m_initialTypeIndex = m_typeCombo->currentIndex();
    setWindowTitle(tr("Edit comic information"));
    // A comic without a readable cover file gives a null pixmap here, which empties the label.
    setCover(coverPixmapForRecord(&record));
}

// Starts the editing of a new selection. One record is simply loaded; for several, the view of the
// first record is turned into a common view, with the fields of a single comic disabled, a blurred
// cover and the differing fields cleared.
void PropertiesDialog::setComics(const QList<ComicRecord> &records)
{
    m_sequentialEditing = false;
    m_coverChanged = false;
    m_changesSaved = false;
    m_currentComicIndex = 0;
    m_customCover = QImage();
    m_records = records;
    if (m_records.isEmpty())
        return;

    // Gives the comparison below its reference values, and resets the widgets that the code for
    // several records does not touch.
    loadComicRecord(m_records.first());
    updateSequentialButtons();
    if (m_records.size() == 1)
        return;

    updateCoverBoxForMultipleComics();
    // loadComicRecord() has set this button for the first record only; a comic anywhere in the
    // selection is enough for a reset.
    m_resetCoverButton->setEnabled(lastComicRecord() != nullptr);
    m_customCoverButton->setEnabled(true);
    setPerComicFieldsDisabled(true);
    setWindowTitle(tr("Edit selected comics information"));
    setMultipleCover();

    compareRecordsWithFields();

    bool anyInfo = false;
    bool sameType = true;
    int commonType = -1;
    // Looks for a type that the records share, skipping those without a ComicInfo. Types 1 and 1
    // with a placeholder between them give 1, while 1, 1 and 2 give no selection.
    for (const ComicRecord &record : std::as_const(m_records)) {
        const ComicInfo *info = infoOf(record);
        if (!info)
            continue;
        const int type = info->type.toInt();
        if (!anyInfo)
            commonType = type;
        else if (type != commonType)
            sameType = false;
        anyInfo = true;
    }
    // If no record has a ComicInfo, there is no type to edit and the list is disabled.
    m_typeCombo->setEnabled(anyInfo);
    m_typeCombo->setCurrentIndex(anyInfo && sameType ? commonType : -1);

    // Noted a second time, because the values from loadComicRecord() describe the first record
    // alone.
    m_initialColorState = m_colorCheck->checkState();
    m_initialTypeIndex = m_typeCombo->currentIndex();
}

// Compared field by field: a field is read back once, checked against the
// other records up to the first one that differs, and cleared at most once.
// Clearing a text editor lays its document out anew, which over a thousand
// selected comics took far longer than the comparison itself.
void PropertiesDialog::compareRecordsWithFields()
{
    // Starts at index 1, since the first record is the one on display, and stops at the first
    // difference. The test is passed in as a function, so fields, date parts and the colour share
    // this loop.
    const auto anyDiffers = [this](const auto &differsFrom) {
        for (qsizetype index = 1; index < m_records.size(); ++index) {
            if (differsFrom(metadataOf(m_records.at(index))))
                return true;
        }
        return false;
    };
    const auto differsFromShown = [&anyDiffers](MetadataField field, const QString &shown) {
        return anyDiffers([field, &shown](const DescriptiveComicMetadata &metadata) {
            const QVariant &value = metadata.field(field);
            // A null value counts as different even when the field is empty. The field is then
            // cleared, so one record without a value is enough to keep the others' value from
            // being shown as common.
            return value.isNull() || value.toString() != shown;
        });
    };
    for (const auto &[edit, field] : comparedLineFields()) {
        if (differsFromShown(field, edit->text()))
            edit->clear();
    }
    for (const auto &[edit, field] : textFields()) {
        if (differsFromShown(field, edit->toPlainText()))
            edit->clear();
    }

    // A part the date lacks counts as differing.
    TessaryFieldEdit *const dateEdits[] = { m_dayEdit, m_monthEdit, m_yearEdit };
    // The parts are judged one by one: 15/3/2012 and 15/4/2012 keep the day and the year and clear
    // only the month.
    for (int position = 0; position < 3; ++position) {
        TessaryFieldEdit *edit = dateEdits[position];
        const QString shown = edit->text();
        if (anyDiffers([position, &shown](const DescriptiveComicMetadata &metadata) {
                if (metadata.date.isNull())
                    return true;
                const QStringList parts = metadata.date.toString().split(QLatin1Char('/'), Qt::KeepEmptyParts);
                // The length is tested first, so a date with fewer parts is not read past its end.
                return position >= parts.size() || parts.at(position) != shown;
            }))
            edit->clear();
    }

    // If the first record has no value, the box is already partially checked and stays so whatever
    // the others hold, although it counts as not checked in this comparison.
    const bool checked = m_colorCheck->checkState() == Qt::Checked;
    if (anyDiffers([checked](const DescriptiveComicMetadata &metadata) {
            return metadata.color.isNull() || metadata.color.toBool() != checked;
        }))
        m_colorCheck->setCheckState(Qt::PartiallyChecked);
}

// Finds the stored cover for each kind of record. Comics are returned in colour and just as
// loaded, so a missing file gives a null pixmap. Deleted comics and placeholders come out in grey,
// which sets them apart from comics that are present.
QPixmap PropertiesDialog::coverPixmapForRecord(const ComicRecord *record) const
{
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(record))
        return QPixmap(comicCoverPath(m_libraryPath, comic->comic.info.hash));
    QImage image;
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(record)) {
        image.load(comicCoverPath(m_libraryPath, deleted->info.hash));
    } else {
        const Placeholder &placeholder = std::get<ComicRecordCase::Placeholder>(*record).placeholder;
        if (placeholder.coverKey)
            image.load(placeholderCoverPath(m_databasePath, *placeholder.coverKey));
    }
    // Covers two cases at once, no cover key and a cover file that could not be loaded.
    if (image.isNull())
        image.load(QStringLiteral(":/images/unavailableCover.png"));
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_Grayscale8));
}

// Searches from the end, so with two comics followed by a placeholder it returns the second comic,
// while the blurred cover of the same selection comes from the placeholder.
const ComicRecord *PropertiesDialog::lastComicRecord() const
{
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it) {
        if (isComic(*it))
            return &*it;
    }
    return nullptr;
}
