#pragma once

#include "gui/themetestsupport.h"

#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>

namespace LibraryWidgetsTest {

// Makes one of the library manager's built-in themes current, as the
// program's theme manager would ("light", "dark", "classic", ...), and
// returns it.
inline Theme useBuiltinTheme(const QString &name)
{
    const Theme built = themeFromJson(ThemeTestSupport::builtinThemeJson(name));
    ThemeManager::instance().setTheme(built);
    return built;
}

// The program's names and a light theme: what every test here starts from.
inline void startThemedTest()
{
    ThemeTestSupport::useLibraryApplicationNames();
    useBuiltinTheme(QStringLiteral("light"));
}

// The themes every screenshot sheet is taken in, as rows of the column
// "themeName" (for useBuiltinTheme).
inline void addSheetThemeRows()
{
    QTest::addColumn<QString>("themeName");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
}

// Whether a pixel of the area of the image is within the tolerance of the
// colour in each channel.
inline bool containsColor(const QImage &image, const QColor &color, const QRect &area, int tolerance)
{
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - color.red()) < tolerance && qAbs(pixel.green() - color.green()) < tolerance
                && qAbs(pixel.blue() - color.blue()) < tolerance)
                return true;
        }
    }
    return false;
}

} // namespace LibraryWidgetsTest
