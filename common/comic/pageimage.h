#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>

// Decoding the images of comic pages. Every decode takes its pixels from
// the process's decode budget first (DecodePixelBudget) and may wait there
// for other decodes to end. An image whose header claims more
// pixels than a page can sensibly have is refused before a pixel is decoded:
// a few kilobytes of forged header would otherwise take gigabytes (the
// programs lift the toolkit's allocation limit, since real pages can be
// large).

// 2^28 pixels (16384 x 16384, 1 GiB as 32-bit pixels): well above a 600 dpi
// scan of a double page, far below what a forged header can claim.
constexpr qint64 maxPagePixels = qint64(1) << 28;

// Whether a header size may be decoded: valid and within maxPagePixels.
bool isSensiblePageSize(const QSize &size);

// The size the image's header claims; invalid when it cannot be read.
QSize pageImageSize(const QByteArray &bytes);

// The page decoded to fit within bound (aspect ratio kept, never enlarged);
// an invalid bound decodes it whole. The reader scales while it decodes
// (QImageReader::setScaledSize), so a large JPEG never exists at full size.
// Null when the image is refused or cannot be decoded.
QImage decodePageImage(const QByteArray &bytes, const QSize &bound = QSize());

// The page decoded at a size no smaller than minimum in either direction,
// reduced by the largest factor of 2, 4 or 8 that allows (JPEG decodes at
// such a factor directly), for a final smooth scale by the caller. A page of
// another format larger than 2^24 pixels is decoded whole and brought to
// that size inside the decode. The size the header claims goes to
// originalSize. Null when refused or undecodable.
QImage decodePageImageAtLeast(const QByteArray &bytes, const QSize &minimum, QSize *originalSize = nullptr);

// The same, with the minimum worked out from the size the header claims, so
// that one reader both sizes and decodes the image.
QImage decodePageImageAtLeast(const QByteArray &bytes, const std::function<QSize(const QSize &)> &minimumFor,
                              QSize *originalSize = nullptr);
