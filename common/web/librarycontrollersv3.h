#pragma once

#include "http/httprequesthandler.h"

#include <QString>

// GET /v3/library/L/cover/<path>: a file of the library's covers folder, with
// entity tags; anything outside that folder is not found.
class CoverControllerV3 : public HttpRequestHandler
{
    Q_OBJECT

public:
    CoverControllerV3(int libraryId, const QString &coverPath);
    void service(HttpRequest &request, HttpResponse &response) override;

private:
    int m_libraryId;
    QString m_coverPath;
};

// GET /v3/library/L/tags: the labels.
class TagsControllerV3 : public HttpRequestHandler
{
    Q_OBJECT

public:
    explicit TagsControllerV3(int libraryId);
    void service(HttpRequest &request, HttpResponse &response) override;

private:
    int m_libraryId;
};

// GET /v3/library/L/recent[?days=N]: the comics added in the last N days
// (7 by default), newest first.
class RecentControllerV3 : public HttpRequestHandler
{
    Q_OBJECT

public:
    explicit RecentControllerV3(int libraryId);
    void service(HttpRequest &request, HttpResponse &response) override;

private:
    int m_libraryId;
};
