#pragma once

#include "util/sharebudget.h"

#include <QByteArray>

// Receives the entries of a batch extraction one by one, on the thread that
// runs the extraction, the moment each entry is complete. The index is the
// entry position (an index into CompressedArchive::getFileNames()).
class ExtractDelegate
{
public:
    virtual ~ExtractDelegate() = default;
    virtual void fileExtracted(int index, const QByteArray &data) = 0;
    // The same with the room the bytes hold in the process's inflate budget:
    // a delegate that may wait before it keeps them holds the room meanwhile,
    // so bytes waiting are counted somewhere. By default it goes back first.
    virtual void fileExtractedWithRoom(int index, const QByteArray &data, InflatedBytesBudget::Share &room)
    {
        room.release();
        fileExtracted(index, data);
    }
    virtual void crcError(int index) = 0;
    virtual void unknownError(int index) = 0;
};
