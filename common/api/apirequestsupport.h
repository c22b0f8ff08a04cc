#pragma once

#include "db/dbhelper.h"
#include "http/httpreplies.h"
#include "library/tessarylibraries.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>

class HttpRequest;
class HttpResponse;

// What the API route handlers share: the path read as elements, the library
// of an id; the replies are those of http/httpreplies.h.

// The request path percent-decoded once more (the kit decoded it once) and
// split at "/" with empty parts kept: element 3 of "/v2/library/1/comic/2" is
// "1", element 5 "2". A missing element reads as an empty text.
class ApiPath
{
public:
    explicit ApiPath(const HttpRequest &request);

    QString element(int index) const { return m_elements.value(index); }
    // 0 when the element is missing or not a number.
    qint64 int64At(int index) const { return element(index).toLongLong(); }
    quint64 uint64At(int index) const { return element(index).toULongLong(); }
    int intAt(int index) const { return element(index).toInt(); }
    const QString &text() const { return m_text; }
    // Requests for remote reading end in "remote" (case-sensitive).
    bool isRemote() const { return m_text.endsWith(QStringLiteral("remote")); }

private:
    QString m_text;
    QStringList m_elements;
};

// The library of that id in the list as stored now (LibraryListCache: a stat
// of the settings file, a read when it changed).
std::optional<LibraryEntry> libraryEntryById(int libraryId);
// Its UUID, the null UUID when no library has the id (as above).
QUuid libraryUuidById(int libraryId);
