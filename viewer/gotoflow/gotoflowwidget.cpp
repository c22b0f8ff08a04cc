/*
 * Runs the thumbnail strip through one of two back ends fixed in the constructor: either flow or
 * listWidget is set, and the methods branch on which. For the list, setNumSlides makes the rows,
 * setImageReady stores page bytes, and centerSlide moves the centre and calls refreshVisibleRange.
 * That works out the range of pages worth a thumbnail and queues them from the centre outwards;
 * processDecodeQueue then decodes one per timer shot. Rows are shifted by one against pages,
 * because a spacer stands at each end. setNumSlides has to come before setImageReady, which drops
 * list pages outside the known count.
 */
#include "gotoflow/gotoflowwidget.h"

#include "configuration.h"
#include "gotoflow/gotoflowtoolbar.h"
#include "gotoflow/softwareflowitemdelegate.h"
#include "gotoflow/tessarypageflow3d.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int listSpacing = 12;

QVariant setting(const QString &key, const QVariant &fallback)
{
    const QSettings *settings = Tessary::Configuration::instance().getSettings();
    return settings ? settings->value(key, fallback) : fallback;
}

QSize flowSizeSetting()
{
    // A stored value that is missing or not a size falls back to 126 x 200.
    const QSize size = setting(QStringLiteral("GO_TO_FLOW_SIZE"), QSize(126, 200)).toSize();
    return size.isValid() ? size : QSize(126, 200);
}

const Preset &presetForType(int type)
{
    // Any number outside 0 to 2 gets modernPreset here. updateConfig has its own switch, which
    // also knows 4 and 5 and keeps the current preset for an unknown number.
    switch (type) {
    case 0:
        return classicPreset;
    case 1:
        return stripePreset;
    case 2:
        return overlappedStripePreset;
    default:
        return modernPreset;
    }
}

} // namespace

GoToFlowWidget::GoToFlowWidget(QWidget *parent, FlowType flowType)
    : QWidget(parent)
{
    setAccessibleName(tr("Go to flow"));
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    // Made before either back end, since the list's margins and applySize both need its height.
    toolBar = new GoToFlowToolBar(this);
    imageSize = flowSizeSetting();
    // A window for the 3D flow cannot even be made without a screen.
    useSoftware
            = setting(QStringLiteral("USE_SOFTWARE_GO_TO_FLOW"), false).toBool() || !QGuiApplication::primaryScreen();

    if (useSoftware) {
        listWidget = new QListWidget(this);
        listWidget->setAccessibleName(tr("Page thumbnails"));
        listWidget->setViewMode(QListView::IconMode);
        listWidget->setFlow(QListView::LeftToRight);
        listWidget->setWrapping(false);
        listWidget->setMovement(QListView::Static);
        listWidget->setResizeMode(QListView::Adjust);
        listWidget->setItemAlignment(Qt::AlignCenter);
        listWidget->setSelectionMode(QAbstractItemView::NoSelection);
        listWidget->setFocusPolicy(Qt::NoFocus);
        listWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listWidget->setFrameShape(QFrame::NoFrame);
        listWidget->setSpacing(listSpacing);
        listWidget->setItemDelegate(new SoftwareFlowItemDelegate(listWidget));
        // Wheel events over the list reach its viewport, so the filter sits there; handleListWheel
        // turns them into page steps.
        listWidget->viewport()->installEventFilter(this);
        listWidget->viewport()->setAutoFillBackground(true);
        // The bottom margin, 50 + 12 = 62, leaves room for the tool bar, which is not in the
        // layout in this mode and is placed by resizeEvent.
        mainLayout->setContentsMargins(0, listSpacing, 0, toolBar->height() + listSpacing);
        updateItemSizes();
        connect(listWidget, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
            // Row 1 is page 0. The spacers give -1 and pageCount(), and the test drops both.
            const int page = listWidget->row(item) - 1;
            if (page >= 0 && page < pageCount()) {
                centerSlide(page);
                emit goToPage(uint(page));
            }
        });
    } else {
        flow = new TessaryPageFlow3D(modernPreset);
        // The container takes ownership of the flow's window, so the flow must not be deleted
        // separately.
        flowContainer = QWidget::createWindowContainer(flow, this);
        flowContainer->setAccessibleName(tr("Page flow"));
        flowContainer->setFocusPolicy(Qt::StrongFocus);
        setFocusProxy(flowContainer);
        // Keys typed in the flow go to its own window and not to this widget; the filter picks out
        // the ones handled here.
        flow->installEventFilter(this);
        flow->setShowMarks(false);
        // The bar's slider answers a new page with setCenter, which comes back to centerSlide; the
        // comparison with centerIndex there keeps this from going round.
        connect(flow, &TessaryFlow3D::centerIndexChanged, toolBar, &GoToFlowToolBar::setPage);
        connect(flow, &TessaryFlow3D::selected, this, &GoToFlowWidget::goToPage);
        flow->setPreset(presetForType(int(flowType)));
    }

    connect(toolBar, &GoToFlowToolBar::goToPage, this, &GoToFlowWidget::goToPage);
    connect(toolBar, &GoToFlowToolBar::setCenter, this, [this](uint page) { centerSlide(int(page)); });

    if (listWidget)
        mainLayout->addWidget(listWidget);
    else
        mainLayout->addWidget(flowContainer);
    if (!useSoftware)
        mainLayout->addWidget(toolBar);
    toolBar->raise();

    applySize();
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(true);
    // Comes last because applyTheme works on whichever back end was made.
    initTheme(this);
}

GoToFlowWidget::~GoToFlowWidget()
{
    // The flow's window goes with its container; its loader is joined there.
    decodeQueue.clear();
}

int GoToFlowWidget::pageCount() const
{
    return flow ? flow->pageCount() : int(pageImages.size());
}

void GoToFlowWidget::applySize()
{
    // With 126 x 200 thumbnails the width is 630; the height is 200 + 50 + 24 = 274 for the list
    // and 50 + 340 = 390 for the 3D flow.
    const int width = imageSize.width() * 5;
    const int height = useSoftware ? imageSize.height() + toolBar->height() + 2 * listSpacing
                                   : toolBar->height() + int(1.7 * imageSize.height());
    resize(width, height);
}

// Pages and the centre

void GoToFlowWidget::reset()
{
    if (flow) {
        flow->reset();
        return;
    }
    // Also empties the visible range, so nothing is decoded until a centre is set again.
    clearDecodeQueue();
    decodedPages.clear();
    pageImages.clear();
    listWidget->clear();
    currentSlide = -1;
}

void GoToFlowWidget::setNumSlides(uint slides)
{
    const int n = int(slides);
    if (flow) {
        flow->setNumSlides(n);
    } else {
        clearDecodeQueue();
        decodedPages.clear();
        listWidget->clear();
        currentSlide = -1;
        // An empty entry means the page's bytes have not arrived; requestDecode passes over it.
        pageImages = QList<QByteArray>(n);
        auto addSpacer = [this] {
            auto *spacer = new QListWidgetItem(listWidget);
            spacer->setFlags(Qt::NoItemFlags);
        };
        // The spacers are as wide as the viewport, so that the first and last page can still be
        // scrolled to the centre. Three pages make five rows, with the pages in rows 1 to 3.
        addSpacer();
        for (int p = 0; p < n; ++p) {
            auto *item = new QListWidgetItem(listWidget);
            item->setToolTip(QString::number(p + 1));
        }
        addSpacer();
        updateItemSizes();
        if (n > 0)
            centerSlide(0);
    }
    // For a list with pages, slide 0 is centred by now and the slider stands at 0, so a smaller
    // maximum cannot clamp it and send a setCenter for some other page.
    toolBar->setTop(n);
}

void GoToFlowWidget::setImageReady(int index, const QByteArray &image)
{
    if (flow) {
        flow->setImageReady(index, image);
        return;
    }
    if (index < 0 || index >= pageImages.size())
        return;
    pageImages[index] = image;
    // Bytes for a page outside the range, or arriving while hidden, are just kept;
    // refreshVisibleRange queues them once they are needed.
    if (isVisible() && visibleFirst <= index && index <= visibleLast)
        requestDecode(index);
}

void GoToFlowWidget::centerSlide(int slide)
{
    if (flow) {
        // A hidden flow jumps straight to the slide. A visible one moves only for a different
        // slide, so the echo from the tool bar's slider starts nothing.
        if (!isVisible())
            flow->setCenterIndexWithoutAnimation(slide);
        else if (slide != flow->centerIndex())
            flow->showSlide(slide);
        return;
    }
    if (slide < 0 || slide >= pageCount())
        return;
    // Set before the tool bar is told, because a slider that changes value calls this method again
    // before setPage returns. The nested call finds the slider already in place and ends.
    currentSlide = slide;
    toolBar->setPage(slide);
    if (QListWidgetItem *item = listWidget->item(slide + 1))
        listWidget->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    refreshVisibleRange();
}

void GoToFlowWidget::setPageNumber(int page)
{
    // If this moves the slider, the bar emits setCenter and the strip is centred too; if not, just
    // the field is rewritten.
    toolBar->setPage(page);
}

void GoToFlowWidget::setFlowType(FlowType flowType)
{
    if (flow)
        flow->setPreset(presetForType(int(flowType)));
}

void GoToFlowWidget::setFlowRightToLeft(bool b)
{
    // Kept for the list's arrow keys in keyPressEvent; the 3D flow is told directly.
    rightToLeft = b;
    if (flow)
        flow->setFlowRightToLeft(b);
    else
        listWidget->setLayoutDirection(b ? Qt::RightToLeft : Qt::LeftToRight);
}

void GoToFlowWidget::updateSize()
{
    if (!parentWidget() || !setting(QStringLiteral("QUICK_NAVI_MODE"), false).toBool())
        return;
    resize(parentWidget()->width(), height());
}

void GoToFlowWidget::updateConfig(QSettings *settings)
{
    if (!settings)
        return;
    // The bar's options, the thumbnail size and the quick-navigation mode come from the shared
    // configuration, not from the settings passed in.
    toolBar->updateOptions();

    int level = settings->value(QStringLiteral("PERFORMANCE"), 1).toInt();
    if (level != 0 && level != 2 && level != 3)
        level = 1;

    imageSize = flowSizeSetting();
    // The order matters: applySize sets a width of five thumbnails, and updateSize then widens it
    // to the parent in quick-navigation mode.
    applySize();
    updateSize();

    if (flow) {
        flow->setPerformance(Performance(level));
        // A missing key reads as 0.
        const auto read = [settings](const char *key) { return settings->value(QLatin1String(key)).toInt(); };
        switch (settings->value(QStringLiteral("FLOW_TYPE_GL"), 0).toInt()) {
        case 0:
            flow->setPreset(classicPreset);
            break;
        case 1:
            flow->setPreset(stripePreset);
            break;
        case 2:
            flow->setPreset(overlappedStripePreset);
            break;
        case 3:
            flow->setPreset(modernPreset);
            break;
        case 4:
            flow->setPreset(roulettePreset);
            break;
        case 5:
            flow->setCF_RX(read("X_ROTATION"));
            flow->setCF_Y(read("Y_POSITION"));
            flow->setX_Distance(read("COVER_DISTANCE"));
            flow->setCenter_Distance(read("CENTRAL_DISTANCE"));
            flow->setCF_Z(read("ZOOM_LEVEL"));
            flow->setY_Distance(read("Y_COVER_OFFSET"));
            flow->setZ_Distance(read("Z_COVER_OFFSET"));
            flow->setRotation(read("COVER_ROTATION"));
            flow->setFadeOutDist(read("FADE_OUT_DIST"));
            flow->setLightStrenght(read("LIGHT_STRENGTH"));
            flow->setMaxAngle(read("MAX_ANGLE"));
            break;
        default:
            break;
        }
        // Comes after the switch so that it overrides the fade distance of a preset or of the
        // custom values.
        if (setting(QStringLiteral("QUICK_NAVI_MODE"), false).toBool())
            flow->setFadeOutDist(20);
        return;
    }

    // Existing icons were decoded for the previous size, so they are dropped and the range is
    // queued afresh. While hidden the refresh does nothing, and showEvent makes up for it.
    clearDecodeQueue();
    for (int page : std::as_const(decodedPages)) {
        if (QListWidgetItem *item = listWidget->item(page + 1))
            item->setIcon(QIcon());
    }
    decodedPages.clear();
    updateItemSizes();
    refreshVisibleRange();
}

QString GoToFlowWidget::rendererInformation() const
{
    if (!flow)
        return QStringLiteral("Go To Flow renderer: QWidget (Software)\n");
    // Until the renderer is initialized there is just the requested back end to name, and no
    // device.
    if (!flow->isRhiInitialized())
        return QStringLiteral("Go To Flow renderer: RHI (%1 requested, not initialized)\n").arg(flow->rhiBackendName());
    QString text = QStringLiteral("Go To Flow renderer: RHI (%1)\n").arg(flow->rhiBackendName());
    const QString device = flow->rhiDeviceName();
    if (!device.isEmpty())
        text += QStringLiteral("Graphics device: %1\n").arg(device);
    const QString type = flow->rhiDeviceType();
    if (!type.isEmpty())
        text += QStringLiteral("Graphics device type: %1\n").arg(type);
    return text;
}

// Keys and wheel

void GoToFlowWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_S:
        if (parentWidget())
            QCoreApplication::sendEvent(parentWidget(), event);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Emits goToPage first and then setCenter, both from the number in the field.
        toolBar->goTo();
        toolBar->centerSlide();
        break;
    case Qt::Key_Space:
        toolBar->centerSlide();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
        if (flow) {
            // The flow's event filter sees this event too. It must not hand the arrow keys back to
            // keyPressEvent, or the two would call each other without end.
            QCoreApplication::sendEvent(flow, event);
        } else {
            int step = event->key() == Qt::Key_Right ? 1 : -1;
            if (rightToLeft)
                step = -step;
            // Stepping past either end is harmless, as centerSlide ignores a slide out of range.
            centerSlide(currentSlide + step);
        }
        return;
    default:
        break;
    }
    // Keys not handled above are accepted as well, so they do not travel on to the parent.
    event->accept();
}

bool GoToFlowWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (flow && watched == flow && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Space:
        case Qt::Key_S:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            keyPressEvent(key);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // The flow is a window of its own, so Tab would not move the widget focus without
            // this. Combinations with Ctrl or Alt are left to the flow.
            if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                focusNextPrevChild(key->key() == Qt::Key_Tab);
                return true;
            }
            break;
        default:
            break;
        }
    }
    if (listWidget && watched == listWidget->viewport() && event->type() == QEvent::Wheel)
        return handleListWheel(static_cast<QWheelEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool GoToFlowWidget::handleListWheel(QWheelEvent *event)
{
    const bool pixels = !event->pixelDelta().isNull();
    // Touchpads may report pixels, while a mouse wheel reports angles, usually 120 a notch. The
    // larger axis counts, so sideways swipes work as well.
    const QPoint delta = pixels ? event->pixelDelta() : event->angleDelta();
    const int amount = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
    wheelAccumulator -= amount;
    // Small movements add up until the threshold, and the remainder is then dropped, so one event
    // moves one page at most. A notch of -120 gives +120 and steps forward; pixel deltas of -50
    // step at the third, with 150.
    if (qAbs(wheelAccumulator) >= (pixels ? 120 : 40)) {
        const bool forward = wheelAccumulator > 0;
        wheelAccumulator = 0;
        centerSlide(currentSlide + (forward ? 1 : -1));
    }
    event->accept();
    return true;
}

// Software thumbnails

void GoToFlowWidget::updateItemSizes()
{
    if (!listWidget)
        return;
    listWidget->setIconSize(imageSize);
    // An empty grid size turns the grid off, so rows keep their own size hints; the spacers are
    // much wider than the pages.
    listWidget->setGridSize(QSize(-1, -1));
    // The 24 added here and listSpacing make up the 36 in refreshVisibleRange; change them
    // together.
    const QSize itemSize(imageSize.width() + 24, imageSize.height());
    for (int row = 1; row + 1 < listWidget->count(); ++row)
        listWidget->item(row)->setSizeHint(itemSize);
    updateSpacerSizes();
}

void GoToFlowWidget::updateSpacerSizes()
{
    if (!listWidget || listWidget->count() < 2)
        return;
    const QSize spacer(listWidget->viewport()->width(), imageSize.height());
    listWidget->item(0)->setSizeHint(spacer);
    listWidget->item(listWidget->count() - 1)->setSizeHint(spacer);
}

void GoToFlowWidget::refreshVisibleRange()
{
    const int count = pageCount();
    if (!listWidget || !isVisible() || currentSlide < 0 || count == 0)
        return;
    // Rounds up the number of pages that fit, each taking the thumbnail width plus 36. A viewport
    // of 630 with 126-wide thumbnails gives (630 + 161) / 162 = 4; around slide 10 in a long
    // document the range becomes 6 to 13.
    const int n = (listWidget->viewport()->width() + imageSize.width() + 35) / (imageSize.width() + 36);
    visibleFirst = qMax(0, currentSlide - qMax(n, 1) / 2 - 2);
    visibleLast = qMin(count - 1, currentSlide + (n < 2 ? 0 : n - 1) / 2 + 2);

    // The loop removes from decodedPages, so it walks a copy.
    const QSet<int> decoded = decodedPages;
    for (int page : decoded) {
        if (page < visibleFirst || page > visibleLast) {
            if (QListWidgetItem *item = listWidget->item(page + 1))
                item->setIcon(QIcon());
            decodedPages.remove(page);
        }
    }
    // Not clearDecodeQueue, which would wipe the range just computed. A timer already pending
    // serves the new queue.
    decodeQueue.clear();
    queuedPages.clear();
    const int reach = qMax(currentSlide - visibleFirst, visibleLast - currentSlide);
    // Queues the centre first, then its neighbours in pairs: 10, 9, 11, 8, 12 and so on. The reach
    // follows the longer side, and requestDecode drops what falls outside on the shorter one.
    for (int j = 0; j <= reach; ++j) {
        requestDecode(currentSlide - j);
        if (j > 0)
            requestDecode(currentSlide + j);
    }
}

void GoToFlowWidget::requestDecode(int page)
{
    if (page < visibleFirst || page > visibleLast || page < 0 || page >= pageImages.size())
        return;
    if (pageImages.at(page).isEmpty() || decodedPages.contains(page) || queuedPages.contains(page))
        return;
    decodeQueue.append(page);
    queuedPages.insert(page);
    // Keeps a single timer pending however many pages are queued. clearDecodeQueue leaves this
    // flag alone, since that timer still fires and resets it.
    if (!decodeScheduled) {
        decodeScheduled = true;
        QTimer::singleShot(0, this, &GoToFlowWidget::processDecodeQueue);
    }
}

void GoToFlowWidget::processDecodeQueue()
{
    decodeScheduled = false;
    if (!listWidget || !isVisible()) {
        clearDecodeQueue();
        return;
    }
    while (!decodeQueue.isEmpty()) {
        const int page = decodeQueue.takeFirst();
        queuedPages.remove(page);
        // Entries that no longer qualify are skipped at no cost; the first real decode ends the
        // turn, so input and painting get a chance in between.
        if (page >= visibleFirst && page <= visibleLast && !decodedPages.contains(page) && page < pageImages.size()
            && !pageImages.at(page).isEmpty()) {
            decodePage(page);
            break;
        }
    }
    if (!decodeQueue.isEmpty()) {
        decodeScheduled = true;
        QTimer::singleShot(0, this, &GoToFlowWidget::processDecodeQueue);
    }
}

void GoToFlowWidget::decodePage(int page)
{
    // The buffer reads from this local array, so it has to outlive both the buffer and the reader.
    QByteArray bytes = pageImages.at(page);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // Scaling is asked for before reading, so a format that can will decode straight to the small
    // size. A 1000 x 1500 page in 126 x 200 becomes 126 x 189. If the size is not known
    // beforehand, the image is read at full size.
    if (size.isValid())
        reader.setScaledSize(size.scaled(imageSize, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    // A page that fails stays out of decodedPages, so the next refreshVisibleRange tries it again.
    if (image.isNull())
        return;
    if (QListWidgetItem *item = listWidget->item(page + 1)) {
        item->setIcon(QIcon(QPixmap::fromImage(image)));
        decodedPages.insert(page);
    }
}

void GoToFlowWidget::clearDecodeQueue()
{
    decodeQueue.clear();
    queuedPages.clear();
    // With -1 at both ends no page counts as visible, so requestDecode refuses everything until
    // refreshVisibleRange sets a new range.
    visibleFirst = -1;
    visibleLast = -1;
}

// Show, hide, resize, theme

void GoToFlowWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (flow)
        QTimer::singleShot(0, flow, &TessaryFlow3D::render);
    // Catches up on bytes that arrived and centre changes made while the widget was hidden.
    refreshVisibleRange();
}

void GoToFlowWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stops pending work but keeps the icons already made, so they are there at once on the next
    // show.
    clearDecodeQueue();
}

void GoToFlowWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!useSoftware)
        return;
    toolBar->move(0, height() - toolBar->height());
    toolBar->resize(width(), toolBar->height());
    toolBar->raise();
    if (listWidget) {
        // Waits for the next event-loop turn, so the viewport is measured after this resize is
        // dealt with. The spacers must match the new width and the rows be laid out again before
        // centring, or the scroll would use old positions.
        QTimer::singleShot(0, this, [this] {
            updateSpacerSizes();
            listWidget->doItemsLayout();
            if (currentSlide >= 0)
                centerSlide(currentSlide);
        });
    }
}

void GoToFlowWidget::applyTheme(const Theme &)
{
    const auto &flowTheme = theme.goToFlowWidget;
    if (flow) {
        flow->setBackgroundColor(flowTheme.flowBackgroundColor);
        flow->setTextColor(flowTheme.flowTextColor);
    }
    if (listWidget) {
        // The viewport paints its own background, so it needs the colours as well as the list.
        for (QWidget *widget : { static_cast<QWidget *>(listWidget), listWidget->viewport() }) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Base, flowTheme.flowBackgroundColor);
            palette.setColor(QPalette::Window, flowTheme.flowBackgroundColor);
            palette.setColor(QPalette::Text, flowTheme.flowTextColor);
            widget->setPalette(palette);
        }
    }
    QPalette own = palette();
    own.setColor(QPalette::Window, flowTheme.flowBackgroundColor);
    setPalette(own);
}
