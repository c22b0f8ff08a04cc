#pragma once

#include "db/comicinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the "ComicInfo.xml" that many comic archives carry into a comic's
// metadata. Only fills the record in memory; storing it is the caller's job.
// Keeps no state between calls, so worker threads call it freely.

// A field the reader may write: its comic_info column and its member.
struct XmlImportedField
{
    QString column;
    QVariant ComicInfo::*member = nullptr;
};

// The 34 fields the reader writes, and no other, in a fixed order. Built once
// on first use and read-only afterwards.
const QList<XmlImportedField> &xmlImportedFields();

// True when at least one known element was met below the root "ComicInfo" and
// the document had no XML error. An empty document leaves the record untouched.
// Fields read before an XML error stay set in the record, so callers store the
// record only on true. The document is never given a way to reach files or the
// network: external entities are not resolved, and the reader's own limit on
// entity expansion stops a document whose entities grow without bound.
bool parseComicInfoXml(const QByteArray &xml, ComicInfo &info);
