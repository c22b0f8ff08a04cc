/*
 * Collects array elements in a buffer and passes it to the response whenever it is full. The
 * constructor opens the array, the append functions add elements with commas between them, and
 * finish() must be called once at the end to close it. Whether anything was flushed before decides
 * how finish() ends the reply.
 */
#include "http/jsonarraystream.h"

#include "http/httpresponse.h"
#include "util/memoryrelease.h"

#include <QJsonDocument>

JsonArrayStream::JsonArrayStream(HttpResponse &response, const QByteArray &contentType)
    : m_response(response)
    , m_contentType(contentType)
{
    m_buffer.reserve(bufferBytes + 4096);
    m_buffer.append('[');
}

void JsonArrayStream::append(const QJsonObject &object)
{
    // An element's compact form within an array is its compact form alone.
    appendCompact(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void JsonArrayStream::appendCompact(const QByteArray &element)
{
    if (!m_empty)
        m_buffer.append(',');
    m_empty = false;
    m_buffer.append(element);
    // Tested after appending, so a part may exceed the limit by an element: 65000 bytes, a comma
    // and 1000 more go out as 66001.
    if (m_buffer.size() >= bufferBytes) {
        m_total += m_buffer.size();
        if (!m_flushed)
            m_response.setHeader("Content-Type", m_contentType);
        m_response.write(m_buffer);
        m_buffer.resize(0); // the capacity stays for the next piece
        m_flushed = true;
    }
}

void JsonArrayStream::finish()
{
    m_buffer.append(']');
    m_total += m_buffer.size();
    if (!m_flushed)
        m_response.setHeader("Content-Type", m_contentType);
    if (m_flushed) {
        m_response.write(m_buffer);
        m_response.write(QByteArray(), true);
    } else {
        m_response.write(m_buffer, true);
    }
    m_buffer = QByteArray();
    if (m_flushed)
        releaseFreedMemory();
}
