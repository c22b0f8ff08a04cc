#pragma once

#include "gui/flow/flowloaderthread.h"

#include <QString>

class TessaryComicFlow3D;

// The cover flow's loader: reads one cover file at a time on the flow's
// loader thread, scales it for the flow's performance level and tells the
// flow, which takes the result on its next frame.
class ImageLoader3D : public FlowLoaderThread
{
    Q_OBJECT

public:
    explicit ImageLoader3D(TessaryComicFlow3D *flow);
    ~ImageLoader3D() override;

    // Hands a request over and wakes or starts the thread.
    void request(int index, const QString &fileName, bool grayscale, Performance performance);

    // The cover width a level scales to; 0 keeps the full size.
    static int coverWidth(Performance performance);
    // Slides loaded on each side of the centre at a level.
    static int loadWindow(Performance performance);

    // The request, guarded by `mutex`.
    QString fileName;
    bool grayscale = false;

private:
    void takeRequestLocked() override;
    QImage decode() override;
    void clearRequestLocked() override;
    void announceResult() override;

    TessaryComicFlow3D *m_flow;
    // The request taken, read on the thread alone.
    QString m_path;
    bool m_gray = false;
    int m_width = 0;
};
