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

QString droppedImage(const QMimeData *mime)
{
    return mime->hasUrls() ? imageFileOfDroppedUrls(mime->urls()) : QString();
}

} // namespace

ComicFlowWidget::ComicFlowWidget(QWidget *parent)
    : QWidget(parent)
{
    flow = new TessaryComicFlow3D(modernPreset);
    // The container owns the flow window from here on.
    flowContainer = QWidget::createWindowContainer(flow, this);
    flowContainer->setFocusPolicy(Qt::StrongFocus);
    flowContainer->setAccessibleName(tr("Cover flow"));
    setFocusProxy(flowContainer);
    flow->installEventFilter(this);

    connect(flow, &TessaryFlow3D::centerIndexChanged, this, &ComicFlowWidget::centerIndexChanged);
    connect(flow, &TessaryFlow3D::selected, this, &ComicFlowWidget::selected);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(flowContainer);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    initTheme(this);
}

ComicFlowWidget::~ComicFlowWidget()
{
    // The flow window goes with its container in ~QWidget, after this part.
    flow->removeEventFilter(this);
    flow->disconnect(this);
}

QSize ComicFlowWidget::minimumSizeHint() const
{
    return QSize(320, 200);
}

QSize ComicFlowWidget::sizeHint() const
{
    return QSize();
}

void ComicFlowWidget::setBackgroundColor(const QColor &color)
{
    flow->setBackgroundColor(color);
    flow->requestUpdate();
}

void ComicFlowWidget::setTextColor(const QColor &color)
{
    flow->setTextColor(color);
    flow->requestUpdate();
}

void ComicFlowWidget::setShowMarks(bool show)
{
    // The flow starts its 16 ms update timer when it is not running.
    flow->setShowMarks(show);
}

void ComicFlowWidget::setMarks(const QList<Tessary::TessaryComicReadStatus> &marks)
{
    flow->setMarks(marks);
}

void ComicFlowWidget::markSlide(int index, Tessary::TessaryComicReadStatus status)
{
    flow->markSlide(index, status);
}

void ComicFlowWidget::unmarkSlide(int index)
{
    flow->unmarkSlide(index);
}

void ComicFlowWidget::clear()
{
    // The cover list goes with the slides: an emptied flow takes no cover drop.
    flow->clearCovers();
}

void ComicFlowWidget::setImagePaths(const QStringList &paths, const QList<bool> &grayscale)
{
    flow->setImagePaths(paths, grayscale);
}

void ComicFlowWidget::setImagePaths(const QStringList &paths)
{
    flow->setImagePaths(paths, {});
}

void ComicFlowWidget::setCenterIndex(int index)
{
    flow->showSlide(index);
}

void ComicFlowWidget::showSlide(int index)
{
    flow->showSlide(index);
}

void ComicFlowWidget::setCenterIndexWithoutAnimation(int index)
{
    flow->setCenterIndexWithoutAnimation(index);
}

int ComicFlowWidget::centerIndex() const
{
    return flow->centerIndex();
}

void ComicFlowWidget::setFlowType(FlowType type)
{
    switch (type) {
    case FlowType::Classic:
        flow->setPreset(classicPreset);
        break;
    case FlowType::Stripe:
        flow->setPreset(stripePreset);
        break;
    case FlowType::OverlappedStripe:
        flow->setPreset(overlappedStripePreset);
        break;
    default:
        flow->setPreset(modernPreset);
        break;
    }
}

void ComicFlowWidget::render()
{
    flow->requestUpdate();
}

void ComicFlowWidget::updateConfig(QSettings *settings)
{
    const int level = settings->value(QStringLiteral("PERFORMANCE"), 0).toInt();
    const bool known
            = level == int(Performance::Low) || level == int(Performance::High) || level == int(Performance::Ultra);
    flow->setPerformance(known ? Performance(level) : Performance::Medium);

    const int type = settings->value(QStringLiteral("FLOW_TYPE_GL"), 0).toInt();
    if (type >= int(FlowType::Classic) && type <= int(FlowType::Roulette)) {
        flow->setPreset(builtInPreset(FlowType(type)));
        return;
    }
    const auto value = [settings](const char *key) { return settings->value(QLatin1String(key), 0).toInt(); };
    flow->setCF_RX(value("X_ROTATION"));
    flow->setCF_Y(value("Y_POSITION"));
    flow->setX_Distance(value("COVER_DISTANCE"));
    flow->setCenter_Distance(value("CENTRAL_DISTANCE"));
    flow->setCF_Z(value("ZOOM_LEVEL"));
    flow->setY_Distance(value("Y_COVER_OFFSET"));
    flow->setZ_Distance(value("Z_COVER_OFFSET"));
    flow->setRotation(value("COVER_ROTATION"));
    flow->setFadeOutDist(value("FADE_OUT_DIST"));
    flow->setLightStrenght(value("LIGHT_STRENGTH"));
    flow->setMaxAngle(value("MAX_ANGLE"));
}

void ComicFlowWidget::add(const QString &path, int index, bool grayscale)
{
    // Under the cover loader's mutex, so the loader never reads the lists
    // half-changed.
    flow->add(path, index, grayscale);
}

void ComicFlowWidget::add(const QString &path, int index)
{
    add(path, index, false);
}

void ComicFlowWidget::remove(int cover)
{
    flow->remove(cover);
}

void ComicFlowWidget::resortCovers(const QList<int> &newOrder)
{
    flow->resortCovers(newOrder);
}

void ComicFlowWidget::keyPressEvent(QKeyEvent *event)
{
    flow->keyPressEvent(event);
}

void ComicFlowWidget::mousePressEvent(QMouseEvent *event)
{
    flow->mousePressEvent(event);
}

void ComicFlowWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    flow->mouseDoubleClickEvent(event);
}

void ComicFlowWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedImage(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void ComicFlowWidget::dropEvent(QDropEvent *event)
{
    const QString path = droppedImage(event->mimeData());
    // An empty flow still reports centre 0: it has no cover to take the image.
    if (!path.isEmpty() && flow->centerIndex() >= 0 && flow->centerIndex() < flow->coverCount()) {
        emit customCoverDropped(path, flow->centerIndex());
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

bool ComicFlowWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != flow)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!flowContainer->hasFocus())
            flowContainer->setFocus(Qt::MouseFocusReason);
        return false;
    case QEvent::KeyPress:
        handleFlowKey(static_cast<QKeyEvent *>(event));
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
        emit customContextMenuRequested(flowContainer->mapTo(this, static_cast<QContextMenuEvent *>(event)->pos()));
        event->accept();
        return true;
    default:
        return false;
    }
}

void ComicFlowWidget::handleFlowKey(QKeyEvent *event)
{
    flow->keyPressEvent(event);
    // A key the flow does not use (a shortcut of the window, say) goes on
    // up as if the flow were an ordinary child widget.
    if (!event->isAccepted() && parentWidget()) {
        event->accept();
        QCoreApplication::sendEvent(parentWidget(), event);
    }
}

namespace {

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
    flow->setRibbonImages(flowTheme.readRibbon.toImage(), flowTheme.readingRibbon.toImage());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, flowTheme.backgroundColor);
    setPalette(palette);
}
