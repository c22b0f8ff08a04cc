#pragma once

// Images whose header claims far more pixels than their few bytes hold, as a
// hostile comic carries them.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace ForgedImages {

// A small real JPEG whose frame header is rewritten to claim `claimed`.
inline QByteArray jpegClaiming(QSize claimed)
{
    QImage image(QSize(32, 32), QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    // Start of frame (baseline): FF C0, length (2), precision (1), height (2),
    // width (2).
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return QByteArray();
    bytes[frame + 5] = char((claimed.height() >> 8) & 0xFF);
    bytes[frame + 6] = char(claimed.height() & 0xFF);
    bytes[frame + 7] = char((claimed.width() >> 8) & 0xFF);
    bytes[frame + 8] = char(claimed.width() & 0xFF);
    return bytes;
}

} // namespace ForgedImages
