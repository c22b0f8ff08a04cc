#!/usr/bin/env python3
# Writes the viewer's twelve built-in theme files into this folder. The three
# default themes carry fixed values; the other nine tint the default of their
# variant towards a hue of their own (surfaces a little, accents fully).
import json, os
ROOT = os.path.dirname(os.path.abspath(__file__))

CLASSIC = {
    'toolbar': {'backgroundColor': '#F3F3F3', 'checkedButtonColor': '#CCCCCC', 'iconCheckedColor': '#5A5A5A',
                'iconColor': '#404040', 'iconDisabledColor': '#858585', 'menuIndicatorColor': '#404040',
                'separatorColor': '#CCCCCC'},
    'viewer': {'defaultBackgroundColor': '#282828', 'defaultTextColor': '#FFFFFF',
               'infoBackgroundColor': '#BB000000', 'infoTextColor': '#FFFFFF'},
    'goToFlowWidget': {'editBackgroundColor': '#55000000', 'editBorderColor': '#77000000', 'editTextColor': '#FFFFFF',
                       'flowBackgroundColor': '#191919', 'flowTextColor': '#FFFFFF', 'iconColor': '#FFFFFF',
                       'labelTextColor': '#FFFFFF', 'sliderBorderColor': '#22FFFFFF',
                       'sliderGrooveColor': '#77000000', 'sliderHandleColor': '#55FFFFFF',
                       'toolbarBackgroundColor': '#99000000'},
    'helpAboutDialog': {'headingColor': '#302F2D', 'linkColor': '#C19441'},
    'whatsNewDialog': {'backgroundColor': '#FFFFFF', 'closeButtonColor': '#444444', 'contentTextColor': '#0A0A0A',
                       'headerDecorationColor': '#E8B800', 'headerTextColor': '#0A0A0A', 'linkColor': '#E8B800',
                       'versionTextColor': '#858585'},
    'shortcutsIcons': {'iconColor': '#404040'},
    'dialogIcons': {'iconColor': '#404040'},
    'translator': {'backgroundColor': '#404040', 'borderColor': '#212121', 'iconColor': '#CCCCCC',
                   'inputBackgroundColor': '#2A2A2A', 'inputDarkerBackgroundColor': '#272727',
                   'primaryTextColor': '#FFFFFF', 'scrollbarHandleColor': '#DDDDDD',
                   'secondaryTextColor': '#E3E3E3', 'selectionBackgroundColor': '#202020'},
}

def changed(base, changes):
    result = json.loads(json.dumps(base))
    for key, value in changes.items():
        section, name = key.split('.')
        result[section][name] = value
    return result

LIGHT = changed(CLASSIC, {
    'toolbar.iconDisabledColor': '#B0B0B0', 'viewer.defaultBackgroundColor': '#F6F6F6',
    'viewer.defaultTextColor': '#202020', 'viewer.infoBackgroundColor': '#BBFFFFFF', 'viewer.infoTextColor': '#404040',
    'goToFlowWidget.editBackgroundColor': '#22000000', 'goToFlowWidget.editBorderColor': '#33000000',
    'goToFlowWidget.editTextColor': '#202020', 'goToFlowWidget.flowBackgroundColor': '#DEDEDE',
    'goToFlowWidget.flowTextColor': '#202020', 'goToFlowWidget.iconColor': '#404040',
    'goToFlowWidget.labelTextColor': '#202020', 'goToFlowWidget.sliderBorderColor': '#22000000',
    'goToFlowWidget.sliderGrooveColor': '#33000000', 'goToFlowWidget.sliderHandleColor': '#55000000',
    'goToFlowWidget.toolbarBackgroundColor': '#BBFFFFFF', 'shortcutsIcons.iconColor': '#606060',
    'translator.backgroundColor': '#E8E8E8', 'translator.borderColor': '#CCCCCC', 'translator.iconColor': '#404040',
    'translator.inputBackgroundColor': '#F5F5F5', 'translator.inputDarkerBackgroundColor': '#EBEBEB',
    'translator.primaryTextColor': '#1A1A1A', 'translator.scrollbarHandleColor': '#909090',
    'translator.secondaryTextColor': '#2A2A2A', 'translator.selectionBackgroundColor': '#DCDCDC'})

DARK = changed(CLASSIC, {
    'toolbar.backgroundColor': '#202020', 'toolbar.checkedButtonColor': '#3A3A3A', 'toolbar.iconCheckedColor': '#DADADA',
    'toolbar.iconColor': '#CCCCCC', 'toolbar.iconDisabledColor': '#444444', 'toolbar.menuIndicatorColor': '#CCCCCC',
    'toolbar.separatorColor': '#444444', 'viewer.infoTextColor': '#B0B0B0', 'goToFlowWidget.iconColor': '#CCCCCC',
    'helpAboutDialog.headingColor': '#E0E0E0', 'helpAboutDialog.linkColor': '#D4A84B',
    'whatsNewDialog.backgroundColor': '#2A2A2A', 'whatsNewDialog.closeButtonColor': '#DDDDDD',
    'whatsNewDialog.contentTextColor': '#E0E0E0', 'whatsNewDialog.headerTextColor': '#E0E0E0',
    'shortcutsIcons.iconColor': '#D0D0D0', 'dialogIcons.iconColor': '#CCCCCC'})

# Colours that are a surface (tinted a little) and accents (take the hue).
SURFACES = ['toolbar.backgroundColor', 'toolbar.checkedButtonColor', 'toolbar.separatorColor',
            'viewer.defaultBackgroundColor', 'goToFlowWidget.flowBackgroundColor', 'whatsNewDialog.backgroundColor',
            'translator.backgroundColor', 'translator.inputBackgroundColor', 'translator.inputDarkerBackgroundColor',
            'translator.selectionBackgroundColor', 'translator.borderColor']
ACCENTS = ['helpAboutDialog.linkColor', 'whatsNewDialog.linkColor', 'whatsNewDialog.headerDecorationColor']

def mix(colour, tint, amount):
    alpha = colour[1:-6] if len(colour) == 9 else ''
    rgb = [int(colour[-6:][i:i + 2], 16) for i in (0, 2, 4)]
    hue = [int(tint[1:][i:i + 2], 16) for i in (0, 2, 4)]
    out = [round(c + (h - c) * amount) for c, h in zip(rgb, hue)]
    return '#' + alpha + ''.join(f'{v:02X}' for v in out)

def tinted(base, tint, accent, amount):
    result = json.loads(json.dumps(base))
    for key in SURFACES:
        section, name = key.split('.')
        result[section][name] = mix(result[section][name], tint, amount)
    for key in ACCENTS:
        section, name = key.split('.')
        result[section][name] = accent
    result['toolbar']['iconCheckedColor'] = mix(result['toolbar']['iconCheckedColor'], accent, 0.5)
    return result

THEMES = [
    ('classic', 'Default Classic', 'dark', '10.0.0', CLASSIC),
    ('dark', 'Default Dark', 'dark', '10.0.0', DARK),
    ('light', 'Default Light', 'light', '10.0.0', LIGHT),
    ('dark1', 'Monodark', 'dark', '10.0.2', tinted(DARK, '#000000', '#BDBDBD', 0.35)),
    ('dark2', 'Late Night', 'dark', '10.1.0', tinted(DARK, '#1B2A4A', '#7FA7E8', 0.45)),
    ('dark3', 'Retro Dark', 'dark', '10.1.0', tinted(DARK, '#3A2A1A', '#E0A050', 0.45)),
    ('dark4', 'Frozen Dark', 'dark', '10.1.0', tinted(DARK, '#1A3440', '#7FD0E8', 0.45)),
    ('light1', 'Pastel', 'light', '10.1.0', tinted(LIGHT, '#F3E6F5', '#B56CC8', 0.6)),
    ('light2', 'Late Day', 'light', '10.1.0', tinted(LIGHT, '#F5E9D6', '#C9822F', 0.6)),
    ('light3', 'Fadegreen', 'light', '10.1.0', tinted(LIGHT, '#E3F0E3', '#4E9A5B', 0.6)),
    ('light4', 'Rose', 'light', '10.1.0', tinted(LIGHT, '#F7E1E6', '#C8506E', 0.6)),
    ('light5', 'Lotus', 'light', '10.1.0', tinted(LIGHT, '#EFE4F0', '#9A5FA8', 0.5)),
]

for name, display, variant, version, colours in THEMES:
    document = {'meta': {'id': 'builtin/' + name, 'displayName': display, 'variant': variant,
                         'targetApp': 'Tessary', 'version': version}}
    document.update(colours)
    assert sum(len(v) for v in colours.values()) == 42
    with open(os.path.join(ROOT, f'builtin_{name}.json'), 'w') as f:
        json.dump(document, f, indent=4, sort_keys=True)
        f.write('\n')
