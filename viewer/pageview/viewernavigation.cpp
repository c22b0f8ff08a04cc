// The page view's navigation, display modes, rotation, image options,
// bookmarks, the reading state for the library and its configuration slots.

#include "pageview/viewer.h"

#include "comic/bookmarks.h"
#include "dialogs/bookmarksdialog.h"
#include "dialogs/gotodialog.h"
#include "gotoflow/gotoflowwidget.h"
#include "configuration.h"
#include "continuouspageprovider.h"
#include "continuousviewmodel.h"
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
    direction = 1;
    pageTurn = PageTurn::Forward;
    takeContinuousPageFromStrip();
    render->nextPage();
    pageTurn = PageTurn::None;
    updateInformation();
    shouldOpenPrevious = false;
}

void Viewer::prev()
{
    if (!hasComic())
        return;
    direction = -1;
    pageTurn = PageTurn::Backward;
    takeContinuousPageFromStrip();
    render->previousPage();
    pageTurn = PageTurn::None;
    updateInformation();
    shouldOpenNext = false;
}

void Viewer::left()
{
    if (doubleMangaPage)
        next();
    else
        prev();
}

void Viewer::right()
{
    if (doubleMangaPage)
        prev();
    else
        next();
}

void Viewer::goTo(uint page)
{
    direction = 1;
    if (!continuous) {
        render->goTo(int(page));
        return;
    }
    // The strip is on the page before the page buffer's echo arrives, so the
    // echo does not scroll it a second time.
    setContinuousCurrentPage(int(page));
    render->goTo(int(page));
    continuousModel->scrollToPage(int(page));
}

void Viewer::showGoToDialog()
{
    goToDlg->open();
}

void Viewer::goToFirstPage()
{
    goTo(0);
}

void Viewer::goToLastPage()
{
    if (!hasComic())
        return;
    if (!doublePage || continuous) {
        goTo(render->numPages() - 1);
        return;
    }
    direction = 1;
    render->goToLastPage();
}

void Viewer::offsetDoublePageToTheLeft()
{
    if (!hasComic() || !doublePage)
        return;
    render->offsetDoublePage(doubleMangaPage ? -1 : 1);
    updateInformation();
}

void Viewer::offsetDoublePageToTheRight()
{
    if (!hasComic() || !doublePage)
        return;
    render->offsetDoublePage(doubleMangaPage ? 1 : -1);
    updateInformation();
}

// Display modes

void Viewer::doublePageSwitch()
{
    doublePage = !doublePage;
    render->doublePageSwitch();
    if (settings())
        settings()->setValue(QStringLiteral("DOUBLE_PAGE"), doublePage);
}

void Viewer::applyMangaMode(bool manga, bool store)
{
    if (manga == doubleMangaPage)
        return;
    doubleMangaPage = manga;
    if (store && settings()) {
        settings()->setValue(QStringLiteral("DOUBLE_MANGA_PAGE"), manga);
        goToFlow->updateConfig(settings());
    }
    render->setManga(manga);
    goToFlow->setFlowRightToLeft(manga);
}

void Viewer::doubleMangaPageSwitch()
{
    applyMangaMode(!doubleMangaPage, true);
}

void Viewer::setMangaWithoutStoringSetting(bool manga)
{
    applyMangaMode(manga, false);
}

bool Viewer::getIsMangaMode() const
{
    return doubleMangaPage;
}

// Rotation and image options

void Viewer::rotateLeft()
{
    render->rotateLeft();
    setContinuousRotation(continuousRotation == 0 ? 270 : continuousRotation - 90);
}

void Viewer::rotateRight()
{
    render->rotateRight();
    setContinuousRotation((continuousRotation + 90) % 360);
}

void Viewer::onImageOptionsChanged()
{
    render->updateDoublePageSettings();
    if (continuous)
        refreshContinuousStrip();
    else
        updatePage();
}

void Viewer::updateImageOptions()
{
    if (hasComic()) {
        render->invalidate();
        render->update();
    }
    continuousProvider->resetDecodes();
    refreshContinuousStrip();
}

void Viewer::updateFilters(int brightness, int contrast, int gamma)
{
    render->updateFilters(brightness, contrast, gamma);
    if (continuousProvider->setFilterAmounts(brightness, contrast, gamma))
        continuousProvider->resetDecodes();
    refreshContinuousStrip();
}

// Bookmarks, saving and the reading state

void Viewer::relayBookmark(bool bookmarked)
{
    // In the strip the page buffer's page is not the one the reader sees.
    if (continuousWithPages() && hasComic()) {
        if (const Bookmarks *bookmarks = render->getBookmarks()) {
            emit pageIsBookmark(bookmarks->isBookmarked(continuousModel->currentPage()));
            return;
        }
    }
    emit pageIsBookmark(bookmarked);
}

void Viewer::setBookmark(bool set)
{
    if (!hasComic())
        return;
    const int page = currentPageForFeatures();
    if (set)
        render->setBookmark(page);
    else
        render->removeBookmark(page);
    emit pageIsBookmark(set);
}

void Viewer::setBookmarks()
{
    if (const Bookmarks *bookmarks = render->getBookmarks())
        bookmarksDlg->setBookmarks(*bookmarks);
}

void Viewer::save()
{
    if (!hasComic())
        return;
    syncRenderToContinuousPage();
    render->save();
}

int Viewer::getCurrentPageNumber()
{
    return currentPageForFeatures();
}

void Viewer::updateComicReadingState(ComicDB &comic)
{
    if (!hasComic())
        return;
    const int index = currentPageForFeatures();
    const int count = int(render->numPages());
    if (continuousWithPages())
        comic.info.currentPage = index + 1;
    else if (doublePage && render->currentPageIsDoublePage())
        comic.info.currentPage = index + 2 >= count ? count : index + 1;
    else
        comic.info.currentPage = index + 1;

    if (const Bookmarks *bookmarks = render->getBookmarks()) {
        const QList<int> pages = bookmarks->bookmarkPages();
        int *fields[] = { &comic.info.bookmark1, &comic.info.bookmark2, &comic.info.bookmark3 };
        for (qsizetype i = 0; i < pages.size() && i < 3; ++i)
            *fields[i] = pages.at(i);
    }

    // The same file the options dialog writes the adjustments to, read anew:
    // a neutral setting never overwrites "not set".
    const QSettings file(Tessary::viewerSettingsFilePath(), QSettings::IniFormat);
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
        if (value != adjustment.neutral || *adjustment.field != -1)
            *adjustment.field = value;
    }
}

// Configuration and appearance

void Viewer::updateOptions()
{
    if (settings())
        goToFlow->setFlowType(FlowType(Configuration::instance().getSoftwareFlowType()));
    applyBackgroundColor();
    updateContentSize();
    updateInformation();
}

void Viewer::updateConfig(QSettings *newSettings)
{
    goToFlow->updateConfig(newSettings);
    magnifier->applyConfig(newSettings);
    applyBackgroundColor();
}

void Viewer::applyBackgroundColor()
{
    const QColor color = settings() ? Configuration::instance().getBackgroundColor(theme.viewer.defaultBackgroundColor)
                                    : theme.viewer.defaultBackgroundColor;
    updateBackgroundColor(color);
}

void Viewer::updateBackgroundColor(const QColor &color)
{
    QPalette palette;
    palette.setColor(backgroundRole(), color);
    setPalette(palette);
}

void Viewer::applyTheme(const Theme &newTheme)
{
    Q_UNUSED(newTheme)
    applyBackgroundColor();
    messageLabel->setStyleSheet(QStringLiteral("QLabel { color : %1; background: transparent; }")
                                        .arg(theme.viewer.defaultTextColor.name(QColor::HexArgb)));
    content->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
}

// Queries

QString Viewer::renderingInformation() const
{
    QString text = QStringLiteral("\nRENDERING INFORMATION\n");
    const QWindow *native = window() ? window()->windowHandle() : nullptr;
    if (native && native->surfaceType() != QSurface::RasterSurface)
        text += QStringLiteral("Reader renderer: QWidget (Raster, window composited through RHI)\n");
    else
        text += QStringLiteral("Reader renderer: QWidget (Raster)\n");
    text += goToFlow->rendererInformation();
    return text;
}

QList<int> Viewer::visiblePageIndices()
{
    QList<int> pages;
    if (!hasComic())
        return pages;
    if (continuousWithPages())
        return continuousVisiblePages();
    const int index = render->getIndex();
    pages << index;
    if (doublePage && render->currentPageIsDoublePage() && index + 1 < int(render->numPages()))
        pages << index + 1;
    return pages;
}
