#pragma once

#include "db/comicinfo.h"

#include <QMetaType>

// One comic's reading state as a reading app sends it in a synchronisation.
// Of info only hash, currentPage, read, hasBeenOpened, rating, lastTimeOpened,
// imageFiltersJson and lastTimeImageFiltersSet are read.
struct RemoteComicState
{
    quint64 comicId = 0; // comic row in the library
    ComicInfo info;
};

Q_DECLARE_METATYPE(RemoteComicState)
