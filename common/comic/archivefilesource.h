#pragma once

#include <QByteArray>

struct archive;

// Opens a libarchive reader on a file whose bytes come in blocks that fit the
// read: a small block after the open and after every seek or skip, so that a
// listing (which jumps from header to header) reads little more than the
// headers, doubling while the reads go on without a jump, so that an item's
// data comes in large blocks. A ZIP's listing then costs its central
// directory and local headers, not a large block per item.
//
// The formats must be chosen before. Returns the result of
// archive_read_open1; the reader owns what this sets up from then on, and
// archive_read_free releases it.
int openArchiveFile(archive *reader, const QByteArray &encodedPath);
