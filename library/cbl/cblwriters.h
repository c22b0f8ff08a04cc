#pragma once

#include "cbl/cblbook.h"
#include "db/descriptivecomicmetadata.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>

// One book handed to the writers, with the text it had in its file when the
// entry came from an imported list.
struct CblExportItem
{
    CblBook book;
    QString source; // the stored source, or empty
    QString sourceFormat; // "xml", "json" or empty

    bool operator==(const CblExportItem &) const = default;
};

// The bytes of a reading list in the CBL XML form (UTF-8, no byte-order
// mark). A stored XML Book goes out as it stood in its file when it reads
// back alone as one Book; every other book is generated. Never fails.
QByteArray writeCblXml(const QString &listName, const QList<CblExportItem> &items);
// The bytes of the JSON form, indented by the JSON library. A stored JSON
// issue object goes out unchanged; every other book is generated.
QByteArray writeCblJson(const QString &listName, const QList<CblExportItem> &items, const QString &uuid);

// One generated Book element, four spaces in, with its line breaks.
QString cblBookXml(const CblBook &book);
// One generated issue object.
QJsonObject cblBookJson(const CblBook &book);
// "comicvine", "grandComicsDatabase" or "metron" for the names the writers
// know; empty for any other.
QString canonicalCblDatabaseName(const QString &name);
// ` name="value"` with the value escaped; empty for an empty value.
QString cblXmlAttribute(const QString &name, const QString &value);
// A book for a library comic or placeholder without a stored source.
CblBook cblBookFromMetadata(const DescriptiveComicMetadata &metadata);
// Series, number, volume, date, format and comicVineID as texts (null gives
// empty), not trimmed.
std::array<QString, 6> cblLinkFields(const DescriptiveComicMetadata &metadata);
