#pragma once

#include "db/comicdb.h"
#include "gui/flow/scrollmanagement.h"
#include "gui/themes/themable.h"
#include "pageview/livezoom.h"
#include "pageview/pageviewinput.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QString>

class ContinuousPageProvider;
class ContinuousPageWidget;
class ContinuousViewModel;
class QLabel;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QScrollBar;
class QSettings;
class QTimer;
class GoToFlowWidget;
class MagnifyingGlass;
class PageMagnifier;
class BookmarksDialog;
class GoToDialog;
class NotificationsLabelWidget;
class PageLabelWidget;
class Render;

namespace Tessary {
class ComicPageLabel;
}

// The page view of the viewer window: shows the current page of the open
// comic, alone or as a double page (right to left in manga order), fitted to
// the view by FITMODE and zoomed, on the theme's or the chosen background.
// Owns the page buffer that reads and decodes the comic, and turns its
// signals into what the reader sees: the waiting and error messages, the
// page, the error boxes. Every slot that touches the comic does nothing
// while no comic is loaded. GUI thread only.
class Viewer
    : public QScrollArea
    , public ScrollManagement
    , protected Themable
    , private PageViewInput::View
{
    Q_OBJECT

public:
    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    // A report of how pages reach the screen, for the system information.
    QString renderingInformation() const;
    // The pages shown now: the current one, and the next when a double page
    // shows two.
    QList<int> visiblePageIndices();
    // Writes the reading state (page, bookmarks, image adjustments) into the
    // record that goes back to the library.
    void updateComicReadingState(ComicDB &comic);

    bool isDoublePage() const { return m_doublePage; }
    bool isContinuous() const { return m_continuous; }
    // The page buffer, for what reads the comic directly.
    Render *pageBuffer() const { return m_render; }
    // What the message label shows while no page is shown, for tests and
    // the accessibility tree; empty while a page is shown.
    QString messageText() const;
    bool isShowingPage() const;
    QLabel *pageLabel() const;
    // The shown page at full resolution (a composed double page when two are
    // shown), null while none is; the page label holds its scaled copy.
    const QPixmap *currentPagePixmap() const { return m_currentPage.isNull() ? nullptr : &m_currentPage; }
    // The pages that pixmap holds. They lag behind visiblePageIndices() while
    // a spread waits for its second page: the previous pages stay on screen.
    QList<int> currentPixmapPages() const { return m_currentPagePages; }
    // The continuous strip: its geometry, decoder and widget.
    ContinuousViewModel *continuousViewModel() const { return m_continuousModel; }
    ContinuousPageProvider *continuousPageProvider() const { return m_continuousProvider; }
    ContinuousPageWidget *continuousPageWidget() const { return m_continuousWidget; }
    // The page bookmarks, saving and the reading state work on: the strip's
    // page in continuous mode with pages, else the page buffer's.
    int currentPageForFeatures() const;
    GoToDialog *goToDialog() const { return m_goToDlg; }
    BookmarksDialog *bookmarksDialog() const;
    NotificationsLabelWidget *notificationsLabel() const { return m_notificationsLabelWidget; }
    PageLabelWidget *informationLabel() const { return m_informationLabelWidget; }
    QLabel *zoomIndicatorLabel() const { return m_zoomIndicator; }
    // What the information label shows for the current page now.
    QString informationText();
    GoToFlowWidget *goToFlowWidget() const { return m_goToFlow; }
    MagnifyingGlass *magnifyingGlass() const;
    QTimer *cursorHideTimer() const { return m_hideCursorTimer; }
    QPropertyAnimation *goToFlowSlideAnimation() const { return m_goToFlowAnimation; }
    bool isWheelAtEdge() const { return m_input.isWheelAtEdge(); }

    // Scrolls as the scroll area does for the key (its single or page step).
    void scrollByKey(int key);
    // The translator panel, once there is one: the view owns it and slides
    // it in and out.
    void setTranslatorPanel(QWidget *panel);

    // The magnifying glass's sample: where it is centred (pushed toward the
    // view's edges), and the enlarged region of the page or strip there.
    QPoint easedGlassCentre(const QPoint &point, const QSize &glassSize, bool clampToGlass) const;
    QImage magnifierImage(const QPoint &centre, const QSize &glassSize, float zoomLevel) const;

signals:
    void backgroundChanges();
    void pageAvailable(bool available);
    void pageIsBookmark(bool bookmarked);
    void comicLoaded();
    void reset();
    void openNextComic();
    void openPreviousComic();
    void zoomUpdated(int zoom);
    void magnifyingGlassVisibilityChanged(bool visible);
    void magnifyingGlassSizeUp();
    void magnifyingGlassSizeDown();
    void magnifyingGlassZoomIn();
    void magnifyingGlassZoomOut();
    void resetMagnifyingGlass();

public slots:
    void prepareForOpening();
    void open(const QString &pathFile, int atPage);
    void open(const QString &pathFile);
    void open(const QString &pathFile, const ComicDB &comic);
    void resetContent();
    void setLoadingMessage();
    void setPageUnavailableMessage();
    void configureContent(const QString &msg);
    void showMessageErrorOpening();
    void showMessageErrorOpening(const QString &message);
    void processCRCError(const QString &message);
    void updatePage();
    void updateContentSize();
    void updateVerticalScrollBar();
    void increaseZoomFactor();
    void decreaseZoomFactor();
    void setZoomFactor(int zoom);
    int getZoomFactor() const;
    void updateZoomRatio(int ratio);
    void setContinuousScroll(bool enabled);
    void setContinuousScrollWithoutStoringSetting(bool enabled);
    void createConnections();

    // Navigation, modes and reading state.
    void next();
    void prev();
    void left();
    void right();
    void goTo(uint page);
    void goToFirstPage();
    void goToLastPage();
    void showGoToDialog();
    void offsetDoublePageToTheLeft();
    void offsetDoublePageToTheRight();
    void doublePageSwitch();
    void doubleMangaPageSwitch();
    void setMangaWithoutStoringSetting(bool manga);
    bool getIsMangaMode() const;
    void rotateLeft();
    void rotateRight();
    void onImageOptionsChanged();
    void updateImageOptions();
    void updateFilters(int brightness, int contrast, int gamma);
    void setBookmark(bool set);
    void setBookmarks();
    void save();
    int getCurrentPageNumber();
    void updateOptions();
    void updateConfig(QSettings *settings);
    void updateBackgroundColor(const QColor &color);

    // Overlays and notices.
    void informationSwitch();
    void updateInformation();
    void showIsLastMessage();
    void showIsCoverMessage();

    // Input and scrolling.
    void scrollDown();
    void scrollUp();
    void scrollForward();
    void scrollBackward();
    void scrollForwardHorizontalFirst();
    void scrollBackwardHorizontalFirst();
    void scrollForwardVerticalFirst();
    void scrollBackwardVerticalFirst();
    void hideCursor();
    void showCursor();
    void goToFlowSwitch();
    void showGoToFlow();
    void animateShowGoToFlow();
    void animateHideGoToFlow();
    void moveCursoToGoToFlow();
    bool goToFlowIsVisible() const;
    void translatorSwitch();
    void animateShowTranslator();
    void animateHideTranslator();
    bool translatorIsVisible() const;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Magnifying glass.
    void magnifyingGlassSwitch();
    void showMagnifyingGlass();
    void hideMagnifyingGlass();
    bool magnifyingGlassIsVisible() const;

protected:
    void applyTheme(const Theme &theme) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool hasComic() const;
    void setActiveContent(QWidget *widget);
    void showMessage(const QString &text);
    void endLiveZoomWithoutRecompute();
    void finishLiveZoom();
    void rememberZoomAnchor();
    bool applyZoom(int percent);
    void keepZoomAnchor();
    void applyMangaMode(bool manga, bool store);
    void applyBackgroundColor();
    void relayBookmark(bool bookmarked);
    void createOverlays();
    void forgetEndNotices();
    void forgetEndNoticesOnPageChange();
    void showZoomIndicator();
    void hideZoomIndicator();
    void flashZoom();
    void updateOverlayPositions();
    void setInformationPlaceholder();
    QSettings *settings() const;

    // Input (viewerinput.cpp).
    enum class ScrollEdge { Top = 0, Bottom = 1, Left = 2, Right = 3 };
    void createInput();
    void connectInput();
    int scrollAnimationDuration() const;
    void animateScrollTo(int x, int y);
    void animateWheelScroll(QPropertyAnimation *animation, QScrollBar *bar, int delta);
    void stopScrollAnimations();
    bool isAtEdge(ScrollEdge edge) const;
    void scrollOrTurn(ScrollEdge primary, ScrollEdge secondary, bool forward);
    // Animates to verticalScrollTarget; at the end already reached, turns the
    // page (or, in the continuous strip, opens the neighbouring comic).
    void scrollVerticallyOrTurn(bool forward);

    // What the input tells the view (PageViewInput::View).
    bool acceptsInput() const override;
    bool showsStrip() const override;
    bool readsRightToLeft() const override;
    int viewWidth() const override;
    QScrollBar *verticalBar() const override;
    QScrollBar *horizontalBar() const override;
    bool wheelTurns(QWheelEvent *event, bool forward) override;
    void turn(bool forward) override;
    void turnTowards(bool toLeft) override;
    void scrollWheel(bool horizontal, int delta) override;
    void stopScrolling(bool verticalOnly) override;
    void scrollTo(int x, int y) override;
    bool zoomBy(int steps) override;
    void beginPinch() override;
    void pinchTo(double scaleFactor) override;
    void endPinch() override;
    void showDragging(bool dragging) override;
    QPoint goToFlowPosition() const;
    void setGoToFlowOnCurrentPage();

    // Magnifying glass (viewermagnifier.cpp).
    void connectMagnifyingGlass();
    QColor magnifierBackground() const;
    QImage continuousMagnifierImage(const QPoint &centre, int sampleWidth, int sampleHeight) const;

    // Continuous mode (viewercontinuous.cpp).
    void createContinuousStrip();
    void connectContinuousStrip();
    void applyContinuousScroll(bool enabled, bool store);
    bool continuousWithPages() const;
    void setContinuousCurrentPage(int page);
    void setUpContinuousComic(unsigned int pages);
    void showContinuousStrip();
    void recordContinuousPageSize(int page);
    void applyContinuousModelState();
    void followContinuousScrollBar(int value);
    void followRenderPage(int page);
    void syncRenderToContinuousPage();
    void takeContinuousPageFromStrip();
    void refreshContinuousStrip();
    void setContinuousRotation(int degrees);
    void clearContinuousComic();
    void resetContinuousStrip();
    QList<int> continuousVisiblePages() const;

    Render *m_render = nullptr;
    Tessary::ComicPageLabel *m_content = nullptr;
    QLabel *m_messageLabel = nullptr;
    QTimer *m_liveZoomTimer = nullptr;
    GoToDialog *m_goToDlg = nullptr;
    NotificationsLabelWidget *m_notificationsLabelWidget = nullptr;
    PageLabelWidget *m_informationLabelWidget = nullptr;
    QLabel *m_zoomIndicator = nullptr;
    QTimer *m_zoomIndicatorTimer = nullptr;
    // A second try past the last page (before the first) opens the next
    // (previous) comic. Opening a comic and any page change but a turn the
    // same way start over, so the warning is never skipped.
    bool m_shouldOpenNext = false;
    bool m_shouldOpenPrevious = false;
    enum class PageTurn { None, Forward, Backward };
    PageTurn m_pageTurn = PageTurn::None;
    // Parented to the window, so it may go first when the window closes.
    QPointer<BookmarksDialog> m_bookmarksDlg;

    bool m_information = false;
    bool m_doublePage = false;
    bool m_doubleMangaPage = false;
    bool m_continuous = false;
    bool m_composedDoublePage = false;
    qreal m_seamRatio = 0.5;
    Qt::Orientation m_seamOrientation = Qt::Vertical;
    int m_zoom = 100;
    int m_direction = 1;
    QPixmap m_currentPage;
    QList<int> m_currentPagePages;

    ContinuousViewModel *m_continuousModel = nullptr;
    ContinuousPageProvider *m_continuousProvider = nullptr;
    ContinuousPageWidget *m_continuousWidget = nullptr;
    // The page the reader is on in the strip, -1 for none.
    int m_continuousCurrentPage = -1;
    int m_continuousRotation = 0;
    // Up while the view itself moves the page buffer, whose echo is ignored.
    bool m_syncingRender = false;
    // Up while the model's position is written into the scroll bar, whose
    // echo is ignored.
    bool m_applyingContinuousState = false;

    LiveZoom m_liveZoom;

    GoToFlowWidget *m_goToFlow = nullptr;
    QPropertyAnimation *m_goToFlowAnimation = nullptr;
    QMetaObject::Connection m_goToFlowHideConnection;
    QMetaObject::Connection m_goToFlowCursorConnection;
    QWidget *m_translator = nullptr;
    QPropertyAnimation *m_translatorAnimation = nullptr;
    QMetaObject::Connection m_translatorHideConnection;
    int m_translatorXPos = -10000;

    PageMagnifier *m_magnifier = nullptr;
    PageViewInput m_input { this };

    int m_verticalScrollTarget = 0;
    // A zig-zag turn shows the new page from this side (1 the horizontal
    // maximum, -1 its minimum) also when the page is shown after the turn.
    int m_pendingHorizontalEdge = 0;
    QPropertyAnimation *m_verticalScroller = nullptr;
    QPropertyAnimation *m_horizontalScroller = nullptr;
    QParallelAnimationGroup *m_scrollGroup = nullptr;
    QTimer *m_hideCursorTimer = nullptr;
};
