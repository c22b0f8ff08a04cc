#pragma once

#include <QImage>
#include <QString>

// An adjustment of a decoded page with one integer amount. The amount -1
// stands for the reader's setting, read from "Tessary.ini" at every apply.
// Filters are shared read-only by every decode thread of the page buffer.
class ImageFilter
{
public:
    explicit ImageFilter(int amount_ = -1)
        : amount(amount_)
    {
    }
    virtual ~ImageFilter();
    ImageFilter(const ImageFilter &) = default;
    ImageFilter &operator=(const ImageFilter &) = default;

    virtual QImage apply(const QImage &image) = 0;

    int amount;

protected:
    // The amount after the -1 substitution from the settings key.
    int effectiveAmount(const QString &key, int defaultValue) const;
};

class BrightnessFilter : public ImageFilter
{
public:
    using ImageFilter::ImageFilter;
    QImage apply(const QImage &image) override;
};

class ContrastFilter : public ImageFilter
{
public:
    using ImageFilter::ImageFilter;
    QImage apply(const QImage &image) override;
};

class GammaFilter : public ImageFilter
{
public:
    using ImageFilter::ImageFilter;
    QImage apply(const QImage &image) override;
};
