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
#include "pageview/pagemagnifier.h"
#include "pageview/pagefitting.h"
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

    liveZoomTimer = new QTimer(this);
    liveZoomTimer->setSingleShot(true);
    liveZoomTimer->setInterval(liveZoomRestMs);
    connect(liveZoomTimer, &QTimer::timeout, this, &Viewer::finishLiveZoom);

    content = new Tessary::ComicPageLabel(this);
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // With more device pixels than logical ones the pixmap is made at the
    // exact pixel size; letting the label scale it would blur it again.
    content->setScaledContents(devicePixelRatioF() <= 1);
    content->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    content->setMouseTracking(true);
    content->hide();

    messageLabel = new QLabel(tr("Press 'O' to open a comic."), this);
    // A reader's tool reads the message itself.
    messageLabel->setAccessibleName(messageLabel->text());
    messageLabel->setFont(QFont(QStringLiteral("courier new"), 12));
    messageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    messageLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    messageLabel->setMouseTracking(true);
    setWidget(messageLabel);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    createContinuousStrip();
    magnifier = new PageMagnifier(this);
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);

    goToDlg = new GoToDialog(this);
    createInput();
    bookmarksDlg = new BookmarksDialog(parentWidget());

    render = new Render();
    continuousProvider->setPageBuffer(render);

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
    delete render;
    // The scroll area deletes its current widget; the others are ours.
    if (widget() != messageLabel)
        delete messageLabel;
    if (widget() != content)
        delete content;
    if (widget() != continuousWidget)
        delete continuousWidget;
    delete bookmarksDlg.data();
}

void Viewer::createConnections()
{
    connect(render, qOverload<>(&Render::errorOpening), this, &Viewer::resetContent);
    connect(render, qOverload<>(&Render::errorOpening), this, qOverload<>(&Viewer::showMessageErrorOpening));
    connect(render, qOverload<const QString &>(&Render::errorOpening), this,
            qOverload<const QString &>(&Viewer::showMessageErrorOpening));
    connect(render, &Render::crcError, this, &Viewer::processCRCError);
    connect(goToDlg, &GoToDialog::goToPage, this, &Viewer::goTo);
    connect(bookmarksDlg, &BookmarksDialog::goToPage, this, &Viewer::goTo);
    connect(render, qOverload<unsigned int>(&Render::numPages), goToDlg, &GoToDialog::setNumPages);
    connect(render, qOverload<unsigned int>(&Render::numPages), this, &Viewer::comicLoaded);
    connect(render, &Render::bookmarksUpdated, this, &Viewer::setBookmarks);
    connect(render, &Render::pageChanged, this, &Viewer::updateInformation);
    connect(render, &Render::pageChanged, this, &Viewer::forgetEndNoticesOnPageChange);
    connect(render, &Render::isLast, this, &Viewer::showIsLastMessage);
    connect(render, &Render::isCover, this, &Viewer::showIsCoverMessage);
    connect(render, &Render::currentPageReady, this, &Viewer::updatePage);
    connect(render, &Render::processingPage, this, &Viewer::setLoadingMessage);
    connect(render, &Render::currentPageIsBookmark, this, &Viewer::relayBookmark);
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
    return render->hasLoadedComic();
}

QString Viewer::messageText() const
{
    return widget() == messageLabel ? messageLabel->text() : QString();
}

bool Viewer::isShowingPage() const
{
    return widget() == content && !currentPage.isNull();
}

QLabel *Viewer::pageLabel() const
{
    return content;
}

BookmarksDialog *Viewer::bookmarksDialog() const
{
    return bookmarksDlg.data();
}

// Opening

void Viewer::prepareForOpening()
{
    if (hasComic()) {
        syncRenderToContinuousPage();
        render->save();
    }
    forgetEndNotices();
    clearContinuousComic();
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->minimum());
    if (settings() && settings()->value(QStringLiteral("SHOW_INFO"), false).toBool() && !information)
        QTimer::singleShot(0, this, &Viewer::informationSwitch);
    setInformationPlaceholder();
}

void Viewer::open(const QString &pathFile, int atPage)
{
    prepareForOpening();
    render->load(pathFile, atPage);
}

void Viewer::open(const QString &pathFile)
{
    open(pathFile, -1);
}

void Viewer::open(const QString &pathFile, const ComicDB &comic)
{
    prepareForOpening();
    render->load(pathFile, comic);
}

// Message states

void Viewer::showMessage(const QString &text)
{
    messageLabel->setText(text);
    messageLabel->setAccessibleName(text);
    setActiveContent(messageLabel);
    setFocus(Qt::OtherFocusReason);
}

void Viewer::setLoadingMessage()
{
    magnifier->hideUntilNextPage();
    emit pageAvailable(false);
    if (continuous)
        return;
    showMessage(tr("Loading... please wait!"));
}

void Viewer::setPageUnavailableMessage()
{
    magnifier->hideUntilNextPage();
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
    goToFlow->reset();
    resetContinuousStrip();
    emit reset();
}

void Viewer::setActiveContent(QWidget *widgetToShow)
{
    if (widget() == widgetToShow)
        return;
    endLiveZoomWithoutRecompute();
    QScrollBar *bar = verticalScrollBar();
    const bool blocked = bar->blockSignals(true);
    // Taken out, not deleted: the label and the message take turns.
    if (QWidget *old = takeWidget()) {
        old->hide();
        old->setParent(this);
        old->hide();
    }
    // The strip fills the viewport's width and scrolls; a page or a message
    // is placed by the view itself.
    const bool strip = widgetToShow == continuousWidget;
    setWidgetResizable(strip);
    setVerticalScrollBarPolicy(strip ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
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
    if (continuous)
        return;
    setActiveContent(content);

    bool composed = false;
    if (doublePage) {
        currentPage = doubleMangaPage ? render->getCurrentDoubleMangaPage(&seamRatio, &seamOrientation)
                                      : render->getCurrentDoublePage(&seamRatio, &seamOrientation);
        composed = !currentPage.isNull();
    }
    if (!composed)
        currentPage = render->getCurrentPage();
    composedDoublePage = composed;
    currentPagePages.clear();
    if (!currentPage.isNull()) {
        currentPagePages << render->getIndex();
        if (composed)
            currentPagePages << render->getIndex() + 1;
    }

    content->setPixmap(currentPage);
    updateContentSize();
    updateVerticalScrollBar();
    if (pendingHorizontalEdge != 0) {
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(pendingHorizontalEdge > 0 ? bar->maximum() : bar->minimum());
        pendingHorizontalEdge = 0;
    }
    if (goToFlow->isVisible())
        goToFlow->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);

    if (currentPage.isNull()) {
        setPageUnavailableMessage();
    } else {
        emit pageAvailable(true);
    }
    emit backgroundChanges();
    magnifier->showAgainAfterPage();
}

void Viewer::updateContentSize()
{
    endLiveZoomWithoutRecompute();
    if (currentPage.isNull()) {
        content->update();
        return;
    }

    const bool enlarge = settings() ? settings()->value(QStringLiteral("ENLARGE_IMAGES"), true).toBool() : true;
    const int fitMode = settings() ? Configuration::instance().getFitMode() : 4;
    const QSize labelSize = Tessary::fittedPageSize(currentPage.size(), size(), fitMode, enlarge, zoom);
    content->resize(labelSize);

    const qreal ratio = devicePixelRatioF();
    const int method = settings() ? Configuration::instance().getScalingMethod() : 2;
    QPixmap shown =
            Tessary::scalePageForDisplay(currentPage, Tessary::devicePixelSize(labelSize, ratio), method);
    shown.setDevicePixelRatio(ratio);
    content->setPixmap(shown);

    const bool shadow = settings() && Configuration::instance().getDoublePageShadow();
    content->setShadowEnabled(composedDoublePage && shadow);
    content->setSeam(seamRatio, seamOrientation);
    content->update();
    emit backgroundChanges();
}

void Viewer::updateVerticalScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setSliderPosition(direction > 0 ? bar->minimum() : bar->maximum());
}

void Viewer::resizeEvent(QResizeEvent *event)
{
    // The scroll bar's range follows the new size at once; the reading
    // position is kept by the model, not by that clamp.
    const bool wasApplying = applyingContinuousState;
    applyingContinuousState = continuous;
    QScrollArea::resizeEvent(event);
    applyingContinuousState = wasApplying;
    if (continuous)
        continuousModel->setViewportSize(viewport()->width(), viewport()->height());
    updateContentSize();
    goToFlow->updateSize();
    goToFlow->move((width() - goToFlow->width()) / 2, height() - goToFlow->height());
    updateOverlayPositions();
}

// Zoom

void Viewer::endLiveZoomWithoutRecompute()
{
    if (!liveZoom.pending)
        return;
    liveZoomTimer->stop();
    content->setScaledContents(liveZoom.labelScaledContents);
    liveZoom.pending = false;
}

void Viewer::rememberZoomAnchor()
{
    liveZoom.anchorViewportPoint = viewport()->mapFromGlobal(QCursor::pos());
    // Only a shown page label lies in the viewport (the strip keeps its own
    // reading position when zoomed).
    if (widget() != content || content->pixmap().isNull() || content->width() <= 0 || content->height() <= 0) {
        liveZoom.anchorRelativeX = 0.5;
        liveZoom.anchorRelativeY = 0.5;
        return;
    }
    const QPoint onLabel = content->mapFrom(viewport(), liveZoom.anchorViewportPoint);
    liveZoom.anchorRelativeX = qBound(0.0, double(onLabel.x()) / content->width(), 1.0);
    liveZoom.anchorRelativeY = qBound(0.0, double(onLabel.y()) / content->height(), 1.0);
}

bool Viewer::applyZoom(int percent)
{
    const int clamped = Tessary::clampZoomPercent(percent);
    if (clamped == zoom)
        return false;
    const int previousZoom = zoom;
    zoom = clamped;
    if (!continuous) {
        if (!liveZoom.pending) {
            liveZoom.labelScaledContents = content->hasScaledContents();
            liveZoom.labelSize = content->size();
            liveZoom.startPercent = previousZoom;
            content->setScaledContents(true);
            liveZoom.pending = true;
        }
        content->resize(liveZoom.labelSizeAt(zoom));
        keepZoomAnchor();
        liveZoomTimer->start();
    } else {
        continuousModel->setZoomPercent(zoom);
        continuousWidget->invalidateScaledImageCache();
        continuousWidget->update();
    }
    showZoomIndicator();
    emit zoomUpdated(zoom);
    return true;
}

void Viewer::keepZoomAnchor()
{
    const int px = qRound(liveZoom.anchorRelativeX * content->width());
    const int py = qRound(liveZoom.anchorRelativeY * content->height());
    const int vx = liveZoom.anchorViewportPoint.x();
    const int vy = liveZoom.anchorViewportPoint.y();
    const int dw = (viewport()->width() - content->width()) / 2;
    const int dh = (viewport()->height() - content->height()) / 2;
    horizontalScrollBar()->setValue(qMax(dw, 0) + px - vx);
    verticalScrollBar()->setValue((dh > 0 ? py + dh : py) - vy);
}

void Viewer::finishLiveZoom()
{
    if (!liveZoom.pending)
        return;
    liveZoomTimer->stop();
    content->setScaledContents(liveZoom.labelScaledContents);
    liveZoom.pending = false;
    updateContentSize();
    keepZoomAnchor();
}

void Viewer::increaseZoomFactor()
{
    rememberZoomAnchor();
    applyZoom(zoom + Tessary::zoomStepPercent);
    flashZoom();
}

void Viewer::decreaseZoomFactor()
{
    rememberZoomAnchor();
    applyZoom(zoom - Tessary::zoomStepPercent);
    flashZoom();
}

void Viewer::updateZoomRatio(int ratio)
{
    rememberZoomAnchor();
    applyZoom(ratio);
    hideZoomIndicator();
}

void Viewer::setZoomFactor(int newZoom)
{
    zoom = Tessary::clampZoomPercent(newZoom);
    emit zoomUpdated(zoom);
}

int Viewer::getZoomFactor() const
{
    return zoom;
}
