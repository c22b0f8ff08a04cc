#pragma once

// The one place that reaches Qt's rendering hardware interface, which is
// private API in Qt 6.4 (qt6-base-private-dev): the flow's renderer includes
// this header instead of the private ones, so a later Qt with a public QRhi
// changes this file and its source only.
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qshader_p.h>

#include <QString>
#include <QSurface>

#include <memory>

class QOffscreenSurface;
class QWindow;

namespace FlowRhi {

// The backend a flow window asks for: OpenGL (ES 2 interface), which Mesa
// runs in software where there is no GPU. Setting TESSARY_FLOW_RHI=null
// selects the Null backend, which draws nothing; platforms without OpenGL
// (the offscreen one the logic tests use) need it.
QRhi::Implementation requestedBackend();

// The surface type a window needs for the requested backend.
QSurface::SurfaceType requestedSurfaceType();

// The device for a window. OpenGL needs a fallback surface, which the caller
// keeps for as long as the QRhi lives. Null when the backend cannot start.
QRhi *create(QWindow *window, std::unique_ptr<QOffscreenSurface> &fallbackSurface);

// "OpenGL", "Vulkan", "Null", ...; the names the rendering information shows.
QString backendName(QRhi::Implementation backend);

// "Integrated", "CPU (software)", ...; empty for an unknown device.
QString deviceTypeName(QRhiDriverInfo::DeviceType type);

// A shader package from the resources; invalid when missing or damaged.
QShader loadShader(const QString &resourcePath);

} // namespace FlowRhi
