// The page view's navigation, display modes, rotation, image options,
// bookmarks, the reading state for the library and its configuration slots.

#include "pageview/viewer.h"

#include "comic/bookmarks.h"
#include "configuration.h"
#include "continuouspageprovider.h"
#include "continuousviewmodel.h"
#include "dialogs/bookmarksdialog.h"
#include "dialogs/gotodialog.h"
#include "gotoflow/gotoflowwidget.h"
#include "pageview/comicpagelabel.h"
#include "pageview/pagemagnifier.h"
#include "render.h"
#include "viewerstartup.h"

#include <QPalette>
#include <QSettings>
#include <QWindow>

using Tessary::Configuration;

// Navigation

void Viewer::next()
{
    if (!hasComic())
        return;
    m_direction = 1;
    // Set just around nextPage(), so that forgetEndNoticesOnPageChange() can tell a page turn from
    // a jump when it runs during the call. It must be back at None afterwards, or a later jump
    // would count as a turn.
    m_pageTurn = PageTurn::Forward;
    takeContinuousPageFromStrip();
    m_render->nextPage();
    m_pageTurn = PageTurn::None;
    updateInformation();
    // Turning forward withdraws the cover notice. m_shouldOpenNext stays as it is, because a
    // second turn past the last page relies on it.
    m_shouldOpenPrevious = false;
}

// Mirrors next(): the backward turn withdraws the last-page notice and leaves the cover notice
// armed.
void Viewer::prev()
{
    if (!hasComic())
        return;
    m_direction = -1;
    m_pageTurn = PageTurn::Backward;
    takeContinuousPageFromStrip();
    m_render->previousPage();
    m_pageTurn = PageTurn::None;
    updateInformation();
    m_shouldOpenNext = false;
}

// Left and right are screen directions; in manga mode the next page lies to the left, so the two
// swap.
void Viewer::left()
{
    if (m_doubleMangaPage)
        next();
    else
        prev();
}

void Viewer::right()
{
    if (m_doubleMangaPage)
        prev();
    else
        next();
}

// page counts from zero. The direction is set to forward even when the target lies before the
// current page.
void Viewer::goTo(uint page)
{
    m_direction = 1;
    if (!m_continuous) {
        m_render->goTo(int(page));
        return;
    }
    // The strip is on the page before the page buffer's echo arrives, so the
    // echo does not scroll it a second time.
    setContinuousCurrentPage(int(page));
    m_render->goTo(int(page));
    m_continuousModel->scrollToPage(int(page));
}

void Viewer::showGoToDialog()
{
    m_goToDlg->open();
}

void Viewer::goToFirstPage()
{
    goTo(0);
}

void Viewer::goToLastPage()
{
    if (!hasComic())
        return;
    // A single page or the strip can go straight to the last index. In double page mode m_render
    // picks the page itself, and as that bypasses goTo() the direction is set here.
    if (!m_doublePage || m_continuous) {
        goTo(m_render->numPages() - 1);
        return;
    }
    m_direction = 1;
    m_render->goToLastPage();
}

// The sign follows the reading direction: 1 normally, -1 in manga mode.
// offsetDoublePageToTheRight() uses the opposite signs, and both do nothing outside double page
// mode.
void Viewer::offsetDoublePageToTheLeft()
{
    if (!hasComic() || !m_doublePage)
        return;
    m_render->offsetDoublePage(m_doubleMangaPage ? -1 : 1);
    updateInformation();
}

void Viewer::offsetDoublePageToTheRight()
{
    if (!hasComic() || !m_doublePage)
        return;
    m_render->offsetDoublePage(m_doubleMangaPage ? 1 : -1);
    updateInformation();
}

// Display modes

void Viewer::doublePageSwitch()
{
    // Flipped first, so that the new value is the one stored.
    m_doublePage = !m_doublePage;
    m_render->doublePageSwitch();
    if (settings())
        settings()->setValue(QStringLiteral("DOUBLE_PAGE"), m_doublePage);
}

// An unchanged value returns at once, so nothing is stored or redrawn. With store false the
// settings stay untouched, but m_render and the flow still follow the new direction.
void Viewer::applyMangaMode(bool manga, bool store)
{
    if (manga == m_doubleMangaPage)
        return;
    m_doubleMangaPage = manga;
    if (store && settings()) {
        settings()->setValue(QStringLiteral("DOUBLE_MANGA_PAGE"), manga);
        m_goToFlow->updateConfig(settings());
    }
    m_render->setManga(manga);
    m_goToFlow->setFlowRightToLeft(manga);
}

void Viewer::doubleMangaPageSwitch()
{
    applyMangaMode(!m_doubleMangaPage, true);
}

// DOUBLE_MANGA_PAGE keeps its stored value. A later doubleMangaPageSwitch() flips the mode in
// force, not the stored one, and then stores the result.
void Viewer::setMangaWithoutStoringSetting(bool manga)
{
    applyMangaMode(manga, false);
}

bool Viewer::getIsMangaMode() const
{
    return m_doubleMangaPage;
}

// Rotation and image options

void Viewer::rotateLeft()
{
    m_render->rotateLeft();
    // The strip keeps its own angle beside that of m_render. 0 goes to 270 instead of -90, and
    // rotateRight() wraps 270 back to 0, so the angle stays within 0 to 270.
    setContinuousRotation(m_continuousRotation == 0 ? 270 : m_continuousRotation - 90);
}

void Viewer::rotateRight()
{
    m_render->rotateRight();
    setContinuousRotation((m_continuousRotation + 90) % 360);
}

void Viewer::onImageOptionsChanged()
{
    m_render->updateDoublePageSettings();
    if (m_continuous)
        refreshContinuousStrip();
    else
        updatePage();
}

void Viewer::updateImageOptions()
{
    if (hasComic()) {
        m_render->invalidate();
        m_render->update();
    }
    // The strip's decodes are dropped before the refresh, so that it does not draw from the old
    // ones. This happens without a comic as well.
    m_continuousProvider->resetDecodes();
    refreshContinuousStrip();
}

void Viewer::updateFilters(int brightness, int contrast, int gamma)
{
    m_render->updateFilters(brightness, contrast, gamma);
    // The decodes are dropped only when setFilterAmounts() returns true, while the strip is
    // refreshed in either case.
    if (m_continuousProvider->setFilterAmounts(brightness, contrast, gamma))
        m_continuousProvider->resetDecodes();
    refreshContinuousStrip();
}

// Bookmarks, saving and the reading state

void Viewer::relayBookmark(bool bookmarked)
{
    // In the strip the page buffer's page is not the one the reader sees.
    if (continuousWithPages() && hasComic()) {
        // Looks up the strip's current page instead of passing on the flag received. Without a
        // bookmarks object the flag goes out as it came.
        if (const Bookmarks *bookmarks = m_render->getBookmarks()) {
            emit pageIsBookmark(bookmarks->isBookmarked(m_continuousModel->currentPage()));
            return;
        }
    }
    emit pageIsBookmark(bookmarked);
}

void Viewer::setBookmark(bool set)
{
    if (!hasComic())
        return;
    // In the strip this can differ from the page m_render is on, so the page is passed explicitly
    // to both calls below.
    const int page = currentPageForFeatures();
    if (set)
        m_render->setBookmark(page);
    else
        m_render->removeBookmark(page);
    emit pageIsBookmark(set);
}

void Viewer::setBookmarks()
{
    if (const Bookmarks *bookmarks = m_render->getBookmarks())
        m_bookmarksDlg->setBookmarks(*bookmarks);
}

void Viewer::save()
{
    if (!hasComic())
        return;
    // save() takes no page, so m_render has to be brought to the strip's page first.
    syncRenderToContinuousPage();
    m_render->save();
}

int Viewer::getCurrentPageNumber()
{
    return currentPageForFeatures();
}

// Writes into comic what the reader sees now; without a comic it is left untouched. Page indices
// count from zero, comic.info.currentPage from one.
void Viewer::updateComicReadingState(ComicDB &comic)
{
    if (!hasComic())
        return;
    const int index = currentPageForFeatures();
    const int count = int(m_render->numPages());
    if (continuousWithPages())
        comic.info.currentPage = index + 1;
    else if (m_doublePage && m_render->currentPageIsDoublePage())
        comic.info.currentPage = index + 2 >= count ? count : index + 1;
    else
        comic.info.currentPage = index + 1;

    if (const Bookmarks *bookmarks = m_render->getBookmarks()) {
        const QList<int> pages = bookmarks->bookmarkPages();
        int *fields[] = { &comic.info.bookmark1, &comic.info.bookmark2, &comic.info.bookmark3 };
        // Takes at most the first three bookmarks. With fewer, the remaining fields keep the
        // values they had.
        for (qsizetype i = 0; i < pages.size() && i < 3; ++i)
            *fields[i] = pages.at(i);
    }

    // The same file the options dialog writes the adjustments to, read anew:
    // a neutral setting never overwrites "not set".
    const QSettings file(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
    // Each row ties a settings key to its neutral value and to the field in comic that the loop
    // writes through.
    const struct
    {
        const char *key;
        int neutral;
        int *field;
    } adjustments[] = {
        { "BRIGHTNESS", 0, &comic.info.brightness },
        { "CONTRAST", 100, &comic.info.contrast },
        { "GAMMA", 100, &comic.info.gamma },
    };
    for (const auto &adjustment : adjustments) {
        const int value = file.value(QLatin1String(adjustment.key), adjustment.neutral).toInt();
        // -1 in the field means not set. A contrast of 100 leaves -1 alone but does replace an
        // earlier 120, so going back to neutral is recorded; 130 is written in both cases. A key
        // absent from the file reads as neutral.
        if (value != adjustment.neutral || *adjustment.field != -1)
            *adjustment.field = value;
    }
}

// Configuration and appearance

void Viewer::updateOptions()
{
    if (settings())
        m_goToFlow->setFlowType(FlowType(Configuration::instance().getSoftwareFlowType()));
    applyBackgroundColor();
    updateContentSize();
    updateInformation();
}

void Viewer::updateConfig(QSettings *newSettings)
{
    m_goToFlow->updateConfig(newSettings);
    m_magnifier->applyConfig(newSettings);
    applyBackgroundColor();
}

// Makes the same choice as magnifierBackground(), so that the margins in the glass match the view.
// Change the two together.
void Viewer::applyBackgroundColor()
{
    const QColor color = settings() ? Configuration::instance().getBackgroundColor(theme.viewer.defaultBackgroundColor)
                                    : theme.viewer.defaultBackgroundColor;
    updateBackgroundColor(color);
}

void Viewer::updateBackgroundColor(const QColor &color)
{
    // Starts from a fresh palette, so no role set by an earlier call is carried along.
    QPalette palette;
    palette.setColor(backgroundRole(), color);
    setPalette(palette);
}

void Viewer::applyTheme(const Theme &newTheme)
{
    Q_UNUSED(newTheme)
    applyBackgroundColor();
    // The colours come from the theme member, not from the argument, so the member must hold the
    // new theme before this runs. HexArgb keeps the alpha of the text colour.
    m_messageLabel->setStyleSheet(QStringLiteral("QLabel { color : %1; background: transparent; }")
                                          .arg(theme.viewer.defaultTextColor.name(QColor::HexArgb)));
    m_content->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
}

// Queries

QString Viewer::renderingInformation() const
{
    QString text = QStringLiteral("\nRENDERING INFORMATION\n");
    // windowHandle() is null until the window has a native counterpart; the plain raster text is
    // used then.
    const QWindow *native = window() ? window()->windowHandle() : nullptr;
    if (native && native->surfaceType() != QSurface::RasterSurface)
        text += QStringLiteral("Reader renderer: QWidget (Raster, window composited through RHI)\n");
    else
        text += QStringLiteral("Reader renderer: QWidget (Raster)\n");
    text += m_goToFlow->rendererInformation();
    return text;
}

// Indices count from zero. The second page of a double page is added only if it exists, so the
// list does not run past the last page.
QList<int> Viewer::visiblePageIndices()
{
    QList<int> pages;
    if (!hasComic())
        return pages;
    if (continuousWithPages())
        return continuousVisiblePages();
    const int index = m_render->getIndex();
    pages << index;
    if (m_doublePage && m_render->currentPageIsDoublePage() && index + 1 < int(m_render->numPages()))
        pages << index + 1;
    return pages;
}
