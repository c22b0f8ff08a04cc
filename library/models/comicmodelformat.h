#pragma once

#include <QString>
#include <QVariant>

// The texts the comic model shows that are worked out from stored values.

// The text, or "-" when it is empty.
QString dashIfEmpty(const QString &text);

// "1.50 KB": two decimals and the largest unit of B, KB, MB, GB and TB that
// keeps the figure at or above 1 (terabytes go on growing: "1024.00 TB").
QString formatFileSize(quint64 bytes);
// The file size a comic hash carries after its 40 hexadecimal digits; 0
// when it carries none.
quint64 fileSizeOfHash(const QString &hash);

// A stored "d/m/y" date as the default locale's short date. Anything else,
// an impossible date such as "31/2/2001" included, is shown as it is stored
// (a null value stays null).
QVariant formatPublicationDate(const QVariant &storedDate);

// The resource path of the icon for a comic file's kind, by the suffix of its
// name in any case; empty for a suffix without one.
QString comicFileIconPath(const QString &fileName);
