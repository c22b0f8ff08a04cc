#pragma once

#include <QByteArray>
#include <QJsonObject>

class HttpResponse;

// Writes a JSON array reply element by element, as its rows are read, so a
// reply of a hundred thousand items never exists whole. The bytes are those
// writeJsonArray() writes for the whole array (compact, of the given type,
// "application/json" unless a route has its own): a reply that fits the
// buffer goes out at the end as one part with its length, as before; a
// longer one goes chunked, a buffer at a time. After a long reply the memory
// freed is handed back.
class JsonArrayStream
{
public:
    static constexpr qsizetype bufferBytes = 64 * 1024;

    explicit JsonArrayStream(HttpResponse &response, const QByteArray &contentType = "application/json");
    JsonArrayStream(const JsonArrayStream &) = delete;
    JsonArrayStream &operator=(const JsonArrayStream &) = delete;

    void append(const QJsonObject &object);
    // An element already in its compact form.
    void appendCompact(const QByteArray &element);
    // Ends the array and the reply.
    void finish();
    qint64 bytesWritten() const { return m_total; }

private:
    HttpResponse &m_response;
    const QByteArray m_contentType;
    QByteArray m_buffer;
    qint64 m_total = 0;
    bool m_empty = true;
    bool m_flushed = false;
};
