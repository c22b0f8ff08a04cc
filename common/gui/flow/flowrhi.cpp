/*
 * Picks the rendering backend, creates the QRhi for a window, names backends and device types as
 * text, and loads serialized shaders. The surface type and the device both follow
 * requestedBackend(), so a window set up with one fits the other as long as the environment
 * variable doesn't change in between.
 */
#include "gui/flow/flowrhi.h"

#include <QFile>
#include <QOffscreenSurface>
#include <QWindow>
#include <QtGui/private/qrhigles2_p.h>
#include <QtGui/private/qrhinull_p.h>

namespace FlowRhi {

QRhi::Implementation requestedBackend()
{
    // Case is ignored; an unset variable or any other value selects OpenGL.
    if (qEnvironmentVariable("TESSARY_FLOW_RHI").compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return QRhi::Null;
    return QRhi::OpenGLES2;
}

QSurface::SurfaceType requestedSurfaceType()
{
    return requestedBackend() == QRhi::OpenGLES2 ? QSurface::OpenGLSurface : QSurface::RasterSurface;
}

// The caller must keep fallbackSurface alive until the QRhi is deleted, since the parameters carry
// only a raw pointer to it. The caller owns the returned QRhi, which is null on failure. The null
// backend needs neither surface nor window.
QRhi *create(QWindow *window, std::unique_ptr<QOffscreenSurface> &fallbackSurface)
{
    const QRhi::Implementation backend = requestedBackend();
    if (backend == QRhi::Null) {
        QRhiNullInitParams params;
        return QRhi::create(QRhi::Null, &params);
    }
    fallbackSurface.reset(QRhiGles2InitParams::newFallbackSurface());
    QRhiGles2InitParams params;
    params.fallbackSurface = fallbackSurface.get();
    params.window = window;
    QRhi *rhi = QRhi::create(QRhi::OpenGLES2, &params);
    if (!rhi)
        fallbackSurface.reset();
    return rhi;
}

QString backendName(QRhi::Implementation backend)
{
    // Qt 6.4 has no Direct3D 12 backend, so that name has no value to match.
    switch (backend) {
    case QRhi::Null:
        return QStringLiteral("Null");
    case QRhi::Vulkan:
        return QStringLiteral("Vulkan");
    case QRhi::OpenGLES2:
        return QStringLiteral("OpenGL");
    case QRhi::D3D11:
        return QStringLiteral("Direct3D 11");
    case QRhi::Metal:
        return QStringLiteral("Metal");
    }
    return QStringLiteral("Unknown");
}

QString deviceTypeName(QRhiDriverInfo::DeviceType type)
{
    switch (type) {
    case QRhiDriverInfo::UnknownDevice:
        // Empty rather than "Unknown", which is kept for values outside the enum's cases.
        return QString();
    case QRhiDriverInfo::IntegratedDevice:
        return QStringLiteral("Integrated");
    case QRhiDriverInfo::DiscreteDevice:
        return QStringLiteral("Discrete");
    case QRhiDriverInfo::ExternalDevice:
        return QStringLiteral("External");
    case QRhiDriverInfo::VirtualDevice:
        return QStringLiteral("Virtual");
    case QRhiDriverInfo::CpuDevice:
        return QStringLiteral("CPU (software)");
    }
    return QStringLiteral("Unknown");
}

// A file that can't be opened yields an invalid shader, so callers test isValid(), as
// createPipeline() does.
QShader loadShader(const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return QShader();
    return QShader::fromSerialized(file.readAll());
}

} // namespace FlowRhi
