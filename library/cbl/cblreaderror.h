#pragma once

#include "cbl/cblreadinglist.h"

#include <QString>

#include <variant>

// Why a reading-list file cannot be read. The message only goes to the log;
// the user sees one text per kind.
struct CblReadError
{
    enum Kind : int {
        CannotOpen = 0, // the file layer's error; line and column 0
        Damaged = 1, // not well-formed, or an issueList element that is no object
        NotAReadingList = 2, // well-formed, but some other document
    };

    int kind = CannotOpen;
    QString message;
    qint64 line = 0; // counted from 1 when known
    qint64 column = 0;

    bool operator==(const CblReadError &) const = default;
};

// A list read whole, or why not: nothing read before an error is kept.
using CblReadResult = std::variant<CblReadingList, CblReadError>;
