#pragma once

#include "pagestate.h"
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

#include <deque>
#include <memory>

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

    // The displayed page; null when that page is not decoded or could not be.
    QPixmap getCurrentPage();
    // The decoded image of the page while it is in the window, else null.
    // Valid until the page leaves the window or the window is dropped.
    QImage *bufferedImage(int absolutePageIndex);
    int getIndex() const;
    unsigned int numPages() const;
    // A copy of the page's bytes once they have arrived, else empty.
    QByteArray getRawPage(int page) const;
    bool hasLoadedComic() const;
    // The page counter: "5/120", "5-6/120", "6-5/120" in manga order.
    QString getCurrentPagesInformation();
    Bookmarks *getBookmarks() const;
    int getRotation() const { return m_rotationDegrees; }

public slots:
    void load(const QString &path, int atPage);
    void load(const QString &path, const ComicDB &comic);
    void loadComic(const QString &path, const ComicDB &comic);
    void loadComic(const QString &path, int atPage);
    void setComic(Comic *c);
    void update();
    void render();
    void invalidate();
    void reset();
    void reload();
    void goTo(int index);
    void goToLastPage();
    void nextPage();
    void previousPage();
    void rotateRight();
    void rotateLeft();
    void updateFilters(int brightness, int contrast, int gamma);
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
    QPixmap getCurrentDoublePage(qreal *seamRatio = nullptr, Qt::Orientation *seamOrientation = nullptr);
    QPixmap getCurrentDoubleMangaPage(qreal *seamRatio = nullptr, Qt::Orientation *seamOrientation = nullptr);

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

private slots:
    // Opening, and what the comic and the decode threads report.
    void createComic(const QString &path);
    void startLoad();
    void fillBuffer();
    void updateBuffer();
    void renderAt(int page);
    void setNumPages(unsigned int numPages);
    void pageRawDataReady(int page);
    void pageFailed(int page);
    void allPagesProcessed();
    void prepareAvailablePage(int page);

private:
    friend class PageRender;
    // Read-only access to the window for the tests.
    friend struct RenderTestAccess;

    // One page of the window: the decoded image, and the decode that is to
    // fill it while one runs. The decode writes its own image; the buffer
    // moves it in here on its thread.
    struct Slot
    {
        std::unique_ptr<PageRender> decode;
        QImage image;
    };

    void connectComic(Comic *comic);
    // The state of a page of the comic, null outside it (or before the page
    // count is known).
    PageState *pageState(int page);
    const PageState *pageState(int page) const;
    bool pageHasArrived(int page) const;
    bool pageHasFailed(int page) const;

    int windowSize() const { return m_pagesBehind + m_pagesAhead + 1; }
    // The slot of an absolute page, -1 outside the window.
    int slotOfPage(int page) const;
    void startPageRender(int page, int slot, bool timeCritical);
    // A decode finished; dropped unless its slot still holds that decode.
    void pageRenderFinished(int page, quint64 serial);
    // Moves a decode that has ended (or signalled) into its slot's image.
    void collectDecode(int slot, bool signalled);
    // A slot's image, with a decode that has ended collected first.
    const QImage &slotImage(int slot);
    // Waits for the slot's decode and drops it; a result never collected is
    // retired like an image.
    void endDecode(Slot &slot);
    // Empties the slot: its decode ended, its image retired.
    void clearSlot(Slot &slot);
    static void retireImage(QImage &&image);
    void setComicIndex(int index);
    int displayedPageIndex();
    bool currentPageFailed() const;

    // The double-page layer.
    QPair<int, int> displayedRange();
    PageKind pageKind(int page) const;
    void resetSpreads();
    void updatePageKind(int page);
    void setPageKind(int page, PageKind kind);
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
    QPixmap composeDoublePage(bool manga, qreal *seamRatio, Qt::Orientation *seamOrientation);

    Comic *m_activeComic = nullptr;
    bool m_doublePageMode = false;
    bool m_mangaOrder = false;
    int m_lastShiftIndex = 0;
    int m_currentPage = 0;
    // One entry per page once the comic has announced its page count.
    QList<PageState> m_pages;
    SpreadLayout m_spreads { m_pages };
    int m_currentSlot = 4;
    int m_pagesBehind = 4;
    int m_pagesAhead = 4;
    // A deque, so a page's image stays where it is while the window moves.
    std::deque<Slot> m_window;
    QList<int> m_arrivedQueue;
    int m_rotationDegrees = 0;
    QList<ImageFilter *> m_imageFilters;
    QMutex m_decodeMutex;

    // Every extraction thread started and not yet finished, the replaced
    // comics' included, so none outlives the buffer.
    QList<QPointer<QThread>> m_comicThreads;
    QPointer<QThread> m_comicThread;
    quint64 m_nextSerial = 0;
};
