#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QMimeData;

// One row of the lists side bar being dragged: its item type code (0 special
// list … 6 smart-list folder) and its id, as a big-endian QDataStream at
// version Qt_6_4 holding a qint32 and a quint64.
inline const QString listRowMimeType = QStringLiteral("application/tessarylibrary-list-row");

struct ListRow
{
    int type = 0;
    qulonglong id = 0;
};

// A new QMimeData holding the row under listRowMimeType; the caller owns it.
QMimeData *listRowToMimeData(const ListRow &row);

// The row under listRowMimeType; none when absent or too short. The data can
// come from any program on the desktop.
std::optional<ListRow> mimeDataToListRow(const QMimeData *mimeData);
