#pragma once

#include "db/comicsummary.h"

#include <QByteArray>
#include <QStringView>
#include <QUuid>

// Writes the compact JSON object of a listed comic straight into a byte
// array, byte for byte what QJsonDocument writes for comicToJson() (or, with
// series, comicWithSeriesToJson()) of the whole record: the same keys in the
// same (sorted) order, present on the same conditions, values converted and
// formatted alike. Large listings are written this way without a JSON tree.
// Pure: no database, no disk.
class ComicSummaryJson
{
public:
    ComicSummaryJson(int libraryId, const QUuid &libraryUuid);

    void append(QByteArray &out, const ComicSummary &comic, bool withSeries) const;

private:
    QByteArray m_libraryId;
    QByteArray m_libraryUuid; // empty for a null UUID
};
