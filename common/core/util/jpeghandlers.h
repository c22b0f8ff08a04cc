#pragma once

#include <QByteArray>

#include <memory>

class QIODevice;
class QImageIOHandler;

// JPEG readers and writers made straight from the toolkit's JPEG plugin.
// QImageReader and QImageWriter find their handler through the plugin
// registry, which lists every plugin's keys under one mutex each time; a scan
// makes a reader and a writer for every cover, and with a thread per core
// the threads spent a tenth of their time queued on that mutex.
//
// Null when the plugin cannot be found, or (for reading) when the bytes do
// not begin as a JPEG stream does: callers then go the toolkit's usual way.
// The handler reads from or writes to device, which must outlive it.
std::unique_ptr<QImageIOHandler> createJpegReadHandler(QIODevice *device, const QByteArray &bytes);
std::unique_ptr<QImageIOHandler> createJpegWriteHandler(QIODevice *device);

// Whether bytes begin with a JPEG start-of-image marker.
bool looksLikeJpeg(const QByteArray &bytes);
