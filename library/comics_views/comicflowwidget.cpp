/*
 * Wraps a cover flow window in a widget and carries calls, settings and input between the two. The
 * public slots hand their arguments to m_flow, which holds the covers, marks and centre index, so
 * no second copy is kept here. Input over the embedded window reaches that window and not this
 * widget; the event filter set in the constructor catches it there and routes keys, drags and
 * drops to the handleFlow helpers. A dropped image leaves as customCoverDropped with the centre
 * index, while comic files go to the ComicsView found up the parent chain.
 */
#include "comics_views/comicflowwidget.h"

#include "comics_views/comicsview.h"
#include "db/coverimage.h"
#include "gui/flow/tessarycomicflow3d.h"
#include "gui/themes/theme.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Empty when the data has no URLs. The drag and the drop code both use a non-empty result as their
// test for a custom cover.
QString droppedImage(const QMimeData *mime)
{
    return mime->hasUrls() ? imageFileOfDroppedUrls(mime->urls()) : QString();
}

} // namespace

ComicFlowWidget::ComicFlowWidget(QWidget *parent)
    : QWidget(parent)
{
    m_flow = new TessaryComicFlow3D(modernPreset);
    // The container owns the flow window from here on.
    m_flowContainer = QWidget::createWindowContainer(m_flow, this);
    m_flowContainer->setFocusPolicy(Qt::StrongFocus);
    m_flowContainer->setAccessibleName(tr("Cover flow"));
    setFocusProxy(m_flowContainer);
    m_flow->installEventFilter(this);

    connect(m_flow, &TessaryFlow3D::centerIndexChanged, this, &ComicFlowWidget::centerIndexChanged);
    connect(m_flow, &TessaryFlow3D::selected, this, &ComicFlowWidget::selected);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_flowContainer);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    initTheme(this);
}

ComicFlowWidget::~ComicFlowWidget()
{
    // The flow window goes with its container in ~QWidget, after this part.
    m_flow->removeEventFilter(this);
    // Stops the forwarding of centerIndexChanged and selected, so a signal the flow sends while it
    // is torn down does not reach this half-destroyed object.
    m_flow->disconnect(this);
}

QSize ComicFlowWidget::minimumSizeHint() const
{
    return QSize(320, 200);
}

QSize ComicFlowWidget::sizeHint() const
{
    // An invalid size states no preference; the QWidget default would report the inner layout's
    // size instead.
    return QSize();
}

void ComicFlowWidget::setBackgroundColor(const QColor &color)
{
    m_flow->setBackgroundColor(color);
    m_flow->requestUpdate();
}

void ComicFlowWidget::setTextColor(const QColor &color)
{
    m_flow->setTextColor(color);
    m_flow->requestUpdate();
}

void ComicFlowWidget::setShowMarks(bool show)
{
    // The flow starts its 16 ms update timer when it is not running.
    m_flow->setShowMarks(show);
}

void ComicFlowWidget::setMarks(const QList<Tessary::TessaryComicReadStatus> &marks)
{
    m_flow->setMarks(marks);
}

void ComicFlowWidget::markSlide(int index, Tessary::TessaryComicReadStatus status)
{
    m_flow->markSlide(index, status);
}

void ComicFlowWidget::unmarkSlide(int index)
{
    m_flow->unmarkSlide(index);
}

void ComicFlowWidget::clear()
{
    // The cover list goes with the slides: an emptied flow takes no cover drop.
    m_flow->clearCovers();
}

void ComicFlowWidget::setImagePaths(const QStringList &paths, const QList<bool> &grayscale)
{
    m_flow->setImagePaths(paths, grayscale);
}

void ComicFlowWidget::setImagePaths(const QStringList &paths)
{
    m_flow->setImagePaths(paths, {});
}

void ComicFlowWidget::setCenterIndex(int index)
{
    m_flow->showSlide(index);
}

void ComicFlowWidget::showSlide(int index)
{
    m_flow->showSlide(index);
}

void ComicFlowWidget::setCenterIndexWithoutAnimation(int index)
{
    m_flow->setCenterIndexWithoutAnimation(index);
}

int ComicFlowWidget::centerIndex() const
{
    return m_flow->centerIndex();
}

void ComicFlowWidget::setFlowType(FlowType type)
{
    switch (type) {
    case FlowType::Classic:
        m_flow->setPreset(classicPreset);
        break;
    case FlowType::Stripe:
        m_flow->setPreset(stripePreset);
        break;
    case FlowType::OverlappedStripe:
        m_flow->setPreset(overlappedStripePreset);
        break;
    default:
        m_flow->setPreset(modernPreset);
        break;
    }
}

void ComicFlowWidget::render()
{
    m_flow->requestUpdate();
}

void ComicFlowWidget::updateConfig(QSettings *settings)
{
    const int level = settings->value(QStringLiteral("PERFORMANCE"), 0).toInt();
    // A stored number is cast to Performance only if it is one of these three; Medium itself and
    // numbers outside the enum both end up as Medium.
    const bool known
            = level == int(Performance::Low) || level == int(Performance::High) || level == int(Performance::Ultra);
    m_flow->setPerformance(known ? Performance(level) : Performance::Medium);

    const int type = settings->value(QStringLiteral("FLOW_TYPE_GL"), 0).toInt();
    // A type within the enum's range takes a whole preset and stops here. A number outside it, say
    // -1, means a custom look, built from the single values below.
    if (type >= int(FlowType::Classic) && type <= int(FlowType::Roulette)) {
        m_flow->setPreset(builtInPreset(FlowType(type)));
        return;
    }
    // A key that is absent, or whose text is not an integer, gives 0.
    const auto value = [settings](const char *key) { return settings->value(QLatin1String(key), 0).toInt(); };
    m_flow->setCF_RX(value("X_ROTATION"));
    m_flow->setCF_Y(value("Y_POSITION"));
    m_flow->setX_Distance(value("COVER_DISTANCE"));
    m_flow->setCenter_Distance(value("CENTRAL_DISTANCE"));
    m_flow->setCF_Z(value("ZOOM_LEVEL"));
    m_flow->setY_Distance(value("Y_COVER_OFFSET"));
    m_flow->setZ_Distance(value("Z_COVER_OFFSET"));
    m_flow->setRotation(value("COVER_ROTATION"));
    m_flow->setFadeOutDist(value("FADE_OUT_DIST"));
    m_flow->setLightStrenght(value("LIGHT_STRENGTH"));
    m_flow->setMaxAngle(value("MAX_ANGLE"));
}

void ComicFlowWidget::add(const QString &path, int index, bool grayscale)
{
    // Under the cover loader's mutex, so the loader never reads the lists
    // half-changed.
    m_flow->add(path, index, grayscale);
}

void ComicFlowWidget::add(const QString &path, int index)
{
    add(path, index, false);
}

void ComicFlowWidget::remove(int cover)
{
    m_flow->remove(cover);
}

void ComicFlowWidget::resortCovers(const QList<int> &newOrder)
{
    m_flow->resortCovers(newOrder);
}

void ComicFlowWidget::keyPressEvent(QKeyEvent *event)
{
    // Qt offers the key to the parent widget by itself if the flow leaves the event ignored, so
    // nothing has to be passed on here as in handleFlowKey.
    m_flow->keyPressEvent(event);
}

void ComicFlowWidget::mousePressEvent(QMouseEvent *event)
{
    // The layout has no margins, so a position in this widget is the same in the flow and needs no
    // mapping.
    m_flow->mousePressEvent(event);
}

void ComicFlowWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_flow->mouseDoubleClickEvent(event);
}

void ComicFlowWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedImage(event->mimeData()).isEmpty()) {
        // Forced to copy before accepting, so a source that proposed a move is not told it may
        // delete its image.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void ComicFlowWidget::dropEvent(QDropEvent *event)
{
    const QString path = droppedImage(event->mimeData());
    // An empty flow still reports centre 0: it has no cover to take the image.
    if (!path.isEmpty() && m_flow->centerIndex() >= 0 && m_flow->centerIndex() < m_flow->coverCount()) {
        emit customCoverDropped(path, m_flow->centerIndex());
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

bool ComicFlowWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_flow)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Focus is moved first, then false lets the flow handle the same press; true here would
        // swallow the click.
        if (!m_flowContainer->hasFocus())
            m_flowContainer->setFocus(Qt::MouseFocusReason);
        return false;
    case QEvent::KeyPress:
        handleFlowKey(static_cast<QKeyEvent *>(event));
        // The key has been handled already; false would let the window act on it a second time.
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        handleFlowDrag(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::Drop:
        handleFlowDrop(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::ContextMenu:
        if (contextMenuPolicy() != Qt::CustomContextMenu)
            return false;
        // The event's position is relative to the flow window, which fills its container, while
        // receivers of this signal expect coordinates of this widget.
        emit customContextMenuRequested(m_flowContainer->mapTo(this, static_cast<QContextMenuEvent *>(event)->pos()));
        event->accept();
        return true;
    default:
        return false;
    }
}

void ComicFlowWidget::handleFlowKey(QKeyEvent *event)
{
    m_flow->keyPressEvent(event);
    // A key the flow does not use (a shortcut of the window, say) goes on
    // up as if the flow were an ordinary child widget.
    if (!event->isAccepted() && parentWidget()) {
        // Qt takes the flag as it stands as the default for the next receiver, so it is set back
        // to accepted before the event is sent again.
        event->accept();
        QCoreApplication::sendEvent(parentWidget(), event);
    }
}

namespace {

// Starts at the parent and climbs as far as needed, since other widgets may sit in between; null
// when no ancestor is a ComicsView.
ComicsView *enclosingComicsView(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<ComicsView *>(w))
            return view;
    }
    return nullptr;
}

} // namespace

void ComicFlowWidget::handleFlowDrag(QDragMoveEvent *event)
{
    if (!droppedImage(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    ComicsView *view = enclosingComicsView(this);
    if (view && view->canDropComicFiles(event)) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void ComicFlowWidget::handleFlowDrop(QDropEvent *event)
{
    if (!droppedImage(event->mimeData()).isEmpty()) {
        // dropEvent checks the centre index too: an image dropped on an empty flow is ignored
        // there and is not offered to the comics view.
        dropEvent(event);
        return;
    }
    ComicsView *view = enclosingComicsView(this);
    if (view && view->canDropComicFiles(event)) {
        view->dropComicFiles(event);
        return;
    }
    event->ignore();
}

void ComicFlowWidget::applyTheme(const Theme &current)
{
    const ComicFlowTheme &flowTheme = current.comicFlow;
    setBackgroundColor(flowTheme.backgroundColor);
    setTextColor(flowTheme.textColor);
    m_flow->setRibbonImages(flowTheme.readRibbon.toImage(), flowTheme.readingRibbon.toImage());
    // Written with this-> because the new local has the same name and would otherwise be used to
    // initialise itself. The palette matters since autoFillBackground paints this widget with its
    // Window colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, flowTheme.backgroundColor);
    setPalette(palette);
}
