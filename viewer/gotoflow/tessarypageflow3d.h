#pragma once

#include "gui/flow/tessaryflow3d.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <memory>

class ImageLoaderByteArray3D;

// The viewer's 3D flow of page thumbnails (the go-to flow's 3D view). Pages
// arrive as the encoded bytes the page buffer extracts; they stay stored for
// every page, and the loader thread decodes those near the centre, nearest
// first, one at a time while the flow is at or near rest, so they can be
// decoded again after a performance change or a lost device.
class TessaryPageFlow3D : public TessaryFlow3D
{
public:
    explicit TessaryPageFlow3D(const Preset &preset = modernPreset);
    ~TessaryPageFlow3D() override;

    // A new page count: every page returns to "no bytes yet".
    void setNumSlides(int n);
    // Stores one page's bytes; asks for a frame when the page is within the
    // load window of the centre (the pending one before the first frame).
    void setImageReady(int index, const QByteArray &bytes);
    int pageCount() const { return int(imagesReady.size()); }

    ImageLoaderByteArray3D *imageLoader() const { return loader.get(); }

    void updateImageData() override;

private:
    friend class PageFlowInspector;

    std::unique_ptr<ImageLoaderByteArray3D> loader;
    QList<bool> imagesReady;
    QList<QByteArray> rawImages;
    QSet<int> failedPages;
    int lastCenter = -1;
};
