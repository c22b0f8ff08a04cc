#pragma once

#include "cbl/cblreaderror.h"

#include <QByteArray>

#include <optional>

// Reads a well-formed JSON list in one quick pass, with the results the JSON
// library's reading gives. None when the bytes are not well-formed JSON or
// hold what only the library's reading decides alike (an object with a key
// twice or a key beyond ASCII): the caller then reads them that way, which
// also reports what is wrong.
std::optional<CblReadResult> readCblJsonQuickly(const QByteArray &bytes);
