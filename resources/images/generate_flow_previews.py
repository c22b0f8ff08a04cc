#!/usr/bin/env python3
# Draws the preview pictures of the five 3D flow looks (flow1.png ... flow5.png)
# shown beside the look's radio button in the options dialogs: a row of
# slides placed as the flow places them, seen through the look's camera.
# Pure Python (zlib only); run from anywhere: python3 generate_flow_previews.py
import math, os, struct, sys, zlib

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
W, H, SS = 120, 56, 4  # picture size and supersampling per axis

# (cfY, cfZ, cfRX, rotation, xDistance, centerDistance, zDistance, yDistance)
LOOKS = [
    (-0.2, -7, 0, -40, 0.18, 1.0, 0.1, 0.0),    # classic
    (-0.2, -7, 0, 0, 1.1, 0.2, 0.01, 0.0),      # stripe
    (-0.2, -7, 0, 0, 0.18, 1.0, 0.1, 0.0),      # overlapped stripe
    (0.0, -8, 15, -50, 0.18, 1.0, 0.1, 0.0),    # modern
    (-0.2, -7, 0, -50, 0.18, 1.0, 0.1, 0.1),    # roulette
]
SLIDE_W, SLIDE_H = 1.0, 1.4583334
BACKGROUND = (0, 0, 0, 0)


def slide_target(offset, look):
    _, _, _, rotation, xd, cd, zd, yd = look
    if offset == 0:
        return 0.0, 0.0, 1.0, 0.0
    if offset > 0:
        return cd + offset * xd, -(offset * yd), -(offset * zd), rotation
    return offset * xd - cd, offset * yd, offset * zd, -rotation


def project(point, look):
    cf_y, cf_z, cf_rx = look[0], look[1], look[2]
    x, y, z = point
    y += cf_y
    z += cf_z
    a = -math.radians(cf_rx)
    y, z = y * math.cos(a) - z * math.sin(a), y * math.sin(a) + z * math.cos(a)
    f = 1.0 / math.tan(math.radians(38) / 2)
    aspect = W / H
    sx = (f / aspect) * x / -z
    sy = f * y / -z
    return (sx * 0.5 + 0.5) * W, (0.5 - sy * 0.5) * H + H * 0.02


def quad(offset, look):
    x, y, z, rot = slide_target(offset, look)
    r = math.radians(rot)
    corners = []
    for cx, cy in ((-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)):
        px, py = cx * SLIDE_W, (cy + 0.5) * SLIDE_H - SLIDE_H / 2
        wx = x + px * math.cos(r)
        wz = z - px * math.sin(r)
        corners.append(project((wx, y + py, wz), look))
    return corners, z, abs(offset)


def edge_distance(poly, px, py):
    best = 1e9
    for i in range(len(poly)):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % len(poly)]
        dx, dy = x2 - x1, y2 - y1
        length = math.hypot(dx, dy) or 1.0
        best = min(best, abs(dx * (py - y1) - dy * (px - x1)) / length)
    return best


def inside(poly, px, py):
    sign = 0
    for i in range(len(poly)):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % len(poly)]
        cross = (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1)
        if cross != 0:
            s = 1 if cross > 0 else -1
            if sign and s != sign:
                return False
            sign = s
    return True


def render(look):
    slides = [quad(o, look) for o in range(-6, 7)]
    slides.sort(key=lambda item: item[1])  # far ones first
    # Centred vertically, whatever the camera's height and tilt.
    ys = [cy for corners, _, _ in slides for _, cy in corners]
    shift = (H - (min(ys) + max(ys))) / 2
    slides = [([(cx, cy + shift) for cx, cy in corners], z, d) for corners, z, d in slides]
    pixels = []
    for y in range(H):
        row = []
        for x in range(W):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    px, py = x + (sx + 0.5) / SS, y + (sy + 0.5) / SS
                    colour = BACKGROUND
                    for corners, z, distance in slides:
                        if inside(corners, px, py):
                            if edge_distance(corners, px, py) < 0.9:
                                colour = (60, 64, 72, 255)
                            else:
                                shade = 1.0 if distance == 0 else 0.72 - 0.06 * distance
                                colour = (int(90 + 130 * shade), int(96 + 130 * shade), int(110 + 125 * shade), 255)
                    for i in range(4):
                        acc[i] += colour[i]
            row.append(tuple(int(v / (SS * SS)) for v in acc))
        pixels.append(row)
    return pixels


def write_png(path, pixels):
    raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


for number, look in enumerate(LOOKS, start=1):
    write_png(os.path.join(ROOT, f'flow{number}.png'), render(look))
