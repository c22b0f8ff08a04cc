#pragma once

#include <QtGlobal>

// Row ids as SQLite compares them. Qt binds a quint64 as text, which makes
// SQLite convert the value for every row it compares it with and keeps an
// integer index from serving the lookup; ids never reach the sign bit.
constexpr qint64 sqlId(quint64 id)
{
    return static_cast<qint64>(id);
}
