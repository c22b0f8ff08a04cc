#!/usr/bin/env python3
# Draws the themed SVG icon set into this folder (run from anywhere: python3 generate_icons.py).
# Themable parts use the placeholders #f0f (main), #0ff (second: shadow,
# indicator, border) and #ff0 (third: outline, read mark, detail); resources/themes.qrc
# lists the files.
import os, sys
ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
M, S, T = '#f0f', '#0ff', '#ff0'
files = []

def svg(path, w, h, body, vb=None):
    vb = vb or f'0 0 {w} {h}'
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{vb}">\n'
            + ''.join('  ' + line + '\n' for line in body) + '</svg>\n')
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w') as f:
        f.write(text)
    files.append(path)

def stroke(d, color=M, width=2, extra=''):
    return f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"{extra}/>'

def fill(d, color=M, extra=''):
    return f'<path d="{d}" fill="{color}"{extra}/>'

# A 24-unit line icon, drawn at the given size.
def line_icon(path, paths, size=24, fills=()):
    body = [stroke(d) for d in paths] + [fill(d) for d in fills]
    svg(path, size, size, body, '0 0 24 24')

# A two-colour icon: the main shape over its shadow, one unit lower.
def shadow_icon(path, paths, size=16, fills=()):
    body = ['<g transform="translate(0 1)">'] + ['  ' + stroke(d, S) for d in paths] + ['  ' + fill(d, S) for d in fills] + ['</g>']
    body += [stroke(d) for d in paths] + [fill(d) for d in fills]
    svg(path, size, size, body, '0 0 24 24')

# --- shapes on the 24 grid ---
BOOK = 'M4 5.5C4 4.7 4.7 4 5.5 4H11V20H5.5C4.7 20 4 19.3 4 18.5Z M13 4H18.5C19.3 4 20 4.7 20 5.5V18.5C20 19.3 19.3 20 18.5 20H13Z'
FOLDER = 'M3 7C3 5.9 3.9 5 5 5H9.5L11.5 7H19C20.1 7 21 7.9 21 9V17C21 18.1 20.1 19 19 19H5C3.9 19 3 18.1 3 17Z'
FOLDER_OPEN = 'M3 17V7C3 5.9 3.9 5 5 5H9.5L11.5 7H18C19.1 7 20 7.9 20 9V10 M3 17L5.5 11H22L19.5 17C19.2 17.8 18.6 19 17.5 19H5C3.9 19 3 18.1 3 17Z'
PLUS = 'M12 6V18 M6 12H18'
MINUS = 'M6 12H18'
CROSS = 'M7 7L17 17 M17 7L7 17'
TICK = 'M5 12.5L10 17L19 7'
PENCIL = 'M4 20L5 15L15.5 4.5C16.3 3.7 17.7 3.7 18.5 4.5L19.5 5.5C20.3 6.3 20.3 7.7 19.5 8.5L9 19Z M13.5 6.5L17.5 10.5'
def _gear():
    import math
    pts = []
    teeth = 8
    for i in range(teeth):
        base = i * 2 * math.pi / teeth
        for da, r in ((-0.22, 7.2), (-0.13, 9.6), (0.13, 9.6), (0.22, 7.2)):
            a = base + da
            pts.append((12 + r * math.cos(a), 12 + r * math.sin(a)))
    d = 'M' + ' L'.join(f'{x:.2f} {y:.2f}' for x, y in pts) + 'Z'
    return d + ' M12 8.8A3.2 3.2 0 1 0 12 15.2A3.2 3.2 0 1 0 12 8.8Z'
GEAR = _gear()
TAG = 'M3 12V5C3 3.9 3.9 3 5 3H12L21 12L12 21Z M8 8H8.01'
TRASH = 'M4 7H20 M9 7V4.5H15V7 M6 7L7 20H17L18 7 M10 11V16 M14 11V16'
ARROW_OUT = 'M12 15V3 M7.5 7.5L12 3L16.5 7.5'
ARROW_IN = 'M12 3V15 M7.5 10.5L12 15L16.5 10.5'
CYCLE = 'M19.5 12A7.5 7.5 0 0 1 6.2 16.8 M4.5 12A7.5 7.5 0 0 1 17.8 7.2 M17.8 3.5V7.2H14.1 M6.2 20.5V16.8H9.9'
DOC = 'M6 3H14L19 8V21H6Z M14 3V8H19'
EYE = 'M2.5 12C5 7.5 8.3 5.5 12 5.5C15.7 5.5 19 7.5 21.5 12C19 16.5 15.7 18.5 12 18.5C8.3 18.5 5 16.5 2.5 12Z M12 9A3 3 0 1 0 12 15A3 3 0 1 0 12 9Z'
MAGNIFIER = 'M10.5 4A6.5 6.5 0 1 0 10.5 17A6.5 6.5 0 1 0 10.5 4Z M15.5 15.5L20.5 20.5'
BOX = 'M3.5 8L12 3.5L20.5 8V16L12 20.5L3.5 16Z M3.5 8L12 12.5L20.5 8 M12 12.5V20.5'
INFO = 'M12 2.5A9.5 9.5 0 1 0 12 21.5A9.5 9.5 0 1 0 12 2.5Z M12 11V17 M12 7.5V7.6'

# --- comic flow ribbons (on a 100 x 136 cover) ---
svg('readRibbon.svg', 100, 136, [
    fill('M72 0H94V34L83 26L72 34Z'),
    stroke('M77 12.5L81.5 17L89 8.5', S, 2.5)])
svg('readingRibbon.svg', 100, 136, [
    fill('M72 0H94V34L83 26L72 34Z M79 8V20L89 14Z', M, ' fill-rule="evenodd"')])

# --- metadata scraper dialog ---
svg('comic_vine/nextPage.svg', 7, 8, [fill('M0 0L7 4L0 8Z')])
svg('comic_vine/previousPage.svg', 7, 8, [fill('M7 0L0 4L7 8Z')])
svg('comic_vine/rowUp.svg', 8, 7, [fill('M0 7L4 0L8 7Z')])
svg('comic_vine/rowDown.svg', 8, 7, [fill('M0 0L8 0L4 7Z')])
svg('comic_vine/upArrow.svg', 8, 7, [fill('M0 7L4 0L8 7Z')])
svg('comic_vine/downArrow.svg', 8, 7, [fill('M0 0L8 0L4 7Z')])
svg('comic_vine/radioUnchecked.svg', 11, 11, [f'<circle cx="5.5" cy="5.5" r="4.75" fill="none" stroke="{M}" stroke-width="1.5"/>'])
svg('comic_vine/radioChecked.svg', 11, 11, [f'<circle cx="5.5" cy="5.5" r="5.5" fill="{M}"/>', f'<circle cx="5.5" cy="5.5" r="2.25" fill="{S}"/>'])
svg('comic_vine/checkBoxTick.svg', 13, 13, [stroke('M2.5 6.8L5.3 9.5L10.5 3.5', M, 1.8)])

# --- dialogs ---
svg('custom_dialog/custom_close_button.svg', 14, 14, [stroke('M3 3L11 11 M11 3L3 11', M, 1.6)])
svg('whats_new/whatsnew_header.svg', 400, 80, [
    f'<path d="M0 0H400V52C330 76 250 36 170 52C100 66 50 56 0 70Z" fill="{M}" fill-opacity="0.25"/>',
    f'<path d="M0 0H400V34C320 58 240 18 160 36C90 52 40 40 0 52Z" fill="{M}" fill-opacity="0.45"/>',
    f'<path d="M0 0H400V18C310 36 230 4 150 20C80 34 40 24 0 32Z" fill="{M}"/>'])

# --- empty pages ---
svg('search_result.svg', 97, 97, [
    f'<circle cx="40" cy="40" r="27" fill="none" stroke="{M}" stroke-width="8"/>',
    f'<path d="M60 60L86 86" stroke="{M}" stroke-width="11" stroke-linecap="round"/>',
    f'<circle cx="40" cy="40" r="17" fill="{M}" fill-opacity="0.15"/>'])
svg('empty_container/empty_folder.svg', 319, 243, [
    f'<path d="M20 40C20 29 29 20 40 20H118L144 46H279C290 46 299 55 299 66V203C299 214 290 223 279 223H40C29 223 20 214 20 203Z" fill="none" stroke="{M}" stroke-width="10" stroke-linejoin="round"/>',
    f'<path d="M20 80H299" stroke="{M}" stroke-width="10"/>',
    f'<path d="M120 150H199" stroke="{M}" stroke-width="10" stroke-linecap="round" stroke-opacity="0.5"/>'])
svg('empty_container/empty_favorites.svg', 238, 223, [
    f'<path d="M119 205L35 121C12 98 12 61 35 38C58 15 95 15 119 42C143 15 180 15 203 38C226 61 226 98 203 121Z" fill="none" stroke="{M}" stroke-width="12" stroke-linejoin="round"/>',
    f'<path d="M119 170L59 110C46 97 46 76 59 63" fill="none" stroke="{M}" stroke-width="8" stroke-linecap="round" stroke-opacity="0.4"/>'])
svg('empty_container/empty_current_readings.svg', 167, 214, [
    f'<rect x="14" y="10" width="139" height="194" rx="12" fill="none" stroke="{M}" stroke-width="10"/>',
    f'<path d="M104 10V84L120 72L136 84V10" fill="{M}"/>',
    f'<path d="M40 120H127 M40 146H127 M40 172H100" stroke="{M}" stroke-width="9" stroke-linecap="round" stroke-opacity="0.5"/>'])
svg('empty_container/empty_reading_list.svg', 248, 187, [
    f'<rect x="50" y="8" width="148" height="40" rx="8" fill="{M}" fill-opacity="0.3"/>',
    f'<rect x="30" y="30" width="188" height="48" rx="9" fill="{M}" fill-opacity="0.55"/>',
    f'<rect x="10" y="62" width="228" height="117" rx="12" fill="none" stroke="{M}" stroke-width="9"/>',
    f'<path d="M40 100H208 M40 124H208 M40 148H150" stroke="{M}" stroke-width="8" stroke-linecap="round"/>'])
svg('empty_container/smart_list_card.svg', 160, 200, [
    f'<rect x="6" y="6" width="148" height="188" rx="14" fill="none" stroke="{M}" stroke-width="8"/>',
    f'<path d="M88 40L52 108H80L70 160L110 86H82Z" fill="{M}"/>'])
svg('empty_container/empty_label.svg', 243, 243, [
    f'<path d="M30 121V50C30 39 39 30 50 30H121L213 122L122 213Z" fill="none" stroke="{M}" stroke-width="12" stroke-linejoin="round"/>',
    f'<circle cx="78" cy="78" r="14" fill="{M}"/>',
    f'<path d="M70 121V70H121L178 127L127 178Z" fill="{M}" fill-opacity="0.25"/>'])

# --- lists (special lists, reading lists, labels) ---
svg('lists/default_0.svg', 18, 18, [  # Reading: a bookmark
    '<g transform="translate(0 1)">', '  ' + fill('M5 2H13V16L9 12.5L5 16Z', S), '</g>',
    fill('M5 2H13V16L9 12.5L5 16Z')])
svg('lists/default_1.svg', 18, 18, [  # Favorites: a heart
    '<g transform="translate(0 1)">', '  ' + fill('M9 15.5L3.2 9.8C1.6 8.2 1.6 5.6 3.2 4C4.8 2.4 7.4 2.4 9 4.3C10.6 2.4 13.2 2.4 14.8 4C16.4 5.6 16.4 8.2 14.8 9.8Z', S), '</g>',
    fill('M9 15.5L3.2 9.8C1.6 8.2 1.6 5.6 3.2 4C4.8 2.4 7.4 2.4 9 4.3C10.6 2.4 13.2 2.4 14.8 4C16.4 5.6 16.4 8.2 14.8 9.8Z')])
svg('lists/default_2.svg', 18, 18, [  # Currently reading: a clock face
    f'<circle cx="9" cy="10" r="7" fill="{S}"/>',
    f'<circle cx="9" cy="9" r="7" fill="{M}" stroke="{T}" stroke-width="1.5"/>',
    stroke('M9 5V9L11.5 10.5', T, 1.5)])
svg('lists/list.svg', 18, 18, [
    f'<rect x="2.5" y="3.5" width="13" height="12" rx="2" fill="{S}"/>',
    f'<rect x="2.5" y="2.5" width="13" height="12" rx="2" fill="{M}"/>',
    stroke('M5.5 6H12.5 M5.5 8.5H12.5 M5.5 11H10', T, 1.3)])
svg('lists/smart_list.svg', 18, 18, [
    f'<rect x="2.5" y="3.5" width="13" height="12" rx="2" fill="{S}"/>',
    f'<rect x="2.5" y="2.5" width="13" height="12" rx="2" fill="{M}"/>',
    fill('M10 4.5L6 9.5H8.7L7.8 12.8L12 7.6H9.3Z', T)])
svg('lists/label_template.svg', 18, 18, [
    '<g transform="translate(0 1)">', '  ' + fill('M2 9V4C2 2.9 2.9 2 4 2H9L16 9L9 16Z', S), '</g>',
    fill('M2 9V4C2 2.9 2.9 2 4 2H9L16 9L9 16Z M5.8 4.6A1.2 1.2 0 1 0 5.8 7A1.2 1.2 0 1 0 5.8 4.6Z', M, ' fill-rule="evenodd"')])

# --- no libraries page ---
svg('noLibrariesIcon.svg', 165, 160, [
    f'<rect x="18" y="30" width="30" height="112" rx="5" fill="none" stroke="{M}" stroke-width="7"/>',
    f'<rect x="56" y="14" width="34" height="128" rx="5" fill="none" stroke="{M}" stroke-width="7"/>',
    f'<path d="M104 34L132 27L156 133L128 140Z" fill="none" stroke="{M}" stroke-width="7" stroke-linejoin="round"/>',
    f'<path d="M8 150H157" stroke="{M}" stroke-width="7" stroke-linecap="round"/>',
    f'<path d="M66 40H80 M28 54H38" stroke="{M}" stroke-width="5" stroke-linecap="round"/>'])
svg('noLibrariesLine.svg', 579, 1, [
    '<defs><linearGradient id="line" x1="0" x2="1" y1="0" y2="0">',
    f'  <stop offset="0" stop-color="{M}" stop-opacity="0"/>', f'  <stop offset="0.5" stop-color="{M}"/>',
    f'  <stop offset="1" stop-color="{M}" stop-opacity="0"/>', '</linearGradient></defs>',
    '<rect width="579" height="1" fill="url(#line)"/>'])

# --- import page ---
svg('import/importTopCoversDecoration.svg', 579, 12, [
    f'<rect width="579" height="12" fill="{S}"/>', f'<rect width="579" height="9" fill="{M}"/>'])
svg('import/importBottomCoversDecoration.svg', 579, 12, [
    f'<rect width="579" height="12" fill="{S}"/>', f'<rect y="3" width="579" height="9" fill="{M}"/>'])
svg('import/importingIcon.svg', 48, 48, [
    stroke('M24 6V30 M15 21L24 30L33 21 M8 30V38C8 40.2 9.8 42 12 42H36C38.2 42 40 40.2 40 38V30', M, 4)])
svg('import/updatingIcon.svg', 48, 48, [
    stroke('M39 24A15 15 0 0 1 12.4 33.6 M9 24A15 15 0 0 1 35.6 14.4 M35.6 7V14.4H28.2 M12.4 41V33.6H19.8', M, 4)])
svg('import/coversToggle.svg', 24, 24, [
    f'<rect x="3" y="5" width="8" height="14" rx="1.5" fill="none" stroke="{M}" stroke-width="2"/>',
    f'<rect x="13" y="5" width="8" height="14" rx="1.5" fill="{M}"/>'])
svg('glowLine.svg', 579, 5, [
    '<defs><linearGradient id="glow" x1="0" x2="1" y1="0" y2="0">',
    f'  <stop offset="0" stop-color="{M}" stop-opacity="0"/>', f'  <stop offset="0.5" stop-color="{M}"/>',
    f'  <stop offset="1" stop-color="{M}" stop-opacity="0"/>', '</linearGradient></defs>',
    '<rect y="0" width="579" height="5" rx="2.5" fill="url(#glow)" fill-opacity="0.35"/>',
    '<rect y="2" width="579" height="1" fill="url(#glow)"/>'])

# --- main toolbar ---
line_icon('main_toolbar/back.svg', ['M15 5L8 12L15 19'])
line_icon('main_toolbar/forward.svg', ['M9 5L16 12L9 19'])
line_icon('main_toolbar/settings.svg', [GEAR])
line_icon('main_toolbar/server.svg', ['M4 4.5H20V10H4Z M4 14H20V19.5H4Z M7.5 7.2H7.6 M7.5 16.8H7.6 M11 7.2H16.5 M11 16.8H16.5'])
line_icon('main_toolbar/help.svg', ['M12 2.5A9.5 9.5 0 1 0 12 21.5A9.5 9.5 0 1 0 12 2.5Z M9.3 9.3C9.3 7.8 10.5 6.8 12 6.8C13.5 6.8 14.7 7.8 14.7 9.2C14.7 11.5 12 11.6 12 14 M12 17.2V17.3'])
line_icon('main_toolbar/grid.svg', ['M4 4H10V10H4Z M14 4H20V10H14Z M4 14H10V20H4Z M14 14H20V20H14Z'])
line_icon('main_toolbar/flow.svg', ['M9 5H15V19H9Z M2.5 7.5L6 8.5V15.5L2.5 16.5Z M21.5 7.5L18 8.5V15.5L21.5 16.5Z'])
line_icon('main_toolbar/info.svg', [INFO])
line_icon('main_toolbar/fullscreen.svg', ['M4 9V4H9 M15 4H20V9 M20 15V20H15 M9 20H4V15'])

# --- side bar ---
svg('sidebar/folder_read_overlay.svg', 16, 16, [f'<circle cx="11.5" cy="11.5" r="4.5" fill="{M}"/>', stroke('M9.5 11.6L11 13L13.6 10.2', 'white', 1.3)])
shadow_icon('sidebar/libraryIcon.svg', [BOOK])
shadow_icon('sidebar/newLibraryIcon.svg', [BOOK, 'M17 1.5V6.5 M14.5 4H19.5'], 14)
shadow_icon('sidebar/openLibraryIcon.svg', [FOLDER_OPEN], 14)
shadow_icon('sidebar/addNew_sidebar.svg', [PLUS], 14)
shadow_icon('sidebar/delete_sidebar.svg', [MINUS], 14)
shadow_icon('sidebar/setRoot.svg', ['M4 11L12 4L20 11 M6.5 9V20H17.5V9'], 14)
shadow_icon('sidebar/expand.svg', ['M7 9L12 4L17 9 M7 15L12 20L17 15'], 14)
shadow_icon('sidebar/colapse.svg', ['M7 4L12 9L17 4 M7 20L12 15L17 20'], 14)
shadow_icon('sidebar/addLabelIcon.svg', [TAG, 'M17 15V21 M14 18H20'], 14)
shadow_icon('sidebar/renameListIcon.svg', [PENCIL], 14)
line_icon('sidebar/libraryIconSelected.svg', [BOOK], 16)
svg('sidebar/libraryOptions.svg', 16, 16, [f'<circle cx="3.5" cy="8" r="1.5" fill="{M}"/>', f'<circle cx="8" cy="8" r="1.5" fill="{M}"/>', f'<circle cx="12.5" cy="8" r="1.5" fill="{M}"/>'])
svg('sidebar/branch-closed.svg', 8, 8, [fill('M2.5 1L6.5 4L2.5 7Z')])
svg('sidebar/branch-open.svg', 8, 8, [fill('M1 2.5L7 2.5L4 6.5Z')])
svg('sidebar/folder.svg', 16, 16, [
    '<g transform="translate(0 1)">', '  ' + fill(FOLDER, S), '</g>', fill(FOLDER)], '0 0 24 24')
svg('sidebar/folder_finished.svg', 16, 16, [
    '<g transform="translate(0 1)">', '  ' + fill(FOLDER, S), '</g>', fill(FOLDER),
    stroke('M8.5 13L11 15.5L15.5 10.5', T, 2.2)], '0 0 24 24')

# --- comics table row marks ---
line_icon('comics_view_table/deletedComic.svg', [DOC, 'M9.5 12.5L15.5 18.5 M15.5 12.5L9.5 18.5'], 16)
line_icon('comics_view_table/placeholderComic.svg', ['M6 3H14L19 8V21H6Z'], 16)

# --- information panel of the grid (under /qml) ---
svg('info_panel/info-top-shadow.svg', 100, 12, [
    '<defs><linearGradient id="top" x1="0" x2="0" y1="1" y2="0">',
    f'  <stop offset="0" stop-color="{T}" stop-opacity="0.5"/>', f'  <stop offset="1" stop-color="{T}" stop-opacity="0"/>',
    '</linearGradient></defs>',
    '<rect width="100" height="8" fill="url(#top)"/>', f'<rect y="8" width="100" height="4" fill="{M}"/>',
    f'<rect y="8" width="100" height="1" fill="{S}"/>'], '0 0 100 12')
svg('info_panel/info-shadow.svg', 12, 100, [
    '<defs><linearGradient id="side" x1="1" x2="0" y1="0" y2="0">',
    f'  <stop offset="0" stop-color="{T}" stop-opacity="0.5"/>', f'  <stop offset="1" stop-color="{T}" stop-opacity="0"/>',
    '</linearGradient></defs>',
    '<rect width="8" height="100" fill="url(#side)"/>', f'<rect x="8" width="4" height="100" fill="{M}"/>',
    f'<rect x="8" width="1" height="100" fill="{S}"/>'], '0 0 12 100')
svg('info_panel/info-indicator.svg', 20, 10, [
    fill('M0 10L10 0L20 10Z', T, ' fill-opacity="0.4"'), fill('M1.5 10L10 1.5L18.5 10Z', S), fill('M3 10L10 3L17 10Z')])

# --- comics view toolbar ---
tb = 'comics_view_toolbar/'
line_icon(tb + 'openInTessary.svg', ['M3 5.5C6 4.5 9 4.5 12 6.5C15 4.5 18 4.5 21 5.5V19C18 18 15 18 12 20C9 18 6 18 3 19Z M12 6.5V20'])
line_icon(tb + 'setReadButton.svg', [EYE, 'M15.5 19.5L17.5 21.5L21.5 17'])
line_icon(tb + 'setUnread.svg', [EYE, 'M3 3L21 21'])
line_icon(tb + 'show_comic_info.svg', [INFO])
line_icon(tb + 'setNormal.svg', ['M3 5H10V19H3Z M14 12H21 M18 9L21 12L18 15'])
line_icon(tb + 'setManga.svg', ['M14 5H21V19H14Z M3 12H10 M6 9L3 12L6 15'])
line_icon(tb + 'editComic.svg', [PENCIL])
line_icon(tb + 'getInfo.svg', ['M7 18H17.5C19.4 18 21 16.4 21 14.5C21 12.6 19.6 11.1 17.8 11C17.4 7.6 14.9 5 11.7 5C9.2 5 7 6.7 6.3 9.1C4.4 9.5 3 11.2 3 13.3C3 15.8 4.8 18 7 18Z M12 10V15 M9.8 12.8L12 15L14.2 12.8'])
line_icon(tb + 'organize.svg', ['M3 4H9V9H3Z M3 9V19H9 M3 14H9 M13 6.5H21 M13 14H21 M13 19H21'])
line_icon(tb + 'asignNumber.svg', ['M9 3.5L7 20.5 M17 3.5L15 20.5 M4 8.5H20.5 M3.5 15.5H20'])
line_icon(tb + 'selectAll.svg', ['M4 4H20V20H4Z M8 12L11 15L16.5 9'])
line_icon(tb + 'trash.svg', [TRASH])
line_icon(tb + 'hideComicFlow.svg', ['M9 5H15V19H9Z M2.5 7.5L6 8.5V15.5L2.5 16.5Z M21.5 7.5L18 8.5V15.5L21.5 16.5Z M3 21L21 3'])
line_icon(tb + 'showMarks.svg', ['M6 3H18V21L12 16.5L6 21Z'])
line_icon(tb + 'showRecentIndicator.svg', ['M4 4H20V20H4Z'], fills=['M16.5 3.5A4 4 0 1 0 16.5 11.5A4 4 0 1 0 16.5 3.5Z'])
line_icon(tb + 'big_size_grid_zoom.svg', ['M5 5H19V19H5Z'])
line_icon(tb + 'small_size_grid_zoom.svg', ['M4 4H10V10H4Z M14 4H20V10H14Z M4 14H10V20H4Z M14 14H20V20H14Z'], fills=[])

# --- search field ---
svg('iconSearchNew.svg', 15, 15, [stroke('M6.5 1.5A5 5 0 1 0 6.5 11.5A5 5 0 1 0 6.5 1.5Z M10.2 10.2L13.5 13.5', M, 1.6)])
svg('clearSearchNew.svg', 12, 12, [f'<circle cx="6" cy="6" r="6" fill="{M}"/>', stroke('M4 4L8 8 M8 4L4 8', 'white', 1.4)])

# --- library dialogs (header images at their own size) ---
def dialog_image(name, paths, fills=()):
    body = [stroke(d, M, 1.6) for d in paths] + [fill(d) for d in fills]
    svg('library_dialogs/' + name, 64, 64, body, '0 0 24 24')
dialog_image('new.svg', [BOOK, 'M18.5 14.5V21.5 M15 18H22'])
dialog_image('openLibrary.svg', [FOLDER_OPEN])
dialog_image('edit.svg', [PENCIL])
dialog_image('exportComicsInfo.svg', ['M6 3H14L19 8V12 M6 3V21H12', 'M17 22V14 M14 17L17 14L20 17'])
dialog_image('importComicsInfo.svg', ['M6 3H14L19 8V12 M6 3V21H12', 'M17 14V22 M14 19L17 22L20 19'])
dialog_image('exportLibrary.svg', [BOX, 'M19 1.5V6.5 M17 3.5L19 1.5L21 3.5'])
dialog_image('importLibrary.svg', [BOX, 'M19 1.5V6.5 M17 4.5L19 6.5L21 4.5'])
svg('find_folder.svg', 13, 13, [stroke(FOLDER, M, 2), stroke('M14 12A2.5 2.5 0 1 0 14 17A2.5 2.5 0 1 0 14 12Z M16 16.5L17.5 18', M, 1.6)], '0 0 24 24')

# --- menus ---
mi = 'menus_icons/'
line_icon(mi + 'exportComicsInfoIcon.svg', ['M6 3H14L19 8V12 M6 3V21H12', 'M17 22V14 M14 17L17 14L20 17'], 16)
line_icon(mi + 'importComicsInfoIcon.svg', ['M6 3H14L19 8V12 M6 3V21H12', 'M17 14V22 M14 19L17 22L20 19'], 16)
line_icon(mi + 'exportLibraryIcon.svg', [BOX], 16)
line_icon(mi + 'importLibraryIcon.svg', [BOX, 'M12 12.5V20.5'], 16)
line_icon(mi + 'updateLibraryIcon.svg', [CYCLE], 16)
line_icon(mi + 'editIcon.svg', [PENCIL], 16)
line_icon(mi + 'removeLibraryIcon.svg', [BOOK, 'M15 12H21'], 16)
line_icon(mi + 'open_containing_folder.svg', [FOLDER_OPEN], 16)
line_icon(mi + 'update_current_folder.svg', [FOLDER, 'M15 13A3 3 0 1 1 12 10 M12 8.5V10.5H14'], 16)
line_icon('viewer_toolbar/close.svg', [CROSS], 16)

# --- shortcut groups ---
sc = 'shortcuts/'
line_icon(sc + 'shortcuts_group_comics.svg', ['M3 5.5C6 4.5 9 4.5 12 6.5C15 4.5 18 4.5 21 5.5V19C18 18 15 18 12 20C9 18 6 18 3 19Z M12 6.5V20'])
line_icon(sc + 'shortcuts_group_folders.svg', [FOLDER])
line_icon(sc + 'shortcuts_group_general.svg', ['M2.5 6.5H21.5V17.5H2.5Z M6 10H6.1 M9.5 10H9.6 M13 10H13.1 M16.5 10H18 M7 14H17'])
line_icon(sc + 'shortcuts_group_libraries.svg', [BOOK])
line_icon(sc + 'shortcuts_group_visualization.svg', [EYE])

# --- viewer tool bar (24 x 24, each with an 18 x 18 variant) ---
vt = 'viewer_toolbar/'
def viewer_toolbar_icon(name, paths, fills=()):
    line_icon(vt + name + '.svg', paths, 24, fills)
    line_icon(vt + name + '_18x18.svg', paths, 18, fills)
HELP = 'M12 2.5A9.5 9.5 0 1 0 12 21.5A9.5 9.5 0 1 0 12 2.5Z M9.3 9.3C9.3 7.8 10.5 6.8 12 6.8C13.5 6.8 14.7 7.8 14.7 9.2C14.7 11.5 12 11.6 12 14 M12 17.2V17.3'
FLOW = 'M9 5H15V19H9Z M2.5 7.5L6 8.5V15.5L2.5 16.5Z M21.5 7.5L18 8.5V15.5L21.5 16.5Z'
viewer_toolbar_icon('open', [DOC])
viewer_toolbar_icon('openFolder', [FOLDER_OPEN])
viewer_toolbar_icon('openNext', [DOC, 'M9 14.5H15 M13 12.5L15 14.5L13 16.5'])
viewer_toolbar_icon('openPrevious', [DOC, 'M15 14.5H9 M11 12.5L9 14.5L11 16.5'])
viewer_toolbar_icon('save', ['M5 3H16L20 7V21H5Z M8 3V8H15V3 M8 21V14H17V21'])
viewer_toolbar_icon('extract', [BOX, 'M19 1.5V6.5 M17 3.5L19 1.5L21 3.5'])
viewer_toolbar_icon('previous', ['M15 5L8 12L15 19'])
viewer_toolbar_icon('next', ['M9 5L16 12L9 19'])
viewer_toolbar_icon('toHeight', ['M7 3H17 M7 21H17 M12 6V18 M9 8.5L12 5.5L15 8.5 M9 15.5L12 18.5L15 15.5'])
viewer_toolbar_icon('toWidth', ['M3 7V17 M21 7V17 M6 12H18 M8.5 9L5.5 12L8.5 15 M15.5 9L18.5 12L15.5 15'])
viewer_toolbar_icon('rotateL', ['M5 12A7 7 0 1 0 7.1 7 M7.1 3V7H11.1'])
viewer_toolbar_icon('rotateR', ['M19 12A7 7 0 1 1 16.9 7 M16.9 3V7H12.9'])
viewer_toolbar_icon('doublePage', [BOOK])
viewer_toolbar_icon('doubleMangaPage', [BOOK, 'M9.5 9L7 12L9.5 15'])
viewer_toolbar_icon('zoom', [MAGNIFIER, 'M7.5 10.5H13.5 M10.5 7.5V13.5'])
viewer_toolbar_icon('goto', ['M4 4H20V20H4Z M8 12H16 M13 9L16 12L13 15'])
viewer_toolbar_icon('options', [GEAR])
viewer_toolbar_icon('help', [HELP])
viewer_toolbar_icon('magnifyingGlass', [MAGNIFIER])
viewer_toolbar_icon('bookmark', ['M6 3H18V21L12 16.5L6 21Z'])
viewer_toolbar_icon('showBookmarks', ['M4 3H14V19L9 15L4 19Z M17 6V21L12.5 17.5'])
viewer_toolbar_icon('shortcuts', ['M2.5 6.5H21.5V17.5H2.5Z M6 10H6.1 M9.5 10H9.6 M13 10H13.1 M16.5 10H18 M7 14H17'])
viewer_toolbar_icon('info', [INFO])
line_icon(vt + 'close_18x18.svg', [CROSS], 18)
viewer_toolbar_icon('translator', ['M3 5H13 M8 3V5 M5 5C6 9 9 12 12.5 13.5 M11 5C10 9 7 12 3.5 13.5 M13 21L17 11L21 21 M14.5 17.5H19.5'])
viewer_toolbar_icon('full', ['M4 9V4H9 M15 4H20V9 M20 15V20H15 M9 20H4V15 M9 9H15V15H9Z'])
viewer_toolbar_icon('fitToPage', ['M6 3H18V21H6Z M9 9L12 6L15 9 M9 15L12 18L15 15'])
viewer_toolbar_icon('toContinuousScroll', ['M6 2.5H18V10H6Z M6 14H18V21.5H6Z M12 11V13'])
viewer_toolbar_icon('flow', [FLOW])
svg(vt + 'menuArrow.svg', 8, 8, [fill('M0.5 2L7.5 2L4 6.5Z')])

# --- viewer go-to flow, shortcut groups and translator ---
line_icon('centerFlow.svg', [FLOW, 'M12 9V15'], 24)
line_icon('gotoFlow.svg', ['M4 12H18 M13 7L18 12L13 17 M21 5V19'], 24)
line_icon(sc + 'shortcuts_group_mglass.svg', [MAGNIFIER])
line_icon(sc + 'shortcuts_group_page.svg', [DOC])
line_icon(sc + 'shortcuts_group_reading.svg', ['M6 3H18V21L12 16.5L6 21Z'])
tr = 'translator/'
svg(tr + 'dropDownArrow.svg', 9, 6, [stroke('M1 1L4.5 5L8 1', M, 1.5)])
line_icon(tr + 'close.svg', [CROSS], 16)
line_icon(tr + 'speaker.svg', ['M4 9.5H8L13 5V19L8 14.5H4Z M16.5 9A4 4 0 0 1 16.5 15 M19 6.5A7.5 7.5 0 0 1 19 17.5'], 16)
line_icon(tr + 'translatorSearch.svg', [MAGNIFIER], 16)
svg(tr + 'fromTo.svg', 16, 16, [stroke('M2 8H13 M9.5 4.5L13 8L9.5 11.5', M, 1.6)])

# --- server configuration dialog ---
svg('chevronDown.svg', 10, 6, [stroke('M1 1L5 5L9 1', M, 1.5)])
svg('serverConfigBackground.svg', 480, 320, [
    f'<circle cx="430" cy="40" r="150" fill="{M}" fill-opacity="0.06"/>',
    f'<circle cx="430" cy="40" r="100" fill="{M}" fill-opacity="0.08"/>',
    f'<circle cx="430" cy="40" r="52" fill="{M}" fill-opacity="0.1"/>',
    f'<path d="M0 300C120 250 260 330 480 270V320H0Z" fill="{M}" fill-opacity="0.07"/>'])

print(len(files))
