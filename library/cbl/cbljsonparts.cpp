/*
 * Writes single JSON numbers and fills a reading list's own fields from the root object. A member
 * that is absent or of the wrong type raises no error here: lookups go on with an undefined value
 * or an empty object.
 */
#include "cbl/cbljsonparts.h"

#include "cbl/cbltext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

void appendCblJsonNumber(QByteArray &json, double number)
{
    // JSON has no form for NaN or infinity, so these become null. Whole numbers up to 2 to the
    // power of 53, which a double holds exactly, are written as integers, so 3.0 gives 3; the rest
    // take the shortest digits that read back as the same double, so 0.5 stays 0.5.
    if (!std::isfinite(number))
        json.append("null");
    else if (std::trunc(number) == number && std::fabs(number) <= 9007199254740992.0)
        json.append(QByteArray::number(static_cast<qint64>(number)));
    else
        json.append(QString::number(number, 'g', QLocale::FloatingPointShortest).toLatin1());
}

void readCblJsonListFields(const QJsonObject &root, CblReadingList &list)
{
    list.format = CblFormat::Json;
    list.uuid = cblJsonText(root.value(QLatin1String("fileDetails")).toObject().value(QLatin1String("UUID")));
    list.notes = cblJsonText(root.value(QLatin1String("notes")));
    const QJsonObject details = root.value(QLatin1String("listDetails")).toObject();
    list.name = cblJsonText(details.value(QLatin1String("name")));
    list.summary = cblJsonText(details.value(QLatin1String("description")));
    list.startYear = cblJsonInt(details.value(QLatin1String("startYear")));
    list.endYear = cblJsonInt(details.value(QLatin1String("endYear")));
    list.publisher = cblJsonText(details.value(QLatin1String("publisher")));
    list.imprint = cblJsonText(details.value(QLatin1String("imprint")));
    list.type = cblJsonText(details.value(QLatin1String("type")));
    list.tags = cblJsonStringList(details.value(QLatin1String("tags")));
    list.coverImageUrls = cblJsonStringList(details.value(QLatin1String("coverImageURLs")));
    // Entries are appended, so a list that already has some keeps them. An element that is not an
    // object still adds an entry, read from an empty object.
    for (const QJsonValue &value : details.value(QLatin1String("relationships")).toArray()) {
        const QJsonObject relationship = value.toObject();
        list.relationships.append({ cblJsonText(relationship.value(QLatin1String("name"))),
                                    cblJsonText(relationship.value(QLatin1String("UUID"))),
                                    cblJsonText(relationship.value(QLatin1String("relationship"))) });
    }
    for (const QJsonValue &value : details.value(QLatin1String("source")).toArray()) {
        const QJsonObject source = value.toObject();
        list.sources.append({ cblJsonText(source.value(QLatin1String("name"))),
                              cblJsonText(source.value(QLatin1String("url"))),
                              cblJsonText(source.value(QLatin1String("id"))) });
    }
}

// The index is shown as given; readCblJsonQuickly counts from zero, so the first element is item
// 0.
QString cblJsonIssueNotAnObject(qsizetype index)
{
    return QStringLiteral("issueList item %1 is not an object").arg(index);
}
