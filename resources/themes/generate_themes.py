#!/usr/bin/env python3
# Writes the twelve built-in library themes into this folder from a small
# palette each (python3 generate_themes.py). Every file carries every key of
# the format; keys sorted, four-space indent, colours upper case.
import json, os, sys
ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

def h(c):
    c = c.lstrip('#')
    return tuple(int(c[i:i+2], 16) for i in (0, 2, 4))
def hexc(rgb, alpha=None):
    r, g, b = (max(0, min(255, round(v))) for v in rgb)
    s = '#%02X%02X%02X' % (r, g, b)
    if alpha is not None:
        s = '#%02X' % alpha + s[1:]
    return s
def mix(a, b, t):
    a, b = h(a), h(b)
    return hexc(tuple(a[i] + (b[i] - a[i]) * t for i in range(3)))
def alpha(c, a):
    return hexc(h(c), a)

LABELS = {'red': '#F44336', 'orange': '#FF9800', 'yellow': '#FFEB3B', 'green': '#4CAF50', 'cyan': '#00BCD4',
          'blue': '#2196F3', 'violet': '#8E44AD', 'purple': '#9C27B0', 'pink': '#E91E63', 'white': '#F5F5F5',
          'light': '#BDBDBD', 'dark': '#424242'}

def theme(name, display, variant, version, P):
    dark = variant == 'dark'
    bg, surface, side, text, text2, accent, icon = (P[k] for k in ('bg', 'surface', 'side', 'text', 'text2', 'accent', 'icon'))
    accentText = P.get('accentText', '#FFFFFF')
    sel = P.get('selection', accent)
    selText = P.get('selectionText', '#FFFFFF')
    border = P.get('border', mix(surface, text, 0.18))
    shadow = P.get('shadow', '#000000' if dark else mix(side, '#000000', 0.25))
    iconDisabled = P.get('iconDisabled', mix(bg, icon, 0.35))
    fav = P.get('fav', '#E15055')
    reading = P.get('reading', '#FFCC00')
    gridBtn = P.get('gridButton', '#FFCC00')
    flowBg = P.get('flowBg', mix(bg, '#000000', 0.4) if dark else mix(bg, '#000000', 0.1))
    gridBg = P.get('gridBg', bg)
    tableAlt = mix(surface, text, 0.04)
    t = {
        'meta': {'id': 'builtin/' + name, 'displayName': display, 'variant': variant,
                 'targetApp': 'TessaryLibrary', 'version': version},
        'comicFlow': {'backgroundColor': flowBg, 'textColor': P.get('flowText', text),
                      'readMainColor': P.get('readMain', accent), 'readTickColor': '#FFFFFF',
                      'readingColor': reading},
        'metadataScraperDialog': {
            'contentTextColor': text, 'contentBackgroundColor': surface, 'contentAltBackgroundColor': mix(surface, text, 0.08),
            'dialogBackgroundColor': bg, 'tableBackgroundColor': surface, 'tableAltBackgroundColor': tableAlt,
            'tableBorderColor': border, 'tableSelectedColor': sel, 'tableHeaderBackgroundColor': mix(surface, text, 0.1),
            'tableHeaderGradientColor': mix(surface, text, 0.06), 'tableHeaderBorderColor': border,
            'tableHeaderTextColor': text, 'tableScrollHandleColor': mix(surface, text, 0.3),
            'tableScrollBackgroundColor': surface, 'tableSectionBorderLight': mix(surface, '#FFFFFF', 0.08),
            'tableSectionBorderDark': mix(surface, '#000000', 0.15), 'labelTextColor': text,
            'labelBackgroundColor': mix(surface, text, 0.05), 'hyperlinkColor': P.get('link', accent),
            'buttonBackgroundColor': mix(surface, text, 0.12), 'buttonTextColor': text, 'buttonBorderColor': border,
            'radioUncheckedColor': text2, 'radioCheckedBackgroundColor': accent, 'radioCheckedIndicatorColor': accentText,
            'checkBoxTickColor': text, 'toolButtonAccentColor': accent, 'downArrowColor': text2, 'upArrowColor': text2,
            'busyIndicatorColor': accent, 'navIconColor': text2, 'rowIconColor': text2},
        'helpAboutDialog': {'headingColor': P.get('heading', accent), 'linkColor': P.get('link', accent)},
        'whatsNewDialog': {'backgroundColor': bg, 'headerTextColor': text, 'versionTextColor': text2,
                           'contentTextColor': text, 'linkColor': P.get('link', accent), 'closeButtonColor': text2,
                           'headerDecorationColor': accent},
        'emptyContainer': {'backgroundColor': gridBg, 'titleTextColor': mix(gridBg, text, 0.7),
                           'iconColor': mix(gridBg, text, 0.3)},
        'noLibrariesWidget': {'backgroundColor': bg, 'textColor': text, 'descriptionTextColor': text2,
                              'iconColor': mix(bg, text, 0.5), 'noLibrariesLineColor': mix(bg, text, 0.25)},
        'sidebar': {'backgroundColor': side, 'separatorColor': mix(side, text, 0.12),
                    'sectionSeparatorColor': mix(side, text, 0.2), 'uppercaseLabels': True,
                    'titleTextColor': mix(side, text, 0.6), 'titleDropShadowColor': alpha(shadow, 0x66),
                    'busyIndicatorColor': accent},
        'sidebarIcons': {'iconColor': P.get('sideIcon', icon), 'shadowColor': mix(side, shadow, 0.6),
                         'useSystemFolderIcons': False},
        'libraryItem': {'textColor': text, 'selectedTextColor': selText, 'selectedBackgroundColor': sel,
                        'libraryIconColor': P.get('sideIcon', icon), 'libraryIconShadowColor': mix(side, shadow, 0.6),
                        'libraryIconSelectedColor': selText, 'libraryOptionsIconColor': selText},
        'importWidget': {'backgroundColor': bg, 'titleTextColor': text, 'descriptionTextColor': text2,
                         'currentComicTextColor': text2, 'coversViewBackgroundColor': mix(bg, '#000000', 0.2 if dark else 0.06),
                         'coversLabelColor': text2, 'coversDecorationBgColor': mix(bg, text, 0.08),
                         'coversDecorationShadowColor': mix(bg, shadow, 0.5), 'modeIconColor': accent,
                         'iconColor': text2, 'iconCheckedColor': accent, 'glowLineColor': accent},
        'serverConfigDialog': {'backgroundColor': bg, 'titleTextColor': text, 'qrMessageTextColor': text,
                               'propagandaTextColor': text2, 'textColor': text, 'secondaryTextColor': text2,
                               'borderColor': border, 'accentColor': accent, 'accentForegroundColor': accentText,
                               'linkColor': P.get('link', accent), 'qrBackgroundColor': '#FFFFFF',
                               'qrForegroundColor': '#000000'},
        'mainToolbar': {'backgroundColor': P.get('toolbar', mix(bg, '#000000', 0.15) if dark else mix(bg, '#000000', 0.04)),
                        'folderNameColor': text, 'iconColor': icon, 'iconDisabledColor': iconDisabled,
                        'dividerColor': border},
        'contentSplitter': {'handleColor': P.get('handle', mix(bg, '#000000', 0.3) if dark else mix(bg, '#000000', 0.12)),
                            'horizontalHandleHeight': 4, 'verticalHandleWidth': 4},
        'navigationTree': {'textColor': text, 'selectionBackgroundColor': sel, 'scrollBackgroundColor': side,
                           'scrollHandleColor': mix(side, text, 0.3), 'selectedTextColor': selText,
                           'folderNotCompletedColor': accent, 'newItemColor': reading,
                           'branchIndicatorColor': text2, 'branchIndicatorSelectedColor': selText,
                           'folderIconColor': P.get('folder', mix(side, icon, 0.75)), 'folderIconShadowColor': mix(side, shadow, 0.6),
                           'folderIconSelectedColor': selText, 'folderIconSelectedShadowColor': mix(sel, '#000000', 0.3),
                           'folderReadOverlayColor': accent, 'folderReadOverlaySelectedColor': selText},
        'comicsViewTable': {'alternateBackgroundColor': tableAlt, 'backgroundColor': surface,
                            'headerBackgroundColor': mix(surface, text, 0.08), 'headerBorderColor': border,
                            'headerGradientColor': mix(surface, text, 0.04), 'itemBorderBottomColor': mix(surface, '#000000', 0.1),
                            'itemBorderTopColor': mix(surface, '#FFFFFF', 0.06), 'itemBorderBottomWidth': P.get('borderWidth', 0),
                            'itemBorderTopWidth': P.get('borderWidth', 0), 'itemTextColor': text, 'selectedColor': sel,
                            'selectedTextColor': selText, 'headerTextColor': text2, 'starRatingColor': text2,
                            'starRatingSelectedColor': selText},
        'gridAndInfoView': {
            'backgroundColor': gridBg, 'cellColor': mix(gridBg, text, 0.06), 'cellColorWithBackground': alpha(mix(gridBg, text, 0.06), 0x99),
            'cellSelectedColor': mix(gridBg, text, 0.14), 'cellSelectedBorderColor': accent, 'borderColor': mix(gridBg, text, 0.12),
            'itemTitleColor': text, 'itemDetailsColor': text2, 'showDropShadow': True,
            'infoBackgroundColor': mix(gridBg, '#000000', 0.1) if dark else '#FFFFFF', 'infoBorderColor': mix(gridBg, text, 0.12),
            'infoShadowColor': '#000000', 'infoMetadataTextColor': text2, 'infoTextColor': text,
            'ratingUnselectedColor': mix(gridBg, text, 0.3), 'ratingSelectedColor': text,
            'favUncheckedColor': mix(gridBg, text, 0.3), 'favCheckedColor': fav,
            'readTickUncheckedColor': mix(gridBg, text, 0.3), 'readTickCheckedColor': accent,
            'currentComicBackgroundColor': alpha(mix(gridBg, '#000000', 0.3) if dark else mix(gridBg, '#FFFFFF', 0.5), 0xDD),
            'continueReadingBackgroundColor': mix(gridBg, text, 0.08), 'continueReadingTextColor': text,
            'backgroundBlurOverlayColor': alpha(gridBg, 0xCC), 'newItemColor': reading,
            'buttonColor': gridBtn, 'buttonTextColor': '#000000', 'linkColor': P.get('link', accent),
            'scrollbarColor': mix(gridBg, text, 0.25), 'scrollbarBorderColor': mix(gridBg, text, 0.1),
            'infoScrollbarColor': mix(gridBg, text, 0.25), 'comicCoverBorderColor': alpha('#000000', 0x22 if not dark else 0x44),
            'folderCoverBorderColor': alpha('#000000', 0x22 if not dark else 0x44),
            'placeholderFolder1Color': mix(gridBg, text, 0.14), 'placeholderFolder1BorderColor': mix(gridBg, text, 0.22),
            'placeholderFolder2Color': mix(gridBg, text, 0.1), 'placeholderFolder2BorderColor': mix(gridBg, text, 0.18),
            'currentComicCoverShadowColor': alpha('#000000', 0x88), 'buttonShadowColor': '#AA000000'},
        'comicsViewToolbar': {'backgroundColor': P.get('toolbar2', mix(bg, '#000000', 0.08) if dark else mix(bg, '#000000', 0.02)),
                              'separatorColor': border, 'checkedBackgroundColor': mix(bg, text, 0.15),
                              'iconColor': icon},
        'searchLineEdit': {'textColor': text, 'backgroundColor': mix(bg, text, 0.1), 'iconColor': text2},
        'readingListIcons': {
            'labelColors': dict(LABELS), 'labelShadowColor': mix(side, shadow, 0.6),
            'labelShadowSelectedColor': mix(sel, '#000000', 0.3),
            'readingListMainColor': P.get('readingList', accent), 'readingListMainSelectedColor': selText,
            'favoritesMainColor': fav, 'favoritesMainSelectedColor': selText,
            'currentlyReadingMainColor': reading, 'currentlyReadingMainSelectedColor': selText,
            'currentlyReadingOuterColor': mix(reading, '#000000', 0.35), 'currentlyReadingOuterSelectedColor': mix(sel, '#000000', 0.3),
            'specialListShadowColor': mix(side, shadow, 0.6), 'specialListShadowSelectedColor': mix(sel, '#000000', 0.3),
            'listMainColor': P.get('list', mix(side, icon, 0.75)), 'listMainSelectedColor': selText,
            'listShadowColor': mix(side, shadow, 0.6), 'listShadowSelectedColor': mix(sel, '#000000', 0.3),
            'listDetailColor': side, 'listDetailSelectedColor': sel},
        'dialogIcons': {'iconColor': mix(bg, text, 0.6)},
        'menuIcons': {'iconColor': P.get('menuIcon', mix(bg, text, 0.75))},
        'shortcutsIcons': {'iconColor': mix(bg, text, 0.75)},
    }
    return t

THEMES = [
    ('classic', 'Default Classic', 'dark', '10.0.0', dict(bg='#2B2B2B', surface='#2E2E2E', side='#454545', text='#E0E0E0', text2='#A8A8A8',
        accent='#E5B400', icon='#E0E0E0', selection='#2E72B8', flowBg='#000000', gridBg='#2B2B2B', borderWidth=1,
        toolbar='#303030', iconDisabled='#6A6A6A')),
    ('light', 'Default Light', 'light', '10.0.0', dict(bg='#F0F0F0', surface='#FFFFFF', side='#F2F2F2', text='#333133', text2='#7A787A',
        accent='#1B7ED1', icon='#333133', selection='#1B7ED1', flowBg='#DCDCDC', gridBg='#F6F6F6', iconDisabled='#B0B0B0',
        sideIcon='#595759')),
    ('dark', 'Default Dark', 'dark', '10.0.0', dict(bg='#222222', surface='#262626', side='#1E1E1E', text='#DDDDDD', text2='#999999',
        accent='#3D8FE0', icon='#DDDDDD', selection='#2F6DB0', flowBg='#111111', gridBg='#2A2A2A', iconDisabled='#666666',
        sideIcon='#BBBBBB')),
    ('dark1', 'Monodark', 'dark', '10.0.2', dict(bg='#1A1A1A', surface='#1D1D1D', side='#141414', text='#D6D6D6', text2='#8C8C8C',
        accent='#BDBDBD', accentText='#111111', icon='#D6D6D6', selection='#3C3C3C', readMain='#9E9E9E')),
    ('dark2', 'Late Night', 'dark', '10.1.0', dict(bg='#161B26', surface='#1A2030', side='#121722', text='#D5DBE8', text2='#8A93A8',
        accent='#6C8EF5', icon='#C9D1E3', selection='#34457A')),
    ('dark3', 'Retro Dark', 'dark', '10.1.0', dict(bg='#2A2420', surface='#2F2823', side='#241F1B', text='#EADBC8', text2='#A8957F',
        accent='#E07A3F', icon='#E3D2BC', selection='#8A4A26', link='#F0A060')),
    ('dark4', 'Frozen Dark', 'dark', '10.1.0', dict(bg='#1B2328', surface='#1F292F', side='#172025', text='#DCEAF0', text2='#8AA4B0',
        accent='#5BC6E8', accentText='#0C1A20', icon='#CFE3EB', selection='#2A6378')),
    ('light1', 'Pastel', 'light', '10.1.0', dict(bg='#F7F3FA', surface='#FFFFFF', side='#EFE8F5', text='#4A4458', text2='#8C8499',
        accent='#9D7BD8', icon='#5C5470', selection='#B79CE6')),
    ('light2', 'Late Day', 'light', '10.1.0', dict(bg='#FAF4EA', surface='#FFFDF8', side='#F2E8D8', text='#4A3B2A', text2='#8F7B63',
        accent='#D9822B', icon='#5A4632', selection='#D9822B')),
    ('light3', 'Fadegreen', 'light', '10.1.0', dict(bg='#F1F6F1', surface='#FFFFFF', side='#E4EEE4', text='#2F3F33', text2='#718575',
        accent='#4E9A62', icon='#3C5042', selection='#4E9A62')),
    ('light4', 'Rose', 'light', '10.1.0', dict(bg='#FBF2F4', surface='#FFFFFF', side='#F5E4E8', text='#4D3239', text2='#957880',
        accent='#D0607A', icon='#5E3F47', selection='#D0607A')),
    ('light5', 'Lotus', 'light', '10.1.0', dict(bg='#F4F3F8', surface='#FFFFFF', side='#E9E7F2', text='#34324A', text2='#7C7A92',
        accent='#5A67C9', icon='#403E5A', selection='#5A67C9')),
]

os.makedirs(ROOT, exist_ok=True)
for name, display, variant, version, palette in THEMES:
    t = theme(name, display, variant, version, palette)
    with open(os.path.join(ROOT, f'builtin_{name}.json'), 'w') as f:
        json.dump(t, f, indent=4, sort_keys=True)
        f.write('\n')
    n = sum(len(v) if k != 'readingListIcons' else len(v) for k, v in t.items())
    print(name, n)
