#pragma once

#include "server/requestmapper.h"

#include <QByteArray>
#include <QList>

class LibrariesUpdateCoordinator;

// The route tables of the request mapper, in the order they are tried. A row
// without a handler factory is left out of its table (its requests take the
// not-found path): a controller joins the API by filling in its row.
namespace RequestRoutes {

struct V2Route
{
    const char *pattern;
    const char *alternative; // a second pattern of the same row, or null
    RouteHandlerFactory handler;
    // Its handler reads a small file and no database: answered on the I/O
    // thread that read the request (HttpRequestHandler::answerWhereRead).
    bool answeredWhereRead = false;
};

struct V3Route
{
    const char *pattern;
    QByteArrayView method;
    bool namesLibrary; // capture 1 is a library id that has to exist
    RouteHandlerFactory handler;
};

struct RouteSet
{
    // Rows tried before the library guard ("/v2/libraries", version, sync,
    // library updates).
    QList<V2Route> v2Open;
    // The PATCH route of a known library.
    V2Route v2Patch;
    // Rows of a known library, tried for every method but PATCH.
    QList<V2Route> v2Library;
    QList<V3Route> v3;
    // The web interface for "/" and "/webui..."; empty while there is none.
    RouteHandlerFactory webUi;
};

// coordinator: handed to the library update and maintenance handlers (not
// owned; null makes them answer 503).
RouteSet standardRoutes(LibrariesUpdateCoordinator *coordinator);

} // namespace RequestRoutes
