#include "util/jpeghandlers.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QLibraryInfo>
#include <QPluginLoader>

namespace {

// The plugin object the toolkit itself uses: a plugin library is loaded once
// per process, so this finds the instance already in memory.
QImageIOPlugin *findJpegPlugin()
{
    QStringList folders = QCoreApplication::libraryPaths();
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (const QString &folder : std::as_const(folders)) {
        const QDir formats(folder + QStringLiteral("/imageformats"));
        for (const QString &name : formats.entryList({ QStringLiteral("libqjpeg*.so") }, QDir::Files)) {
            QPluginLoader loader(formats.filePath(name));
            if (auto *plugin = qobject_cast<QImageIOPlugin *>(loader.instance()))
                return plugin;
        }
    }
    return nullptr;
}

QImageIOPlugin *jpegPlugin()
{
    static QImageIOPlugin *const plugin = findJpegPlugin();
    return plugin;
}

std::unique_ptr<QImageIOHandler> createHandler(QIODevice *device)
{
    QImageIOPlugin *plugin = jpegPlugin();
    if (!plugin)
        return nullptr;
    return std::unique_ptr<QImageIOHandler>(plugin->create(device, QByteArrayLiteral("jpeg")));
}

} // namespace

bool looksLikeJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uchar(bytes.at(0)) == 0xFF && uchar(bytes.at(1)) == 0xD8 && uchar(bytes.at(2)) == 0xFF;
}

std::unique_ptr<QImageIOHandler> createJpegReadHandler(QIODevice *device, const QByteArray &bytes)
{
    if (!looksLikeJpeg(bytes))
        return nullptr;
    std::unique_ptr<QImageIOHandler> handler = createHandler(device);
    // As QImageReader leaves it: no quality asked for, so a scaled read
    // takes the decoder's own reduction without a second smoothing pass.
    if (handler && handler->supportsOption(QImageIOHandler::Quality))
        handler->setOption(QImageIOHandler::Quality, -1);
    return handler;
}

std::unique_ptr<QImageIOHandler> createJpegWriteHandler(QIODevice *device)
{
    return createHandler(device);
}
