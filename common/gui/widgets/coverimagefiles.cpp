/*
 * Picks a cover image by dialog or by drop, both judged against the formats QImageReader reports
 * at run time, so an added image plugin widens both.
 */
#include "gui/widgets/coverimagefiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace {

// Free functions have no tr(), so this translation context is passed explicitly.
const char *const context = "CoverImageFiles";

} // namespace

QString selectCustomCoverImage(QWidget *parent)
{
    // Becomes a space-separated filter list such as "*.png *.jpg ".
    QString patterns;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats)
        patterns += QStringLiteral("*.%1 ").arg(QString::fromLatin1(format));
    return QFileDialog::getOpenFileName(parent, QCoreApplication::translate(context, "Select custom cover"),
                                        QDir::homePath(),
                                        QCoreApplication::translate(context, "Images (%1)").arg(patterns));
}

QString imagePathFromMimeData(const QMimeData *mimeData)
{
    if (!mimeData || !mimeData->hasUrls())
        return {};
    const QList<QUrl> urls = mimeData->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    const QString path = urls.first().toLocalFile();
    // Lower-casing both sides makes the match ignore case: "front.old.PNG" gives "png", since
    // suffix() takes what follows the last dot.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return {};
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats) {
        if (QString::fromLatin1(format).toLower() == suffix)
            return path;
    }
    return {};
}
