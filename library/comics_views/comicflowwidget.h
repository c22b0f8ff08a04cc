#pragma once

#include "db/comicreadstatus.h"
#include "gui/flow/preset.h"
#include "gui/themes/themable.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QSettings;
class TessaryComicFlow3D;

// The library's 3D cover flow (a window rendered on the GPU) embedded in the
// classic comics view: keys and clicks go to the flow, keys it leaves go on
// to the parent widget; the flow settings, the theme's colours and ribbons
// and the list of cover files are kept here. An image dropped on the centred
// cover becomes that comic's custom cover; comic files dropped on the flow
// are handed to the enclosing comics view.
class ComicFlowWidget
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit ComicFlowWidget(QWidget *parent = nullptr);
    ~ComicFlowWidget() override;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    TessaryComicFlow3D *flowWindow() const { return m_flow; }

signals:
    void centerIndexChanged(int index);
    void selected(unsigned int index);
    void customCoverDropped(QString imagePath, int index);

public slots:
    void setBackgroundColor(const QColor &color);
    void setTextColor(const QColor &color);
    void setShowMarks(bool show);
    void setMarks(const QList<Tessary::TessaryComicReadStatus> &marks);
    void markSlide(int index, Tessary::TessaryComicReadStatus status);
    void unmarkSlide(int index);
    void clear();
    // One cover per path; the flags (drawn grey) are cut or padded with false.
    void setImagePaths(const QStringList &paths, const QList<bool> &grayscale);
    void setImagePaths(const QStringList &paths);
    void setCenterIndex(int index);
    void showSlide(int index);
    void setCenterIndexWithoutAnimation(int index);
    int centerIndex() const;
    // 0 classic, 1 stripe, 2 overlapped stripe, anything else modern.
    void setFlowType(FlowType type);
    void render();
    // The flow keys of group libraryConfig: performance level and look.
    void updateConfig(QSettings *settings);
    void add(const QString &path, int index, bool grayscale);
    void add(const QString &path, int index);
    void remove(int cover);
    void resortCovers(const QList<int> &newOrder);
    void setMarkImage(QImage &) { }
    void setSlideSize(QSize) { }
    void updateMarks() { }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void applyTheme(const Theme &theme) override;

private:
    // The key of the flow window's event, handled by the flow or passed on.
    void handleFlowKey(QKeyEvent *event);
    // Drag enter and move over the flow window.
    void handleFlowDrag(QDragMoveEvent *event);
    void handleFlowDrop(QDropEvent *event);

    TessaryComicFlow3D *m_flow = nullptr;
    QWidget *m_flowContainer = nullptr;
};
