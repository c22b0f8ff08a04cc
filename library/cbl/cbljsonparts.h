#pragma once

#include "cbl/cblbook.h"
#include "cbl/cblreadinglist.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

class QJsonObject;

// The pieces of the JSON form's reading that its two parsers share: the
// quick one over a whole well-formed file, and the JSON library's, which
// reads everything else and reports what is wrong.

// A number in compact JSON as the JSON library writes it (strings go
// through appendJsonString).
void appendCblJsonNumber(QByteArray &json, double number);

// The list's own fields (everything but its books) from the root object.
void readCblJsonListFields(const QJsonObject &root, CblReadingList &list);

// The message of an issueList element that is no object.
QString cblJsonIssueNotAnObject(qsizetype index);

// A book from an issue object, whose members `textOf(key)` gives as texts
// (cblJsonText's rules) and whose "id" objects `forEachId(f)` hands to f as
// functions of the same kind.
template<typename TextOf, typename ForEachId> CblBook cblJsonIssueBook(TextOf textOf, ForEachId forEachId)
{
    CblBook book;
    book.series = textOf(QLatin1StringView("seriesName"));
    book.number = textOf(QLatin1StringView("issueNumber"));
    book.volume = textOf(QLatin1StringView("seriesStartYear"));
    book.coverDate = textOf(QLatin1StringView("issueCoverDate"));
    book.issueType = textOf(QLatin1StringView("issueType"));
    book.year = book.coverDate.section(u'-', 0, 0);
    forEachId([&book](auto idTextOf) {
        book.databaseIds.append({ idTextOf(QLatin1StringView("name")), idTextOf(QLatin1StringView("series")),
                                  idTextOf(QLatin1StringView("issue")) });
    });
    return book;
}
