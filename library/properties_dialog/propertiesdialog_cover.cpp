/*
 * Lets the user choose a cover, shows the choice, and turns it into a staged file with matching
 * ComicInfo values. A choice is either a page, whose number lives in the page label, or an image
 * in m_customCover, which takes precedence while it is not null. The slots only change this state
 * and the picture. prepareCoverChange() later reads it for one record at a time and writes to the
 * staged path, so the cover in use is not touched here.
 */
#include "propertiesdialog.h"
#include "propertiesdialog_p.h"

#include "blurredimage.h"
#include "gui/widgets/coverimagefiles.h"
#include "gui/widgets/coverlabel.h"
#include "library/initialcomicinfoextractor.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>

using namespace PropertiesRecords;

namespace {

// Height in pixels of the displayed cover. The width follows from the proportions: a page of 1000
// by 1500 is shown at 383 by 575.
constexpr int coverHeight = 575;

// The page as an image; null when it could not be rendered (the extractor
// then writes its no-cover picture, which must not become a cover).
QImage renderPage(const QString &file, const QString &target, int page, QPair<int, int> *originalSize = nullptr)
{
    // The size, the validity and the image are results of extract(), so they can be asked for only
    // after it has run.
    Tessary::InitialComicInfoExtractor extractor(file, target, page, false);
    extractor.extract();
    // Filled in before the validity check, so a caller that passes a pointer gets a value for a
    // failed render too.
    if (originalSize)
        *originalSize = extractor.getOriginalCoverSize();
    if (!extractor.hasValidCover()) {
        // An empty target means that only the image is wanted, and then there is no file to take
        // away.
        if (!target.isEmpty())
            QFile::remove(target);
        return QImage();
    }
    return extractor.getCover();
}

// The label is named for the picture it shows; without one it is an empty
// label, which nothing should read as "Cover".
void showCover(QLabel *label, const QPixmap &cover)
{
    label->setPixmap(cover);
    label->setAccessibleName(cover.isNull() ? QString() : PropertiesDialog::tr("Cover"));
}

} // namespace

bool PropertiesDialog::currentRecordIsComic() const
{
    // The range check comes first and stops at() from being reached with a bad index; with an
    // empty list, index 0 already fails it.
    return m_currentComicIndex >= 0 && m_currentComicIndex < m_records.size()
            && isComic(m_records.at(m_currentComicIndex));
}

void PropertiesDialog::setCover(const QPixmap &cover)
{
    // A null pixmap is handed on unscaled, which empties the label; there is nothing in it to
    // scale.
    showCover(m_coverLabel, cover.isNull() ? cover : cover.scaledToHeight(coverHeight, Qt::SmoothTransformation));
}

// Grey affects the display alone. The image passed in is not changed, so a custom cover shown in
// grey keeps its colours for saving.
void PropertiesDialog::showCoverImage(const QImage &image, bool grayscale)
{
    setCover(QPixmap::fromImage(grayscale ? image.convertToFormat(QImage::Format_Grayscale8) : image));
}

// Stands for the whole selection with a blurred cover of the last record, whatever kind of record
// that is. Scaling comes first, so the blur works on a picture of the same height for every
// source.
void PropertiesDialog::setMultipleCover()
{
    if (m_records.isEmpty())
        return;
    const QPixmap cover = coverPixmapForRecord(&m_records.last());
    if (cover.isNull()) {
        showCover(m_coverLabel, cover);
        return;
    }
    const QImage scaled = cover.scaledToHeight(coverHeight, Qt::SmoothTransformation).toImage();
    showCover(m_coverLabel, QPixmap::fromImage(blurredImage(scaled, scaled.rect())));
}

// A page number belongs to one comic, so the paging controls make no sense for a selection of
// several.
void PropertiesDialog::updateCoverBoxForMultipleComics()
{
    m_previousCoverPageButton->hide();
    m_nextCoverPageButton->hide();
    m_coverPageNumberLabel->hide();
}

void PropertiesDialog::updateCoverBoxForSingleComic()
{
    m_previousCoverPageButton->show();
    m_nextCoverPageButton->show();
    m_coverPageNumberLabel->show();
}

void PropertiesDialog::setCoverPage(int pageNumber)
{
    if (!currentRecordIsComic())
        return;
    const ComicDB &comic = std::get<ComicRecordCase::Comic>(m_records.at(m_currentComicIndex)).comic;
    // A custom image left here would win over the page in prepareCoverChange().
    m_customCover = QImage();
    m_coverPageNumberLabel->setText(QString::number(pageNumber));
    m_coverPageNumberLabel->adjustSize();
    showCoverImage(renderPage(comicFilePath(comic), QString(), pageNumber), false);
    // Paints at once instead of waiting for the event loop to get to it.
    repaint();
}

void PropertiesDialog::loadNextCover()
{
    if (!currentRecordIsComic())
        return;
    const ComicInfo &info = std::get<ComicRecordCase::Comic>(m_records.at(m_currentComicIndex)).comic.info;
    const int pageCount = info.numPages.toInt();
    if (pageCount < 1)
        return;
    const int page = m_coverPageNumberLabel->text().toInt();
    // Wraps to the first page: with 24 pages, 23 leads to 24 and 24 leads to 1.
    const int next = page >= pageCount ? 1 : page + 1;
    setCoverPage(next);
    // A record whose cover was a custom image has no stored page, which reads as 0 here, so every
    // page counts as a change for it, page 1 included.
    m_coverChanged = next != info.coverPage.toInt();
}

void PropertiesDialog::loadPreviousCover()
{
    if (!currentRecordIsComic())
        return;
    const ComicInfo &info = std::get<ComicRecordCase::Comic>(m_records.at(m_currentComicIndex)).comic.info;
    const int pageCount = info.numPages.toInt();
    if (pageCount < 1)
        return;
    const int page = m_coverPageNumberLabel->text().toInt();
    // Wraps to the last page: with 24 pages, 2 leads to 1 and 1 leads to 24.
    const int previous = page <= 1 ? pageCount : page - 1;
    setCoverPage(previous);
    m_coverChanged = previous != info.coverPage.toInt();
}

// Goes back to the first page as the cover. With a selection, the last comic's first page is
// rendered as a blurred preview, and clearing the custom image makes prepareCoverChange() render
// page 1 of each comic it is given.
void PropertiesDialog::resetCover()
{
    if (m_sequentialEditing) {
        setCoverPage(1);
        m_coverChanged = true;
        return;
    }
    // Placeholders and deleted comics are skipped, so the std::get below finds a comic.
    const ComicRecord *record = lastComicRecord();
    if (!record)
        return;
    const ComicDB &comic = std::get<ComicRecordCase::Comic>(*record).comic;
    const QImage page = renderPage(comicFilePath(comic), QString(), 1);
    // When the page cannot be rendered, the label keeps the picture it had.
    if (!page.isNull()) {
        const QImage scaled = page.scaledToHeight(coverHeight, Qt::SmoothTransformation);
        showCover(m_coverLabel, QPixmap::fromImage(blurredImage(scaled, scaled.rect())));
    }
    m_customCover = QImage();
    m_coverChanged = true;
}

void PropertiesDialog::loadCustomCoverImage()
{
    loadCustomCoverImageFromPath(selectCustomCoverImage(this));
}

void PropertiesDialog::loadCustomCoverImageFromPath(const QString &path)
{
    if (path.isEmpty())
        return;
    const QImage image(path);
    if (image.isNull()) {
        QMessageBox::warning(this, tr("Invalid cover"), tr("The image is invalid."), QMessageBox::Ok);
        return;
    }
    // Tracking has its own rule and returns before the record list is looked at.
    if (isTracking()) {
        // A cover belongs to a single issue.
        if (m_perIssueFieldsEnabled) {
            m_customCover = image;
            showCoverImage(image, true);
        }
        return;
    }
    m_customCover = image;
    m_coverChanged = true;
    // A single record that is not a comic gets a grey preview, the same look its stored cover has
    // after a load. A selection shows the new image sharp and in colour.
    if (m_sequentialEditing || m_records.size() == 1)
        showCoverImage(image, !currentRecordIsComic());
    else
        showCoverImage(image, false);
}

// Stages the new cover for one record and updates its ComicInfo to match. The result is false when
// no cover was staged, and the record is then unchanged, because its values are set only after the
// staging has worked.
bool PropertiesDialog::prepareCoverChange(ComicRecord &record, CoverReplacement &replacement)
{
    ComicInfo *info = infoOf(record);
    if (!info)
        return false;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (m_customCover.isNull()) {
        // Without a custom image the cover has to come from a page, and only a comic has a file to
        // render.
        if (!isComic(record))
            return false;
        const ComicDB &comic = std::get<ComicRecordCase::Comic>(record).comic;
        const int page = m_sequentialEditing ? m_coverPageNumberLabel->text().toInt() : 1;
        // A staged file a crash left behind would otherwise pass for this
        // render's result when the page cannot be rendered.
        QFile::remove(stagedCoverPath(replacement.coverPath));
        QPair<int, int> size;
        renderPage(comicFilePath(comic), stagedCoverPath(replacement.coverPath), page, &size);
        // The file on disk decides whether the render worked, since the staged file is what will
        // be used.
        if (!hasStagedCover(replacement.coverPath))
            return false;
        // Outside sequential editing the page is stored as null, which a later load shows as page
        // 1.
        info->coverPage = m_sequentialEditing ? QVariant(page) : QVariant();
        // Guards the division; without a usable height the old size and ratio stay. A page of 1000
        // by 1500 gives "1000x1500" and a ratio of about 0.667.
        if (size.second > 0) {
            info->originalCoverSize = QStringLiteral("%1x%2").arg(size.first).arg(size.second);
            info->coverSizeRatio = static_cast<float>(size.first) / static_cast<float>(size.second);
        }
        info->lastTimeCoverSet = now;
        info->usesExternalCover = false;
        return true;
    }
    if (!stageCover(replacement.coverPath, m_customCover))
        return false;
    // The image comes from outside the comic, so there is no page number to remember.
    info->coverPage = QVariant();
    info->originalCoverSize = QStringLiteral("%1x%2").arg(m_customCover.width()).arg(m_customCover.height());
    // The height cannot be 0, because a null image has taken the branch above. The casts keep the
    // fraction, which an integer division would cut to 0 for a portrait cover.
    info->coverSizeRatio = static_cast<float>(m_customCover.width()) / static_cast<float>(m_customCover.height());
    info->lastTimeCoverSet = now;
    info->usesExternalCover = true;
    return true;
}
