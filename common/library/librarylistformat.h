#pragma once

#include "library/tessarylibraries.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// The bytes stored under the settings key LIBRARIES. Written and read with a
// QDataStream pinned to the Qt 6.0 format (big-endian), so the value does not
// change when the toolkit's default stream version moves on.
namespace LibraryListFormat {

// Entry count, then per entry: name, path, id (signed 32-bit), UUID.
QByteArray encode(const QList<LibraryEntry> &libraries);

// The current form. Empty for a damaged value (negative count, an entry cut
// short), which sets *ok to false; bytes after the last entry are ignored.
QList<LibraryEntry> decode(const QByteArray &value, bool *ok = nullptr);

// The older form, which had no UUIDs: a map from name to id and path, stored
// as the count and then name, id, path per entry. Empty unless the value is
// that form exactly, to its last byte: a value in the current form can read as
// a short old one and must not be migrated as such.
struct LegacyEntry
{
    qint32 id = 0;
    QString path;
};
QMap<QString, LegacyEntry> decodeLegacy(const QByteArray &value);

} // namespace LibraryListFormat
