#include "gui/themes/svgrecolor.h"

#include "log/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <cmath>

namespace {

// All placeholders are replaced in one pass: a colour written for one of them
// may itself begin with another's text (#ff0000 begins with "#ff0"), and a
// second pass would then break it.
QString recolored(const QString &text, const QColor *colors, int count)
{
    static const QRegularExpression placeholder(QStringLiteral("#(?:f0f|0ff|ff0)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QString order[] = { QStringLiteral("#f0f"), QStringLiteral("#0ff"), QStringLiteral("#ff0") };
    QString result;
    result.reserve(text.size());
    qsizetype last = 0;
    auto matches = placeholder.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        const QString found = match.captured().toLower();
        int index = 0;
        while (index < 3 && order[index] != found)
            ++index;
        result += index < count ? themeColorText(colors[index]) : match.captured();
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

} // namespace

QString themeColorText(const QColor &color)
{
    return color.isValid() ? color.name(QColor::HexRgb) : QStringLiteral("#000000");
}

QString themeIconFolderPath(const QString &themeId)
{
    const QString themes
            = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/themes");
    return themeId.isEmpty() ? themes : themes + QLatin1Char('/') + themeId;
}

QString readSvgFile(const QString &path)
{
    // Resources are compressed in the binary; every theme build reads about a
    // hundred of them, so the text is kept once it has been inflated.
    static QHash<QString, QString> resourceCache;
    const bool isResource = path.startsWith(QLatin1Char(':'));
    if (isResource) {
        const auto it = resourceCache.constFind(path);
        if (it != resourceCache.constEnd())
            return *it;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QLOG_WARN() << "Failed to open SVG resource:" << path;
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    if (isResource)
        resourceCache.insert(path, text);
    return text;
}

QString recolorSvg(const QString &sourcePath, const QColor &color1, const QString &themeId,
                   const SvgOutputOptions &options)
{
    const QColor colors[] = { color1 };
    return writeThemeSvg(recolored(readSvgFile(sourcePath), colors, 1), sourcePath, themeId, options);
}

QString recolorSvg(const QString &sourcePath, const QColor &color1, const QColor &color2, const QString &themeId,
                   const SvgOutputOptions &options)
{
    const QColor colors[] = { color1, color2 };
    return writeThemeSvg(recolored(readSvgFile(sourcePath), colors, 2), sourcePath, themeId, options);
}

QString recolorSvg(const QString &sourcePath, const QColor &color1, const QColor &color2, const QColor &color3,
                   const QString &themeId, const SvgOutputOptions &options)
{
    const QColor colors[] = { color1, color2, color3 };
    return writeThemeSvg(recolored(readSvgFile(sourcePath), colors, 3), sourcePath, themeId, options);
}

QString writeThemeSvg(const QString &svgText, const QString &sourcePath, const QString &themeId,
                      const SvgOutputOptions &options)
{
    const QString folder = themeIconFolderPath(themeId);
    QDir().mkpath(folder);

    const QFileInfo source(sourcePath);
    const QString baseName = options.fileName.isEmpty() ? source.completeBaseName() : options.fileName;
    const QString path = folder + QLatin1Char('/') + baseName + options.suffix + QLatin1Char('.') + source.suffix();

    const QByteArray bytes = svgText.toUtf8();
    QFile file(path);
    // Every build rewrites all of a theme's files, mostly with what they
    // already hold, so a file that holds exactly this text is left alone. A
    // changed file is overwritten in place and then cut to its new length:
    // truncating it to nothing first makes ext4 push it to disk on close,
    // which made a build several times slower.
    if (!file.open(QIODevice::ReadWrite)) {
        QLOG_WARN() << "Failed to write SVG:" << path;
        return {};
    }
    if (file.size() == bytes.size() && file.readAll() == bytes)
        return path;
    file.seek(0);
    if (file.write(bytes) != bytes.size() || !file.resize(bytes.size())) {
        QLOG_WARN() << "Failed to write SVG:" << path;
        return {};
    }
    file.close();
    return path;
}

QPixmap renderSvgToPixmap(const QString &svgPath, int width, int height, qreal devicePixelRatio)
{
    const int deviceWidth = static_cast<int>(std::lround(width * devicePixelRatio));
    const int deviceHeight = static_cast<int>(std::lround(height * devicePixelRatio));
    QPixmap pixmap(deviceWidth, deviceHeight);
    pixmap.fill(Qt::transparent);

    QSvgRenderer renderer(svgPath);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, deviceWidth, deviceHeight));
        painter.end();
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
