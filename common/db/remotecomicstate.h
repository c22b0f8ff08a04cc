#pragma once

#include "db/remotereadingstate.h"

#include <QMetaType>

// One comic's reading state as a reading app sends it in a synchronisation.
struct RemoteComicState
{
    quint64 comicId = 0; // comic row in the library
    RemoteReadingState info;
};

Q_DECLARE_METATYPE(RemoteComicState)
