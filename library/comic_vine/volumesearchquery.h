#pragma once

#include <QMetaType>
#include <QString>

// One search of the volume page: what to look for, which page of the results,
// and whether the volume name must match exactly.
struct VolumeSearchQuery
{
    QString volume;
    int page = 1;
    bool exactMatch = false;
};

Q_DECLARE_METATYPE(VolumeSearchQuery)
