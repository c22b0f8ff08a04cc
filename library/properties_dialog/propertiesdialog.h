/*
 * Declares a dialog that keeps its own copy of the records it is given and shows them through one
 * set of widgets. The caller sets both paths, then hands over the records; a load fills the fields
 * and the cover box from them. The cover choice is held apart from the fields, in the page number
 * label, the custom image and the changed flag. The private state also tells apart the ways of
 * editing: one selection at once, records in sequence, or tracking missing issues.
 */
#pragma once

#include "db/comicitem.h"
#include "db/descriptivecomicmetadata.h"
#include "db/tableid.h"
#include "library/coverreplacement.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

class QCheckBox;
class QComboBox;
class QIntValidator;
class QLabel;
class QLineEdit;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TessaryFieldEdit;
class TessaryFieldPlainTextEdit;

namespace Tessary {
class CoverLabel;
}

// The editor of the descriptive metadata and the cover of comics, deleted
// comics and placeholders: one record, several at once (fields whose values
// differ wait in the "Click to overwrite" state), or the rows of a view one
// after another with "<" and ">". Nothing is written until a save, which runs
// in one transaction on a connection of the dialog's own; cover files change
// only once that transaction has committed.
class PropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PropertiesDialog(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Set by the caller before every load.
    void setLibraryPath(const QString &path) { m_libraryPath = path; }
    // Placeholder covers are looked up with this path, comic covers with the library path, so both
    // must fit the records that are loaded next.
    void setDatabasePath(const QString &path) { m_databasePath = path; }
    QString libraryPath() const { return m_libraryPath; }
    QString databasePath() const { return m_databasePath; }

    void setFilename(const QString &name);
    void setSize(float size);

    // Refers to the dialog's own list, whose contents the next setComics() replaces; copy it to
    // keep the records beyond that.
    const QList<ComicRecord> &records() const { return m_records; }
    int currentComicIndex() const { return m_currentComicIndex; }
    bool isSequentialEditing() const { return m_sequentialEditing; }
    // Paging sets this anew at each step, so going back to the stored cover page makes it false
    // again.
    bool isCoverChanged() const { return m_coverChanged; }
    // Null while no image file has been chosen, and again after a page has been chosen or the
    // cover has been reset.
    QImage customCover() const { return m_customCover; }
    // Tracking mode: the folder or reading list that gets the new placeholders.
    bool isTracking() const { return m_trackingTarget.has_value(); }
    bool perIssueFieldsEnabled() const { return m_perIssueFieldsEnabled; }

signals:
    void coverChangedSignal(const QList<ComicInfoId> &ids);
    void placeholderCoverChanged(const QHash<PlaceholderId, std::optional<QString>> &coverKeys);

public slots:
    // An empty list resets the editing state but leaves the fields and the cover box showing what
    // they showed before.
    void setComics(const QList<ComicRecord> &records);
    bool setComicsForSequentialEditing(int currentComicIndex, const QList<ComicRecord> &records);
    void setTrackMissingIssues(FolderId folderId, const QString &folderName, const DescriptiveComicMetadata &run,
                               const QList<QString> &folderNumbers);
    void setTrackMissingIssues(ReadingListId readingListId, const QString &listName);
    void saveAndOpenPrevious();
    void saveAndOpenNext();
    void saveAndClose();

    // Changes the picture on screen only; the cover choice and isCoverChanged() stay as they are.
    void setCover(const QPixmap &cover);
    void setMultipleCover();
    // Paging wraps round at both ends, and does nothing for a record that is not a comic or that
    // has no page count.
    void loadNextCover();
    void loadPreviousCover();
    void resetCover();
    void loadCustomCoverImage();
    // An empty path is ignored. A file that cannot be read as an image brings up a warning and
    // leaves the earlier choice in place.
    void loadCustomCoverImageFromPath(const QString &path);
    // Pages count from 1. The caller has to set the changed flag, since this slot does not compare
    // the page with the stored one.
    void setCoverPage(int pageNumber);
    void updateCoverBoxForMultipleComics();
    void updateCoverBoxForSingleComic();

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Construction (propertiesdialog.cpp).
    void createCoverBox();
    QWidget *createGeneralInfoTab();
    QWidget *createAuthorsTab();
    QWidget *createPublishingTab();
    void createButtonBox();
    QWidget *createPlotTab();
    QWidget *createNotesTab();
    TessaryFieldEdit *lineField(const char *name);
    TessaryFieldPlainTextEdit *textField(const char *name);
    void updateSequentialButtons();
    void setPerComicFieldsDisabled(bool disabled);
    void resetFields();

    // Loading (propertiesdialog_loading.cpp).
    void loadComicRecord(const ComicRecord &record);
    // Needs the first record to be loaded already, because the other records are compared with
    // what the fields show.
    void compareRecordsWithFields();
    // The record must not be null; it is dereferenced when it is neither a comic nor a deleted
    // comic.
    QPixmap coverPixmapForRecord(const ComicRecord *record) const;
    // Points into m_records, so the result holds only until that list changes; null when the list
    // has no comic.
    const ComicRecord *lastComicRecord() const;
    QString comicFilePath(const ComicDB &comic) const;
    // The line and text fields that the multi-edit compares, with their columns.
    QList<std::pair<TessaryFieldEdit *, MetadataField>> comparedLineFields() const;
    QList<std::pair<TessaryFieldPlainTextEdit *, MetadataField>> textFields() const;

    // Cover choice (propertiesdialog_cover.cpp).
    bool prepareCoverChange(ComicRecord &record, CoverReplacement &replacement);
    bool currentRecordIsComic() const;
    void showCoverImage(const QImage &image, bool grayscale);

    // Tracking missing issues (propertiesdialog_tracking.cpp).
    void setUpTracking();
    void setTrackingMode(bool on);
    void setPerIssueFieldsEnabled(bool on);
    void updateTrackingPreview();
    DescriptiveComicMetadataUpdate trackingMetadata() const;
    bool trackIssues();
    void leaveTrackingMode();

    // Saving and walking the records (propertiesdialog_saving.cpp).
    bool openComicAt(int index, int step);
    bool save();
    DescriptiveComicMetadataUpdate metadataChanges() const;
    std::optional<QVariant> editedDate(const DescriptiveComicMetadata &metadata) const;

    QString m_libraryPath;
    QString m_databasePath;

    QList<ComicRecord> m_records;
    // Position in m_records. It is 0 for an empty list too, so the range has to be checked before
    // it is used.
    int m_currentComicIndex = 0;
    bool m_sequentialEditing = false;
    bool m_coverChanged = false;
    // Wins over a page choice as long as it is not null, so whatever chooses a page must also
    // clear it.
    QImage m_customCover;
    // Taken once a load has settled the box, so that a later difference comes from an edit.
    // PartiallyChecked covers both a missing value and values that differ.
    Qt::CheckState m_initialColorState = Qt::PartiallyChecked;
    // The value is -1 when the loaded records have no type to show or do not share one.
    int m_initialTypeIndex = -1;
    bool m_changesSaved = false;
    QString m_saveButtonText;

    // Empty outside tracking mode. The two id types keep a folder apart from a reading list even
    // when their numbers are equal.
    std::optional<std::variant<FolderId, ReadingListId>> m_trackingTarget;
    // Normalised numbers of the comics and placeholders of the tracked folder.
    QSet<QString> m_folderIssueKeys;
    bool m_perIssueFieldsEnabled = true;

    QIntValidator *m_countValidator = nullptr;
    QIntValidator *m_dayValidator = nullptr;
    QIntValidator *m_monthValidator = nullptr;
    QIntValidator *m_yearValidator = nullptr;

    // Cover box.
    QWidget *m_coverBox = nullptr;
    QToolButton *m_previousCoverPageButton = nullptr;
    // The text of this label is where the page in view is stored: paging and the preparing of a
    // cover read the number back from it, so it must hold nothing but digits.
    QLabel *m_coverPageNumberLabel = nullptr;
    QToolButton *m_nextCoverPageButton = nullptr;
    // Enabled only when the loaded records include a comic, because a reset renders the first page
    // of a comic file.
    QToolButton *m_resetCoverButton = nullptr;
    QToolButton *m_customCoverButton = nullptr;
    Tessary::CoverLabel *m_coverLabel = nullptr;

    // General info.
    TessaryFieldEdit *m_seriesEdit = nullptr;
    TessaryFieldEdit *m_titleEdit = nullptr;
    QLabel *m_issueNumberLabel = nullptr;
    // Not compared across several records, and neither are the arc number and the alternate
    // number.
    TessaryFieldEdit *m_numberEdit = nullptr;
    QLineEdit *m_issueListEdit = nullptr;
    TessaryFieldEdit *m_countEdit = nullptr;
    QLabel *m_issueListFeedbackLabel = nullptr;
    TessaryFieldEdit *m_volumeEdit = nullptr;
    TessaryFieldEdit *m_storyArcEdit = nullptr;
    TessaryFieldEdit *m_arcNumberEdit = nullptr;
    TessaryFieldEdit *m_arcCountEdit = nullptr;
    TessaryFieldEdit *m_alternateSeriesEdit = nullptr;
    TessaryFieldEdit *m_alternateNumberEdit = nullptr;
    TessaryFieldEdit *m_alternateCountEdit = nullptr;
    TessaryFieldEdit *m_seriesGroupEdit = nullptr;
    TessaryFieldEdit *m_genreEdit = nullptr;
    // The size is read out of the hash of the ComicInfo; a record without one shows "-".
    QLabel *m_sizeLabel = nullptr;
    QLabel *m_comicVineLinkLabel = nullptr;

    // Authors.
    TessaryFieldPlainTextEdit *m_writerEdit = nullptr;
    TessaryFieldPlainTextEdit *m_pencillerEdit = nullptr;
    TessaryFieldPlainTextEdit *m_inkerEdit = nullptr;
    TessaryFieldPlainTextEdit *m_coloristEdit = nullptr;
    TessaryFieldPlainTextEdit *m_lettererEdit = nullptr;
    TessaryFieldPlainTextEdit *m_coverArtistEdit = nullptr;
    TessaryFieldPlainTextEdit *m_editorEdit = nullptr;
    TessaryFieldPlainTextEdit *m_imprintEdit = nullptr;

    // Publishing.
    TessaryFieldEdit *m_dayEdit = nullptr;
    // Shows the middle part of one stored date, written as day/month/year: 15/3/2012 fills the
    // three fields with 15, 3 and 2012.
    TessaryFieldEdit *m_monthEdit = nullptr;
    TessaryFieldEdit *m_yearEdit = nullptr;
    TessaryFieldEdit *m_publisherEdit = nullptr;
    TessaryFieldEdit *m_formatEdit = nullptr;
    // Uses three states, where the partial one means that the value is missing or not the same in
    // all records.
    QCheckBox *m_colorCheck = nullptr;
    TessaryFieldEdit *m_ageRatingEdit = nullptr;
    // The entry's index is the stored type number itself, so the order of the entries must follow
    // the type values.
    QComboBox *m_typeCombo = nullptr;
    TessaryFieldEdit *m_languageEdit = nullptr;

    // Plot.
    TessaryFieldPlainTextEdit *m_synopsisEdit = nullptr;
    TessaryFieldPlainTextEdit *m_charactersEdit = nullptr;
    TessaryFieldPlainTextEdit *m_teamsEdit = nullptr;
    TessaryFieldPlainTextEdit *m_locationsEdit = nullptr;
    // A line field among text editors, so it is loaded and compared with the line fields and is
    // not part of textFields().
    TessaryFieldEdit *m_mainCharacterOrTeamEdit = nullptr;

    // Notes.
    TessaryFieldPlainTextEdit *m_reviewEdit = nullptr;
    TessaryFieldPlainTextEdit *m_notesEdit = nullptr;
    TessaryFieldPlainTextEdit *m_tagsEdit = nullptr;

    QTabWidget *m_tabWidget = nullptr;
    QWidget *m_rightPanel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_previousComicButton = nullptr;
    QPushButton *m_nextComicButton = nullptr;
};
