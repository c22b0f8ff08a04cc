#pragma once

#include <QDataStream>

// ComicDB and ComicInfo travel between the viewer and the library programs as
// QDataStream records (operators in db/comicdb.h and db/comicinfo.h, defined
// in recordstream.cpp). Their bytes depend on the stream version through
// QString and QVariant; the local socket writes and reads them only in its
// version-12 (Qt 4.8) frames, set up by setUpLocalStream() and the frame
// helpers of protocol/localsocketprotocol.h, the one way to write them. A
// reader refuses variant types a record never holds.
