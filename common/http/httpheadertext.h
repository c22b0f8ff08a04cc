#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

// Byte-level helpers for header names and values, used on every request and
// reply: they look before they copy, so the common clean text costs no
// allocation. Case is ASCII case only, as QByteArray::toLower() has it.
namespace HttpHeaderText {

constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Orders names as their lower-case forms compare with QByteArray's
// operator<, so a list kept in this order reads like a map of lower-case
// names.
inline int compareIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(asciiLower(a[i]));
        const auto y = static_cast<unsigned char>(asciiLower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool startsWithIgnoringCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && compareIgnoringCase(text.first(prefix.size()), prefix) == 0;
}

inline bool hasUpper(QByteArrayView text)
{
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z')
            return true;
    }
    return false;
}

// CR, LF or NUL: what could end a header line early.
inline bool hasLineBreak(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    const char *data = text.data();
    const auto size = static_cast<size_t>(text.size());
    return std::memchr(data, '\r', size) || std::memchr(data, '\n', size) || std::memchr(data, '\0', size);
}

// The lower-case copy in one allocation.
inline QByteArray lowered(QByteArrayView text)
{
    QByteArray result(text.size(), Qt::Uninitialized);
    char *out = result.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = asciiLower(text[i]);
    return result;
}

// text itself when it is lower case already (shared, not copied).
inline QByteArray lowered(const QByteArray &text)
{
    return hasUpper(text) ? lowered(QByteArrayView(text)) : text;
}

} // namespace HttpHeaderText
