#pragma once

#include "db/entrytable.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class QMimeData;

// The drag-and-drop formats of comics between the library's views: a list of
// comic ids, and a list of comics-list rows (comic, list entry or
// placeholder). Both are a big-endian QDataStream at version Qt_6_4: a 32-bit
// unsigned count, then per id a quint64, per row a qint32 kind (0 comic,
// 1 entry of tag 0, 2 entry of any other tag, 3 placeholder) and a quint64.
// The data can come from any program on the desktop, so the readers trust
// nothing in it.

inline const QString comicIdsMimeType = QStringLiteral("application/tessarylibrary-comics-ids");
inline const QString comicRowsMimeType = QStringLiteral("application/tessarylibrary-comic-rows");

// The ids under comicIdsMimeType; empty when absent, truncated or corrupt.
QList<quint64> mimeDataToComicIds(const QMimeData *mimeData);

// The rows under comicRowsMimeType, rows of an unknown kind left out; empty
// when absent, truncated or corrupt.
QList<ComicRowId> mimeDataToComicRows(const QMimeData *mimeData);

// Writes the rows under comicRowsMimeType, replacing what was there.
void comicRowsToMimeData(QMimeData *mimeData, const QList<ComicRowId> &rows);
