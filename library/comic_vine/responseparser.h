#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// Reads a Comic Vine list or detail reply down to what the wizard decides on:
// whether it failed and why, how many results the request has, and which
// page of how many this reply is. One parser per reply.
class ResponseParser : public QObject
{
    Q_OBJECT
public:
    ResponseParser() = default;

    bool hasError() const { return m_error; }
    QString errorDescription() const { return m_errorDescription; }
    int numResults() const { return m_numResults; }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }

public slots:
    void loadJSONResponse(const QString &response);

public:
    // The same for a reply already parsed; valid is false for text that was no JSON.
    void loadReply(const QJsonObject &reply, bool valid);

private:
    bool m_error = false;
    QString m_errorDescription = QStringLiteral("None");
    int m_numResults = -1;
    int m_currentPage = -1;
    int m_totalPages = -1;
};
