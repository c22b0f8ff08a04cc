#pragma once

#include "gui/flow/preset.h"
#include "gui/themes/themable.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSize>
#include <QWidget>

class GoToFlowToolBar;
class QListWidget;
class QSettings;
class QVBoxLayout;
class TessaryPageFlow3D;

// The strip of page thumbnails the page view slides in at its bottom to pick
// a page: the 3D page flow, or a horizontal list drawn by widgets, chosen
// once by USE_SOFTWARE_GO_TO_FLOW, with the go-to tool bar below (over) it.
// Pages arrive as the raw bytes the page buffer extracts. The list decodes
// thumbnails on the GUI thread, one per event-loop turn, and keeps them only
// for the visible pages and two on each side.
class GoToFlowWidget
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit GoToFlowWidget(QWidget *parent = nullptr, FlowType flowType = FlowType::Classic);
    ~GoToFlowWidget() override;

    QString rendererInformation() const;

    bool usesSoftwareFlow() const { return useSoftware; }
    GoToFlowToolBar *toolBarWidget() const { return toolBar; }
    TessaryPageFlow3D *pageFlow() const { return flow; }
    QWidget *pageFlowContainer() const { return flowContainer; }
    QListWidget *softwareList() const { return listWidget; }
    QSize thumbnailSize() const { return imageSize; }
    int currentPage() const { return currentSlide; }
    // The software list's pages that may hold a thumbnail, and those that do.
    int firstVisiblePage() const { return visibleFirst; }
    int lastVisiblePage() const { return visibleLast; }
    QSet<int> decodedPageSet() const { return decodedPages; }

signals:
    void goToPage(uint page);

public slots:
    void reset();
    void centerSlide(int slide);
    void setPageNumber(int page);
    void setFlowType(FlowType flowType);
    void setNumSlides(uint slides);
    void setImageReady(int index, const QByteArray &image);
    void updateSize();
    void updateConfig(QSettings *settings);
    void setFlowRightToLeft(bool b);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void applyTheme(const Theme &theme) override;

private:
    int pageCount() const;
    void applySize();
    void updateItemSizes();
    void updateSpacerSizes();
    void refreshVisibleRange();
    void requestDecode(int page);
    void processDecodeQueue();
    void decodePage(int page);
    void clearDecodeQueue();
    bool handleListWheel(QWheelEvent *event);

    QVBoxLayout *mainLayout = nullptr;
    GoToFlowToolBar *toolBar = nullptr;
    TessaryPageFlow3D *flow = nullptr;
    QWidget *flowContainer = nullptr;
    QListWidget *listWidget = nullptr;
    QList<QByteArray> pageImages;
    QSize imageSize { -1, -1 };
    bool useSoftware = false;
    bool rightToLeft = false;
    int currentSlide = -1;
    int wheelAccumulator = 0;
    int visibleFirst = -1;
    int visibleLast = -1;
    bool decodeScheduled = false;
    QList<int> decodeQueue;
    QSet<int> queuedPages;
    QSet<int> decodedPages;
};
