/*
 * Opens private state of the 3D flow to the tests through static functions, so no inspector object
 * is needed. Several of them return references to the flow's own members: these follow later
 * changes and must not outlive the flow, so a test that compares before and after has to take a
 * copy. A few references are writable and let a test alter the state. Nothing here locks, so
 * whoever reads the loader's fields while its thread runs must hold the loader's mutex. The part
 * for the comic flow exists where TESSARY_GUI_LIBRARY is defined.
 */
#pragma once

#include "gui/flow/tessaryflow3d.h"
#ifdef TESSARY_GUI_LIBRARY
#include "gui/flow/imageloader3d.h"
#include "gui/flow/tessarycomicflow3d.h"
#endif

#include <QtGui/private/qrhi_p.h>

// Read access to the flow's state for the tests (a friend of the flow).
class FlowInspector
{
public:
    struct Place
    {
        float x, y, z, rotation;
    };

    // Copies the result into a public struct, so the tests need not name the flow's own type.
    static Place target(const TessaryFlow3D &f, int offset)
    {
        const auto t = f.slideTarget(offset);
        return {t.x, t.y, t.z, t.rotation};
    }
    static const Preset &config(const TessaryFlow3D &f) { return f.config; }
    static Performance performance(const TessaryFlow3D &f) { return f.performance; }
    static bool showMarks(const TessaryFlow3D &f) { return f.showMarks; }
    static float step(const TessaryFlow3D &f) { return f.config.animationStep; }
    static float baseStep(const TessaryFlow3D &f) { return f.baseStep; }
    static float viewRotate(const TessaryFlow3D &f) { return f.viewRotate; }
    // An id of -1 marks that no timer is running.
    static bool timerRuns(const TessaryFlow3D &f) { return f.animationTimerId != -1; }
    static int slideCount(const TessaryFlow3D &f) { return f.slideCount; }
    static int &pendingCount(TessaryFlow3D &f) { return f.pendingCount; }
    static int pendingCenter(const TessaryFlow3D &f) { return f.pendingCenter; }
    static bool initialized(const TessaryFlow3D &f) { return f.initialized; }
    static QList<bool> &loaded(TessaryFlow3D &f) { return f.loaded; }
    static const QList<Tessary::TessaryComicReadStatus> &marks(const TessaryFlow3D &f) { return f.marks; }
    static const QList<Tessary3DImageRHI> &slides(const TessaryFlow3D &f) { return f.slides; }
    static const QList<DrawItem> &drawItems(const TessaryFlow3D &f) { return f.drawItems; }
    static QRhiTexture *defaultTexture(const TessaryFlow3D &f) { return f.defaultTexture; }
    static QRhiTexture *readTexture(const TessaryFlow3D &f) { return f.readTexture; }
    static QRhiTexture *readingTexture(const TessaryFlow3D &f) { return f.readingTexture; }
    static QRhiTexture *labelTexture(const TessaryFlow3D &f) { return f.labelTexture; }
    static QString labelText(const TessaryFlow3D &f) { return f.indexLabelText(); }
    static QMatrix4x4 viewMatrix(const TessaryFlow3D &f) { return f.viewMatrix(); }
    // Slots times bytes per slot: a capacity of 100 with a stride of 256 gives 25600.
    static int uniformBufferBytes(const TessaryFlow3D &f) { return f.uniformCapacity * f.uniformStride; }
    // Compares position x and rotation with their targets, with a wider tolerance for the
    // rotation. A flow without slides counts as not settled, so waiting for this does not succeed
    // before the slides exist.
    static bool isSettled(const TessaryFlow3D &f)
    {
        for (const Tessary3DImageRHI &s : f.slides) {
            if (std::abs(s.targetX - s.x) > 0.001f || std::abs(s.targetRotation - s.rotation) > 0.01f)
                return false;
        }
        return !f.slides.isEmpty();
    }

#ifdef TESSARY_GUI_LIBRARY
    static const QStringList &paths(const TessaryComicFlow3D &f) { return f.paths; }
    static const QList<bool> &grayscale(const TessaryComicFlow3D &f) { return f.grayscale; }
    static const QSet<int> &failedCovers(const TessaryComicFlow3D &f) { return f.failedCovers; }
    static ImageLoader3D &loader(TessaryComicFlow3D &f) { return *f.loader; }
#endif
};
