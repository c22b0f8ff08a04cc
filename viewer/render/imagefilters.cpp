/*
 * Adjusts brightness, contrast and gamma by turning one integer amount into a 256-entry lookup
 * table and sending each colour channel through it. A filter resolves its amount first, hands the
 * image back unchanged when that amount is neutral, and otherwise gives its table to one shared
 * routine. The table is a local and the pixels are a copy, so concurrent runs share nothing but
 * the amount, which must not change meanwhile.
 */
#include "imagefilters.h"

#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using ChannelTable = std::array<uchar, 256>;

uchar clampChannel(int value)
{
    return uchar(std::clamp(value, 0, 255));
}

// Indexed pages change through their colour table only; everything else is
// brought to RGB32 (alpha dropped) and mapped pixel by pixel.
QImage applyTable(const QImage &source, const ChannelTable &table)
{
    QImage image = source.copy();
    if (image.colorCount() > 0) {
        QList<QRgb> colours = image.colorTable();
        for (QRgb &colour : colours)
            colour = qRgb(table[size_t(qRed(colour))], table[size_t(qGreen(colour))], table[size_t(qBlue(colour))]);
        image.setColorTable(colours);
        return image;
    }
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            line[x] = qRgb(table[size_t(qRed(pixel))], table[size_t(qGreen(pixel))], table[size_t(qBlue(pixel))]);
        }
    }
    return image;
}

} // namespace

ImageFilter::~ImageFilter() = default;

int ImageFilter::effectiveAmount(const QString &key, int defaultValue) const
{
    if (amount != -1)
        return amount;
    const QString path
            = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Tessary.ini");
    const QSettings settings(path, QSettings::IniFormat);
    return settings.value(key, defaultValue).toInt();
}

QImage BrightnessFilter::apply(const QImage &image)
{
    const int value = effectiveAmount(QStringLiteral("BRIGHTNESS"), 0);
    if (value == 0)
        return image;
    // Integer division truncates towards zero, so opposite amounts shift equally far: 50 gives 127
    // and -50 gives -127.
    const int shift = (value * 255) / 100;
    ChannelTable table;
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = clampChannel(v + shift);
    return applyTable(image, table);
}

QImage ContrastFilter::apply(const QImage &image)
{
    const int value = effectiveAmount(QStringLiteral("CONTRAST"), 100);
    if (value == 100)
        return image;
    ChannelTable table;
    // Level 127 is the pivot and never moves. At amount 150, level 200 becomes 127 + 109 = 236,
    // while level 20 becomes 127 - 160 and is clamped to 0.
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = clampChannel(127 + (value * (v - 127)) / 100);
    return applyTable(image, table);
}

QImage GammaFilter::apply(const QImage &image)
{
    int value = effectiveAmount(QStringLiteral("GAMMA"), 100);
    if (value == 100)
        return image;
    // The options slider reaches 0, where the power 100 / 0 is infinite; the
    // smallest amount it means is 1.
    if (value == 0)
        value = 1;
    const double power = 100.0 / value;
    ChannelTable table;
    // The result is truncated, not rounded: amount 200 gives the power 0.5, and level 64 comes out
    // at 127.7 and is stored as 127.
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uchar(std::clamp(std::trunc(std::pow(v / 255.0, power) * 255.0), 0.0, 255.0));
    return applyTable(image, table);
}
