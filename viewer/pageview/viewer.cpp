/*
 * Builds the page view and swaps its one scrolled widget between a text message, the page label
 * and the continuous strip. Opening a comic saves the old one and hands the path to the page
 * buffer, whose signals then bring the waiting message, the finished page or an error box. A
 * finished page stays at full size in m_currentPage, and the label gets a copy scaled from it.
 * Zooming first stretches the copy on screen and makes a sharp one after a short rest. In
 * continuous mode the strip's model takes over zoom and reading position.
 */
#include "pageview/viewer.h"

#include "accessibility/childvisibilitywatcher.h"
#include "accessibility/vieweraccessibility.h"
#include "configuration.h"
#include "continuouspageprovider.h"
#include "continuouspagewidget.h"
#include "continuousviewmodel.h"
#include "dialogs/bookmarksdialog.h"
#include "dialogs/gotodialog.h"
#include "gotoflow/gotoflowwidget.h"
#include "pageview/comicpagelabel.h"
#include "pageview/pagefitting.h"
#include "pageview/pagemagnifier.h"
#include "render.h"

#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

using Tessary::Configuration;

namespace {

// Each zoom step restarts this wait, so a quick run of steps costs one full rescale at its end.
constexpr int liveZoomRestMs = 250;

} // namespace

Viewer::Viewer(QWidget *parent)
    : QScrollArea(parent)
{
    // What floats over the page (messages, notices, the translator) is the
    // view's own child, which a scroll area's accessible side would not list.
    Tessary::installViewerAccessibility();
    new ChildVisibilityWatcher(this);
    setAccessibleName(tr("Comic page view"));

    m_liveZoomTimer = new QTimer(this);
    m_liveZoomTimer->setSingleShot(true);
    m_liveZoomTimer->setInterval(liveZoomRestMs);
    connect(m_liveZoomTimer, &QTimer::timeout, this, &Viewer::finishLiveZoom);

    m_content = new Tessary::ComicPageLabel(this);
    // The label's size is set by resize() in the fitting and zoom code, so its own size hint must
    // not count.
    m_content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // With more device pixels than logical ones the pixmap is made at the
    // exact pixel size; letting the label scale it would blur it again.
    m_content->setScaledContents(devicePixelRatioF() <= 1);
    m_content->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_content->setMouseTracking(true);
    m_content->hide();

    m_messageLabel = new QLabel(tr("Press 'O' to open a comic."), this);
    // A reader's tool reads the message itself.
    m_messageLabel->setAccessibleName(m_messageLabel->text());
    m_messageLabel->setFont(QFont(QStringLiteral("courier new"), 12));
    m_messageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_messageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_messageLabel->setMouseTracking(true);
    setWidget(m_messageLabel);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    createContinuousStrip();
    m_magnifier = new PageMagnifier(this);
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);

    m_goToDlg = new GoToDialog(this);
    createInput();
    m_bookmarksDlg = new BookmarksDialog(parentWidget());

    m_render = new Render();
    // The strip was created before the page buffer existed, so its provider gets the buffer only
    // now.
    m_continuousProvider->setPageBuffer(m_render);

    // The stored modes are applied once the page buffer exists but before its signals are
    // connected, so nothing it emits meanwhile reaches the slots below.
    if (Configuration::instance().getDoublePage())
        doublePageSwitch();
    if (Configuration::instance().getDoubleMangaPage())
        applyMangaMode(true, false);
    if (Configuration::instance().getContinuousScroll())
        setContinuousScrollWithoutStoringSetting(true);

    createConnections();
    createOverlays();
    setAcceptDrops(true);
    initTheme(this);
}

Viewer::~Viewer()
{
    delete m_render;
    // The scroll area deletes its current widget; the others are ours.
    if (widget() != m_messageLabel)
        delete m_messageLabel;
    if (widget() != m_content)
        delete m_content;
    if (widget() != m_continuousWidget)
        delete m_continuousWidget;
    // The pointer is null if the window has already deleted the dialog, and deleting null does
    // nothing.
    delete m_bookmarksDlg.data();
}

// To be called once: a second call would connect everything again and run each slot twice per
// signal.
void Viewer::createConnections()
{
    // Slots run in the order of their connection, so the start message is back before the modal
    // box opens. The overload with a text has one slot, which resets the content itself after its
    // box.
    connect(m_render, qOverload<>(&Render::errorOpening), this, &Viewer::resetContent);
    connect(m_render, qOverload<>(&Render::errorOpening), this, qOverload<>(&Viewer::showMessageErrorOpening));
    connect(m_render, qOverload<const QString &>(&Render::errorOpening), this,
            qOverload<const QString &>(&Viewer::showMessageErrorOpening));
    connect(m_render, &Render::crcError, this, &Viewer::processCRCError);
    connect(m_goToDlg, &GoToDialog::goToPage, this, &Viewer::goTo);
    connect(m_bookmarksDlg, &BookmarksDialog::goToPage, this, &Viewer::goTo);
    connect(m_render, qOverload<unsigned int>(&Render::numPages), m_goToDlg, &GoToDialog::setNumPages);
    connect(m_render, qOverload<unsigned int>(&Render::numPages), this, &Viewer::comicLoaded);
    connect(m_render, &Render::bookmarksUpdated, this, &Viewer::setBookmarks);
    connect(m_render, &Render::pageChanged, this, &Viewer::updateInformation);
    connect(m_render, &Render::pageChanged, this, &Viewer::forgetEndNoticesOnPageChange);
    connect(m_render, &Render::isLast, this, &Viewer::showIsLastMessage);
    connect(m_render, &Render::isCover, this, &Viewer::showIsCoverMessage);
    connect(m_render, &Render::currentPageReady, this, &Viewer::updatePage);
    connect(m_render, &Render::processingPage, this, &Viewer::setLoadingMessage);
    connect(m_render, &Render::currentPageIsBookmark, this, &Viewer::relayBookmark);
    connectContinuousStrip();
    connectMagnifyingGlass();
    connectInput();
}

QSettings *Viewer::settings() const
{
    return Configuration::instance().getSettings();
}

bool Viewer::hasComic() const
{
    return m_render->hasLoadedComic();
}

QString Viewer::messageText() const
{
    return widget() == m_messageLabel ? m_messageLabel->text() : QString();
}

bool Viewer::isShowingPage() const
{
    // The label can be the active widget with no pixmap, while updatePage() has found no page and
    // not yet put up the message.
    return widget() == m_content && !m_currentPage.isNull();
}

QLabel *Viewer::pageLabel() const
{
    return m_content;
}

BookmarksDialog *Viewer::bookmarksDialog() const
{
    return m_bookmarksDlg.data();
}

// Opening

void Viewer::prepareForOpening()
{
    if (hasComic()) {
        // The page buffer must be on the strip's page before save(), or the position stored would
        // be the one it had before the reader scrolled.
        syncRenderToContinuousPage();
        m_render->save();
    }
    forgetEndNotices();
    clearContinuousComic();
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->minimum());
    // Only asked for when the information is not on yet; the zero timer delays the switch until
    // control is back in the event loop.
    if (settings() && settings()->value(QStringLiteral("SHOW_INFO"), false).toBool() && !m_information)
        QTimer::singleShot(0, this, &Viewer::informationSwitch);
    setInformationPlaceholder();
}

void Viewer::open(const QString &pathFile, int atPage)
{
    // Has to come before load(), because it saves the comic that is still open.
    prepareForOpening();
    m_render->load(pathFile, atPage);
}

void Viewer::open(const QString &pathFile)
{
    open(pathFile, -1);
}

void Viewer::open(const QString &pathFile, const ComicDB &comic)
{
    prepareForOpening();
    m_render->load(pathFile, comic);
}

// Message states

void Viewer::showMessage(const QString &text)
{
    m_messageLabel->setText(text);
    m_messageLabel->setAccessibleName(text);
    setActiveContent(m_messageLabel);
    setFocus(Qt::OtherFocusReason);
}

void Viewer::setLoadingMessage()
{
    m_magnifier->hideUntilNextPage();
    emit pageAvailable(false);
    // The strip stays on screen while a page loads; only the magnifier and the listeners of
    // pageAvailable hear of the wait.
    if (m_continuous)
        return;
    showMessage(tr("Loading... please wait!"));
}

void Viewer::setPageUnavailableMessage()
{
    m_magnifier->hideUntilNextPage();
    emit pageAvailable(false);
    showMessage(tr("Page not available!"));
}

void Viewer::configureContent(const QString &msg)
{
    showMessage(msg);
}

void Viewer::resetContent()
{
    showMessage(tr("Press 'O' to open a comic."));
    m_goToFlow->reset();
    resetContinuousStrip();
    emit reset();
}

void Viewer::setActiveContent(QWidget *widgetToShow)
{
    if (widget() == widgetToShow)
        return;
    // The label must not leave the screen with the stretching of a live zoom still switched on or
    // its timer running.
    endLiveZoomWithoutRecompute();
    QScrollBar *bar = verticalScrollBar();
    // Swapping widgets changes the bar's range and value. Blocked, those changes do not pass for
    // scrolling by the reader; the earlier state is put back at the end, so an outer block stays
    // in force.
    const bool blocked = bar->blockSignals(true);
    // Taken out, not deleted: the label and the message take turns.
    if (QWidget *old = takeWidget()) {
        old->hide();
        // takeWidget() leaves the widget without a parent; as the view's hidden child it does not
        // become a window of its own.
        old->setParent(this);
        old->hide();
    }
    // The strip fills the viewport's width and scrolls; a page or a message
    // is placed by the view itself.
    const bool strip = widgetToShow == m_continuousWidget;
    setWidgetResizable(strip);
    setVerticalScrollBarPolicy(strip ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // setWidget() deletes a widget that is still installed, which is why the old one had to be
    // taken out above.
    setWidget(widgetToShow);
    widgetToShow->show();
    bar->blockSignals(blocked);
}

// Error boxes

void Viewer::showMessageErrorOpening()
{
    QMessageBox::critical(this, tr("Not found"), tr("Comic not found"), QMessageBox::Ok);
}

void Viewer::showMessageErrorOpening(const QString &message)
{
    // The box is modal, so the content is reset only after the reader has closed it.
    QMessageBox::critical(this, tr("Error opening comic"), message, QMessageBox::Ok);
    resetContent();
}

void Viewer::processCRCError(const QString &message)
{
    QMessageBox::critical(this, tr("CRC Error"), message, QMessageBox::Ok);
}

// Showing and fitting a page

void Viewer::updatePage()
{
    if (m_continuous)
        return;
    setActiveContent(m_content);

    bool composed = false;
    if (m_doublePage) {
        // Both calls also fill in the seam's place. A null result means there is no pair to show,
        // and the single page is used instead.
        m_currentPage = m_doubleMangaPage ? m_render->getCurrentDoubleMangaPage(&m_seamRatio, &m_seamOrientation)
                                          : m_render->getCurrentDoublePage(&m_seamRatio, &m_seamOrientation);
        composed = !m_currentPage.isNull();
    }
    if (!composed)
        m_currentPage = m_render->getCurrentPage();
    m_composedDoublePage = composed;
    // Records what the pixmap really holds: at index 4 a composed pair gives 4 and 5, a single
    // page gives 4, and a null page leaves the list empty.
    m_currentPagePages.clear();
    if (!m_currentPage.isNull()) {
        m_currentPagePages << m_render->getIndex();
        if (composed)
            m_currentPagePages << m_render->getIndex() + 1;
    }

    // updateContentSize() replaces this with the scaled copy, but returns early for a null page;
    // then this call is what removes the previous picture.
    m_content->setPixmap(m_currentPage);
    updateContentSize();
    updateVerticalScrollBar();
    // Comes after updateContentSize(), whose resize gives the bar its new range. Cleared at once,
    // so the wish holds for one page only.
    if (m_pendingHorizontalEdge != 0) {
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(m_pendingHorizontalEdge > 0 ? bar->maximum() : bar->minimum());
        m_pendingHorizontalEdge = 0;
    }
    if (m_goToFlow->isVisible())
        m_goToFlow->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);

    if (m_currentPage.isNull()) {
        // Replaces the label chosen above by the message and emits pageAvailable(false) itself.
        setPageUnavailableMessage();
    } else {
        emit pageAvailable(true);
    }
    emit backgroundChanges();
    m_magnifier->showAgainAfterPage();
}

void Viewer::updateContentSize()
{
    // Restores the label's own scaling mode before it gets a new pixmap. It also makes a pending
    // rescale needless, as this method does that work.
    endLiveZoomWithoutRecompute();
    if (m_currentPage.isNull()) {
        m_content->update();
        return;
    }

    // Without settings the page is enlarged to fit, with fit mode 4 and scaling method 2.
    const bool enlarge = settings() ? settings()->value(QStringLiteral("ENLARGE_IMAGES"), true).toBool() : true;
    const int fitMode = settings() ? Configuration::instance().getFitMode() : 4;
    const QSize labelSize = Tessary::fittedPageSize(m_currentPage.size(), size(), fitMode, enlarge, m_zoom);
    m_content->resize(labelSize);

    const qreal ratio = devicePixelRatioF();
    const int method = settings() ? Configuration::instance().getScalingMethod() : 2;
    // Always scaled from the full page, never from the copy on the label, so repeated zooming does
    // not add blur.
    QPixmap shown = Tessary::scalePageForDisplay(m_currentPage, Tessary::devicePixelSize(labelSize, ratio), method);
    // Tells Qt how dense the pixmap is: at ratio 2, one of 1600 x 2400 pixels covers 800 x 1200
    // logical ones.
    shown.setDevicePixelRatio(ratio);
    m_content->setPixmap(shown);

    const bool shadow = settings() && Configuration::instance().getDoublePageShadow();
    // A single page gets no fold, even when double page mode is on and no pair could be composed.
    m_content->setShadowEnabled(m_composedDoublePage && shadow);
    m_content->setSeam(m_seamRatio, m_seamOrientation);
    m_content->update();
    emit backgroundChanges();
}

void Viewer::updateVerticalScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    // Reading forward starts a page at its top; going back starts it at its bottom, where the
    // reader would have left it.
    bar->setSliderPosition(m_direction > 0 ? bar->minimum() : bar->maximum());
}

void Viewer::resizeEvent(QResizeEvent *event)
{
    // The scroll bar's range follows the new size at once; the reading
    // position is kept by the model, not by that clamp.
    const bool wasApplying = m_applyingContinuousState;
    // Raised in continuous mode only, and the former value is restored rather than cleared, so a
    // resize inside another update does not lower the flag too early.
    m_applyingContinuousState = m_continuous;
    QScrollArea::resizeEvent(event);
    m_applyingContinuousState = wasApplying;
    if (m_continuous)
        m_continuousModel->setViewportSize(viewport()->width(), viewport()->height());
    updateContentSize();
    m_goToFlow->updateSize();
    // Needs the size just updated: a flow 600 wide in a view 1000 wide goes to x = 200, resting on
    // the bottom edge.
    m_goToFlow->move((width() - m_goToFlow->width()) / 2, height() - m_goToFlow->height());
    updateOverlayPositions();
}

// Zoom

void Viewer::endLiveZoomWithoutRecompute()
{
    // Ends the stretched preview without making a sharp copy; callers go on to change the label's
    // content themselves.
    if (!m_liveZoom.pending)
        return;
    m_liveZoomTimer->stop();
    m_content->setScaledContents(m_liveZoom.labelScaledContents);
    m_liveZoom.pending = false;
}

void Viewer::rememberZoomAnchor()
{
    // Must run before the zoom changes, as the fractions below refer to the label's present size.
    m_liveZoom.anchorViewportPoint = viewport()->mapFromGlobal(QCursor::pos());
    // Only a shown page label lies in the viewport (the strip keeps its own
    // reading position when zoomed).
    if (widget() != m_content || m_content->pixmap().isNull() || m_content->width() <= 0 || m_content->height() <= 0) {
        m_liveZoom.anchorRelativeX = 0.5;
        m_liveZoom.anchorRelativeY = 0.5;
        return;
    }
    const QPoint onLabel = m_content->mapFrom(viewport(), m_liveZoom.anchorViewportPoint);
    // Kept as a fraction so it holds at any size: x = 200 on a label 800 wide is 0.25. A pointer
    // beside the page counts as on its nearest edge.
    m_liveZoom.anchorRelativeX = qBound(0.0, double(onLabel.x()) / m_content->width(), 1.0);
    m_liveZoom.anchorRelativeY = qBound(0.0, double(onLabel.y()) / m_content->height(), 1.0);
}

bool Viewer::applyZoom(int percent)
{
    const int clamped = Tessary::clampZoomPercent(percent);
    // At either limit a further step ends here, with no signal and no restart of the timer.
    if (clamped == m_zoom)
        return false;
    const int previousZoom = m_zoom;
    m_zoom = clamped;
    if (!m_continuous) {
        // Recorded at the first step of a run only, so later steps are worked out from the same
        // starting size and percentage and not from an already rounded one.
        if (!m_liveZoom.pending) {
            m_liveZoom.labelScaledContents = m_content->hasScaledContents();
            m_liveZoom.labelSize = m_content->size();
            m_liveZoom.startPercent = previousZoom;
            // Lets the label stretch the pixmap it has, which is much cheaper than rescaling the
            // page at each step.
            m_content->setScaledContents(true);
            m_liveZoom.pending = true;
        }
        m_content->resize(m_liveZoom.labelSizeAt(m_zoom));
        keepZoomAnchor();
        // Starting a running timer restarts it, so the sharp copy waits for the last step.
        m_liveZoomTimer->start();
    } else {
        // The strip has no live preview: its model takes the new zoom, and images scaled for the
        // old one are dropped before the repaint.
        m_continuousModel->setZoomPercent(m_zoom);
        m_continuousWidget->invalidateScaledImageCache();
        m_continuousWidget->update();
    }
    showZoomIndicator();
    emit zoomUpdated(m_zoom);
    return true;
}

void Viewer::keepZoomAnchor()
{
    // With the anchor at 0.25, a label now 1600 wide gives px = 400. In a viewport 1000 wide with
    // the pointer at 300, the bar goes to 100 and the same spot is under the pointer again.
    const int px = qRound(m_liveZoom.anchorRelativeX * m_content->width());
    const int py = qRound(m_liveZoom.anchorRelativeY * m_content->height());
    const int vx = m_liveZoom.anchorViewportPoint.x();
    const int vy = m_liveZoom.anchorViewportPoint.y();
    // Positive only when the page is smaller than the viewport: the margin beside the centred
    // label then counts too. The bars clamp values outside their range.
    const int dw = (viewport()->width() - m_content->width()) / 2;
    const int dh = (viewport()->height() - m_content->height()) / 2;
    horizontalScrollBar()->setValue(qMax(dw, 0) + px - vx);
    verticalScrollBar()->setValue((dh > 0 ? py + dh : py) - vy);
}

void Viewer::finishLiveZoom()
{
    if (!m_liveZoom.pending)
        return;
    m_liveZoomTimer->stop();
    m_content->setScaledContents(m_liveZoom.labelScaledContents);
    m_liveZoom.pending = false;
    updateContentSize();
    // The fitted size can differ slightly from the stretched one, so the anchor is applied again.
    keepZoomAnchor();
}

void Viewer::increaseZoomFactor()
{
    // The anchor comes first, because applyZoom() already scrolls by it.
    rememberZoomAnchor();
    applyZoom(m_zoom + Tessary::zoomStepPercent);
    flashZoom();
}

void Viewer::decreaseZoomFactor()
{
    rememberZoomAnchor();
    applyZoom(m_zoom - Tessary::zoomStepPercent);
    flashZoom();
}

void Viewer::updateZoomRatio(int ratio)
{
    rememberZoomAnchor();
    applyZoom(ratio);
    // applyZoom() puts the indicator up whenever the zoom changes; here it is taken down again.
    hideZoomIndicator();
}

void Viewer::setZoomFactor(int newZoom)
{
    // Only stores and announces the value. The page label takes it at the next
    // updateContentSize(), and the strip's model is not told.
    m_zoom = Tessary::clampZoomPercent(newZoom);
    emit zoomUpdated(m_zoom);
}

int Viewer::getZoomFactor() const
{
    return m_zoom;
}
