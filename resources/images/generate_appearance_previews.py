#!/usr/bin/env python3
# Draws the four pictures of the appearance page's colour-scheme buttons into
# images/appearance_config (run from anywhere: python3 generate_appearance_previews.py).
# Each is a small program window in the colours of its choice; the pictures
# are shown as they are, not recoloured by a theme.
import os, sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
W, H = 93, 58

LIGHT = dict(frame='#b9bcc4', title='#e4e5ea', back='#f7f7f9', side='#e9eaef', card='#ccd0d8',
             accent='#3d7bd9', text='#9a9ea8', dot='#c3c6ce')
DARK = dict(frame='#0e0f11', title='#1d1e22', back='#2a2b30', side='#212226', card='#45474f',
            accent='#5b9bf0', text='#6f727c', dot='#3a3c42')
CUSTOM = dict(frame='#4a2c5e', title='#5e3a78', back='#fbf1e6', side='#f1dcc6', card='#e6a46a',
              accent='#c2408a', text='#b58a6a', dot='#8d5fae')


def window(c):
    """The window's shapes, in the colours c."""
    parts = [
        f'<rect x="1.5" y="1.5" width="{W - 3}" height="{H - 3}" rx="5" fill="{c["back"]}" stroke="{c["frame"]}"/>',
        f'<path d="M2 7C2 4 4 2 7 2H{W - 7}C{W - 4} 2 {W - 2} 4 {W - 2} 7V11H2Z" fill="{c["title"]}"/>',
    ]
    for i in range(3):
        parts.append(f'<circle cx="{7 + i * 5}" cy="6.5" r="1.6" fill="{c["dot"]}"/>')
    parts.append(f'<rect x="2" y="11" width="22" height="{H - 13}" fill="{c["side"]}"/>')
    for i in range(4):
        width = 14 if i else 16
        color = c['accent'] if i == 0 else c['text']
        parts.append(f'<rect x="5" y="{16 + i * 7}" width="{width}" height="3" rx="1.5" fill="{color}"/>')
    for row in range(2):
        for col in range(4):
            x = 29 + col * 15.5
            y = 16 + row * 20
            parts.append(f'<rect x="{x}" y="{y}" width="11" height="15" rx="1.5" fill="{c["card"]}"/>')
            parts.append(f'<rect x="{x}" y="{y + 16.5}" width="9" height="1.6" rx="0.8" fill="{c["text"]}"/>')
    return parts


def svg(name, body):
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
            + ''.join('  ' + line + '\n' for line in body) + '</svg>\n')
    path = os.path.join(ROOT, 'appearance_config', name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(text)


svg('theme-mode-light.svg', window(LIGHT))
svg('theme-mode-dark.svg', window(DARK))
# Following the system: the light window with its lower right half dark.
svg('theme-mode-system.svg', [
    '<defs><clipPath id="dark"><path d="M{0} 0H{1}V{2}H0Z"/></clipPath></defs>'.format(W * 0.62, W, H),
    *window(LIGHT),
    '<g clip-path="url(#dark)">', *('  ' + p for p in window(DARK)), '</g>',
    f'<path d="M{W * 0.62} 1.5L{W * 0.62} {H - 1.5}" stroke="#7d818b" stroke-width="1"/>',
])
# One fixed theme of the user's choosing: a window in colours of its own,
# with a palette over it.
svg('theme-mode-custom.svg', window(CUSTOM) + [
    '<g transform="translate(66 33)">',
    '  <path d="M12 1C5.4 1 0 5.6 0 11.3C0 17 5.4 21 11 21C13 21 13.6 19.8 13 18.4C12.3 17 13 15.6 14.8 15.6H17'
    'C21 15.6 24 13 24 9.6C24 4.8 18.6 1 12 1Z" fill="#ffffff" stroke="#4a2c5e" stroke-width="1.2"/>',
    '  <circle cx="6" cy="10" r="2.2" fill="#c2408a"/>',
    '  <circle cx="10.5" cy="5.6" r="2.2" fill="#3d7bd9"/>',
    '  <circle cx="16.5" cy="6" r="2.2" fill="#2fa36b"/>',
    '  <circle cx="19.5" cy="10.6" r="2.2" fill="#e6a46a"/>',
    '</g>',
])
