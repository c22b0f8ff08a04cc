#pragma once

#include <QString>
#include <QVariant>

// What the reading order of a folder's comics needs of a comic, read by
// itself: a remote reader's previous and next comic come from the whole
// folder, and the whole record is some seventy columns.
struct ComicOrderEntry
{
    quint64 id = 0;
    QString fileName;
    QVariant number; // as the record holds it: null when the comic has none
    QString hash; // identity hash followed by the file size
};
