#pragma once

#include "gui/flow/flowloaderthread.h"

#include <QByteArray>

// The page flow's loader: decodes one page's encoded bytes at a time on the
// flow's loader thread, scales it for the flow's performance level and
// signals the flow, which takes the result on its next frame.
class ImageLoaderByteArray3D : public FlowLoaderThread
{
    Q_OBJECT

public:
    ImageLoaderByteArray3D();
    ~ImageLoaderByteArray3D() override;

    // Hands a request over and wakes or starts the thread.
    void request(int index, const QByteArray &bytes, Performance performance);

    // The page width a level scales to; 0 keeps the decoded size.
    static int pageWidth(int level);
    // Pages decoded on each side of the centre at a level.
    static int loadWindow(int level);

    // The request, guarded by `mutex`.
    QByteArray rawData;

signals:
    // On the requesting thread, as the request is handed over.
    void requested(int index);
    void imageDecoded();

private:
    void takeRequestLocked() override;
    QImage decode() override;
    void clearRequestLocked() override;
    void announceResult() override;

    // The request taken, read on the thread alone.
    QByteArray m_bytes;
    int m_width = 0;
};
