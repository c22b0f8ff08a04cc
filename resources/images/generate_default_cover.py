#!/usr/bin/env python3
"""Writes defaultCover.png, the 480 x 700 cover the 3D flows show for a
slide whose own image is not loaded: a dark gradient with an inset frame and
a stylised stack of pages. Pure Python (zlib only), so it runs anywhere."""
import struct
import sys
import zlib

W, H = 480, 700


def pixel(x, y):
    t = y / (H - 1)
    r, g, b = (int(70 - 30 * t), int(76 - 32 * t), int(86 - 36 * t))
    # Inset frame 24 px from the edges, 3 px wide.
    inset = 24
    on_frame = (inset <= x < W - inset and inset <= y < H - inset) and not (
        inset + 3 <= x < W - inset - 3 and inset + 3 <= y < H - inset - 3)
    if on_frame:
        return (120, 128, 140)
    # A page with a folded corner in the middle, and lines of text on it.
    px0, py0, px1, py1 = 150, 230, 330, 470
    if px0 <= x < px1 and py0 <= y < py1:
        fold = 40
        if x - (px1 - fold) > y - py0:
            return (r, g, b)
        shade = 150 if (y - py0) < fold and (px1 - x) < fold and x - (px1 - fold) > (y - py0) - 2 else 170
        if 270 <= y < 450 and (y - 270) % 30 < 8 and px0 + 25 <= x < px1 - 25:
            return (110, 118, 130)
        return (shade, shade + 6, shade + 14)
    return (r, g, b)


def main(path):
    raw = bytearray()
    for y in range(H):
        raw.append(0)
        for x in range(W):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "defaultCover.png")
