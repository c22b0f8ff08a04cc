#pragma once

#include "spreadlayout.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

class Bookmarks;
class Comic;
class ImageFilter;
class PageRender;
class QThread;
struct ComicDB;

// The viewer's page buffer. Owns the open comic and runs its extraction on a
// thread of its own, keeps the current page and up to four pages on each side
// decoded (one PageRender thread per missing page), and tells the page view
// when the current page is ready or the comic failed. Lives on the GUI
// thread; every slot runs there. Double-page spreads are a second layer on
// the same class (render_spreads.cpp).
class Render : public QObject
{
    Q_OBJECT

public:
    Render();
    ~Render() override;
    Render(const Render &) = delete;
    Render &operator=(const Render &) = delete;

    // A new pixmap of the displayed page, owned by the caller; null when that
    // page is not decoded or could not be.
    QPixmap *getCurrentPage();
    // The decoded image of the page while it is in the window, else null.
    QImage *bufferedImage(int absolutePageIndex);
    int getIndex() const;
    unsigned int numPages() const;
    // A copy of the page's bytes once they have arrived, else empty.
    QByteArray getRawPage(int page) const;
    bool hasLoadedComic() const;
    // The page counter: "5/120", "5-6/120", "6-5/120" in manga order.
    QString getCurrentPagesInformation();
    Bookmarks *getBookmarks() const;
    int getRotation() const { return rotationDegrees; }

public slots:
    void load(const QString &path, int atPage);
    void load(const QString &path, const ComicDB &comic);
    void createComic(const QString &path);
    void loadComic(const QString &path, const ComicDB &comic);
    void loadComic(const QString &path, int atPage);
    void startLoad();
    void setComic(Comic *c);
    void update();
    void render();
    void fillBuffer();
    void updateBuffer();
    void invalidate();
    void reset();
    void reload();
    void goTo(int index);
    void goToLastPage();
    void nextPage();
    void previousPage();
    void renderAt(int page);
    void rotateRight();
    void rotateLeft();
    void updateFilters(int brightness, int contrast, int gamma);
    void setNumPages(unsigned int numPages);
    void pageRawDataReady(int page);
    void pageFailed(int page);
    void allPagesProcessed();
    void prepareAvailablePage(int page);
    void doublePageSwitch();
    void setManga(bool manga);
    void doubleMangaPageSwitch();
    void updateDoublePageSettings();
    void offsetDoublePage(int offset);
    void setBookmark(int page);
    void removeBookmark(int page);
    void save();
    bool currentPageIsDoublePage();
    // The two pages of the current spread side by side (the current page on
    // the left, or on the right in manga order), with where the seam lies as
    // a fraction of the canvas; null unless both pages are decoded.
    QPixmap *getCurrentDoublePage(qreal *seamRatio = nullptr, Qt::Orientation *seamOrientation = nullptr);
    QPixmap *getCurrentDoubleMangaPage(qreal *seamRatio = nullptr, Qt::Orientation *seamOrientation = nullptr);

signals:
    void currentPageReady();
    void processingPage();
    void imageLoaded(int index);
    void imageLoaded(int index, const QByteArray &image);
    void pageChanged(int index);
    void numPages(unsigned int numPages);
    void errorOpening();
    void errorOpening(const QString &message);
    void crcError(const QString &message);
    void currentPageIsBookmark(bool bookmarked);
    void isLast();
    void isCover();
    void pageRendered(int absolutePageIndex);
    void bookmarksUpdated();

private:
    friend class PageRender;
    // Read-only access to the window for the tests.
    friend struct RenderTestAccess;

    void connectComic(Comic *comic);

    int windowSize() const { return pagesBehind + pagesAhead + 1; }
    // The slot of an absolute page, -1 outside the window.
    int slotOfPage(int page) const;
    void startPageRender(int page, int slot, bool timeCritical);
    // A decode finished; dropped unless its slot still holds that decode.
    void pageRenderFinished(int page, quint64 serial);
    // Moves a decode that has ended (or signalled) into its slot's image.
    void collectDecode(int slot, bool signalled);
    // A slot's image, with a decode that has ended collected first.
    const QImage &slotImage(int slot);
    void waitAndDelete(PageRender *thread);
    void retireImage(QImage *image);
    void setComicIndex(int index);
    int displayedPageIndex();
    bool currentPageFailed() const;

    // The double-page layer.
    QPair<int, int> displayedRange();
    int pageKind(int page) const;
    void resetSpreads();
    void updatePageKind(int page);
    void recomputePageKinds();
    void tryEmitCurrentPageReady(int arrived);
    void retryAfterFailure();
    void refreshAfterLayoutChange(QPair<int, int> before);
    void moveTo(int page);
    void nextSpread();
    void previousSpread();
    bool pageIsUnavailable(int page);
    bool spreadsMatchComic() const;
    bool readCoverIsSinglePage() const;
    QPixmap *composeDoublePage(bool manga, qreal *seamRatio, Qt::Orientation *seamOrientation);

    Comic *activeComic = nullptr;
    bool doublePageMode = false;
    bool mangaOrder = false;
    int lastShiftIndex = 0;
    int currentPage = 0;
    SpreadLayout spreads;
    QList<QSize> naturalSizes;
    QList<bool> failedPages;
    int currentSlot = 4;
    int pagesBehind = 4;
    int pagesAhead = 4;
    QList<PageRender *> slotThreads;
    QList<QImage *> slotImages;
    QList<int> arrivedQueue;
    QList<bool> rawArrived;
    int rotationDegrees = 0;
    QList<ImageFilter *> imageFilters;
    QMutex decodeMutex;

    // Every extraction thread started and not yet finished, the replaced
    // comics' included, so none outlives the buffer.
    QList<QPointer<QThread>> comicThreads;
    QPointer<QThread> comicThread;
    quint64 nextSerial = 0;
};
