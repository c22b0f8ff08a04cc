#!/usr/bin/env python3
# Draws the comic model's pictures into this folder (python3 generate_images.py):
# the file-kind icons of the table's row headers and the cover shown where a
# deleted comic or a placeholder has none. Standard library only.
import os, struct, zlib

ROOT = os.path.dirname(os.path.abspath(__file__))

def write_png(name, width, height, pixels):
    raw = b''.join(b'\x00' + bytes(c for px in pixels[y * width:(y + 1) * width] for c in px) for y in range(height))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
           + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    with open(os.path.join(ROOT, name), 'wb') as f:
        f.write(png)

class Canvas:
    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [bg] * (w * h)
    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c
    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, c)
    def save(self, name):
        write_png(name, self.w, self.h, self.px)

FONT = {
    'A': ['.#.', '#.#', '###', '#.#', '#.#'], 'B': ['##.', '#.#', '##.', '#.#', '##.'],
    'C': ['.##', '#..', '#..', '#..', '.##'], 'D': ['##.', '#.#', '#.#', '#.#', '##.'],
    'F': ['###', '#..', '##.', '#..', '#..'], 'I': ['###', '.#.', '.#.', '.#.', '###'],
    'P': ['##.', '#.#', '##.', '#..', '#..'], 'R': ['##.', '#.#', '##.', '#.#', '#.#'],
    'T': ['###', '.#.', '.#.', '.#.', '.#.'], 'Z': ['###', '..#', '.#.', '#..', '###'],
    '7': ['###', '..#', '.#.', '.#.', '.#.'],
}

def text(canvas, label, cx, y, scale, color):
    width = len(label) * 3 * scale + (len(label) - 1) * scale
    x = cx - width // 2
    for ch in label:
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == '#':
                    canvas.rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, color)
        x += 4 * scale

WHITE = (255, 255, 255, 255)
EDGE = (90, 90, 90, 255)
PAPER = (250, 250, 250, 255)

# A page with a folded corner and a coloured band naming the kind; comic
# kinds carry a second, lighter band at the top.
def file_icon(name, label, band, comic):
    c = Canvas(32, 32)
    c.rect(5, 1, 27, 31, EDGE)
    c.rect(6, 2, 26, 30, PAPER)
    for i in range(6):  # folded corner
        c.rect(26 - 6 + i, 1, 27, 2 + i, (0, 0, 0, 0))
        c.set(26 - 6 + i, 1 + i, EDGE)
    if comic:
        light = tuple(min(255, v + 90) for v in band[:3]) + (255,)
        c.rect(6, 6, 20, 10, light)
    c.rect(2, 14, 30, 26, band)
    text(c, label, 16, 15, 2, WHITE)
    c.save(name)

RAR, ZIP, SEVEN, TAR, PDF = (128, 60, 160, 255), (40, 100, 190, 255), (40, 140, 70, 255), (150, 100, 50, 255), (200, 40, 40, 255)
file_icon('comicRar.png', 'CBR', RAR, True)
file_icon('comicZip.png', 'CBZ', ZIP, True)
file_icon('comic7z.png', 'CB7', SEVEN, True)
file_icon('comicTar.png', 'CBT', TAR, True)
file_icon('rar.png', 'RAR', RAR, False)
file_icon('zip.png', 'ZIP', ZIP, False)
file_icon('7z.png', '7Z', SEVEN, False)
file_icon('tar.png', 'TAR', TAR, False)
file_icon('pdf.png', 'PDF', PDF, False)

# The cover of a comic whose cover is not there: a grey card with a crossed
# out picture.
W, H = 160, 240
cover = Canvas(W, H)
for y in range(H):
    v = 226 - y * 30 // H
    cover.rect(0, y, W, y + 1, (v, v, v, 255))
ink = (150, 150, 150, 255)
x0, y0, x1, y1 = 40, 85, 120, 145
cover.rect(x0, y0, x1, y0 + 4, ink); cover.rect(x0, y1 - 4, x1, y1, ink)
cover.rect(x0, y0, x0 + 4, y1, ink); cover.rect(x1 - 4, y0, x1, y1, ink)
for x in range(x0 + 8, x1 - 8):  # a hill
    top = y1 - 8 - max(0, 30 - abs(x - 70) * 30 // 26)
    cover.rect(x, top, x + 1, y1 - 4, ink)
for y in range(96, 112):  # a sun
    for x in range(96, 112):
        if (x - 104) ** 2 + (y - 104) ** 2 <= 36:
            cover.set(x, y, ink)
for t in range(0, 101):  # the slash
    x = 30 + t
    y = 155 - t * 80 // 100
    cover.rect(x - 2, y - 2, x + 3, y + 3, (120, 120, 120, 255))
cover.save('unavailableCover.png')
