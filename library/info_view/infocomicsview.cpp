/*
 * Connects a QML scene to a comic model, a selection and the theme, mostly through properties of
 * the scene's root context. setModel() hands the model to the helpers, publishes it to the scene,
 * makes row 0 current and then looks up the scene's items. From there a cover change in the scene
 * comes back through InfoScene and updates both the information and the selection, while a row set
 * from C++ goes out to the list the same way. Drops, menus and openings from the scene are checked
 * where needed and passed on as signals.
 */
#include "info_view/infocomicsview.h"

#include "comics_views/tessarycomicsselectionhelper.h"
#include "db/coverimage.h"
#include "grid/tessarycomicinfohelper.h"
#include "info_view/infoscene.h"
#include "library/comicfilesmanager.h"
#include "log/logger.h"
#include "models/comicitemaccessors.h"
#include "models/comicmodel.h"
#include "util/supportedfiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QUrl sceneUrl(QStringLiteral("qrc:/qml/InfoComicsView.qml"));

// The recoloured picture as a URL the scene loads afresh: QML caches images
// by URL, and a theme change may write new pixels under the same file name.
// No picture (no theme applied yet) is no URL: a bare query would resolve
// against the scene's own file.
QUrl freshImageUrl(const QString &path, const QString &stamp)
{
    if (path.isEmpty())
        return {};
    QUrl url = QUrl::fromLocalFile(path);
    // The stamp only makes the URL differ: top.png with the stamp 1500 ends in top.png?1500, and
    // the local file read is still top.png.
    url.setQuery(stamp);
    return url;
}

} // namespace

InfoComicsView::InfoComicsView(QWidget *parent)
    : ComicsView(parent)
{
    initTheme(this);

    QQmlContext *context = m_sceneView->rootContext();
    context->setContextProperty(QStringLiteral("backgroundImage"), QUrl());
    // Stands in for the comics until the first setModel; a child, so that it
    // goes with the view.
    context->setContextProperty(QStringLiteral("comicsList"), new ComicModel(this));
    m_sceneView->setSource(sceneUrl);

    m_selectionHelper = new TessaryComicsSelectionHelper(this);
    connect(m_selectionHelper, &TessaryComicsSelectionHelper::selectionChanged, this,
            &ComicsView::comicSelectionChanged);
    m_comicInfoHelper = new TessaryComicInfoHelper(this);
    m_scene = new InfoScene(m_sceneView, this);
    // Both slots run for each reported cover, in this order: the information first, then the
    // selection. qOverload picks the int slot, as setCurrentIndex also exists for a QModelIndex.
    connect(m_scene, &InfoScene::currentCoverChanged, this, &ComicsView::updateInfoForIndex);
    connect(m_scene, &InfoScene::currentCoverChanged, this, qOverload<int>(&InfoComicsView::setCurrentIndex));

    m_sceneContainer->setAccessibleName(tr("Cover flow and comic information"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_sceneContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContentsMargins(0, 0, 0, 0);

    context->setContextProperty(QStringLiteral("show_marks"), true);
    QLOG_TRACE() << "InfoComicsView";
}

InfoComicsView::~InfoComicsView()
{
    // The scene goes first: its bindings read the models and helpers of the
    // context, which are freed with this widget before the scene window.
    disconnect(m_selectionHelper, nullptr, this, nullptr);
    m_sceneView->setSource(QUrl());
}

// --- ComicsView --------------------------------------------------------------

void InfoComicsView::setToolBar(QWidget *newToolBar)
{
    if (!newToolBar)
        return;
    // Position 0 holds the scene container, so 1 puts the bar directly beneath it.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, newToolBar);
    m_toolBar = newToolBar;
}

void InfoComicsView::setModel(ComicModel *model)
{
    if (!model)
        return;
    // The helpers take the model before the context is filled, because setViewContextProperties()
    // publishes the selection model the helper has at that moment.
    m_selectionHelper->setModel(model);
    m_comicInfoHelper->setModel(model);
    ComicsView::setModel(model);

    QQmlContext *context = m_sceneView->rootContext();
    context->setContextProperty(QStringLiteral("comicsList"), model);
    // The first comic's cover serves as background; an empty model clears it with an empty URL, so
    // the previous model's picture does not stay.
    context->setContextProperty(QStringLiteral("backgroundImage"),
                                model->rowCount() > 0 ? model->index(0, 0).data(ComicModel::CoverPathRole).toUrl()
                                                      : QUrl());
    setViewContextProperties();

    if (model->rowCount() > 0) {
        setCurrentIndex(model->index(0, 0));
        // Called directly, as no cover report can be relied on here: before the first attach() the
        // flow is not connected.
        updateInfoForIndex(0);
    }

    // Comes last, so on the first call setCurrentIndex() above finds no list to scroll and only
    // sets the selection. Later calls still use the items found before.
    m_scene->attach();
}

// Three of the names lead to this same object, whose public slots the scene calls. The names are
// the contract with the QML file: renaming one here means renaming it there.
void InfoComicsView::setViewContextProperties()
{
    QQmlContext *context = m_sceneView->rootContext();
    context->setContextProperty(QStringLiteral("comicsSelection"), m_selectionHelper->selectionModel());
    context->setContextProperty(QStringLiteral("contextMenuHelper"), this);
    context->setContextProperty(QStringLiteral("currentIndexHelper"), this);
    context->setContextProperty(QStringLiteral("comicInfoHelper"), m_comicInfoHelper);
    context->setContextProperty(QStringLiteral("dropManager"), this);
}

void InfoComicsView::setCurrentIndex(const QModelIndex &index)
{
    // The list scrolls there and reports the cover, which reaches
    // setCurrentIndex(int) before the selection is set here.
    m_scene->setListCurrentIndex(index.row());
    // Done even though a cover report may already have selected the row: the list reports nothing
    // when it is missing or already stands on that row. Clearing first matters because
    // selectIndex() adds to the selection.
    m_selectionHelper->clear();
    selectIndex(index.row());
}

void InfoComicsView::selectIndex(int row)
{
    m_selectionHelper->selectIndex(row);
}

void InfoComicsView::focusView(Qt::FocusReason reason)
{
    m_sceneContainer->setFocus(reason);
}

// Without a model or a valid current row the state is returned as constructed, with no comic
// anchor set here. Otherwise the row id lets the comic be found after a reordering, and scrollRow
// is the fallback if it has gone.
ContentViewState InfoComicsView::currentViewState()
{
    ContentViewState state;
    const QModelIndex current = currentIndex();
    if (!m_comicModel || !current.isValid() || current.row() >= m_comicModel->rowCount())
        return state;
    ContentViewAnchor anchor;
    anchor.kind = ContentViewAnchor::Comic;
    anchor.comicRowId = comicRowIdOf(m_comicModel->items().at(current.row()));
    state.scrollAnchor = anchor;
    state.currentItem = anchor;
    state.scrollRow = current.row();
    return state;
}

void InfoComicsView::restoreViewState(ContentViewState state)
{
    if (!m_comicModel || m_comicModel->rowCount() == 0)
        return;
    const int rows = m_comicModel->rowCount();
    // -1 means no row found yet. The comic's identity is tried first, then its old position; if
    // both fail, the view is left as it is.
    int row = -1;
    if (state.currentItem.kind == ContentViewAnchor::Comic) {
        const QModelIndex found = m_comicModel->indexForRowId(state.currentItem.comicRowId);
        if (found.isValid())
            row = found.row();
    }
    // With the comic gone, an old row of 9 in a model of 5 rows becomes row 4, the last one.
    if (row < 0 && state.scrollRow >= 0)
        row = std::max(0, std::min(state.scrollRow, rows - 1));
    if (row < 0)
        return;
    // The selection is set directly, so it is right even if the scene's list is missing and the
    // next call does nothing.
    m_selectionHelper->clear();
    selectIndex(row);
    m_scene->restoreCurrentIndex(row);
}

void InfoComicsView::setShowMarks(bool show)
{
    m_sceneView->rootContext()->setContextProperty(QStringLiteral("show_marks"), show);
}

void InfoComicsView::selectAll()
{
    m_selectionHelper->selectAll();
}

// --- For the scene ---------------------------------------------------------------

void InfoComicsView::setCurrentIndex(int index)
{
    m_selectionHelper->clear();
    selectIndex(index);
}

bool InfoComicsView::canDropUrls(const QList<QUrl> &urls, Qt::DropAction action)
{
    if (action != Qt::CopyAction)
        return false;
    const QStringList &suffixes = Tessary::comicFileSuffixes();
    // One usable URL is enough to accept the whole drop. A folder passes without a look at its
    // contents, and suffix() is the part after the last dot, so "a.b.cbz" is tested as "cbz".
    return std::any_of(urls.cbegin(), urls.cend(), [&suffixes](const QUrl &url) {
        if (!url.isLocalFile())
            return false;
        const QFileInfo file(url.toLocalFile());
        return file.isDir() || suffixes.contains(file.suffix(), Qt::CaseInsensitive);
    });
}

bool InfoComicsView::canDropImage(const QList<QUrl> &urls)
{
    return !imageFileOfDroppedUrls(urls).isEmpty() && currentIndex().isValid();
}

void InfoComicsView::droppedFiles(const QList<QUrl> &urls, Qt::DropAction action)
{
    // The scene calls this separately from canDropUrls(), so the action is tested again; anything
    // but a copy is ignored.
    if (action == Qt::CopyAction)
        emit copyComicsToCurrentFolder(comicFilesFromUrls(urls));
}

void InfoComicsView::droppedImage(const QList<QUrl> &urls)
{
    const QString path = imageFileOfDroppedUrls(urls);
    const QModelIndex current = currentIndex();
    // Checked anew at the drop, whatever canDropImage() answered before. The row bound protects
    // the at() below, which must not be given an index past the end.
    if (path.isEmpty() || !current.isValid() || !m_comicModel || current.row() >= m_comicModel->rowCount())
        return;
    emit customComicCoverRequested(comicRowIdOf(m_comicModel->items().at(current.row())), path);
}

void InfoComicsView::requestedContextMenu(QPoint point)
{
    emit customContextMenuViewRequested(point);
}

void InfoComicsView::selectedItem(int index)
{
    emit selected(unsigned(index));
}

// --- Theme ---------------------------------------------------------------------------

void InfoComicsView::applyTheme(const Theme &newTheme)
{
    const GridAndInfoViewTheme &c = newTheme.gridAndInfoView;
    // Most of the scene is the information panel.
    setSceneBackground(c.infoBackgroundColor);
    QQmlContext *context = m_sceneView->rootContext();
    // Each string is the property name the scene's bindings use; a colour added to the theme needs
    // a line here to be visible there.
    const QList<std::pair<const char *, QColor>> colors {
        { "infoBackgroundColor", c.infoBackgroundColor },
        { "infoMetadataTextColor", c.infoMetadataTextColor },
        { "infoTextColor", c.infoTextColor },
        { "ratingUnselectedColor", c.ratingUnselectedColor },
        { "ratingSelectedColor", c.ratingSelectedColor },
        { "favUncheckedColor", c.favUncheckedColor },
        { "favCheckedColor", c.favCheckedColor },
        { "readTickUncheckedColor", c.readTickUncheckedColor },
        { "readTickCheckedColor", c.readTickCheckedColor },
        { "backgroundBlurOverlayColor", c.backgroundBlurOverlayColor },
        { "infoScrollbarColor", c.infoScrollbarColor },
        { "comicCoverBorderColor", c.comicCoverBorderColor },
        { "themeLinkColor", c.linkColor },
    };
    for (const auto &[name, color] : colors)
        context->setContextProperty(QString::fromLatin1(name), color);
    // The link colour goes out a second time as "#rrggbb" text, which carries no alpha.
    context->setContextProperty(QStringLiteral("themeLinkColorStr"), c.linkColor.name(QColor::HexRgb));
    context->setContextProperty(QStringLiteral("showDropShadow"), c.showDropShadow);

    // One stamp in milliseconds serves all three pictures, so each application of the theme gives
    // them new URLs together.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    context->setContextProperty(QStringLiteral("topShadow"), freshImageUrl(c.topShadowImagePath, stamp));
    context->setContextProperty(QStringLiteral("infoShadow"), freshImageUrl(c.shadowImagePath, stamp));
    context->setContextProperty(QStringLiteral("infoIndicator"), freshImageUrl(c.indicatorImagePath, stamp));
}
