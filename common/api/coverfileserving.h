#pragma once

#include <QByteArray>
#include <QString>

class HttpRequest;
class HttpResponse;

// Serves a file of the library's covers folder (relativePath inside it, such
// as "<hash>.jpg" or "placeholders/<key>.jpg") with an entity tag made of the
// file's modification time and size, or answers 304 when the client's
// "If-None-Match" holds that tag. False, with nothing written, when the path
// leaves the covers folder (also through a symbolic link), names no regular
// file or cannot be read: the caller answers 404. Reads the disk; the file
// stays open in OpenFileCache for the next request of the same cover.
bool serveCoverFile(const HttpRequest &request, HttpResponse &response, const QString &libraryPath,
                    const QString &relativePath);

// "\"<modification time in ms, hex>-<size, hex>\"".
QByteArray coverEntityTag(qint64 modifiedMs, qint64 size);
