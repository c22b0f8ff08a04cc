#!/usr/bin/env python3
# Draws the fixed pictures of the action table and the headers, without any
# imaging library: iconSearch.png (the search action, 16 x 16) here, and the
# application icon ../../headers/images/icon.ico (16, 32 and 48 pixels).
# Run from anywhere: python3 generate_images.py
import math, os, struct, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4  # per axis, for smooth edges


def render(size, shade):
    """RGBA rows of a picture whose pixel colour `shade(x, y)` gives for a
    point in 0..1 coordinates (None: transparent), supersampled."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    c = shade(x, y)
                    if c is None:
                        continue
                    a = c[3] / 255.0
                    acc[0] += c[0] * a
                    acc[1] += c[1] * a
                    acc[2] += c[2] * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if acc[3] > 0:
                rgb = [round(acc[i] / acc[3]) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], round(alpha * 255)))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def dib(rows):
    # A 32-bit bottom-up bitmap with its AND mask, as icon entries hold them.
    size = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(rows) for p in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b''.join(
        bytes(
            sum((0x80 >> bit) for bit in range(8) if x + bit < size and row[x + bit][3] == 0)
            for x in range(0, mask_row * 8, 8))
        for row in reversed(rows))
    return header + pixels + mask


def ico(images):
    head = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    body = b''
    for rows in images:
        size = len(rows)
        data = dib(rows)
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    return head + entries + body


def search_glass(x, y):
    # A magnifying glass: a ring with a handle to the lower right.
    grey = (0x6b, 0x6b, 0x6b, 255)
    cx, cy, r = 0.42, 0.42, 0.27
    d = math.hypot(x - cx, y - cy)
    if abs(d - r) < 0.075:
        return grey
    # The handle along the diagonal from the ring outwards.
    t = ((x - cx) + (y - cy)) / math.sqrt(2)
    off = abs((x - cx) - (y - cy)) / math.sqrt(2)
    if r < t < r + 0.34 and off < 0.085:
        return grey
    return None


def rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    qx = min(x - left, right - x)
    qy = min(y - top, bottom - y)
    if qx < radius and qy < radius:
        return math.hypot(radius - qx, radius - qy) <= radius
    return True


def app_icon(x, y):
    # Two comic pages, the front one with a speech balloon and panel lines.
    back = (0x2f, 0x6d, 0xb5, 255)
    front = (0x3f, 0x8f, 0xe8, 255)
    paper = (0xff, 0xff, 0xff, 255)
    if rounded_rect(x, y, 0.22, 0.2, 0.92, 0.95, 0.08):
        inside = rounded_rect(x, y, 0.08, 0.05, 0.78, 0.8, 0.08)
        if not inside:
            return back
    if rounded_rect(x, y, 0.08, 0.05, 0.78, 0.8, 0.08):
        # The balloon with its tail.
        if ((x - 0.43) / 0.24) ** 2 + ((y - 0.3) / 0.15) ** 2 <= 1:
            return paper
        if 0.3 <= x <= 0.4 and 0.4 <= y <= 0.52 and (x - 0.3) <= (0.52 - y):
            return paper
        # Two panel bars below it.
        if 0.18 <= x <= 0.68 and (0.58 <= y <= 0.62 or 0.67 <= y <= 0.71):
            return paper
        return front
    return None


def main():
    with open(os.path.join(HERE, 'iconSearch.png'), 'wb') as f:
        f.write(png(render(16, search_glass)))
    headers_images = os.path.join(HERE, '..', '..', 'headers', 'images')
    os.makedirs(headers_images, exist_ok=True)
    with open(os.path.join(headers_images, 'icon.ico'), 'wb') as f:
        f.write(ico([render(s, app_icon) for s in (16, 32, 48)]))


if __name__ == '__main__':
    main()
