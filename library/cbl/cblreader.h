#pragma once

#include "cbl/cblreaderror.h"
#include "cbl/cbltext.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

class QJsonObject;
class QXmlStreamReader;

// Reading lists in the CBL XML form (root "ReadingList") and its JSON form
// (a root object with an "issueList" array). Free functions without state;
// any thread may call them at any time. Nothing is thrown or logged: every
// failure is a returned CblReadError.

// Reads a file of either form; the first non-blank byte decides ("{" is
// JSON), never the file name. Touches the disk.
CblReadResult readCblFile(const QString &path);
// The XML form from decoded text (any encoding declaration is not applied again).
CblReadResult readCblXml(const QString &text);
// The JSON form from its UTF-8 bytes.
CblReadResult readCblJson(const QByteArray &bytes);

// The text of an XML file's bytes: by its UTF-16 byte-order mark, else by the
// encoding its declaration names in the first 200 bytes, else as UTF-8.
QString decodeCblText(const QByteArray &bytes);

// Reads back one stored book text ("xml": one Book element, "json": one issue
// object); none unless it holds exactly one book. The book keeps the text
// passed in as its source.
std::optional<CblBook> parseCblBookSource(const QString &source, const QString &sourceFormat);

// The reader's steps that other parts follow.
// The reader stands on a Book start tag; leaves it on the Book's end tag.
CblBook readCblXmlBook(QXmlStreamReader &reader);
CblBook readCblJsonIssue(const QJsonObject &issue);
