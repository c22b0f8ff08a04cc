#pragma once

#include "gui/flow/tessaryflow3d.h"
#include "gui/themes/themable.h"

#include <QSet>
#include <QStringList>

#include <memory>

class ImageLoader3D;

// The library manager's cover flow: one slide per comic of the list the
// comics view shows, its cover loaded from a file by ImageLoader3D while the
// flow is at or near rest, nearest to the centre first and only within the
// performance level's window. Unavailable comics are drawn in grey. Its
// colours and ribbons follow the library theme.
class TessaryComicFlow3D
    : public TessaryFlow3D
    , protected Themable
{
    Q_OBJECT

public:
    explicit TessaryComicFlow3D(const Preset &preset = modernPreset);
    ~TessaryComicFlow3D() override;

    void setImagePaths(const QStringList &paths, const QList<bool> &grayscale);
    void add(const QString &path, int index, bool grayscale);
    void remove(int index) override;
    // `newOrder` lists the old positions in their new order; it must hold
    // every position exactly once, else nothing changes.
    void resortCovers(const QList<int> &newOrder);
    // Empties the flow and its cover list (reset() alone keeps the paths).
    void clearCovers();
    // The covers the flow holds, drawn yet or not.
    int coverCount() const { return int(paths.size()); }

public slots:
    void updateImageData() override;

protected:
    void applyTheme(const Theme &theme) override;

private:
    friend class ImageLoader3D;
    friend class FlowInspector;

    // Queued from the loader when a cover is ready.
    void coverLoaded() { startAnimationTimer(); }

    std::unique_ptr<ImageLoader3D> loader;
    QSet<int> failedCovers;
    int lastCenter = -1;
    QStringList paths;
    QList<bool> grayscale;
};
