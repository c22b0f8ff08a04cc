#pragma once

#include <QDataStream>

// ComicDB and ComicInfo travel between the viewer and the library programs as
// QDataStream records (operators in db/comicdb.h and db/comicinfo.h). Their
// bytes depend on the stream version through QString and QVariant, so every
// stream that carries them, on both sides, is set to this version rather than
// to whatever the Qt library in use defaults to. It equals the Qt 6.4 default,
// so the bytes are those of a default stream of Qt 6.0 to 6.5.
namespace Tessary {
inline constexpr QDataStream::Version recordStreamVersion = QDataStream::Qt_6_4;
} // namespace Tessary
