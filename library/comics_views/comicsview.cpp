#include "comics_views/comicsview.h"

#include "comics_views/comicinfoobject.h"
#include "comics_views/localonlynetworkaccessmanagerfactory.h"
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

    sceneView = new QQuickView();
    // Before any scene loads: no scene may reach beyond files and resources.
    static LocalOnlyNetworkAccessManagerFactory localOnly;
    sceneView->engine()->setNetworkAccessManagerFactory(&localOnly);
    sceneView->setResizeMode(QQuickView::SizeRootObjectToView);
    connect(sceneView, &QQuickView::statusChanged, this, [this](QQuickView::Status status) {
        if (status == QQuickView::Error)
            QLOG_ERROR() << sceneView->errors();
    });

    sceneContainer = QWidget::createWindowContainer(sceneView);
    sceneContainer->setFocusPolicy(Qt::StrongFocus);
    sceneView->installEventFilter(this);

    comicInfoObject = new ComicInfoObject();
    QQmlContext *context = sceneView->rootContext();
    context->setContextProperty(QStringLiteral("comic"), comicInfoObject);
    context->setContextProperty(QStringLiteral("comicInfo"), comicInfoObject);
    context->setContextProperty(QStringLiteral("comic_info_index"), QVariant::fromValue<QObject *>(nullptr));

    setAcceptDrops(true);
}

ComicsView::~ComicsView()
{
    sceneView->disconnect(this);
    sceneView->removeEventFilter(this);
    // A subclass that shows the scene has put the container in its layout,
    // and the container takes the scene window with it.
    if (!sceneContainer->parentWidget())
        delete sceneContainer;
    delete comicInfoObject;
}

void ComicsView::saveLayout() { }

void ComicsView::setModel(ComicModel *model)
{
    comicModel = model;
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
    if (!comicModel)
        return;
    comicModel->reload();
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
    ComicInfoObject *previous = comicInfoObject;
    comicInfoObject = nullptr;
    if (comicModel && index >= 0 && index < comicModel->rowCount()) {
        const QModelIndex mi = comicModel->index(index, 0);
        comicInfoObject = new ComicInfoObject(comicRecordOf(comicModel->items().at(index)), comicModel->isFavorite(mi),
                                              nullptr);
        setSceneComic(comicInfoObject, index);
    } else {
        setSceneComic(nullptr, -1);
    }
    delete previous;
}

void ComicsView::setSceneComic(ComicInfoObject *info, int index)
{
    QQmlContext *context = sceneView->rootContext();
    context->setContextProperty(QStringLiteral("comic"), info);
    context->setContextProperty(QStringLiteral("comicInfo"), info);
    context->setContextProperty(QStringLiteral("comic_info_index"), index);
}

bool ComicsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sceneView && event->type() == QEvent::MouseButtonPress) {
        // A click in the scene makes it the window with keyboard focus.
        if (sceneContainer->hasFocus()) {
            if (QGuiApplication::focusWindow() != sceneView)
                sceneView->requestActivate();
        } else {
            sceneContainer->setFocus(Qt::MouseFocusReason);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ComicsView::canDropComicFiles(QDropEvent *event) const
{
    const QMimeData *mime = event->mimeData();
    if (comicModel && comicModel->canDropMimeData(mime, event->proposedAction(), 0, 0, QModelIndex()))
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
