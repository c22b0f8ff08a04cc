/*
 * Turns the properties dialog into a form that creates placeholders for missing issues of a folder
 * or a reading list. Each setTrackMissingIssues overload stores the target in m_trackingTarget and
 * lets setTrackingMode rearrange the widgets. After that, edits to the issue list, series, title
 * or volume run updateTrackingPreview, which parses the list, shows feedback and decides whether
 * Track is enabled. Fields that suit a single issue are open only while the list names exactly one
 * new issue, a state kept in m_perIssueFieldsEnabled. trackIssues evaluates the input again before
 * it writes, and leaveTrackingMode brings back the normal layout.
 */
#include "propertiesdialog.h"
#include "propertiesdialog_p.h"

#include "db/dbhelper.h"
#include "db/issuenumber.h"
#include "db/trackedissues.h"
#include "gui/widgets/coverlabel.h"
#include "gui/widgets/tessaryfieldedit.h"
#include "gui/widgets/tessaryfieldplaintextedit.h"
#include "library/coverreplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>

using namespace PropertiesRecords;

namespace {

// Beyond this many new issues the feedback asks the user to look again.
constexpr int manyIssues = 1000;

const QString unavailableCover = QStringLiteral(":/images/unavailableCover.png");

// Accepts every text, well formed or not (the feedback line names what is
// wrong), except one that names more issues than can be tracked at once: the
// keystroke that would make the list that long is refused.
class TrackedIssuesValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // A text with n commas has n + 1 parts, so fewer commas than the limit means at most as many
    // issues as the limit allows. If the limit were 3, two commas would give three parts and pass
    // without parsing.
    State validate(QString &input, int &) const override
    {
        // Without a range every part is one issue, so a text of few enough
        // parts needs no parsing; that keeps a pasted list quick to edit.
        if (!input.contains(QLatin1Char('-')) && input.count(QLatin1Char(',')) < trackedIssuesLimit)
            return Acceptable;
        return parseIssueRanges(input).tooLarge ? Invalid : Acceptable;
    }
};

// The result of judging the input once. The live preview and trackIssues both get it from
// previewTracking, so the button state and the actual write follow the same rules.
struct TrackingPreview
{
    // Holds the parsed numbers, including those the folder already has; trackIssues passes this
    // list on as it is.
    TrackedIssues issues;
    QString feedback;
    bool singleNew = false;
    bool trackAllowed = false;
};

// Callers fill this by position in braces, so the order of the members must match both call sites.
struct TrackingInput
{
    QString issueText;
    // A reference, so the set must outlive this object. The callers build the object only for the
    // duration of one call.
    const QSet<QString> &folderIssueKeys;
    bool readingList = false;
    QString series;
    QString volume;
    QString title;
};

// Depends on its input alone and touches no widget or database. For 1-5 with issues 2 and 3 in the
// folder, count is 3, alreadyCount is 2 and singleNew is false.
TrackingPreview previewTracking(const TrackingInput &input)
{
    TrackingPreview preview;
    preview.issues = TrackedIssues::validate(input.issueText);
    const TrackedIssues &issues = preview.issues;

    QList<QString> newNumbers;
    newNumbers.reserve(issues.numbers.size());
    int alreadyCount = 0;
    // The folder keys went through normalizedNumber, so the typed number must too before it is
    // looked up. For a reading list the set is empty and every number counts as new.
    for (const QString &number : issues.numbers) {
        if (!input.folderIssueKeys.isEmpty() && input.folderIssueKeys.contains(normalizedNumber(number)))
            ++alreadyCount;
        else
            newNumbers.append(number);
    }
    const int count = static_cast<int>(newNumbers.size());

    QStringList parts;
    // One of these four messages opens the feedback. The size limit is tested first, so a list
    // that is too long gets its own explanation and not the general hint about ranges.
    if (issues.tooLarge) {
        parts.append(PropertiesDialog::tr("At most %1 issues can be tracked at once.").arg(trackedIssuesLimit));
    } else if (issues.valid && count > 0) {
        QString text = PropertiesDialog::tr("%n issue(s) will be tracked: %1.", nullptr, count)
                               .arg(formatIssueRanges(newNumbers));
        if (count > manyIssues)
            text += QLatin1Char(' ') + PropertiesDialog::tr("That is a lot of issues; check the numbers.");
        parts.append(text);
    } else if (issues.valid) {
        parts.append(PropertiesDialog::tr("No new issues to track."));
    } else {
        parts.append(PropertiesDialog::tr(
                "Check the issues: a range must go up, and a part between commas cannot be empty."));
    }
    if (alreadyCount > 0)
        parts.append(PropertiesDialog::tr("%n issue(s) already in the folder.", nullptr, alreadyCount));
    if (issues.repeated > 0)
        parts.append(PropertiesDialog::tr("%n repeated issue(s).", nullptr, issues.repeated));

    // Counts new issues, not typed ones: 1-3 with 1 and 2 already in the folder is a single new
    // issue.
    preview.singleNew = issues.valid && count == 1;
    // A title can identify one issue but not a group, so it counts only with singleNew. The
    // identity is required for reading lists alone; a folder can be tracked without it.
    const bool hasIdentity = !input.series.trimmed().isEmpty() || !input.volume.trimmed().isEmpty()
            || (preview.singleNew && !input.title.trimmed().isEmpty());
    if (input.readingList && !hasIdentity)
        parts.append(preview.singleNew ? PropertiesDialog::tr("Set a series, a volume, or a title.")
                                       : PropertiesDialog::tr("Set a series or a volume."));

    preview.feedback = parts.join(QLatin1Char(' '));
    preview.trackAllowed = issues.valid && count > 0 && (hasIdentity || !input.readingList);
    return preview;
}

} // namespace

// Connects the four fields whose text previewTracking reads. Calling this twice would connect them
// twice and run the preview twice for each change.
void PropertiesDialog::setUpTracking()
{
    m_issueListEdit->setValidator(new TrackedIssuesValidator(m_issueListEdit));
    for (QLineEdit *edit : { static_cast<QLineEdit *>(m_issueListEdit), static_cast<QLineEdit *>(m_seriesEdit),
                             static_cast<QLineEdit *>(m_titleEdit), static_cast<QLineEdit *>(m_volumeEdit) })
        connect(edit, &QLineEdit::textChanged, this, &PropertiesDialog::updateTrackingPreview);
}

void PropertiesDialog::setTrackMissingIssues(FolderId folderId, const QString &folderName,
                                             const DescriptiveComicMetadata &run, const QList<QString> &folderNumbers)
{
    m_sequentialEditing = false;
    m_coverChanged = false;
    m_changesSaved = false;
    m_customCover = QImage();
    m_records.clear();
    m_currentComicIndex = 0;
    // The target and the folder keys must be in place before the calls below:
    // setPerIssueFieldsEnabled asks isTracking, and each setText that changes a text runs the
    // preview, which reads both.
    m_trackingTarget = folderId;
    m_folderIssueKeys.clear();
    for (const QString &number : folderNumbers)
        m_folderIssueKeys.insert(normalizedNumber(number));
    setTrackingMode(true);
    setWindowTitle(tr("Track missing issues in \"%1\"").arg(folderName));
    m_seriesEdit->setText(textOf(run.series));
    m_volumeEdit->setText(textOf(run.volume));
    m_publisherEdit->setText(textOf(run.publisher));
    m_issueListEdit->setText(missingIssuesText(folderNumbers));
    // setText emits textChanged only when the text really changes. The explicit call sets the
    // feedback and the button even if the fields already held these values.
    updateTrackingPreview();
}

// Unlike for a folder, no issue list is proposed and no metadata is filled in, and the empty
// m_folderIssueKeys makes the preview treat every number as new.
void PropertiesDialog::setTrackMissingIssues(ReadingListId readingListId, const QString &listName)
{
    m_sequentialEditing = false;
    m_coverChanged = false;
    m_changesSaved = false;
    m_customCover = QImage();
    m_records.clear();
    m_currentComicIndex = 0;
    m_trackingTarget = readingListId;
    m_folderIssueKeys.clear();
    setTrackingMode(true);
    setWindowTitle(tr("Track missing issues in \"%1\"").arg(listName));
    updateTrackingPreview();
}

// Changes only the widgets and m_perIssueFieldsEnabled. m_trackingTarget has to be set before
// turning the mode on and reset before turning it off, because setPerIssueFieldsEnabled behaves
// differently while tracking.
void PropertiesDialog::setTrackingMode(bool on)
{
    m_numberEdit->setVisible(!on);
    m_issueNumberLabel->setText(on ? tr("Issues:") : tr("Issue number:"));
    m_issueListEdit->setVisible(on);
    m_issueListFeedbackLabel->setVisible(on);

    m_coverBox->setVisible(!on);
    m_comicVineLinkLabel->setVisible(!on);
    // The next load shows them again where sequential editing needs them.
    m_previousComicButton->hide();
    m_nextComicButton->hide();

    m_typeCombo->setEnabled(!on);
    // Stored here as well because setPerIssueFieldsEnabled returns before its own assignment once
    // the dialog is no longer tracking.
    m_perIssueFieldsEnabled = !on;
    setPerIssueFieldsEnabled(!on);
    m_saveButton->setText(on ? tr("Track") : m_saveButtonText);
    // The preview may have left the button disabled, which must not carry over into normal
    // editing. When the mode is turned on, the preview that follows sets the final state.
    m_saveButton->setEnabled(true);
    if (!on)
        return;

    m_typeCombo->setCurrentIndex(-1);
    m_sizeLabel->setText(QStringLiteral("-"));
    showCoverImage(QImage(unavailableCover), true);
    // No "Click to overwrite" here: the fields start empty and what is typed
    // applies to every new issue.
    for (TessaryFieldEdit *edit : { m_seriesEdit,
                                    m_titleEdit,
                                    m_countEdit,
                                    m_volumeEdit,
                                    m_storyArcEdit,
                                    m_arcNumberEdit,
                                    m_arcCountEdit,
                                    m_alternateSeriesEdit,
                                    m_alternateNumberEdit,
                                    m_alternateCountEdit,
                                    m_seriesGroupEdit,
                                    m_genreEdit,
                                    m_dayEdit,
                                    m_monthEdit,
                                    m_yearEdit,
                                    m_publisherEdit,
                                    m_formatEdit,
                                    m_languageEdit,
                                    m_ageRatingEdit,
                                    m_mainCharacterOrTeamEdit })
        edit->setPlaceholderText(QString());
    // In these edits the hint can be the text itself, which trackingMetadata also allows for, so
    // the content is cleared and not a placeholder text.
    for (TessaryFieldPlainTextEdit *edit :
         { m_writerEdit, m_pencillerEdit, m_inkerEdit, m_coloristEdit, m_lettererEdit, m_coverArtistEdit, m_editorEdit,
           m_imprintEdit, m_synopsisEdit, m_charactersEdit, m_teamsEdit, m_locationsEdit, m_reviewEdit, m_notesEdit,
           m_tagsEdit })
        edit->setPlainText(QString());
}

// Opens or closes what applies to one issue only. Outside tracking it stops after the fields and
// tabs; while tracking it also records the state and sets up the cover box.
void PropertiesDialog::setPerIssueFieldsEnabled(bool on)
{
    for (TessaryFieldEdit *edit :
         { m_titleEdit, m_arcNumberEdit, m_alternateNumberEdit, m_dayEdit, m_monthEdit, m_yearEdit }) {
        if (!on)
            edit->setPlaceholderText(QString());
        edit->setEnabled(on);
    }
    // The tab is found through the parent of one of its edits, so that edit must sit directly on
    // the tab page. With another widget in between, indexOf would return -1 and the tab would not
    // change.
    m_tabWidget->setTabEnabled(m_tabWidget->indexOf(m_synopsisEdit->parentWidget()), on);
    m_tabWidget->setTabEnabled(m_tabWidget->indexOf(m_reviewEdit->parentWidget()), on);
    if (!isTracking())
        return;

    m_perIssueFieldsEnabled = on;
    m_coverBox->setVisible(on);
    // A tracked issue has no pages to choose a cover from, so only a custom image is offered.
    m_previousCoverPageButton->hide();
    m_nextCoverPageButton->hide();
    m_coverPageNumberLabel->hide();
    m_resetCoverButton->setEnabled(false);
    m_customCoverButton->setEnabled(on);
    // m_customCover is kept while the fields are closed. If the list grows from one new issue to
    // two and shrinks back, the chosen image appears again.
    showCoverImage(on && !m_customCover.isNull() ? m_customCover : QImage(unavailableCover), true);
}

void PropertiesDialog::updateTrackingPreview()
{
    // The series, title and volume fields send textChanged in normal editing too, when there is no
    // target to dereference below.
    if (!isTracking())
        return;
    const TrackingPreview preview = previewTracking(
            { m_issueListEdit->text(), m_folderIssueKeys, std::holds_alternative<ReadingListId>(*m_trackingTarget),
              m_seriesEdit->text(), m_volumeEdit->text(), m_titleEdit->text() });
    m_issueListFeedbackLabel->setText(preview.feedback);
    m_saveButton->setEnabled(preview.trackAllowed);
    // Acts only when the state flips, so typing that leaves it the same does not set up the fields
    // and the cover box again.
    if (preview.singleNew != m_perIssueFieldsEnabled)
        setPerIssueFieldsEnabled(preview.singleNew);
}

// Takes each field that has text, whether modified or not, since values filled in by setText, such
// as the series, do not count as modified. Blank fields are left out, so they set nothing on the
// new placeholders.
DescriptiveComicMetadataUpdate PropertiesDialog::trackingMetadata() const
{
    DescriptiveComicMetadataUpdate metadata;
    const auto line = [&metadata](const QLineEdit *edit, MetadataField field) {
        const QString text = edit->text().trimmed();
        if (!text.isEmpty())
            metadata.setField(field, text);
    };
    // Translated in the context of TessaryFieldPlainTextEdit, so that it equals the hint that
    // widget shows in the current language. A field still holding it counts as empty.
    const QString hint = TessaryFieldPlainTextEdit::tr("Click to overwrite");
    const auto text = [&metadata, &hint](const TessaryFieldPlainTextEdit *edit, MetadataField field) {
        const QString raw = edit->toPlainText();
        if (raw == hint)
            return;
        const QString trimmed = raw.trimmed();
        if (!trimmed.isEmpty())
            metadata.setField(field, trimmed);
    };

    line(m_seriesEdit, MetadataField::Series);
    line(m_countEdit, MetadataField::Count);
    line(m_volumeEdit, MetadataField::Volume);
    line(m_storyArcEdit, MetadataField::StoryArc);
    line(m_arcCountEdit, MetadataField::ArcCount);
    line(m_alternateSeriesEdit, MetadataField::AlternateSeries);
    line(m_alternateCountEdit, MetadataField::AlternateCount);
    line(m_seriesGroupEdit, MetadataField::SeriesGroup);
    line(m_genreEdit, MetadataField::Genere);
    line(m_publisherEdit, MetadataField::Publisher);
    line(m_formatEdit, MetadataField::Format);
    line(m_languageEdit, MetadataField::LanguageISO);
    line(m_ageRatingEdit, MetadataField::AgeRating);
    text(m_writerEdit, MetadataField::Writer);
    text(m_pencillerEdit, MetadataField::Penciller);
    text(m_inkerEdit, MetadataField::Inker);
    text(m_coloristEdit, MetadataField::Colorist);
    text(m_lettererEdit, MetadataField::Letterer);
    text(m_coverArtistEdit, MetadataField::CoverArtist);
    text(m_editorEdit, MetadataField::Editor);
    text(m_imprintEdit, MetadataField::Imprint);
    if (m_colorCheck->checkState() != Qt::PartiallyChecked)
        metadata.setField(MetadataField::Color, m_colorCheck->checkState() == Qt::Checked);

    // Closed fields can still hold text from when the list named one issue. Returning here keeps
    // that text from being applied to several issues.
    if (!m_perIssueFieldsEnabled)
        return metadata;
    line(m_titleEdit, MetadataField::Title);
    line(m_arcNumberEdit, MetadataField::ArcNumber);
    line(m_alternateNumberEdit, MetadataField::AlternateNumber);
    line(m_mainCharacterOrTeamEdit, MetadataField::MainCharacterOrTeam);
    text(m_synopsisEdit, MetadataField::Synopsis);
    text(m_charactersEdit, MetadataField::Characters);
    text(m_teamsEdit, MetadataField::Teams);
    text(m_locationsEdit, MetadataField::Locations);
    text(m_reviewEdit, MetadataField::Review);
    text(m_notesEdit, MetadataField::Notes);
    text(m_tagsEdit, MetadataField::Tags);
    // There is no stored date to merge with, so only typed parts count: a year of 1990 alone gives
    // //1990. A null date is dropped below like any other empty field.
    const std::optional<QVariant> date = editedDate(DescriptiveComicMetadata());
    if (date && !date->isNull())
        metadata.setField(MetadataField::Date, *date);
    return metadata;
}

// Returns false when tracking is not allowed or fails, which keeps the dialog open in
// saveAndClose. Creating zero placeholders is still a success.
bool PropertiesDialog::trackIssues()
{
    const TrackingPreview preview = previewTracking(
            { m_issueListEdit->text(), m_folderIssueKeys, std::holds_alternative<ReadingListId>(*m_trackingTarget),
              m_seriesEdit->text(), m_volumeEdit->text(), m_titleEdit->text() });
    // Track is disabled then; a call that comes anyway writes nothing.
    if (!preview.trackAllowed)
        return false;

    std::optional<QString> coverKey;
    bool coverWritten = true;
    // An image chosen earlier may remain after the list has grown, so the flag is tested too; the
    // cover is meant for a single new issue. It is stored first because the placeholder needs its
    // key.
    if (m_perIssueFieldsEnabled && !m_customCover.isNull()) {
        coverKey = savePlaceholderCover(m_databasePath, m_customCover);
        // Tracking the issue without the cover the user chose would lose it
        // silently.
        coverWritten = coverKey.has_value();
    }

    // Stays empty if the cover could not be stored, the connection did not open or the creation
    // failed, and each of these ends in the same warning.
    std::optional<int> created;
    if (coverWritten) {
        OwnedConnection connection(m_databasePath);
        if (connection.db().isOpen()) {
            const DescriptiveComicMetadataUpdate metadata = trackingMetadata();
            if (const auto *folder = std::get_if<FolderId>(&*m_trackingTarget))
                created = createTrackedIssuePlaceholders(folder->value, preview.issues.numbers, metadata, coverKey,
                                                         connection.db());
            else
                created = createTrackedIssuePlaceholdersInList(std::get<ReadingListId>(*m_trackingTarget).value,
                                                               preview.issues.numbers, metadata, coverKey,
                                                               connection.db());
        }
    }

    // Without a new placeholder nothing would use the stored cover, so it is removed both after a
    // failure and when the count is 0.
    if (coverKey && (!created || *created == 0))
        DBHelper::removePlaceholderCovers(m_databasePath, { *coverKey });
    if (!created) {
        QMessageBox::warning(this, tr("Issues not tracked"), tr("The missing issues could not be tracked."),
                             QMessageBox::Ok);
        return false;
    }
    // Only real additions count as a change, so a result of 0 does not by itself make done emit
    // accepted.
    m_changesSaved |= *created > 0;
    return true;
}

// The target goes first because clearing the issue list emits textChanged. updateTrackingPreview
// then returns at once, and setTrackingMode restores the fields without the steps meant for
// tracking.
void PropertiesDialog::leaveTrackingMode()
{
    m_trackingTarget.reset();
    m_folderIssueKeys.clear();
    m_issueListEdit->clear();
    m_issueListFeedbackLabel->clear();
    setTrackingMode(false);
}
