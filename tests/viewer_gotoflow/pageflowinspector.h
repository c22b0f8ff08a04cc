/*
 * Lets the tests look into a page flow through static functions, without public accessors in the
 * flow itself. The lists and the set come back as references into the flow, so they are valid only
 * as long as it lives; the other values are copies.
 */
#pragma once

#include "gui_flow/flowinspector.h"
#include "gotoflow/imageloaderbytearray3d.h"
#include "gotoflow/tessarypageflow3d.h"

// Read access to the page flow's state for the tests (a friend of the flow).
class PageFlowInspector
{
public:
    // Not const, unlike the rest: a test can change the flags.
    static QList<bool> &loaded(TessaryPageFlow3D &f) { return f.loaded; }
    static const QSet<int> &failedPages(const TessaryPageFlow3D &f) { return f.failedPages; }
    static const QList<QByteArray> &rawImages(const TessaryPageFlow3D &f) { return f.rawImages; }
    static const QList<bool> &imagesReady(const TessaryPageFlow3D &f) { return f.imagesReady; }
    static bool initialized(const TessaryPageFlow3D &f) { return f.initialized; }
    static int pendingCount(const TessaryPageFlow3D &f) { return f.pendingCount; }
    static int slideCount(const TessaryPageFlow3D &f) { return f.slideCount; }
    static float slideHeight(const TessaryPageFlow3D &f, int i) { return f.slides.at(i).height; }
    static Performance performance(const TessaryPageFlow3D &f) { return f.performance; }
    static Preset preset(const TessaryPageFlow3D &f) { return FlowInspector::config(f); }
};
