#pragma once

#include <QString>

// What a line of the v2 comic lists shows of a comic, read by itself: the
// whole record is some seventy columns, the line five fields.
struct ComicListEntry
{
    quint64 id = 0;
    QString path; // relative to the library folder; the line shows its file name
    bool read = false;
    QString hash; // identity hash followed by the file size
};
