#include "comics_views/comicsview.h"

#include "comics_views/comicinfoobject.h"
#include "comics_views/localonlynetworkaccessmanagerfactory.h"
#include "comics_views/nativewindowbackground.h"
#include "comics_views/tessarycomicsselectionhelper.h"
#include "library/comicfilesmanager.h"
#include "log/logger.h"
#include "models/comicitemaccessors.h"
#include "util/supportedfiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlatformSurfaceEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>

// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace.
static void initSceneResources()
{
    // The scenes are compiled into a static library, whose resources the
    // linker drops unless something refers to them.
    Q_INIT_RESOURCE(qml_scenes);
}

ComicsView::ComicsView(QWidget *parent)
    : QWidget(parent)
{
    initSceneResources();
    qmlRegisterType<ComicModel>("com.tessary.ComicModel", 1, 0, "ComicModel");
    qmlRegisterType<ComicInfoObject>("com.tessary.ComicInfo", 1, 0, "ComicInfo");

    m_sceneView = new QQuickView();
    // Before any scene loads: no scene may reach beyond files and resources.
    static LocalOnlyNetworkAccessManagerFactory localOnly;
    m_sceneView->engine()->setNetworkAccessManagerFactory(&localOnly);
    m_sceneView->setResizeMode(QQuickView::SizeRootObjectToView);
    connect(m_sceneView, &QQuickView::statusChanged, this, [this](QQuickView::Status status) {
        if (status == QQuickView::Error)
            QLOG_ERROR() << m_sceneView->errors();
    });

    m_sceneContainer = QWidget::createWindowContainer(m_sceneView);
    m_sceneContainer->setFocusPolicy(Qt::StrongFocus);
    m_sceneView->installEventFilter(this);
    m_sceneContainer->installEventFilter(this);

    m_comicInfoObject = new ComicInfoObject();
    QQmlContext *context = m_sceneView->rootContext();
    context->setContextProperty(QStringLiteral("comic"), m_comicInfoObject);
    context->setContextProperty(QStringLiteral("comicInfo"), m_comicInfoObject);
    context->setContextProperty(QStringLiteral("comic_info_index"), QVariant::fromValue<QObject *>(nullptr));

    setAcceptDrops(true);
}

ComicsView::~ComicsView()
{
    m_sceneView->disconnect(this);
    m_sceneView->removeEventFilter(this);
    m_sceneContainer->removeEventFilter(this);
    // A subclass that shows the scene has put the container in its layout,
    // and the container takes the scene window with it.
    if (!m_sceneContainer->parentWidget())
        delete m_sceneContainer;
    delete m_comicInfoObject;
}

void ComicsView::saveLayout() { }

void ComicsView::setModel(ComicModel *model)
{
    m_comicModel = model;
}

QModelIndex ComicsView::currentIndex()
{
    return m_selectionHelper ? m_selectionHelper->currentIndex() : QModelIndex();
}

QItemSelectionModel *ComicsView::selectionModel()
{
    return m_selectionHelper ? m_selectionHelper->selectionModel() : nullptr;
}

void ComicsView::toFullScreen()
{
    if (m_toolBar)
        m_toolBar->hide();
}

void ComicsView::toNormal()
{
    if (m_toolBar)
        m_toolBar->show();
}

void ComicsView::reloadContent()
{
    if (!m_comicModel)
        return;
    m_comicModel->reload();
    updateInfoForIndex(currentIndex().row());
}

ContentViewState ComicsView::currentViewState()
{
    return ContentViewState();
}

void ComicsView::restoreViewState(ContentViewState) { }

void ComicsView::updateInfoForIndex(int index)
{
    // The new object is in the context before the old one goes, so no
    // binding of the scene reads a deleted object in between.
    ComicInfoObject *previous = m_comicInfoObject;
    m_comicInfoObject = nullptr;
    if (m_comicModel && index >= 0 && index < m_comicModel->rowCount()) {
        const QModelIndex mi = m_comicModel->index(index, 0);
        m_comicInfoObject = new ComicInfoObject(comicRecordOf(m_comicModel->items().at(index)),
                                                m_comicModel->isFavorite(mi), nullptr);
        setSceneComic(m_comicInfoObject, index);
    } else {
        setSceneComic(nullptr, -1);
    }
    delete previous;
}

void ComicsView::setSceneComic(ComicInfoObject *info, int index)
{
    QQmlContext *context = m_sceneView->rootContext();
    context->setContextProperty(QStringLiteral("comic"), info);
    context->setContextProperty(QStringLiteral("comicInfo"), info);
    context->setContextProperty(QStringLiteral("comic_info_index"), index);
}

void ComicsView::setSceneBackground(const QColor &color)
{
    m_sceneBackground = color;
    applyNativeSceneBackground();
}

void ComicsView::applyNativeSceneBackground()
{
    if (!m_sceneBackground.isValid())
        return;
    setNativeWindowBackground(m_sceneView, m_sceneBackground);
    setNativeWindowBackground(m_sceneContainer->windowHandle(), m_sceneBackground);
}

bool ComicsView::eventFilter(QObject *watched, QEvent *event)
{
    // The native windows are made when the view is first shown (and again
    // whenever they are re-created): each gets the scene's background then,
    // before the window system maps it over the page shown before.
    if (watched == m_sceneView && event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
        setNativeWindowBackground(m_sceneView, m_sceneBackground);
    if (watched == m_sceneContainer && event->type() == QEvent::WinIdChange)
        setNativeWindowBackground(m_sceneContainer->windowHandle(), m_sceneBackground);
    if (watched == m_sceneView && event->type() == QEvent::MouseButtonPress) {
        // A click in the scene makes it the window with keyboard focus.
        if (m_sceneContainer->hasFocus()) {
            if (QGuiApplication::focusWindow() != m_sceneView)
                m_sceneView->requestActivate();
        } else {
            m_sceneContainer->setFocus(Qt::MouseFocusReason);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ComicsView::canDropComicFiles(QDropEvent *event) const
{
    const QMimeData *mime = event->mimeData();
    if (m_comicModel && m_comicModel->canDropMimeData(mime, event->proposedAction(), 0, 0, QModelIndex()))
        return true;
    QLOG_TRACE() << "dragEnterEvent";
    if (!mime->hasUrls() || event->dropAction() != Qt::CopyAction)
        return false;
    const QStringList &suffixes = Tessary::comicFileSuffixes();
    for (const QUrl &url : mime->urls()) {
        const QFileInfo file(url.toLocalFile());
        if (url.isLocalFile() && (file.isDir() || suffixes.contains(file.suffix(), Qt::CaseInsensitive)))
            return true;
    }
    return false;
}

void ComicsView::dragEnterEvent(QDragEnterEvent *event)
{
    if (canDropComicFiles(event))
        event->acceptProposedAction();
}

void ComicsView::dropEvent(QDropEvent *event)
{
    dropComicFiles(event);
}

void ComicsView::dropComicFiles(QDropEvent *event)
{
    QLOG_DEBUG() << "drop" << event->dropAction();
    const QMimeData *mime = event->mimeData();
    if (!mime->hasUrls() || event->dropAction() != Qt::CopyAction)
        return;
    const QList<std::pair<QString, QString>> files = comicFilesFromUrls(mime->urls());
    QLOG_DEBUG() << "copy :" << files;
    emit copyComicsToCurrentFolder(files);
    event->acceptProposedAction();
}
