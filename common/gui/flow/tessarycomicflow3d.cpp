/*
 * Keeps a list of cover files in step with the slides of the base flow and fills in the covers one
 * at a time. Changes to the list cancel the loader's work, because its result is known only by
 * slide number. While the flow is near rest, updateImageData takes a finished image, hands it to
 * the slide and requests the next one; the loader's queued call restarts the timer, which leads
 * back to updateImageData. The loader's fields are shared with its thread and are read under its
 * mutex.
 */
#include "gui/flow/tessarycomicflow3d.h"

#include "gui/flow/flowrhi.h"
#include "gui/flow/imageloader3d.h"
#include "gui/themes/theme.h"

#include <QLoggingCategory>

TessaryComicFlow3D::TessaryComicFlow3D(const Preset &preset)
    : TessaryFlow3D(preset)
    , loader(std::make_unique<ImageLoader3D>(this))
{
    initTheme(this);
}

TessaryComicFlow3D::~TessaryComicFlow3D()
{
    // Joined before anything it could still report to goes away.
    loader->stop();
}

void TessaryComicFlow3D::applyTheme(const Theme &t)
{
    const ComicFlowTheme &flowTheme = t.comicFlow;
    if (flowTheme.backgroundColor.isValid())
        setBackgroundColor(flowTheme.backgroundColor);
    if (flowTheme.textColor.isValid())
        setTextColor(flowTheme.textColor);
    setRibbonImages(flowTheme.readRibbon.toImage(), flowTheme.readingRibbon.toImage());
}

// The running request goes first, as its index belongs to the old list. reset must come before
// pendingCount is set, because it clears that count in a flow that has not drawn yet.
void TessaryComicFlow3D::setImagePaths(const QStringList &newPaths, const QList<bool> &newGrayscale)
{
    {
        QMutexLocker locker(&loader->mutex);
        loader->cancelLocked();
    }
    reset();
    if (initialized)
        populate(int(newPaths.size()));
    else
        pendingCount = int(newPaths.size());
    paths = newPaths;
    grayscale = newGrayscale.mid(0, newPaths.size());
    // Padded with false, so a short list of flags leaves the remaining covers in colour.
    grayscale.resize(paths.size(), false);
    // No centre index equals -1, so the next updateImageData forgets the failed covers, whose
    // numbers may now mean other files.
    lastCenter = -1;
}

void TessaryComicFlow3D::clearCovers()
{
    QMutexLocker locker(&loader->mutex);
    loader->cancelLocked();
    reset();
    paths.clear();
    grayscale.clear();
    lastCenter = -1;
}

void TessaryComicFlow3D::add(const QString &path, int index, bool gray)
{
    QMutexLocker locker(&loader->mutex);
    loader->cancelLocked();
    const int at = qBound(0, index, int(paths.size()));
    paths.insert(at, path);
    grayscale.insert(at, gray);
    insert(at);
    lastCenter = -1;
}

void TessaryComicFlow3D::remove(int index)
{
    QMutexLocker locker(&loader->mutex);
    loader->cancelLocked();
    // The base class ignores an index outside its slides, and the path lists are checked on their
    // own below, since before the first frame there are paths but no slides.
    TessaryFlow3D::remove(index);
    if (index >= 0 && index < paths.size()) {
        paths.removeAt(index);
        grayscale.removeAt(index);
    }
    lastCenter = -1;
}

void TessaryComicFlow3D::resortCovers(const QList<int> &newOrder)
{
    QMutexLocker locker(&loader->mutex);
    const int count = int(slides.size());
    // Anything but a permutation would leave the lists of different lengths.
    QList<bool> seen(count, false);
    bool permutation = newOrder.size() == count && paths.size() == count && grayscale.size() == count
            && loaded.size() == count && marks.size() == count;
    for (int p : newOrder) {
        if (!permutation)
            break;
        if (p < 0 || p >= count || seen[p])
            permutation = false;
        else
            seen[p] = true;
    }
    if (!permutation) {
        qWarning() << "TessaryComicFlow3D: resortCovers ignored an order that is not a permutation of" << count
                   << "covers";
        return;
    }

    loader->cancelLocked();
    startAnimationTimer();
    QStringList newPaths;
    QList<bool> newGrayscale;
    QList<bool> newLoaded;
    QList<Tessary::TessaryComicReadStatus> newMarks;
    QList<Tessary3DImageRHI> newSlides;
    QList<int> newPosition(count, -1);
    // For the order 2, 0, 1 the old slide 2 comes first, and newPosition becomes 1, 2, 0. That
    // inverse table is what moves a waiting upload from its old number to the new one. Each slide
    // keeps its current place in the scene, so it glides to its new position.
    for (int p : newOrder) {
        newPosition[p] = int(newSlides.size());
        newPaths << paths.at(p);
        newGrayscale << grayscale.at(p);
        newLoaded << loaded.at(p);
        newMarks << marks.at(p);
        Tessary3DImageRHI slide = slides.at(p);
        slide.index = int(newSlides.size());
        newSlides << slide;
    }
    for (PendingTextureUpload &upload : pendingUploads) {
        if (upload.index >= 0 && upload.index < count)
            upload.index = newPosition[upload.index];
    }
    paths = newPaths;
    grayscale = newGrayscale;
    loaded = newLoaded;
    marks = newMarks;
    slides = newSlides;
    lastCenter = -1;
}

// Does nothing while the loader is busy. Otherwise it first settles the last result, then looks
// for the next cover, so at most one request is under way.
void TessaryComicFlow3D::updateImageData()
{
    {
        QMutexLocker locker(&loader->mutex);
        if (loader->working)
            return;
    }
    // Failed covers are skipped only as long as the centre stays; moving it gives them another
    // try.
    if (centerIndex() != lastCenter) {
        failedCovers.clear();
        lastCenter = centerIndex();
    }

    int pos;
    QImage image;
    {
        QMutexLocker locker(&loader->mutex);
        pos = loader->index;
        // A cover scaled for another level is stale (the slides were reset
        // for the new one): it is neither used nor counted as failed.
        if (loader->performance != performance)
            pos = -1;
        if (pos >= 0)
            image = loader->result;
    }
    if (!image.isNull() && pos >= 0 && pos < loaded.size() && !loaded.at(pos) && rhi) {
        if (QRhiTexture *texture = createImageTexture(image.size())) {
            const float height = float(image.height()) / float(image.width());
            // The texture is still empty here; the image waits in pendingUploads under the same
            // slide number.
            pendingUploads.append({ pos, image, 1, height });
            replaceTexture(texture, 1, height, pos);
        }
    }
    // A cover placed above is marked as loaded by now, so only one that gave no image or no
    // texture gets here. Without this entry the same file would be requested again and again.
    if (pos >= 0 && pos < loaded.size() && !loaded.at(pos))
        failedCovers.insert(pos);

    const int window = ImageLoader3D::loadWindow(performance);
    const int center = centerIndex();
    int candidate = -1;
    // A window of 10 gives i from 0 to 20, which is the centre and ten slides on each side.
    for (int i = 0; i <= 2 * window && candidate < 0; ++i) {
        // centre, centre+1, centre-1, centre+2, centre-2, ...
        const int offset = (i + 1) / 2;
        const int slide = (i % 2 == 1) ? center + offset : center - offset;
        if (slide >= 0 && slide < slides.size() && slide < loaded.size() && !loaded.at(slide)
            && !failedCovers.contains(slide))
            candidate = slide;
    }
    if (candidate < 0 || paths.isEmpty() || candidate >= paths.size())
        return;
    // request locks the mutex itself, so the locks above are confined to their own blocks.
    loader->request(candidate, paths.at(candidate), grayscale.value(candidate), performance);
}
