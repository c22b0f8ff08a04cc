#pragma once

#include <QByteArray>

// Receives the entries of a batch extraction one by one, on the thread that
// runs the extraction, the moment each entry is complete. The index is the
// entry position (an index into CompressedArchive::getFileNames()).
class ExtractDelegate
{
public:
    virtual ~ExtractDelegate() = default;
    virtual void fileExtracted(int index, const QByteArray &data) = 0;
    virtual void crcError(int index) = 0;
    virtual void unknownError(int index) = 0;
};
