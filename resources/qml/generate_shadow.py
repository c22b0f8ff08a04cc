#!/usr/bin/env python3
# Draws prerendered_cover_shadow.png: a 21 x 21 frame of soft shadow for the
# scenes' 9-slice border images (10-pixel borders, the middle pixel under the
# cover). Run from this folder.
import math
import struct
import zlib

SIZE = 21
BORDER = 10


def alpha(x, y):
    dx = max(0, abs(x - BORDER) - 0.5)
    dy = max(0, abs(y - BORDER) - 0.5)
    d = math.hypot(dx, dy) / BORDER
    return int(round(255 * 0.38 * max(0.0, 1.0 - d) ** 2))


rows = b"".join(b"\x00" + b"".join(struct.pack("4B", 0, 0, 0, alpha(x, y)) for x in range(SIZE))
                for y in range(SIZE))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
with open("prerendered_cover_shadow.png", "wb") as out:
    out.write(png)
