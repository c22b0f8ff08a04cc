/*
 * Works out the per-user data folders and builds a plain-text report about Qt, the machine and the
 * image support. The plug-in folder is derived from the shared folder, which depends on the
 * organisation name, so that name has to be set before any of these paths is asked for. Nothing is
 * cached; each call reads the current values.
 */
#include "systeminfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QStandardPaths>
#include <QSysInfo>

QString sharedDataFolderPath()
{
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString organisation = QCoreApplication::organizationName().trimmed();
    if (organisation.isEmpty())
        return generic;
    return QDir(generic).filePath(organisation);
}

// Qt looks for image format plug-ins in an "imageformats" folder below each library path, so it is
// the parent "plugins" folder that has to be a library path.
QString userImagePluginFolderPath()
{
    return QDir(QDir(sharedDataFolderPath()).filePath(QStringLiteral("plugins")))
            .filePath(QStringLiteral("imageformats"));
}

QString systemInfoText(const QString &compressionBackend)
{
    QStringList formats;
    // Includes formats that plug-ins add, so the list depends on the library paths set by then.
    const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    for (const QByteArray &format : supported)
        formats.append(QString::fromLatin1(format));

    QString text;
    const auto line = [&text](const QString &value) { text += value + QLatin1Char('\n'); };
    line(QStringLiteral("SYSTEM INFORMATION"));
    line(QStringLiteral("Qt version: %1").arg(QString::fromLatin1(qVersion())));
    line(QStringLiteral("Build ABI: %1").arg(QSysInfo::buildAbi()));
    line(QStringLiteral("build CPU architecture: %1").arg(QSysInfo::buildCpuArchitecture()));
    line(QStringLiteral("CPU architecture: %1").arg(QSysInfo::currentCpuArchitecture()));
    line(QStringLiteral("Kernel type: %1").arg(QSysInfo::kernelType()));
    line(QStringLiteral("Kernel version: %1").arg(QSysInfo::kernelVersion()));
    line(QStringLiteral("Product info: %1").arg(QSysInfo::prettyProductName()));
    line(QString());
    line(QStringLiteral("APP INFORMATION"));
    line(QStringLiteral("Image formats supported: %1").arg(formats.join(QStringLiteral(", "))));
    line(QStringLiteral("User image plugin folder: %1").arg(userImagePluginFolderPath()));
    line(QStringLiteral("Compression backend: %1").arg(compressionBackend));
    line(QStringLiteral("PDF support: Qt PDF %1").arg(QString::fromLatin1(qVersion())));
    return text;
}
