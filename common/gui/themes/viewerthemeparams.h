#pragma once

#include "gui/themes/shareddialogtheme.h"
#include "gui/themes/thememeta.h"

#include <QColor>
#include <QString>

// What a viewer theme file says, before building: one field per colour key
// of the file, and the meta block. Colours absent from the file stay invalid,
// except the translator's, which have defaults of their own.
namespace Tessary {

struct ToolbarParams
{
    QColor iconColor;
    QColor iconDisabledColor;
    QColor iconCheckedColor;
    QColor backgroundColor;
    QColor separatorColor;
    QColor checkedButtonColor;
    QColor menuIndicatorColor;
};

struct ViewerParams
{
    QColor defaultBackgroundColor;
    QColor defaultTextColor;
    QColor infoBackgroundColor;
    QColor infoTextColor;
};

struct GoToFlowWidgetParams
{
    QColor flowBackgroundColor;
    QColor flowTextColor;
    QColor toolbarBackgroundColor;
    QColor sliderBorderColor;
    QColor sliderGrooveColor;
    QColor sliderHandleColor;
    QColor editBorderColor;
    QColor editBackgroundColor;
    QColor editTextColor;
    QColor labelTextColor;
    QColor iconColor;
};

using ::HelpAboutDialogParams;
using ::WhatsNewDialogParams;

struct IconColorParams
{
    QColor iconColor;
};

struct TranslatorParams
{
    QColor backgroundColor { 64, 64, 64 };
    QColor inputBackgroundColor { 42, 42, 42 };
    QColor inputDarkerBackgroundColor { 39, 39, 39 };
    QColor selectionBackgroundColor { 32, 32, 32 };
    QColor primaryTextColor { 255, 255, 255 };
    QColor secondaryTextColor { 227, 227, 227 };
    QColor scrollbarHandleColor { 221, 221, 221 };
    QColor borderColor { 33, 33, 33 };
    QColor iconColor { 204, 204, 204 };
};

struct ThemeParams
{
    ThemeMeta meta;
    ToolbarParams toolbar;
    ViewerParams viewer;
    GoToFlowWidgetParams goToFlowWidget;
    HelpAboutDialogParams helpAboutDialog;
    WhatsNewDialogParams whatsNewDialog;
    IconColorParams shortcutsIcons;
    IconColorParams dialogIcons; // read; no viewer widget takes a colour from it
    TranslatorParams translator;
};

} // namespace Tessary
