#include "api/apirequestsupport.h"

#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/routepattern.h"

#include <QJsonDocument>

ApiPath::ApiPath(const HttpRequest &request)
    : m_text(routingPath(request))
    , m_elements(m_text.split(QLatin1Char('/'), Qt::KeepEmptyParts))
{
}

std::optional<LibraryEntry> libraryEntryById(int libraryId)
{
    TessaryLibraries libraries;
    libraries.load();
    for (const LibraryEntry &entry : libraries.sortedLibraries()) {
        if (entry.id == libraryId)
            return entry;
    }
    return std::nullopt;
}

QUuid libraryUuidById(int libraryId)
{
    const std::optional<LibraryEntry> entry = libraryEntryById(libraryId);
    return entry ? entry->uuid : QUuid();
}

void replyStatus(HttpResponse &response, int status, const QByteArray &reason)
{
    response.setStatus(status, reason);
    response.write(QByteArray::number(status) + ' ' + reason.toLower(), true);
}

void replyNotFoundText(HttpResponse &response)
{
    replyStatus(response, 404, QByteArrayLiteral("not found"));
}

void writeJson(HttpResponse &response, const QJsonArray &array, bool lastPart)
{
    response.write(QJsonDocument(array).toJson(QJsonDocument::Compact), lastPart);
}

void writeJson(HttpResponse &response, const QJsonObject &object, bool lastPart)
{
    response.write(QJsonDocument(object).toJson(QJsonDocument::Compact), lastPart);
}
