#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// Themed SVG icons are drawn in placeholder colours: "#f0f" (main), "#0ff"
// (second: shadow, indicator, border) and "#ff0" (third: outline, read mark,
// detail). Recolouring replaces them as text and writes the result into the
// theme's own icon folder, <local data>/themes/<theme id>/, which these
// functions create. Main thread only: two builds of one theme id write the
// same files.

struct SvgOutputOptions
{
    // Appended to the base name, so several recolourings of one source can
    // live side by side ("_disabled", "_selected", ...).
    QString suffix;
    // When set, the base name to use instead of the source file's.
    QString fileName;
};

// "#" and six lower-case hexadecimal digits, alpha dropped; "#000000" for an
// invalid colour. The form every colour takes in style sheets and icons.
QString themeColorText(const QColor &color);

// The folder the recoloured files of a theme land in: the local data folder +
// "/themes/" + theme id (directly "themes" for an empty id). Creates nothing.
QString themeIconFolderPath(const QString &themeId);

// Reads a file or resource whole as UTF-8; empty (and a warning) when it cannot
// be opened. Compiled-in resources never change while the program runs, so
// their text is kept after the first read.
QString readSvgFile(const QString &path);

// Recolour the source and write it (writeThemeSvg); the full path of the
// written file, or empty when it could not be written. Touches the disk.
QString recolorSvg(const QString &sourcePath, const QColor &color1, const QString &themeId,
                   const SvgOutputOptions &options = {});
QString recolorSvg(const QString &sourcePath, const QColor &color1, const QColor &color2, const QString &themeId,
                   const SvgOutputOptions &options = {});
QString recolorSvg(const QString &sourcePath, const QColor &color1, const QColor &color2, const QColor &color3,
                   const QString &themeId, const SvgOutputOptions &options = {});

// Writes the text as <theme folder>/<base name><suffix>.<source extension>,
// replacing an earlier file (one that already holds exactly this text is left
// untouched); the full path, or empty (and a warning) when the file cannot be
// written.
QString writeThemeSvg(const QString &svgText, const QString &sourcePath, const QString &themeId,
                      const SvgOutputOptions &options = {});

// Renders the SVG file into a transparent pixmap of width x height logical
// pixels at the given device pixel ratio (device size rounded to the nearest
// integer, halves away from zero).
QPixmap renderSvgToPixmap(const QString &svgPath, int width, int height, qreal devicePixelRatio);
