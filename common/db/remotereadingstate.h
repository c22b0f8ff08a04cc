#pragma once

#include <QString>

// A comic's reading state as a reading app sends it in a synchronisation:
// only what the merge reads, as the line gave it. A large sync holds some
// hundred thousand of these at once, so nothing else is kept.
struct RemoteReadingState
{
    QString hash;
    int currentPage = 1; // counted from 1
    int rating = 0;
    quint32 lastTimeOpened = 0; // seconds since the epoch; 0 = never
    bool hasBeenOpened = false;
    bool read = false;
    // The texts of the line's two filter fields; null when it had none.
    QString lastTimeImageFiltersSet;
    QString imageFiltersJson;
};
