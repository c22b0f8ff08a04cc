/*
 * Defines the constructor, which passes parent on, and the destructor.
 */
#include "http/reportingrequesthandler.h"

ReportingRequestHandler::ReportingRequestHandler(QObject *parent)
    : HttpRequestHandler(parent)
{
}

ReportingRequestHandler::~ReportingRequestHandler() = default;
